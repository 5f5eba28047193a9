#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SimCodeCompiler.h"
#include "SimCodeErrors.h"
#include "runtime/EngineHeap.h"

namespace {

// A compiled model text: the program and what the compiler reported.
struct TCompiled {
  TSimCodeProgram Program{};
  TSimCodeCompileReport Report;
  int Error = 0;
  TCompiled() = default;
  TCompiled(const TCompiled&) = delete;
  ~TCompiled() { FreeSimCodeArrays(Program); }
  std::vector<int> Code() const { return std::vector<int>(Program.code, Program.code + Program.code_len); }
};

void Compile(TCompiled& out, const std::string& text, int nIn, int nOut, bool library = false) {
  std::FILE* f = std::tmpfile();
  std::fputs(text.c_str(), f);
  std::rewind(f);
  out.Program.n_in = nIn;
  out.Program.n_out = nOut;
  out.Error =
      CompileSimCode(kSimCodeModeXSimCode, f, out.Program, library, 0, "lib.txt", "M", TSimCodeOutput{}, out.Report);
  std::fclose(f);
}

const char* kAnd2 =
    "INPUTS A, B;\n"
    "OUTPUTS Y;\n"
    "INTEGERS row;\n"
    "TABLE row A B Y\n"
    "  0 X L\n"
    "  X 0 L\n"
    "  1 1 H ;\n"
    "DRIVE Y = (v0=0.0, v1=5.0, ttlh=1n, tthl=1n);\n"
    "DELAY Y = 10n;\n"
    "EXIT;\n";

}  // namespace

TEST(SimCodeCompiler, And2CompilesToItsCountsAndWords) {
  TCompiled c;
  Compile(c, kAnd2, 2, 1);
  ASSERT_EQ(c.Error, 0) << SimCodeSourceLineReport(c.Error, c.Report);
  EXPECT_EQ(c.Program.n_shorts, 14);
  EXPECT_EQ(c.Program.n_reals, 22);
  EXPECT_EQ(c.Program.code_len, 29);
  EXPECT_EQ(c.Program.src_in, 2);
  EXPECT_EQ(c.Program.src_out, 1);
  EXPECT_EQ(c.Program.format, 0);    // the loader sets the format of source models
  const std::vector<int> expected = {// TABLE: end, row variable, 2 inputs, 1 output, pins, then per row the
                                     // 2-bit input codes and the 4-bit output codes (strength * 4 + state).
                                     0x1e00, 14, 13, 2, 1, 0, 1, 0, 0x8, 0x0, 0x2, 0x0, 0x5, 0x1,
                                     // DRIVE: v0, r0, v1, r1, vth, ttlh, tthl as real numbers, -1 for missing.
                                     0x1600, 18, -1, 19, -1, -1, 20, 20, 1, 0,
                                     // DELAY through the hidden constant of 10n.
                                     0x1701, 21, 1, 0, 0x2300};
  EXPECT_EQ(c.Code(), expected);
  EXPECT_EQ(c.Program.reals[18], 0.0);
  EXPECT_EQ(c.Program.reals[19], 5.0);
  EXPECT_DOUBLE_EQ(c.Program.reals[20], static_cast<double>(1.0f) * 1e-9);
  EXPECT_DOUBLE_EQ(c.Program.reals[21], static_cast<double>(10.0f) * 1e-9);
}

