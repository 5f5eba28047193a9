/*
 * Checks number reading, tokenizers, path resolving, string helpers and stream files on small
 * literal inputs. Tokens from NextToken are engine strings, so the tests free them with
 * EngineFree. The StrTok test resets the module state it used, and the stream test writes its own
 * temporary file and removes it at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"
#include "runtime/Stdio.h"

TEST(ReadNumberStr, ScaleSuffixesAndErrors) {
  // The rows cover suffixes that share the letter m (3MEG is 3e6, 1mil is 2.54e-5, -5m is -5e-3),
  // an exponent combined with a suffix (1e3k is 1e6) and D as exponent letter.
  struct Case {
    const char* text;
    double value;
    bool error;
  } cases[] = {
      {"2.2u", 2.2e-6, false}, {"3MEG", 3e6, false},  {"1mil", 2.54e-5, false}, {"10k", 1e4, false},
      {"1e3k", 1e6, false},    {"-5m", -5e-3, false}, {"+-2", -2, false},       {".5", 0.5, false},
      {"1:2", 0, true},        {"x1", 0, true},       {"-", 0, true},           {"2.5D2", 250, false},
  };
  for (const Case& c : cases) {
    bool error = false;
    double v = ReadNumberStr(c.text, error);
    EXPECT_EQ(error, c.error) << c.text;
    // The tolerance is relative: 3e6 may be off by 3e-6. For the error rows it is zero, so the
    // value must be exactly 0.
    EXPECT_NEAR(v, c.value, std::fabs(c.value) * 1e-12) << c.text;
  }
}

TEST(StrToFloatScaled, CommaAndSuffix) {
  // The comma counts as decimal point: 1.5 times 1000.
  EXPECT_FLOAT_EQ(StrToFloatScaled("1,5k"), 1500.0f);
  EXPECT_FLOAT_EQ(StrToFloatScaled("2meg"), 2e6f);
  EXPECT_FLOAT_EQ(StrToFloatScaled("2m"), 2e-3f);
}

TEST(NextToken, ParenthesesKeepCommas) {
  // The comma inside the parentheses belongs to the token, the one after them separates. NextToken
  // moves cursor along, and at the end of the text it answers none.
  const char* cursor = "  v(a,b), 3";
  char* t1 = NextToken(cursor);
  char* t2 = NextToken(cursor);
  char* t3 = NextToken(cursor);
  EXPECT_STREQ(t1, "v(a,b)");
  EXPECT_STREQ(t2, "3");
  EXPECT_EQ(t3, nullptr);
  EngineFree(t1);
  EngineFree(t2);
}

TEST(NextToken, LongTokenIsNotCut) {
  std::string text(2000, 'x');
  text += " y";
  const char* cursor = text.c_str();
  char* t = NextToken(cursor);
  EXPECT_EQ(std::strlen(t), 2000u);
  EngineFree(t);
  // The cursor has moved past the blank as well, straight to the next token.
  EXPECT_STREQ(cursor, "y");
}

TEST(TokenStr, FrontAndBack) {
  std::string text = "a v(x,y) c";
  std::string token;
  // LastTokenStr takes its token off the end of text, so the second call finds v(x,y) there, its
  // inner comma intact.
  ASSERT_TRUE(LastTokenStr(text, token));
  EXPECT_EQ(token, "c");
  ASSERT_TRUE(LastTokenStr(text, token));
  EXPECT_EQ(token, "v(x,y)");
  // The blank before the removed token is gone too.
  EXPECT_EQ(text, "a");
  text = "p, q";
  ASSERT_TRUE(NextTokenStr(text, token));
  EXPECT_EQ(token, "p");
  EXPECT_EQ(text, "q");
}

TEST(ResolveRelativePath, AgainstNetlistFolder) {
  // The netlist's folder is /p/q; ".." climbs to /p before lib/m.lib is added. The same path
  // written with backslashes must give the same result.
  EXPECT_EQ(ResolveRelativePath("/p/q/n.nsx", "../lib/m.lib"), "/p/lib/m.lib");
  EXPECT_EQ(ResolveRelativePath("/p/q/n.nsx", "..\\lib\\m.lib"), "/p/lib/m.lib");
  EXPECT_EQ(ResolveRelativePath("/p/q/n.nsx", "./a/b.lib"), "/p/q/a/b.lib");
  // Absolute names, with a leading slash or a drive letter, come back unchanged.
  EXPECT_EQ(ResolveRelativePath("/p/q/n.nsx", "/abs/x.lib"), "/abs/x.lib");
  EXPECT_EQ(ResolveRelativePath("C:\\p\\q\\n.nsx", "C:\\x.lib"), "C:\\x.lib");
  EXPECT_EQ(ResolveRelativePath("n.nsx", "x.lib"), "x.lib");
  // An empty name gives the folder itself, without a trailing separator.
  EXPECT_EQ(ResolveRelativePath("/p/q/n.nsx", ""), "/p/q");
}

TEST(Strings, CaseInsensitiveHelpers) {
  EXPECT_TRUE(CiEqual("AbC", "aBc"));
  EXPECT_FALSE(CiEqual("abc", "abcd"));
  EXPECT_TRUE(CiPrefix(".OPT", ".options"));
  // Unlike CiEqual, CiCompare answers 0 here although the first text is longer.
  EXPECT_EQ(CiCompare("abcd", "ABC"), 0);
  // The count may exceed both lengths; texts that end together still match.
  EXPECT_TRUE(CiPrefixN("ab", "AB", 4));
  EXPECT_FALSE(CiPrefixN("ab", "ABC", 4));
  const char* t = "xAyA";
  EXPECT_EQ(CiRIndex(t, 'a'), t + 3);
  EXPECT_EQ(CiRIndex("ab", 'a'), nullptr);
  EXPECT_EQ(ParseInt("-12x"), -12);
  EXPECT_EQ(ParseInt("x"), 0);
  // An array, not a pointer to a literal, because ReplaceColons writes into the text.
  char buf[] = "a:b:c";
  EXPECT_TRUE(ReplaceColons(buf));
  EXPECT_STREQ(buf, "a_b_c");
}

// The s suffix keeps embedded zeros: "a\0b"s is three characters long, so the last two rows show
// that comparison goes on past the zero.
TEST(Strings, CiEqualComparesWholeTextsFoldingAsciiOnly) {
  using namespace std::string_literals;
  const struct {
    std::string a, b;
    bool equal;
  } cases[] = {
      {"Vsource", "VSOURCE", true}, {"", "", true},
      {"tc", "tc1", false},                                  // a prefix is not equal
      {"tc1", "tc", false},         {"[\\]", "{|}", false},  // the letters' neighbours in the code table do not fold
      {"\xC4", "\xE4", false},                               // nor do letters outside ASCII, whatever the locale
      {"a\0b"s, "A\0B"s, true},     {"a\0b"s, "a\0c"s, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CiEqual(std::string_view(c.a), std::string_view(c.b)), c.equal) << c.a << " / " << c.b;
    // Each pair is tried in both orders, as equality must be symmetric.
    EXPECT_EQ(CiEqual(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
  // A null text equals nothing, neither an empty text nor another null.
  const char* none = nullptr;
  EXPECT_FALSE(CiEqual(none, ""));
  EXPECT_FALSE(CiEqual("", none));
  EXPECT_FALSE(CiEqual(none, none));
}

TEST(StrTok, ContinuesFromModuleState) {
  // Leading and doubled delimiters yield no empty tokens: the text gives a, b, c and then none.
  char text[] = ",a,,b c";
  EXPECT_STREQ(StrTok(text, ", "), "a");
  EXPECT_STREQ(StrTok(nullptr, ", "), "b");
  EXPECT_STREQ(StrTok(nullptr, ", "), "c");
  EXPECT_EQ(StrTok(nullptr, ", "), nullptr);
  // The text is local to this test, so no saved position in it may carry over to a later StrTok
  // call.
  ResetEngineUtils();
}

TEST(Stdio, GetsDropsCarriageReturns) {
  auto path = std::filesystem::temp_directory_path() / "engine_stdio_test.txt";
  {
    // Binary mode writes CR LF as it stands on any platform.
    std::ofstream f(path, std::ios::binary);
    f << "ab\r\nc";
  }
  // The upper-case mode checks that modes ignore case.
  TEngineFile* file = FileOpen(path.c_str(), "R");
  ASSERT_NE(file, nullptr);
  char buffer[16];
  ASSERT_NE(FileGets(buffer, sizeof buffer, file), nullptr);
  EXPECT_STREQ(buffer, "ab\n");
  ASSERT_NE(FileGets(buffer, sizeof buffer, file), nullptr);
  // A last line without a line end is still delivered; the call after it answers none.
  EXPECT_STREQ(buffer, "c");
  EXPECT_EQ(FileGets(buffer, sizeof buffer, file), nullptr);
  FileRewind(file);
  // Reading works again after the end was reached, since rewinding clears the end-of-file state.
  EXPECT_EQ(FileGetChar(file), 'a');
  FileClose(file);
  // The file still exists here, so it is the unknown mode that makes the open fail.
  EXPECT_EQ(FileOpen(path.c_str(), "x"), nullptr);
  std::filesystem::remove(path);
}
