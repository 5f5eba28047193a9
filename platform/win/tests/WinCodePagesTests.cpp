// Code pages: UTF-8 as the ANSI page, page 437 as the OEM page, lengths
// asked for and buffers too short.
#include <gtest/gtest.h>
#include <string>
#include "WinCodePages.h"

namespace {
// Converts text between code pages and UTF-16 both ways and checks text, lengths and failures.
// Widen and Narrow first call with no buffer to learn the length, then fill a string of exactly
// that size and expect the same count again. The last test calls the functions directly, for
// results these helpers would hide.
std::u16string Widen(UINT page, const std::string& s) {
  const int n = MultiByteToWideChar(page, 0, s.data(), int(s.size()), nullptr, 0);
  std::u16string out(size_t(n), u'\0');
  EXPECT_EQ(MultiByteToWideChar(page, 0, s.data(), int(s.size()), out.data(), n), n);
  return out;
}
std::string Narrow(UINT page, const std::u16string& s, bool* lost = nullptr) {
  const int n = WideCharToMultiByte(page, 0, s.data(), int(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n), '\0');
  BOOL used = 0;
  // The flag is passed for every page, CP_UTF8 included, so the conversion has to accept it there.
  EXPECT_EQ(WideCharToMultiByte(page, 0, s.data(), int(s.size()), out.data(), n, nullptr, &used), n);
  if (lost) *lost = used;
  return out;
}
}  // namespace

TEST(CodePages, TextGoesBothWaysInEachPage) {
  // Lengths differ by side: U+1F600 is four UTF-8 bytes but two UTF-16 units.
  const struct {
    UINT page;
    std::string bytes;
    std::u16string wide;
  } cases[] = {
      {CP_ACP, "abc", u"abc"},
      {CP_ACP, "\xC3\xA9t\xC3\xA9", u"\u00e9t\u00e9"},
      {CP_UTF8, "\xE2\x82\xAC", u"\u20ac"},
      {CP_UTF8, "\xF0\x9F\x98\x80", u"\U0001F600"},
      {CP_OEMCP, "\x82t\x82", u"\u00e9t\u00e9"},
      {CP_OEMCP, "\xB3\xC4\xFF", u"\u2502\u2500\u00a0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(Widen(c.page, c.bytes), c.wide);
    EXPECT_EQ(Narrow(c.page, c.wide), c.bytes);
  }
}

TEST(CodePages, WhatAPageLacksBecomesTheDefaultCharacter) {
  bool lost = false;
  EXPECT_EQ(Narrow(CP_OEMCP, u"x\u20acy", &lost), "x?y");
  EXPECT_TRUE(lost);
  // lost is still true from the call above, so this also shows that the flag is written when
  // nothing was replaced.
  EXPECT_EQ(Narrow(CP_OEMCP, u"xy", &lost), "xy");
  EXPECT_FALSE(lost);
  // A broken UTF-8 sequence stands as one replacement character.
  EXPECT_EQ(Widen(CP_ACP, "a\xC3"), u"a\ufffd");
}

TEST(CodePages, LengthsAndShortBuffers) {
  // -1 takes the terminating zero too.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", -1, nullptr, 0), 3);
  char16_t small[2];
  // Three characters do not fit in two units: the result is 0, not a shortened count.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, small, 2), 0);
  char out[1];
  EXPECT_EQ(WideCharToMultiByte(CP_OEMCP, 0, u"ab", 2, out, 1, nullptr, nullptr), 0);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", 1, nullptr, 0), 0) << "no such page here";
  EXPECT_FALSE(IsDBCSLeadByte(0x81));
}