// Expressions: strict left-to-right order inside one pair of parentheses,
// and a sign right after "(" that is kept before a variable.
TEST(SimCodeCompiler, ExpressionWords) {
  struct TCase {
    const char* Statement;
    std::vector<int> Words;  // after the assignment's opcode and variable
  };
  const TCase cases[] = {
      {"i = (a + b * c);", {0x2900, 0x2402, 14, 0x2402, 15, 0x2500, 0x2402, 16, 0x2502, 0x2902}},
      {"i = (a + (b * c));", {0x2900, 0x2402, 14, 0x2402, 15, 0x2402, 16, 0x2502, 0x2500, 0x2902}},
      {"i = (-a);", {0x2900, 0x2404, 0, 0x2402, 14, 0x2501, 0x2902}},
      {"i = (-2);", {0x2900, 0x2404, -2, 0x2902}},
      {"i = (a - 2);", {0x2900, 0x2402, 14, 0x2404, 2, 0x2501, 0x2902}},
      {"i = (ABS(a) > 1.5);", {0x2901, 0x2402, 14, 0x2602, 0x2403, 18, 0x2804, 0x2902}},
      {"i = (A && ~(B));", {0x2900, 0x2400, 0, 0x2400, 1, 0x2600, 0x2700, 0x2902}},
      {"i = (CHANGED_LH(A < 5n));", {0x2900, 0x3115, 0, 0x1000 + 18, 0x2902}},
      {"i = (VALUE(Y));", {0x2901, 0x2d02, 2, 0x2902}},
  };
  for (const TCase& tc : cases) {
    TCompiled c;
    Compile(c, std::string("INPUTS A, B; OUTPUTS Y; INTEGERS i, a, b, c;\n") + tc.Statement + "\nEXIT;\n", 2, 1);
    ASSERT_EQ(c.Error, 0) << tc.Statement << ": " << SimCodeSourceLineReport(c.Error, c.Report);
    std::vector<int> words = c.Code();
    ASSERT_GE(words.size(), 3u);
    EXPECT_EQ(words[0], 0x1a00) << tc.Statement;
    EXPECT_EQ(std::vector<int>(words.begin() + 2, words.end() - 1), tc.Words) << tc.Statement;
  }
}

TEST(SimCodeCompiler, BlocksPointPastThemselves) {
  TCompiled c;
  Compile(c,
          "INPUTS A; OUTPUTS Y; INTEGERS i;\n"
          "IF (A) THEN BEGIN STATE Y = ONE; ELSE STATE Y = ZERO; END;\n"
          "WHILE (i) DO BEGIN i = (i - 1); END;\n"
          "L1: GOTO L1:;\n"
          "EXIT;\n",
          1, 1);
  ASSERT_EQ(c.Error, 0) << SimCodeSourceLineReport(c.Error, c.Report);
  const std::vector<int> expected = {0x1b00, 11,     0x2900, 0x2400, 0,  0x2902,  // IF: to the ELSE part when zero
                                     0x1002, 1,      0,                           // STATE Y = ONE
                                     0x2000, 14,                                  // over the ELSE part
                                     0x1001, 1,      0,                           // STATE Y = ZERO
                                     0x1d00, 31,     0x2900, 0x2402, 12, 0x2902,  // WHILE: past the loop when zero
                                     0x1a00, 12,     0x2900, 0x2402, 12, 0x2404,
                                     1,      0x2501, 0x2902, 0x2000, 14,  // back to the WHILE
                                     0x2000, 31,                          // L1: GOTO L1:
                                     0x2300};
  EXPECT_EQ(c.Code(), expected);
}

TEST(SimCodeCompiler, DeclarationsFillTheVariables) {
  TCompiled c;
  Compile(c,
          "INPUTS A; OUTPUTS Y; INTEGERS i = -3, buf[4]; REALS r = 2.5, w[2];\n"
          "TIMES tpd = 1n, 2n, -3n;\n"
          "i = (buf[2] + buf[i]); r = (w[1] + tpd);\n"
          "EXIT;\n",
          1, 1);
  ASSERT_EQ(c.Error, 0) << SimCodeSourceLineReport(c.Error, c.Report);
  // Shorts from 10 + 1 + 1, reals from 13 + 2 + 1.
  EXPECT_EQ(c.Program.n_shorts, 12 + 1 + 4);
  EXPECT_EQ(c.Program.n_reals, 16 + 1 + 2 + 3);
  EXPECT_EQ(c.Program.shorts[12], -3);
  EXPECT_EQ(c.Program.reals[16], 2.5);
  EXPECT_DOUBLE_EQ(c.Program.reals[19], static_cast<double>(1.0f) * 1e-9);
  EXPECT_DOUBLE_EQ(c.Program.reals[21], -static_cast<double>(3.0f) * 1e-9);
  // The second expression's header turns real at its first real operand.
  const std::vector<int> expected = {0x1a00, 12, 0x2900, 0x2402, 15, 0x2405, 13, 12,     0x2500, 0x2902,
                                     0x1a01, 16, 0x2901, 0x2403, 18, 0x2404, 19, 0x2500, 0x2902, 0x2300};
  EXPECT_EQ(c.Code(), expected);
}

