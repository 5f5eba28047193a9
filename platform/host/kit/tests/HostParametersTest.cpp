// Host parameter strings as the host and its stand-ins exchange them.
#include <gtest/gtest.h>
#include <string>
#include "HostParameters.h"

namespace {
struct FindCase {
  const char* text;
  const char* name;
  bool found;
  const char* value;
};

TEST(HostParameters, ParseTrimsAndMatchesNamesIgnoringCase) {
  const FindCase cases[] = {
      {"File1=/d/a.nsx|Action=Run", "file1", true, "/d/a.nsx"},
      {"File1=/d/a.nsx|Action=Run", "ACTION", true, "Run"},
      {"  Path = /x y/z.PrjPcb  |", "path", true, "/x y/z.PrjPcb"},
      {"Expr=a=b|B=2", "Expr", true, "a=b"},  // only the first "=" splits
      {"Flag|Label=", "Flag", false, ""},     // no "=": no item
      {"Flag|Label=", "Label", true, ""},
      {"=orphan|B=2", "", false, ""},  // no name: no item
      {"A=1|a=2", "A", true, "1"},     // the first of a name wins
      {"\xC4=1", "\xE4", false, ""},   // only ASCII letters fold
      {"", "A", false, ""},
  };
  for (const auto& c : cases) {
    std::string value = "stale";
    EXPECT_EQ(THostParameters(c.text).Find(c.name, value), c.found) << c.text << " / " << c.name;
    EXPECT_EQ(value, c.value) << c.text << " / " << c.name;
  }
  EXPECT_EQ(THostParameters("|=|==||Total|Label=").Count(), 1u);
}

TEST(HostParameters, TextWritesEmptyValuesAsABlankAndSetReplacesOrAppends) {
  THostParameters list("Dialog=Open|Path=");
  EXPECT_EQ(list.Text(), "Dialog=Open|Path= ");
  list.Set("PATH", " /x/y.nsx ");
  list.Set(" Result ", "True");
  list.Set("  ", "ignored");
  EXPECT_EQ(list.Text(), "Dialog=Open|Path=/x/y.nsx|Result=True");
  // A blank written for an empty value reads back as empty.
  std::string value = "stale";
  EXPECT_TRUE(THostParameters(THostParameters("A=").Text()).Find("a", value));
  EXPECT_EQ(value, "");
}

TEST(HostParameters, BufferWritesStopAtTheCapacityAndSayWhenCut) {
  char buffer[16] = "Flag|A=1";
  EXPECT_TRUE(SetHostParameter(buffer, sizeof buffer, "B", "22"));
  EXPECT_STREQ(buffer, "A=1|B=22");  // rewritten: the item without "=" is gone
  EXPECT_FALSE(SetHostParameter(buffer, sizeof buffer, "Long", "123456"));
  EXPECT_STREQ(buffer, "A=1|B=22|Long=1");  // 15 characters and the zero
  EXPECT_FALSE(SetHostParameter(nullptr, 0, "A", "1"));
  char one[1] = {'x'};
  EXPECT_FALSE(THostParameters("A=1").WriteTo(one, sizeof one));
  EXPECT_EQ(one[0], 0);
}
}  // namespace
