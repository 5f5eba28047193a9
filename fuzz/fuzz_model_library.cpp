// A model library on any bytes, as a model file (.mdl), a subcircuit file
// (.ckt), a SIMetrix library (.lb) and a library of another kind (.lib):
// the names it defines read as "read-models" asks the front end for them,
// and each named model then found and read as the library report and the
// Sim Model dialog read it (its definition line, a subcircuit's pins,
// "PARAMS:" entries and labels), through the library manager stand-in.
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ClientApi.h"
#include "ClientHolder.h"
#include "FakeHost.h"
#include "FuzzFolder.h"
#include "ModelFile.h"
#include "ReaderKestraLib.h"
#include "ServerModels.h"
#include "SysUtils.h"

namespace fs = std::filesystem;

namespace {
constexpr std::size_t kModelsRead = 8;  // of a file's names

// The host's file system and document kinds, as far as model files are read
// through them.
void VfsAssign(TVfsTextFile* file, const char* name) { std::snprintf(file->Name, sizeof file->Name, "%s", name); }
int32_t VfsFileExists(const char* name) { return FileExists(name); }

class TModelKindsClient : public FakeClient {
public:
  HRESULT GetDocumentKind(const WideString& file, WideString& kind) override {
    const std::string extension = UpperCase(ExtractFileExt(WideToUtf8(file)));
    kind = Utf8ToWide(extension.empty() ? std::string("UNKNOWN") : extension.substr(1));
    return S_OK;
  }
};

// The host as the readers meet it, set up once: the library manager is
// looked up by handle, so its module is loaded.
void SetUpHost() {
  static bool done = false;
  if (done) return;
  done = true;
  if (!dlopen(FUZZ_BIN_DIR "/Ravelin.so", RTLD_NOW)) {
    std::fprintf(stderr, "fuzz_model_library: %s\n", dlerror());
    std::abort();
  }
  SetVfsApiEntry("VFSAPI_VFSAssign", reinterpret_cast<void*>(&VfsAssign));
  SetVfsApiEntry("VFSAPI_VFS_FileExists", reinterpret_cast<void*>(&VfsFileExists));
  static TModelKindsClient client;
  SetClient(&client);
}

void ReadModel(const fs::path& file, const std::string& kind, const std::string& name) {
  try {
    ImplementationData::TModelFile model(false, false, kind, "SIM", file.string(), name, "", "", 0);
    for (int i = 0; i < model.ParameterCount(); ++i) (void)model.FindSubcircuitParameter(model.ParameterName(i));
    for (int i = 0; i < model.PinCount(); ++i) (void)model.PinName(i);
  } catch (const Exception&) {
    // A host call that failed: the report and the dialog show its message.
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  SetUpHost();
  const fs::path& folder = fuzz_folder::ProcessFolder("fuzz_model_library.");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const char* kind : {"MDL", "CKT", "LB", "LIB"}) {
    const fs::path file = fuzz_folder::WriteInput(folder, std::string("models.") + LowerCase(kind), text);
    auto datafile = TModelDatafile::Create(file.string());
    TReaderKestraLib().Read(*datafile.Get());
    std::vector<std::string> names = {"X"};
    for (int i = 0; i < datafile->ModelCount() && names.size() < kModelsRead; ++i)
      names.push_back(datafile->ModelName(i));
    for (const std::string& name : names) ReadModel(file, kind, name);
  }
  return 0;
}
