// The template language over a context of plain tables: resistor R1 with
// model pins 1 and 2 on nets IN and OUT.
#include <gtest/gtest.h>
#include <map>
#include "NetlistTemplate.h"
#include "ParameterData.h"
#include "SysUtils.h"

namespace {
// Keys must be upper case, because both lookups convert the asked name first; an entry added as
// "x" would never be found.
struct TTable {
  std::map<std::string, std::string> nets{{"1", "IN"}, {"2", "OUT"}};
  std::map<std::string, std::string> values{
      {"DESIGNATOR", "R1"}, {"MODEL", "RMOD"}, {"VALUE", "1k"}, {"TC1", "0.001"}, {"TC2", "0.002"}};
};

class TTableParser : public TAbstractNetlistTemplateParser {
public:
  TTableParser(const std::string& text, TTable& table, TStringList* warnings, TStringList* errors,
               TNetNameMapCallback callback = nullptr)
      : TAbstractNetlistTemplateParser(text, false, std::move(callback), 7, warnings, errors), table_(table) {}

protected:
  // A nested text gets the same table, callback and message lists, so its errors and warnings land
  // beside those of the outer text.
  std::unique_ptr<TAbstractNetlistTemplateParser> CreateSubParser(const std::string& text) override {
    return std::make_unique<TTableParser>(text, table_, warnings_, errors_, callback_);
  }
  // An unknown pin answers an empty string, which the base class turns into an error: "%2X" ends
  // as "Could not map Pin (2X)".
  std::string ResolveNetName(const std::string& pinId, const TParameterDataList*) override {
    auto it = table_.nets.find(UpperCase(pinId));
    return it == table_.nets.end() ? std::string() : it->second;
  }
  // A missing name and an empty value look the same to the base class. Asking for MODEL marks the
  // model as used, whether or not the table has a value for it.
  std::string ResolveParameter(const std::string& name) override {
    if (SameText(name, "MODEL")) SetModelUsed();
    auto it = table_.values.find(UpperCase(name));
    return it == table_.values.end() ? std::string() : it->second;
  }

private:
  // Held by reference: the table must outlive the parser, and a change made between two Evaluate
  // calls shows in the second.
  TTable& table_;
};

struct TExpansion {
  std::string lines, errors, warnings;
};

// Entries are joined with "|", so a bar in an expected text is either a line break or a literal
// bar of the template, as in " |y|".
std::string Joined(const TStringList& list) {
  std::string text;
  for (int i = 0; i < list.Count(); ++i) text += (i ? "|" : "") + list.Strings(i);
  return text;
}

// Takes its own copy of the table and passes no parameter list, so values come from
// ResolveParameter.
TExpansion Expand(const std::string& text, TTable table = {}) {
  TStringList lines, errors, warnings;
  TTableParser parser(text, table, &warnings, &errors);
  parser.Parse();
  parser.Evaluate(lines, nullptr);
  return {Joined(lines), Joined(errors), Joined(warnings)};
}
}  // namespace

