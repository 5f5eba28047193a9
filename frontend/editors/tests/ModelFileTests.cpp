// Reading a model file found through the integrated-library stand-in.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include "ClientApi.h"
#include "HostExports.h"
#include "ImplementationData.h"
#include "SysUtils.h"

namespace {
// The host's file system, as far as model files are read through it.
void VfsAssign(TVfsTextFile* file, const char* name) { std::snprintf(file->Name, sizeof file->Name, "%s", name); }
int32_t VfsFileExists(const char* name) { return FileExists(name); }
}  // namespace

namespace fs = std::filesystem;

namespace {
// The library and the file system entries are set once for the suite, while each test gets its own
// empty directory, so files written by one test are not seen by the next.
class ModelFiles : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The library manager is looked up by handle: the stand-in must be loaded.
    ravelin_ = dlopen(KESTRA_ENGINE_DIR "/Ravelin.so", RTLD_NOW);
    // A failed load leaves the function here, so the two entries below are not registered.
    ASSERT_NE(ravelin_, nullptr) << dlerror();
    // The casts drop the function types, so the compiler cannot check them: a changed signature
    // here must be matched by hand to what the entry's caller expects.
    SetVfsApiEntry("VFSAPI_VFSAssign", reinterpret_cast<void*>(&VfsAssign));
    SetVfsApiEntry("VFSAPI_VFS_FileExists", reinterpret_cast<void*>(&VfsFileExists));
  }
  static void TearDownTestSuite() {
    ClearVfsApi();
    dlclose(ravelin_);
  }
  void SetUp() override {
    // The process id keeps test programs running side by side apart; tests within one process
    // reuse the path, which is why TearDown removes it.
    dir_ = fs::temp_directory_path() / ("modelfile_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is complete before the
    // path is handed to a reader. Writing the same name again replaces the old text.
    std::ofstream((dir_ / name).string(), std::ios::binary) << text;
    return (dir_ / name).string();
  }
  // Reading happens in the constructor: the tests inspect the result with no further call.
  static std::unique_ptr<ImplementationData::TModelFile> Read(const std::string& path, const std::string& model,
                                                              const std::string& kind = "ckt") {
    return std::make_unique<ImplementationData::TModelFile>(false, false, kind, "SIM", path, model, "", "", 0);
  }
  // A null list and an empty one both give "", so an expected "" does not tell them apart.
  static std::string Joined(const TStringList* list) {
    std::string text;
    for (int i = 0; list && i < list->Count(); ++i) text += (i ? "," : "") + list->Strings(i);
    return text;
  }
  fs::path dir_;
  // Static because the suite's setup runs before any fixture object exists.
  static void* ravelin_;
};
void* ModelFiles::ravelin_ = nullptr;
}  // namespace

TEST_F(ModelFiles, SubcircuitPinsParametersAndLabels) {
  // The lower-case "amp" must find AMP, and ROUT arrives through the "+" continuation line.
  auto file = Read(Write("amp.ckt",
                         "* amplifier\n.SUBCKT AMP 1 2 3 PARAMS: GAIN=10 RIN=1MEG\n+ ROUT=50\n  ; note\n"
                         "*#LABELS ,Gain:INTEGER,Input:LIST:1k|1MEG,Output\nR1 1 2 {RIN}\n.ENDS\n"),
                   "amp");
  ASSERT_TRUE(file->Lines);
  EXPECT_TRUE(file->IsSubcircuit);
  EXPECT_EQ(file->FoundIn, (dir_ / "amp.ckt").string());
  EXPECT_EQ(Joined(file->PinNames.get()), "1,2,3");
  EXPECT_EQ(Joined(file->ParamEntries.get()), "GAIN=10,RIN=1MEG,ROUT=50");
  EXPECT_EQ(file->ParameterName(1), "RIN");
  // Indexes start at 0, so 3 is one past ROUT and yields an empty name.
  EXPECT_EQ(file->ParameterName(3), "");
  EXPECT_TRUE(file->DeclaresParameter("rout"));
  ASSERT_EQ(file->SubcircuitParameters->size(), 3u);
  std::string captions, kinds;
  for (auto& p : *file->SubcircuitParameters) {
    captions += p->Caption + ",";
    kinds += std::to_string(p->ParamKind);
  }
  // Labels pair with parameters by position: GAIN, RIN, ROUT become Gain, Input, Output.
  EXPECT_EQ(captions, "Gain,Input,Output,");
  // One digit per parameter: 2 for INTEGER, 0 for LIST, 3 for the label without a kind.
  EXPECT_EQ(kinds, "203");
  EXPECT_EQ(Joined(file->FindSubcircuitParameter("rin")->Choices.get()), "1k,1MEG");
  // Without a LIST the choices are null, not an empty list.
  EXPECT_EQ(file->FindSubcircuitParameter("ROUT")->Choices, nullptr);
}

TEST_F(ModelFiles, DefinitionsOfEveryForm) {
  struct Case {
    const char *text, *model, *kind;
    bool subcircuit;
    const char *pins, *entries;
  } cases[] = {
      // The blanks after the keyword go, not one fixed character: the name stays.
      {".SUBCKT RDIV A B PARAMS:R=1 K=2\n.ENDS\n", "RDIV", "ckt", true, "A,B", "R=1,K=2"},
      {".subckt V1 1 2 vars:  X=3\n.ends\n", "V1", "ckt", true, "1,2", "X=3"},
      {".MODEL DMOD D(IS=1e-14)\n", "DMOD", "mdl", false, "", ""},
      {".SUBCKT simetrix_lossyl 1 2\n.ENDS\n", "SIMetrix_LOSSYL", "lb", true, "1,2", ""},
  };
  for (auto& c : cases) {
    // Both "ckt" cases write m.ckt, the second over the first.
    auto file = Read(Write("m." + std::string(c.kind), c.text), c.model, c.kind);
    // A failure here ends the whole test, leaving later cases unrun.
    ASSERT_TRUE(file->Lines) << c.model;
    EXPECT_EQ(file->IsSubcircuit, c.subcircuit) << c.model;
    EXPECT_EQ(Joined(file->PinNames.get()), c.pins) << c.model;
    EXPECT_EQ(Joined(file->ParamEntries.get()), c.entries) << c.model;
  }
}

TEST_F(ModelFiles, AMissingFileIsNotFound) {
  // The object is still built for a missing file; null Lines is how a caller can tell.
  auto file = Read((dir_ / "none.mdl").string(), "X", "mdl");
  EXPECT_EQ(file->Lines, nullptr);
  EXPECT_EQ(file->FoundIn, "");
  EXPECT_EQ(file->PinCount(), 0);
}
