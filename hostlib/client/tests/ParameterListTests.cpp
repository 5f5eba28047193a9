/*
 * Checks the text form of parameters, name=value pieces with bars between them, from three sides:
 * reading one value, writing one back into a fixed character buffer, and editing a parsed list.
 * Names match without regard to ASCII case, and the first of several equal names counts. Reads by
 * buffer also leave a shared parsed list behind, which has to follow the buffer's content and not
 * just its address.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "ParameterList.h"

TEST(ParameterString, ReadsTheEdgeCases) {
  struct {
    const char* text;
    const char* name;
    bool found;
    const char* value;
  } cases[] = {
      {"A=1|B=2", "b", true, "2"},
      {"  Name  =  some value  |X", "Name", true, "some value"},
      {"  Name  =  some value  |X", "X", false, ""},
      {"k=a=b", "k", true, "a=b"},
      {"A=1|a=2", "A", true, "1"},
      {"Key=v", " Key", false, ""},   // a leading blank is part of the name
      {"Key=v", "Key\t", true, "v"},  // a trailing control character is not
      {"=v|c=", "c", true, ""},
      {"", "A", false, ""},
      {"no equals|at all", "no equals", false, ""},
      {"\xC4=1", "\xE4", false, ""},  // only ASCII letters fold
  };
  for (auto& c : cases) {
    // Starts with leftover text so that a failed lookup has to empty it, not merely leave it
    // alone.
    std::string value = "stale";
    EXPECT_EQ(GetParameterValue(c.text, c.name, value), c.found) << c.text << " / " << c.name;
    EXPECT_EQ(value, c.value) << c.text;
  }
  std::string v = "stale";
  EXPECT_FALSE(GetParameterValue(nullptr, "A", v));
  EXPECT_EQ(v, "");
}

TEST(ParameterString, SetReplacesInPlaceOrAppendsAndRewrites) {
  struct {
    const char* before;
    const char* name;
    const char* value;
    const char* after;
  } cases[] = {
      {"A=1|a=2", "A", "3", "A=3|a=2"}, {"", "Kind", "x", "Kind=x"},
      {"=v|c=", "c", " y ", "c=y"},     {" a = 1 |junk|b=", "  ", "z", "a=1|b= "},  // empty name: only rewritten
      {"x=1", "New", "", "x=1|New= "},
  };
  // Setting a value rewrites the whole text: blanks around names and values go, pieces without a
  // name or an equals sign drop out, and an empty value is written as one blank.
  for (auto& c : cases) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s", c.before);
    EXPECT_TRUE(SetParameterValue(buf, sizeof buf, c.name, c.value));
    EXPECT_STREQ(buf, c.after) << c.before;
  }
}

TEST(ParameterString, SharedParseFollowsTheBufferContent) {
  char buf[64] = "A=1|B=2";
  std::string v;
  ASSERT_TRUE(GetParameterValue(buf, "A", v));
  TParameterList* before = &GetSharedParameterList();
  SetParameterValue(buf, sizeof buf, "A", "9");
  ASSERT_TRUE(GetParameterValue(buf, "A", v));  // same buffer, new content
  EXPECT_EQ(v, "9");
  EXPECT_EQ(&GetSharedParameterList(), before);
}

TEST(ParameterString, WriterNeverOverrunsTheBuffer) {
  char buf[8] = "A=1";
  // The full text "A=1|Long=value" needs 15 bytes with its terminator. Eight bytes keep seven
  // characters, and the call reports the cut with false.
  EXPECT_FALSE(SetParameterValue(buf, sizeof buf, "Long", "value"));
  EXPECT_EQ(std::strlen(buf), 7u);
  EXPECT_STREQ(buf, "A=1|Lon");
}

TEST(ParameterList, ListOperations) {
  TParameterList l;
  l.ParseParameterString("Dialog=Open|Caption=Pick|Dialog=Save");
  EXPECT_EQ(l.Count(), 3);
  std::string v;
  // Removes the first match only, so the second Dialog is the one found next.
  EXPECT_TRUE(l.RemoveParameter("DIALOG"));
  EXPECT_TRUE(l.FindValue("dialog", v));
  EXPECT_EQ(v, "Save");
  l.AddParameter("Long", std::string(300, 'x'));
  EXPECT_TRUE(l.GetValue("long", v));
  EXPECT_EQ(v.size(), 255u);
  EXPECT_FALSE(l.RemoveParameter("none"));
  EXPECT_EQ(l.BuildParameterText().substr(0, 19), "Caption=Pick|Dialog");
}