// One-line models and the exact text each error gives.
TEST(SimCodeCompiler, ErrorsOfOneLineModels) {
  struct TCase {
    const char* Body;  // after "INPUTS A, B; OUTPUTS Y; INTEGERS i; REALS r; "
    int Error;
    const char* Text;
  };
  const TCase cases[] = {
      {"STATE Y = ONE;", 70, "EXPECTED EXIT OR RETURN"},
      {"IF (A) THEN BEGIN EXIT; END;", 70, "EXPECTED EXIT OR RETURN"},
      {"SUPPLY_MIN_MAX(4.5, 5.5); EXIT;", 78, "PWR GND PINS NOT DEFINED"},
      {"REALS x = 5; EXIT;", 40, "EXPECTED REAL"},
      {"INTEGERS x = 1.5; EXIT;", 39, "EXPECTED SHORT"},
      {"DELAY Y = 10ns; EXIT;", 38, "EXPECTED SEMICOLON"},
      {"exit; EXIT;", 30, "UNKNOWN COMMAND"},
      {"x = (1); EXIT;", 46, "UNDEFINED VARIABLE"},
      {"L1 : GOTO L1; EXIT;", 30, "UNKNOWN COMMAND"},
      {"GOTO L1; EXIT;", 8, "EXPECTED LABEL"},
      {"GOTO L9:; EXIT;", 29, "UNDEFINED LABEL"},
      {"INTEGERS i; EXIT;", 26, "LABEL ALREADY DEFINED"},
      {"i = (1) @ EXIT;", 24, "TOKEN UNKNOWN"},
      {"ELSE EXIT;", 35, "ELSE WITHOUT IF"},
      {"END; EXIT;", 37, "END WITHOUT BEGIN"},
      {"IF (A) THEN BEGIN EXIT;", 34, "MISSING END"},
      {"IF (A) GOTO L1:; EXIT;", 13, "EXPECTED THEN"},
      {"LOAD Y = (v0=0.0, r0=1k, v1=5.0, r1=1k); EXIT;", 72,
       "EXPECTED LOAD DATA (v0, r0, v1, and r1 [optional: t :=<value>])"},
      {"LOAD Y = (v0=0.0, r0=1k, t=-1n); EXIT;", 47, "DELAY MUST BE_GREATER THAN ZERO"},
      {"LOAD Y = (v0=0.0, r0=1k, t=1n, io=10.0); EXIT;", 98, "IO_PAIRS NOT DEFINED"},
      {"LOAD Y = (v0=0.0, r0=1k, t=1n, io=0.0); EXIT;", 97, "EXPECTED POSITIVE VALUE"},
      {"LOAD Y = (v0=0.0, r0=1k, t=1n, r1=1k); EXIT;", 72,
       "EXPECTED LOAD DATA (v0, r0, v1, and r1 [optional: t :=<value>])"},
      {"LOAD Y = (v0=0.0, vth=1.0); EXIT;", 72, "EXPECTED LOAD DATA (v0, r0, v1, and r1 [optional: t :=<value>])"},
      {"LOAD Y = (v0=0.0, R0=1k, r0=1k); EXIT;", 64, "DUPLICATE PARAMETER ENTERED"},
      {"DRIVE Y = (v0=0.0, t=1n); EXIT;", 73, "EXPECTED DRIVE DATA (v0,v1,ttlh and tthl [optional: vth,r0,r1])"},
      {"DRIVE Y = (v0=0.0, v1=5.0, ttlh=1n); EXIT;", 73,
       "EXPECTED DRIVE DATA (v0,v1,ttlh and tthl [optional: vth,r0,r1])"},
      {"DRIVE Y = (v0=0.0, r0=1p, v1=5.0, ttlh=1n, tthl=1n); EXIT;", 74, "ROL/ROH must be greater than 1e-10"},
      {"DRIVE Y = (v0=0.0, v1=5.0, ttlh=-1n, tthl=1n); EXIT;", 75, "TTLH/TTHL values must be greater than 0.0"},
      {"DRIVE Y = (v0=0.0, v0=0.0); EXIT;", 64, "DUPLICATE PARAMETER ENTERED"},
      {"i = (CHANGED(A != 1n)); EXIT;", 57, "EXPECTED CHANGE TYPE: <, < :=, >, > :="},
      {"PWR_GND_PINS(A, B); PWR_GND_PINS(A, B); EXIT;", 77, "SETUP ALREADY SPECIFIED"},
      {"PWR_GND_PINS(A, B); VIL_VIH_PERCENT(0, 50); EXIT;", 71, "EXPECTED PERCENTAGE VALUE (0 to 100)"},
      {"PWR_GND_PINS(A, B); VIL_VIH_VALUE(3.0, 1.0); EXIT;", 90, "VIL VALUE GREATER THAN VIH VALUE"},
      {"MESSAGE(\"%q\"); EXIT;", 68, "INVALID FORMAT TYPE"},
      {"MESSAGE(\"%s\", BOGUS); EXIT;", 89, "EXPECTED STRING CONST: INSTANCE, FUNC or FILE"},
      {"MESSAGE(\"%g\", i); EXIT;", 41, "EXPECTED VARIABLE"},
      {"i = (PARAM_SET(init_sim)); EXIT;", 83, "EXPECTED PARAM VARIABLE NAME"},
      {"r = (PWL_TABLE(r : 1.0, 2.0, 3.0)); EXIT;", 88, "EXPECTED 2 OR MORE PWL X/Y PAIRS"},
      {"SETUP_HOLD(A = XX, B, TS = 1n); EXIT;", 60, "EXPECTED LH OR HL EDGE"},
      {"SETUP_HOLD(A = LH, B, TS = 1n, TSL = 1n); EXIT;", 62, "DUPLICATE SETUP HOLD TYPE"},
      {"SETUP_HOLD(A = LH, B, TQ = 1n); EXIT;", 61, "EXPECTED SETUP HOLD TYPE"},
      {"RECOVER(A = LH, B, TH = 1n); EXIT;", 65, "EXPECTED RECOVER TYPE"},
      {"WIDTH(A, TWX = 1n); EXIT;", 63, "EXPECTED WIDTH TYPE"},
      {"FREQUENCY(A, MID = 1k); EXIT;", 104, "EXPECTED FREQUENCY > 0"},
      {"TIMES = 1n; EXIT;", 54, "EXPECTED TIME LABEL"},
      {"TIMES t = x; EXIT;", 42, "EXPECTED POSITIVE_TIME_VALUE"},
      {"i = (A +); EXIT;", 49, "INVALID EXPRESSION"},
      {"i = (A B); EXIT;", 55, "MISSING OPERAND IN EXPRESSION"},
      {"i = ((A); EXIT;", 3, "MISSING RIGHT PAREN"},
      {"i = A; EXIT;", 2, "MISSING LEFT PAREN"},
      {"i = (ABS A); EXIT;", 44, "EXPECTED LEFT_PAREN"},
      {"STATE Y = MAYBE; EXIT;", 10, "EXPECTED STATE"},
      {"STATE A = ONE; EXIT;", 5, "EXPECTED OUTPUT PIN"},
      {"TABLE r A Y 0 L ; EXIT;", 39, "EXPECTED SHORT"},
      {"TABLE i A B Y 0 2 L ; EXIT;", 51, "EXPECTED INPUT STATE"},
      {"TABLE i A B Y 0 1 Q ; EXIT;", 52, "EXPECTED OUTPUT STATE"},
      {"REALS w[2]; r = (w); EXIT;", 84, "EXPECTED LEFT BRACKET ["},
      {"i = (SELECT_VALUE(r : 1.0)); EXIT;", 39, "EXPECTED SHORT"},
      {"i = (MIN_TYP_MAX(i : null, null, null)); EXIT;", 80, "INVALID MIN_TYP_MAX VALUES"},
      {"i = (MIN_TYP_MAX(i : 1.0, 2.0)); EXIT;", 81, "EXPECTED MIN_TYP_MAX VALUES (Nil := undefined value)"},
      {"i = (READ_DATA(i)); EXIT;", 91, "EXPECTED ARRAY VARIABLE"},
      {"DELAY Y = 0.0; EXIT;", 47, "DELAY MUST BE_GREATER THAN ZERO"},
      {"IO_PAIRS(A : Y); LOAD Y = (v0=0.0, r0=1k, t=1n, io=0.0); EXIT;", 97, "EXPECTED POSITIVE VALUE"},
      // Reals 19 and shorts 14 onwards are free; numbers must fit 256 reals and a 16-bit word.
      {"REALS w[238]; EXIT;", 27, "TOO MANY DOUBLES"},
      {"REALS w[237], x; EXIT;", 27, "TOO MANY DOUBLES"},
      {"INTEGERS w[32755]; EXIT;", 31, "TOO MANY VARIABLES"},
      {"INTEGERS w[2147483647]; EXIT;", 31, "TOO MANY VARIABLES"},
      {"INTEGERS v[30000], w[2147483647]; EXIT;", 31, "TOO MANY VARIABLES"},
  };
  for (const TCase& tc : cases) {
    TCompiled c;
    Compile(c, std::string("INPUTS A, B; OUTPUTS Y; INTEGERS i; REALS r; ") + tc.Body + "\n", 2, 1);
    EXPECT_EQ(c.Error, tc.Error) << tc.Body << ": " << SimCodeSourceLineReport(c.Error, c.Report);
    EXPECT_EQ(SimCodeErrorText(c.Error), tc.Text) << tc.Body;
  }
}

