// A SimCode library on any bytes, loaded as a device instance loads it: in
// library mode ("MakeBinFile"), which compiles every source model and writes
// the compiled text, then each model by its name, as source or as compiled
// text, and the written compiled text read back model by model. A crash, a
// read past an array or an allocation the numbers of a header ask for
// without bound is what this finds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzFolder.h"
#include "SimCodeLibrary.h"
#include "SimCodeProgram.h"
#include "runtime/EngineHeap.h"

namespace fs = std::filesystem;

namespace {
constexpr std::size_t kModelsLoaded = 8;  // of a library, by name

struct TModelHeader {
  std::string Name, Fields;
};

// The "#name fields" lines of a library, as the loader finds its models.
std::vector<TModelHeader> ModelHeaders(const fs::path& file) {
  std::vector<TModelHeader> headers;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return headers;
  char piece[256];
  while (headers.size() < kModelsLoaded && std::fgets(piece, sizeof piece, f)) {
    const std::string line = piece;
    if (line.empty() || line[0] != '#') continue;
    const std::size_t start = line.find_first_not_of(" \t\r\n", 1);
    if (start == std::string::npos) continue;
    const std::size_t end = line.find_first_of(" \t\r\n", start);
    headers.push_back({line.substr(start, end - start), end == std::string::npos ? "" : line.substr(end)});
  }
  std::fclose(f);
  return headers;
}

void Load(TSimCodeLoadRequest request) {
  TSimCodeProgram program{};
  TSimCodeLoadResult result;
  LoadSimCodeModel(request, program, result);
  FreeSimCodeArrays(program);
}

// Each model of the file by its name, with the pins a compiled header gives
// (the loader refuses others before it reads the arrays).
void LoadEachModel(const fs::path& file, const fs::path& folder, const fs::path& out) {
  for (const TModelHeader& header : ModelHeaders(file)) {
    TSimCodeProgram pins{};
    TSimCodeLoadRequest request;
    request.NetlistName = (folder / "deck.nsx").string();
    request.FileParameter = file.string();
    request.CompilePath = out.string();
    request.CreateCompiledOutput = true;
    request.FuncName = header.Name;
    request.InstanceName = "u1";
    const bool compiled = ParseCompiledHeader(header.Fields, pins);
    request.NIn = compiled ? pins.n_in : 2;
    request.NOut = compiled ? pins.n_out : 1;
    Load(request);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const fs::path& folder = fuzz_folder::ProcessFolder("fuzz_simcode.");
  const fs::path library =
      fuzz_folder::WriteInput(folder, "lib.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  // The compile folder takes the compiled text and the listings of models
  // loaded by name: a fresh one for each input.
  const fs::path out = folder / "out";
  std::error_code ignored;
  fs::remove_all(out, ignored);
  fs::create_directories(out, ignored);
  const fs::path compiled = out / "deck.bin";
  CreateEngineHeap();
  {
    TSimCodeLoadRequest all;
    all.NetlistName = (folder / "deck.nsx").string();
    all.FileParameter = "lib.txt";
    all.FuncName = kSimCodeLibraryMode;
    all.InstanceName = "u1";
    all.CompilePath = out.string();
    all.CreateCompiledOutput = true;
    Load(all);
    LoadEachModel(library, folder, out);
    if (fs::exists(compiled)) LoadEachModel(compiled, folder, out);
  }
  DestroyEngineHeap();
  return 0;
}