TEST(NetlistTemplate, WorkedExamplesOfTheResistor) {
  struct Case {
    const char* text;
    std::map<std::string, std::string> changes;
    const char *lines, *errors;
  };
  // "?" writes its part when the name has a value, "~" when it has none, and a doubled separator
  // opens the else part. "#TC1" ends the expansion when TC1 is empty: the second TC case stops at
  // "1k" although TC2 is still 0.002. "#|PARAMS:|" writes its text only if something other than
  // blanks follows. An empty @ or & value also drops one adjacent space, while an empty "?" part
  // leaves it.
  const Case cases[] = {
      {"@DESIGNATOR %1 %2 @VALUE", {}, "R1 IN OUT 1k", ""},
      {"@DESIGNATOR %1 %2 @X", {}, "R1 IN OUT", "Parameter Undefined (X)"},
      {"@DESIGNATOR %1 %2 &X @VALUE", {}, "R1 IN OUT 1k", ""},
      {"@DESIGNATOR %1 %2 ?X|x=@X|", {}, "R1 IN OUT ", ""},
      {"@DESIGNATOR %1 %2 ?VALUE/&VALUE//1k/", {}, "R1 IN OUT 1k", ""},
      {"@DESIGNATOR %1 %2 ?VALUE/&VALUE//1k/", {{"VALUE", ""}}, "R1 IN OUT 1k", ""},
      {"@DESIGNATOR %1 %2 ~X|1MEG|", {}, "R1 IN OUT 1MEG", ""},
      {"@DESIGNATOR %1 %2 @VALUE#TC1| TC=@TC1|?TC2|,@TC2|", {}, "R1 IN OUT 1k TC=0.001,0.002", ""},
      {"@DESIGNATOR %1 %2 @VALUE#TC1| TC=@TC1|?TC2|,@TC2|", {{"TC1", ""}}, "R1 IN OUT 1k", ""},
      {"@DESIGNATOR %1 %2 @MODEL #|PARAMS:| ?X|X=@X|", {}, "R1 IN OUT RMOD ", ""},
      {"@DESIGNATOR %1 %2 @MODEL #|PARAMS:| ?X|X=@X|", {{"X", "2"}}, "R1 IN OUT RMOD PARAMS: X=2", ""},
      {"V@DESIGNATOR %1 0 0V\\n@DESIGNATOR %2 0 V@DESIGNATOR", {}, "VR1 IN 0 0V|R1 OUT 0 VR1", ""},
      {"A@DESIGNATOR [%1 %2] [%2] 100%%", {}, "AR1 [IN OUT] [OUT] 100%", ""},
      {"@\"DESIGNATOR\"A %1 %2", {}, "R1A IN OUT", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TTable table;
    for (auto& [name, value] : c.changes) table.values[name] = value;
    TExpansion e = Expand(c.text, table);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.errors, c.errors);
  }
}