TEST(SimCodeCompiler, LegalEdgeCases) {
  const char* bodies[] = {
      "INTEGERS x = -3; EXIT;",
      "LOAD Y = (v0=0.0, r0=1k, t=1n); EXIT;",
      "STATE_BIT O1 O2 O3 O4 O5 O6 O7 O8 O9 O10 O11 O12 O13 O14 O15 O16 = (i); EXIT;",
      "DELAY Y = CASE (TRAN_LH) : 1n CASE (TRAN_HL) : (2n + 1n) END EXIT;",
      "PWR_GND_PINS(A, B); VIL_VIH_VALUE(0.8, 2.0); VOL_VOH_MIN(0.2, -0.2, 1.5); RETURN;",
      "EXT_TABLE i A B Y O1 ^ X ~-A:R H:S ; EXIT;",
      "SETUP_HOLD(A = LH, B, TS = 1n, TH = 2n, \"late\"); WIDTH(A, TWL = 1n); FREQUENCY(A, MAX = 10meg); EXIT;",
      "MESSAGE(\"%d %5.2f %s\", A, r, INSTANCE); EVENT = (present_time + 1n); EXIT;",
      // Arrays that fill the reals (from 35) and the shorts (from 30) to the last number.
      "REALS w[221]; w[220] = (i); EXIT;",
      "INTEGERS w[32738]; w[32737] = (1); EXIT;",
      "REALS w[211]; TIMES t = 1n, 2n, 3n, 4n, 5n, 6n, 7n, 8n, 9n, 10n; w[210] = (i); EXIT;",
  };
  for (const char* body : bodies) {
    TCompiled c;
    std::string outputs = "Y";
    for (int k = 1; k <= 16; ++k) outputs += ", O" + std::to_string(k);
    Compile(c, "INPUTS A, B; OUTPUTS " + outputs + "; INTEGERS i; REALS r; " + body + "\n", 2, 17);
    EXPECT_EQ(c.Error, 0) << body << ": " << SimCodeSourceLineReport(c.Error, c.Report);
  }
  TCompiled tooMany;
  Compile(tooMany,
          "INPUTS A; OUTPUTS O1 O2 O3 O4 O5 O6 O7 O8 O9 O10 O11 O12 O13 O14 O15 O16 O17;"
          "STATE_BIT O1 O2 O3 O4 O5 O6 O7 O8 O9 O10 O11 O12 O13 O14 O15 O16 O17 = (1); EXIT;",
          1, 17);
  EXPECT_EQ(tooMany.Error, 92);
}

