// The schematic and library-model contexts of the template language over the
// schematic server's objects: a diode component whose implementation maps
// model pins A and K to pins 1 and 2, with VALUE on the component and, when
// asked, on the implementation too. No project is compiled, so a schematic
// pin writes its designator in angle brackets.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <vector>
#include "NetlistTemplateParsers.h"
#include "SchObjects.h"
#include "SchServer.h"

namespace fs = std::filesystem;

namespace {
struct TContextExpansion {
  std::string lines, errors;
  bool netNames = true;
};

std::string JoinedLines(const TStringList& list) {
  std::string text;
  for (int i = 0; i < list.Count(); ++i) text += (i ? "|" : "") + list.Strings(i);
  return text;
}

class NetlistTemplateContexts : public ::testing::Test {
protected:
  void TearDown() override {
    for (const fs::path& lib : libs_) fs::remove(lib);
  }
  // Loads the diode through the server's library calls, as a caller finds
  // a library component; each from a library file of its own, as the server
  // keeps a library it has read.
  void Diode(const std::string& implementationValue) {
    libs_.push_back(fs::temp_directory_path() /
                    ("contexts_" + std::to_string(getpid()) + "_" + std::to_string(libs_.size()) + ".SchLib"));
    const fs::path& lib = libs_.back();
    std::string text =
        "Component\nLibReference=DIODE\nDesignator=D1\nPartCount=1\nParameter\nName=VALUE\nText=1k\n"
        "Pin\nDesignator=1\nName=A\nPin\nDesignator=2\nName=K\n"
        "Implementation\nModelName=DMOD\nModelType=SIM\nIsCurrent=True\nPortMap=(1:A),(2:K)\n"
        "Parameter\nName=Spice Prefix\nText=D\n";
    if (implementationValue != "-") text += "Parameter\nName=VALUE\nText=" + implementationValue + "\n";
    std::ofstream(lib, std::ios::binary) << text;
    ISch_ServerInterface& server = module_->Server();
    int32_t library = 0, index = 0;
    ASSERT_EQ(server.GetLibraryComponentId(Utf8ToWide(lib.string()), u"DIODE", library, index), S_OK);
    ASSERT_EQ(server.LoadLibraryComponentById(library, index, component_.Put()), S_OK);
    auto implementations = GetComponentImplementations(component_.Get());
    ASSERT_EQ(implementations.size(), 1u);
    implementation_ = implementations[0];
  }
  template <class TParser>
  TContextExpansion Expand(const std::string& templateText) {
    TStringList lines, errors, warnings;
    TParser parser(templateText, implementation_.Get(), 1, component_.Get(), false, nullptr, 0, &warnings, &errors);
    parser.Parse();
    parser.Evaluate(lines, nullptr);
    return {JoinedLines(lines), JoinedLines(errors), parser.NetNamesAvailable()};
  }

  std::vector<fs::path> libs_;
  TIntf<TSchServerModule> module_{new TSchServerModule(nullptr)};
  TIntf<ISch_Component> component_;
  TIntf<ISch_Implementation> implementation_;
};
}  // namespace

// A library model has no nets: each model pin writes its port-map pin, a pin
// the map lacks writes "<>", and net names are not available afterwards.
TEST_F(NetlistTemplateContexts, LibraryModelWritesPortMapPins) {
  Diode("-");
  const TContextExpansion model = Expand<TNetlistTemplateParser_Model>("%A %K %X");
  EXPECT_EQ(model.lines, "<1> <2> <>");
  EXPECT_EQ(model.errors, "");
  EXPECT_FALSE(model.netNames);
  // The placeholder designator: the prefix before "<designation>".
  EXPECT_EQ(Expand<TNetlistTemplateParser_Model>("@DESIGNATOR @MODEL").lines, "D<designation> DMOD");
}

// A parameter of the implementation shadows the component's in the schematic
// context, even with an empty value; in the library-model context the
// component's wins.
TEST_F(NetlistTemplateContexts, WhichValueTheContextsTake) {
  const struct {
    const char* implementationValue;  // "-": the implementation has no VALUE
    const char *sch, *schErrors, *model;
  } cases[] = {
      {"-", "1k", "", "1k"},
      {"2k", "2k", "", "1k"},
      {"", "", "Parameter Undefined (VALUE)", "1k"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.implementationValue);
    Diode(c.implementationValue);
    const TContextExpansion sch = Expand<TNetlistTemplateParser_Sch>("@VALUE");
    EXPECT_EQ(sch.lines, c.sch);
    EXPECT_EQ(sch.errors, c.schErrors);
    EXPECT_EQ(Expand<TNetlistTemplateParser_Model>("@VALUE").lines, c.model);
  }
}

// On a schematic whose project is not compiled, pins write their designators
// in angle brackets and net names are not available; the designator takes
// the Spice prefix.
TEST_F(NetlistTemplateContexts, SchematicComponentWithoutCompiledProject) {
  Diode("-");
  const TContextExpansion sch = Expand<TNetlistTemplateParser_Sch>("@DESIGNATOR %A %K @MODEL");
  EXPECT_EQ(sch.lines, "D1 <1> <2> DMOD");
  EXPECT_EQ(sch.errors, "");
  EXPECT_FALSE(sch.netNames);
}
