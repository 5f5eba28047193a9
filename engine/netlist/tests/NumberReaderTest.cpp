/*
 * Checks how numbers, card tokens and braced expressions are read from text. Most tests compare
 * three things: the value or token, the error, and where the cursor stops, since callers read on
 * from there. The number tests share Check, while the expression test installs FakeParser through
 * a global hook, so that what is tested is the cutting out of the text and not the parsing of it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "EvaluateOnlyTree.h"
#include "NumberReader.h"
#include "ResultCodes.h"
#include "runtime/EngineHeap.h"

namespace {
struct NumberCase {
  const char* text;
  double value;
  int error;
  const char* rest;  // where the cursor stops
};

// Error and errorText start with values that must not survive, so a reader that leaves either
// unset fails the test. The tolerance is relative, which makes an expected 0 an exact comparison.
void Check(const NumberCase& c, bool skipLetters, bool tokenMode) {
  const char* cursor = c.text;
  int error = -1;
  std::string errorText = "stale";
  double v = ReadNumber(cursor, error, errorText, skipLetters, tokenMode);
  EXPECT_EQ(error, c.error) << c.text;
  EXPECT_TRUE(errorText.empty());
  if (c.error == 0) {
    EXPECT_NEAR(v, c.value, std::fabs(c.value) * 1e-12) << c.text;
  } else {
    EXPECT_EQ(v, 0.0) << c.text;
  }
  EXPECT_STREQ(cursor, c.rest) << c.text;
}
}  // namespace

// An exponent and a suffix combine: "1.5e-3u" is 1.5e-3 times 1e-6. "1ME" takes M as 1e-3 and
// leaves the E, but "1MEX" takes no suffix and leaves "MEX". Without digits, "e5" is an error with
// the cursor unmoved, while "-" is an error with the sign passed.
TEST(ReadNumber, ScaleSuffixesInPlace) {
  // From "1.5e308" on, the ends of the range: the largest values stay, tiny
  // ones and zero become 0.
  const NumberCase cases[] = {
      {"10k", 1e4, 0, ""},        {"10K", 1e4, 0, ""},   {"10e3", 1e4, 0, ""},   {"1e4", 1e4, 0, ""},
      {"1MEG", 1e6, 0, ""},       {"1meg", 1e6, 0, ""},  {"1M", 1e-3, 0, ""},    {"2MIL", 5.08e-5, 0, ""},
      {"1.5e-3u", 1.5e-9, 0, ""}, {".5", 0.5, 0, ""},    {"5.", 5, 0, ""},       {"+-2", -2, 0, ""},
      {"1ME", 1e-3, 0, "E"},      {"1MEX", 1, 0, "MEX"}, {"1e3k", 1e6, 0, ""},   {"10kohm", 1e4, 0, "ohm"},
      {"3p", 3e-12, 0, ""},       {"2t", 2e12, 0, ""},   {"7f", 7e-15, 0, ""},   {"4g", 4e9, 0, ""},
      {"6n", 6e-9, 0, ""},        {"1E+2", 100, 0, ""},  {"2d-1", 0.2, 0, ""},   {"e5", 0, 1, "e5"},
      {"x", 0, 1, "x"},           {"-", 0, 1, ""},       {"3\\4", 0, 1, "3\\4"}, {"1.5e308", 1.5e308, 0, ""},
      {"1e-999", 0, 0, ""},       {"0e999", 0, 0, ""},   {"-0e999", 0, 0, ""},   {"1.7e305k", 1.7e308, 0, ""},
  };
  for (const NumberCase& c : cases) Check(c, false, false);
}

// The value is the digits times the library's power of ten, to the bit,
// whatever the exponent: inside the range the reader keeps in a table and
// beyond it on either side.
TEST(ReadNumber, ValuesAreTheDigitsTimesTheLibrarysPowerOfTen) {
  for (int e = -60; e <= 60; ++e) {
    for (const char* digits : {"1", "37", "4.125", "999999"}) {
      const std::string text = std::string(digits) + "e" + std::to_string(e);
      const char* cursor = text.c_str();
      int error = -1;
      std::string errorText;
      const double v = ReadNumber(cursor, error, errorText, false, false);
      ASSERT_EQ(error, 0) << text;
      const char* point = std::strchr(digits, '.');
      // Digits after the point lower the exponent instead of scaling the mantissa: "4.125e3" is
      // 4125 times ten to the power 3 - 3. The mantissas are whole numbers a double holds exactly,
      // so rounding comes from the power and the one product.
      const int fraction = point ? static_cast<int>(std::strlen(point + 1)) : 0;
      double mantissa = 0;
      for (const char* d = digits; *d; ++d)
        if (*d != '.') mantissa = 10.0 * mantissa + (*d - '0');
      volatile double power = e - fraction;  // the library's call, not the compiler's own power
      const double expected = mantissa * std::pow(10.0, static_cast<double>(power));
      // Compared as bytes, because the result has to match to the last bit.
      EXPECT_EQ(std::memcmp(&v, &expected, sizeof v), 0) << text << ": " << v << " against " << expected;
    }
  }
}

// The suffix counts towards the range and is part of the text named: "-2e308k" is reported whole.
// 1.8e308 lies just above the largest double, about 1.797e308. Unlike a text that is no number, an
// overflow moves the cursor on, in token mode past the separators too.
TEST(ReadNumber, OverflowIsAnErrorNamingTheText) {
  struct Case {
    const char* text;
    bool tokenMode;
    const char* named;
    const char* rest;  // past the number, so a caller can go on
  } cases[] = {
      {"1e999", false, "1e999", ""},
      {"-2e308k rest", false, "-2e308k", " rest"},
      {"1e999, 5", true, "1e999", "5"},
      {"1.8e308 x", true, "1.8e308", "x"},
  };
  for (const Case& c : cases) {
    const char* cursor = c.text;
    int error = 0;
    std::string errorText;
    EXPECT_EQ(ReadNumber(cursor, error, errorText, false, c.tokenMode), 0.0) << c.text;
    EXPECT_EQ(error, rcBadValue) << c.text;
    EXPECT_EQ(errorText, std::string("Error: Number out of range: ") + c.named);
    EXPECT_STREQ(cursor, c.rest) << c.text;
  }
}

TEST(ReadNumber, TrailingLettersAndTokenMode) {
  // With skipLetters the letters after the number are passed over but do not change the value:
  // "MEX" is dropped and the result is still 1.
  Check({"1MEX rest", 1, 0, " rest"}, true, false);
  Check({"10kOhm, 5", 1e4, 0, ", 5"}, true, false);
  // Token mode: the cursor passes the whole token and the separators after it.
  Check({"10kohm, 5", 1e4, 0, "5"}, false, true);
  // A failure in token mode leaves the cursor at the start, even for the lone "-" whose sign the
  // plain mode passes.
  Check({"ab 1", 0, 1, "ab 1"}, false, true);
  Check({"-", 0, 1, "-"}, false, true);
}

// A minus belongs to the token at its start or after an exponent letter, as in "-5" and "1e-3"; in
// "2-3" it ends the token and stays for the caller. A comma or blank after the token is consumed,
// an operator is not. Quotes are removed.
TEST(GetNumberToken, SignsQuotesAndOperators) {
  struct Case {
    const char* text;
    const char* token;
    const char* rest;
  } cases[] = {
      {"1e-3,2", "1e-3", "2"}, {"2*3", "2", "*3"}, {"'abc' x", "abc", "x"}, {"a-b", "a", "-b"}, {"2-3", "2", "-3"},
      {"-5 x", "-5", "x"},     {"", "", ""},
  };
  for (const Case& c : cases) {
    const char* cursor = c.text;
    char* token = nullptr;
    EXPECT_EQ(GetNumberToken(cursor, token, true), 0);
    // An empty text must still give an allocated empty token, not null, so each token is freed
    // here.
    EXPECT_STREQ(token, c.token) << c.text;
    EXPECT_STREQ(cursor, c.rest) << c.text;
    EngineFree(token);
  }
}

TEST(GetCardToken, SeparatorsAndStringForm) {
  const char* cursor = "  R1 (a b) = 5";
  std::vector<std::string> tokens;
  // One call more than there are tokens: at the end of the text the token is empty.
  for (int i = 0; i < 5; ++i) {
    char* token = nullptr;
    GetCardToken(cursor, token, true);
    tokens.emplace_back(token);
    EngineFree(token);
  }
  EXPECT_EQ(tokens, (std::vector<std::string>{"R1", "a", "b", "5", ""}));
  std::string text = "(x)=y, z";
  std::string token;
  GetCardTokenStr(text, token, false);
  EXPECT_EQ(token, "x");
  // The string form cuts what it has read from the front of text. Here the separators after the
  // token stay, and the next call skips them before reading y.
  EXPECT_EQ(text, ")=y, z");
  GetCardTokenStr(text, token, true);
  EXPECT_EQ(token, "y");
  EXPECT_EQ(text, "z");
}

namespace {
class TConstTree : public TEvaluateOnlyTree {
public:
  explicit TConstTree(double v) : Value(v) {}
  int Evaluate(double& r) override {
    r = Value;
    return 0;
  }
  std::unique_ptr<TAbstractParseTree> Clone() const override { return std::make_unique<TConstTree>(Value); }
  int GetLineNumber() const override { return 0; }
  double Value;
};

// Keeps the text the parser was handed, so the test can see which braces were taken off.
std::string lastExpression;
std::unique_ptr<TAbstractParseTree> FakeParser(const std::string& text, TAbstractCircuit*, int, TSymbolTable*, bool,
                                               std::string& errorText) {
  lastExpression = text;
  // A question mark stands for a syntax error; other text parses to the constant 3.
  if (text.find('?') != std::string::npos) {
    errorText = "Error: bad token";
    return nullptr;
  }
  return std::make_unique<TConstTree>(3);
}
}  // namespace

TEST(ReadValueOrExpression, NumbersAndBraces) {
  SetExpressionParser(FakeParser);
  int error = 0;
  std::string errorText;
  const char* cursor = " ,2k rest";
  auto v = ReadValueOrExpression(cursor, error, errorText, false, false, false, 1, nullptr, nullptr);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->GetKind(), vkReal);
  EXPECT_EQ(v->AsReal(), 2000);

  // The expression ends at the matching brace, not the first closing one. The outer pair is taken
  // off, the inner pair stays in the text.
  cursor = "{1+{2}} x";
  v = ReadValueOrExpression(cursor, error, errorText, false, false, false, 1, nullptr, nullptr);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->GetKind(), vkParseTree);
  EXPECT_EQ(lastExpression, "1+{2}");
  EXPECT_STREQ(cursor, " x");

  // Without a closing brace the whole text is consumed, so the cursor ends on the empty string.
  cursor = "{1+2";
  v = ReadValueOrExpression(cursor, error, errorText, false, false, false, 1, nullptr, nullptr);
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(error, 7);
  EXPECT_EQ(errorText, "Error: Closing } expected in expression");
  EXPECT_STREQ(cursor, "");

  cursor = "{1?}";
  v = ReadValueOrExpression(cursor, error, errorText, false, false, false, 1, nullptr, nullptr);
  EXPECT_EQ(error, 7);
  // The parser's own message comes first, and the reader's is joined to it with a carriage return.
  EXPECT_EQ(errorText, "Error: bad token\rError parsing expression.");

  std::string text = "abc";
  v = ReadValueOrExpressionStr(text, error, errorText, false, 1, nullptr, nullptr);
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(error, 1);
  // The hook is global, so the fake is taken out before other tests run.
  SetExpressionParser(nullptr);
}