// Each distinct literal takes a real of its own.
TEST(SimCodeCompiler, LiteralsCountAgainstTheReals) {
  const auto model = [](int literals) {
    std::string text = "INPUTS A, B; OUTPUTS Y; REALS r;";  // reals from 19 free
    for (int k = 0; k < literals; ++k) text += "\nr = (" + std::to_string(k) + ".5);";
    return text + " EXIT;\n";
  };
  TCompiled fits;
  Compile(fits, model(237), 2, 1);
  EXPECT_EQ(fits.Error, 0) << SimCodeSourceLineReport(fits.Error, fits.Report);
  EXPECT_EQ(fits.Program.n_reals, 256);
  TCompiled over;
  Compile(over, model(238), 2, 1);
  EXPECT_EQ(over.Error, 27);
}

// The device keeps copies of the initial values beside the arrays; freeing the
// program frees them too.
TEST(SimCodeCompiler, FreeingTheArraysFreesTheInitialValues) {
  ASSERT_TRUE(CreateEngineHeap());
  {
    TCompiled c;
    Compile(c, kAnd2, 2, 1);
    ASSERT_EQ(c.Error, 0);
    c.Program.initial_shorts = static_cast<int16_t*>(EngineAlloc(sizeof(int16_t) * c.Program.n_shorts));
    c.Program.initial_reals = static_cast<double*>(EngineAlloc(sizeof(double) * c.Program.n_reals));
    FreeSimCodeArrays(c.Program);
    EXPECT_EQ(c.Program.initial_shorts, nullptr);
    EXPECT_EQ(c.Program.initial_reals, nullptr);
    EXPECT_EQ(EngineHeapBlockCount(), 0u);
  }
  DestroyEngineHeap();
}