TEST(NetlistTemplate, MalformedAndEdgeConstructs) {
  struct Case {
    const char *text, *lines, *errors;
  };
  // An error ends the expansion but keeps what was already written: "x %- %1" gives "x " and never
  // reaches pin 1. A lone %, @ or backslash at the end vanishes without an error, and a backslash
  // before anything but "n" stays as text. The else part must follow directly; with a space
  // between, "|y|" is plain text.
  const Case cases[] = {
      {"", "", ""},
      {"x %- %1", "x ", "Expected Alphanumeric Pin ID after % character"},
      {"x [y", "x []", "Expected closing brace ]"},
      {"?A|x| |y|", " |y|", ""},
      {"?VALUE|x||y|", "x", ""},
      {"?A|x||y|", "y", ""},
      {"%2X", "", "Could not map Pin (2X)"},
      {"a %", "a ", ""},
      {"a @", "a ", ""},
      {"a \\", "a ", ""},
      {"\\x\\@VALUE", "\\x\\1k", ""},
      {"[a [b] c]", "[a []] c]", "Expected closing brace ]"},  // the group is "a [b"
      {"[1][2][3]x", "[1][2]x", ""},
      {"#A|t|rest @VALUE", "", ""},
      {"x#|t|   ", "x", ""},
      {"@A", "", "Parameter Undefined (A)"},
      {"?|x|", "", "Expected parameter name"},
      {"?A x", "", "Expected Separator Character|Expected separator character after parameter name"},
      {"?A|x", "", "Expected closing Separator|Expected separator character after parameter name"},
      {"# x", "", "Expected Separator Character|Expected separator character after # character"},
      {"@\"A x", "", "Expected closing delimiter|Expected parameter name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TExpansion e = Expand(c.text);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.errors, c.errors);
  }
}

TEST(NetlistTemplate, PinsKindsAndValuesWithPins) {
  TTable table;
  table.values["CTRL"] = "%2 %%";
  table.nets["3"] = "A-B";
  TStringList lines, errors, warnings;
  std::vector<std::string> kinds;
  // CTRL's value "%2 %%" is itself expanded, giving "OUT %".
  TTableParser parser("%2I [%1] x @CTRL %1 %3 ?VALUE|%2O|", table, &warnings, &errors,
                      [&](int32_t data, const std::string& net, int kind, std::string& result) {
                        // The 7 is the number TTableParser hands its base class. The kind is 1 for
                        // the suffix I, 2 for O and 0 for a plain pin, but a plain pin within
                        // brackets also reports 1, as "[%1]" does.
                        kinds.push_back(std::to_string(data) + ":" + net + ":" + std::to_string(kind));
                        result = net;
                      });
  parser.Parse();
  parser.Evaluate(lines, nullptr);
  // The net A-B brings a warning, yet is written unchanged.
  EXPECT_EQ(Joined(lines), "OUT [IN] x OUT % IN A-B OUT");
  EXPECT_EQ(Joined(errors), "");
  EXPECT_EQ(Joined(warnings), "Net name (A-B) contains non-alphanumeric characters.");
  EXPECT_EQ(kinds, (std::vector<std::string>{"7:OUT:1", "7:IN:1", "7:OUT:0", "7:IN:0", "7:A-B:0", "7:OUT:2"}));
  // Only the top level's own pins, sorted; none from values or parts.
  EXPECT_EQ(Joined(parser.Pins()), "1|2I|3");
  EXPECT_FALSE(parser.ModelUsed());
}

TEST(NetlistTemplate, ParsedOnceExpandedAgainAndModelUseRisesToTheTop) {
  TTable table;
  TStringList errors, warnings;
  TTableParser parser("@DESIGNATOR ?X|@MODEL|", table, &warnings, &errors);
  parser.Parse();
  // X is missing in the first pass, so the "?" part stays out; it is set before the second pass,
  // which needs no new Parse.
  for (const char* expected : {"R1 ", "R1 RMOD"}) {
    TStringList lines;
    parser.Evaluate(lines, nullptr);
    EXPECT_EQ(Joined(lines), expected);
    table.values["X"] = "1";
  }
  // MODEL stands only inside the "?" part, so its use has to reach the outer parser.
  EXPECT_TRUE(parser.ModelUsed());
}

// The two names differ only in their 256th character; cutting them to 255 would make two nets look
// like one.
TEST(NetlistTemplate, LongNetNamesStayWhole) {
  TTable table;
  std::string a(256, 'N'), b(256, 'N');
  a.back() = 'A';
  b.back() = 'B';
  table.nets["1"] = a;
  table.nets["2"] = b;
  EXPECT_EQ(Expand("%1 %2", table).lines, a + " " + b);
}

TEST(NetlistTemplate, ParameterListGivesValuesAndThePrefixedDesignator) {
  struct Case {
    const char *designator, *prefix, *text, *lines, *errors;
  };
  // The prefix is added unless the designator already begins with it, letter case ignored: U1 with
  // X gives XU1, r5 with R stays. Without a prefix the designator is still written, with an error.
  // A single comma becomes a decimal point, "1,5k" to "1.5k", but a bracketed list or a value with
  // two commas is left alone.
  const Case cases[] = {
      {"U1", "X", "@DESIGNATOR", "XU1", ""},
      {"r5", "R", "@DESIGNATOR", "r5", ""},
      {"R1", "", "@DESIGNATOR", "R1", "No Spice Prefix specified"},
      {"R1", "R", "@VALUE", "1.5k", ""},
      {"R1", "R", "@LIST", "(1,5)", ""},
      {"R1", "R", "@TWO", "1,5,6", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TParameterDataList list;
    list.AddValue("Designator", c.designator);
    list.AddValue("Spice Prefix", c.prefix);
    list.AddValue("Kind", "General");
    list.AddValue("SubKind", "Generic Editor");
    list.AddValue("Value", "1,5k");
    list.AddValue("List", "(1,5)");
    list.AddValue("Two", "1,5,6");
    TTable table;
    TStringList lines, errors, warnings;
    TTableParser parser(c.text, table, &warnings, &errors);
    parser.Parse();
    // With a list given, its values win over the table's: VALUE gives 1.5k, not the table's 1k.
    parser.Evaluate(lines, &list);
    EXPECT_EQ(Joined(lines), c.lines);
    EXPECT_EQ(Joined(errors), c.errors);
  }
}