TEST(SimCodeCompiler, CaseFormOfDelay) {
  TCompiled c;
  Compile(c, "INPUTS A; OUTPUTS Y; DELAY Y = CASE (TRAN_LH) : 1n CASE (1) : (2n) END EXIT;\n", 1, 1);
  ASSERT_EQ(c.Error, 0) << SimCodeSourceLineReport(c.Error, c.Report);
  const std::vector<int> expected = {
      0x1800, 20,    1,      0,               // end, the pins
      0x1803, 16,    0x2900, 0x2411, 0x2902,  // a real value's number, then its condition
      0x1804, 19,    0x2900, 0x2404, 1,      0x2902, 0x2901, 0x2403, 17, 0x2902,  // next case, condition, value
      0x1805, 0x2300};
  EXPECT_EQ(c.Code(), expected);
}

// The encodings of the statements with packed operands.
TEST(SimCodeCompiler, PackedStatementWords) {
  struct TCase {
    const char* Statement;
    std::vector<int> Words;
  };
  const TCase cases[] = {
      // EXT_TABLE: 4-bit input codes (^ 3, X 2, V 4), an output word per entry:
      // a pin copy 0x4000 + pin, "-" 0x2000, "~" 0x1000, a strength * 256 or 0x800.
      {"EXT_TABLE i A B Y Z  ^ X ~-A:R H:S  V 1 Z B ;",
       {0x1f00, 15, 14, 2, 2, 0, 1, 0, 1, 0x23, 0x7100, 0x1, 0x14, 0x202, 0x4801}},
      // SETUP_HOLD: edge and limit bits, end, message address, clock, four
      // slots (TS in the first, THH in the last), the pins, the packed text.
      {"SETUP_HOLD(A = LH, B, TS = 1n, THH = 2n, \"late\\n\");",
       {0x3661, 20, 16, 0, 1, 19, 8, 0, 0, 0, 0, 20, 8, 1, 1, 1, 3, 0x616c, 0x6574, 0x0a}},
      // MESSAGE: the packed format, then (kind, number) per directive.
      {"MESSAGE(\"%d at %s\", i, INSTANCE);", {0x3900, 4, 0x6425, 0x6120, 0x2074, 0x7325, 4, 14, 256, 1}},
      // FREQUENCY: its hidden block of one real per pin, then the MIN and MAX slots.
      {"FREQUENCY(A B, MAX = 10meg);", {0x3b02, 14, 0, 20, 8, 0, 0, 19, 8, 2, 0, 1, 1, 1}},
      // LOAD: a pair (0x20) with io (0x40), the hidden block, the numbers of
      // v0 r0 v1 r1 t io whatever their order, then each pin and its work word.
      {"PWR_GND_PINS(A, B); IO_PAIRS(A : Y); LOAD Y Z = (io=2.0, r1=1k, v1=5.0, t=1n, r0=1k, v0=0.0);",
       {0x1560, 24, 23, 20, 21, 20, 22, 19, 2, 0, 0, 1, 0}},
  };
  for (const TCase& tc : cases) {
    TCompiled c;
    Compile(c, std::string("INPUTS A, B; OUTPUTS Y, Z; INTEGERS i; ") + tc.Statement + " EXIT;\n", 2, 2);
    ASSERT_EQ(c.Error, 0) << tc.Statement << ": " << SimCodeSourceLineReport(c.Error, c.Report);
    std::vector<int> words = c.Code();
    words.pop_back();
    EXPECT_EQ(words, tc.Words) << tc.Statement;
  }
}

TEST(SimCodeCompiler, SourceLineReportMarksTheToken) {
  TCompiled c;
  Compile(c, "INPUTS A; OUTPUTS Y;\n   STATE Y = MAYBE;\nEXIT;\n", 1, 1);
  ASSERT_EQ(c.Error, 10);
  EXPECT_EQ(SimCodeSourceLineReport(c.Error, c.Report), "EXPECTED STATE on line 2:\rSTATE Y = MAYBE;\nSTATE Y = M^");
  TCompiled missing;
  Compile(missing, "INPUTS A; OUTPUTS Y;\nSTATE Y = ONE;\n", 1, 1);
  ASSERT_EQ(missing.Error, 70);
  EXPECT_EQ(SimCodeSourceLineReport(missing.Error, missing.Report),
            "EXPECTED EXIT OR RETURN on line 2:\rSTATE Y = ONE;\nSTATE Y = ONE;^");
}

TEST(SimCodeCompiler, ErrorTextsOutsideTheTable) {
  for (int n : {0, 79, 93, 94, 95, 96, 103, 105, 200}) EXPECT_EQ(SimCodeErrorText(n), "Unknown String ID") << n;
  EXPECT_EQ(SimCodeErrorText(1), "EXPECTED VAR OR PIN");
  EXPECT_EQ(SimCodeErrorText(104), "EXPECTED FREQUENCY > 0");
}
