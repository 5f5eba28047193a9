/*
 * Finds a model in a library file and fills the caller's program with it. LoadSimCodeModel scans
 * for header lines, and the word after the model's name decides whether the text below is compiled
 * from source or read as numbers. One open file is shared by the line reader and both model
 * readers, so its position and the line count have to be put right before the scan goes on. In
 * library mode the same steps repeat for each header, and a failure stops at the model that caused
 * it. Failures are reported through the result's texts and status.
 */
#include "SimCodeLibrary.h"

#include <cstdio>
#include <cstring>

#include "SimCodeCompiler.h"
#include "SimCodeErrors.h"
#include "runtime/EngineUtils.h"

namespace {

constexpr const char* kOpenError = "\r***ERROR***\rSIMCODE: Unable to open the specified file\r";
constexpr const char* kFuncError = "\r***ERROR***\rSIMCODE: Unable to find the specified func\r";
constexpr const char* kPinError = "\r***ERROR***\rSIMCODE: Incorrect number of Input/output pin nodes\r";
constexpr const char* kDataError = "\r***ERROR***\rSIMCODE: Invalid binary simcode data\r";
constexpr const char* kSizeError = "\r***ERROR***\rSIMCODE: The number of sim-codes does not match the func Size.\r";
// One read takes at most 254 characters. A longer line arrives in several pieces, and each piece
// adds one to the line count.
constexpr int kSimCodeLibraryLinePiece = 255;

std::string FileNamePart(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The last dot counts, so "a.b.net" becomes "a.b.bin", and a name without a dot just gains the
// extension. Pass a bare file name: a dot in a folder's name would be taken for the extension.
std::string ChangeExtension(const std::string& name, const std::string& extension) {
  const std::size_t dot = name.find_last_of('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + extension;
}

// A header line: "#", an optional blank, the model name, then its fields.
bool SplitHeader(const std::string& line, std::string& name, std::string& rest) {
  // The "#" must be the first character of the line. A "#" alone still counts as a header, with an
  // empty name.
  if (line.empty() || line[0] != '#') return false;
  const std::size_t start = line.find_first_not_of(" \t\r\n", 1);
  if (start == std::string::npos) {
    name.clear();
    rest.clear();
    return true;
  }
  const std::size_t end = line.find_first_of(" \t\r\n", start);
  name = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  rest = end == std::string::npos ? std::string() : line.substr(end);
  return true;
}

bool IsSourceHeader(const std::string& rest) {
  const std::size_t start = rest.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return false;
  const std::size_t end = rest.find_first_of(" \t\r\n", start);
  return CiEqual(rest.substr(start, end == std::string::npos ? std::string::npos : end - start), "source");
}

// Owns the open file and closes it on each way out of LoadSimCodeModel. It must not be copied, as
// both copies would close the same file.
class TLibraryFile {
public:
  explicit TLibraryFile(std::FILE* f) : file(f) {}
  ~TLibraryFile() {
    if (file) std::fclose(file);
  }
  // The next line from the present position; its start offset and number.
  bool ReadLine(std::string& line, long& start) {
    char piece[kSimCodeLibraryLinePiece];
    // Taken before the read, so start is the offset to seek to when this line is to be read again.
    start = std::ftell(file);
    if (!std::fgets(piece, sizeof piece, file)) return false;
    line = piece;
    ++lines;
    return true;
  }
  std::FILE* file;
  int lines = 0;
};

}  // namespace

std::string SimCodeCompileFolder(const std::string& compilePath, const std::string& settingsFolder) {
  // An empty setting gives an empty folder, which LoadSimCodeModel takes to mean that no compiled
  // text file gets a name.
  if (compilePath.empty()) return std::string();
  std::string folder =
      ResolveRelativePath(settingsFolder.empty() ? compilePath : settingsFolder + "/settings", compilePath);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string SimCodeCompiledTextFile(const std::string& folder, const std::string& netlistName) {
  return folder + "/" + ChangeExtension(FileNamePart(netlistName), ".bin");
}

bool LoadSimCodeModel(const TSimCodeLoadRequest& request, TSimCodeProgram& program, TSimCodeLoadResult& result) {
  const std::string fileName = ResolveRelativePath(request.NetlistName, request.FileParameter);
  const std::string& func = request.FuncName;
  // Used for failures that have no number of their own: Status becomes -1, while compile and read
  // errors store their number.
  auto fail = [&](const char* text) {
    result.Status = -1;
    result.ContextError = text;
    result.ErrorLines.push_back(std::string(text) + "for instance " + request.InstanceName + " (simcode " + func +
                                " in " + request.FileParameter + ")");
    return false;
  };
  // Opened in binary mode so that offsets from ftell can be used with fseek unchanged.
  TLibraryFile library(std::fopen(fileName.c_str(), "rb"));
  if (!library.file) return fail(kOpenError);
  bool libraryMode = CiEqual(func, kSimCodeLibraryMode);
  TSimCodeOutput output;
  output.CompileFolder = SimCodeCompileFolder(request.CompilePath, request.SettingsFolder);
  output.CreateCompiledOutput = request.CreateCompiledOutput;
  if (!output.CompileFolder.empty())
    output.CompiledTextFile = SimCodeCompiledTextFile(output.CompileFolder, request.NetlistName);
  if (libraryMode && output.Wanted()) {
    result.CompiledTextFile = output.CompiledTextFile;
    // Removed before the first model is compiled, so that the output of an earlier run does not
    // remain.
    DeleteFileQuiet(output.CompiledTextFile);
  }

  std::string line, name, rest;
  long headerAt = 0;
  bool found = false;
  // Library mode accepts the first header whatever its name, since func then holds the mode's name
  // and not a model's.
  while (library.ReadLine(line, headerAt))
    if (SplitHeader(line, name, rest) && (libraryMode || CiEqual(name, func))) {
      found = true;
      break;
    }
  if (!found) return fail(kFuncError);
  int headerLine = library.lines;

  // Sets the array pointers to null, which the first FreeSimCodeArrays below relies on. The caller
  // must not pass a program that still owns arrays, as their pointers would be lost here.
  std::memset(&program, 0, sizeof program);
  int error = 0;
  TSimCodeCompileReport report;
  for (;;) {
    const int linesBefore = headerLine - 1;
    // In library mode this releases the previous model's arrays before the next model is loaded.
    // After the last one they stay with the program.
    FreeSimCodeArrays(program);
    program.status = 0;
    program.n_in = request.NIn;
    program.n_out = request.NOut;
    if (IsSourceHeader(rest)) {
      // A source header carries no numbers, so the fields that a compiled header would supply are
      // cleared, or the previous model's values would remain.
      program.format = 1;
      program.flags = 0;
      program.pwr_pin = program.gnd_pin = 0;
      program.vil = program.vih = program.supply_min = program.supply_max = 0;
      program.vol_delta = program.voh_delta = program.min_swing = 0;
      report = TSimCodeCompileReport();
      error = CompileSimCode(request.Mode, library.file, program, libraryMode, headerLine, request.FileParameter, name,
                             output, report);
      // Set again because the compiler works on the same record. The program must leave here with
      // the device's pin counts.
      program.n_in = request.NIn;
      program.n_out = request.NOut;
      result.ListingLines.insert(result.ListingLines.end(), report.Unreferenced.begin(), report.Unreferenced.end());
      // This error concerns the whole model, so its message names where the model starts and not a
      // single source line as the other errors do.
      if (error == 69) {
        program.status = error;
        result.Status = error;
        result.ContextError = kSizeError;
        result.Message = SimCodeErrorText(error) + " in " + name + " simcode\rstarting on line " +
                         std::to_string(linesBefore) + " in file: " + request.FileParameter + "\r";
        result.ErrorLines.push_back(result.Message);
        return false;
      }
      if (error) {
        program.status = error;
        result.Status = error;
        result.ContextError = kSizeError;
        result.ErrorLines.push_back(SimCodeSourceLineReport(error, report));
        result.Message = SimCodeErrorText(error) + " in " + name + " [line " + std::to_string(report.Line) + "] ";
        return false;
      }
    } else {
      if (!ParseCompiledHeader(rest, program)) return fail(kDataError);
      // Tested before the numbers are read, so a model for another pin count is refused without
      // allocating its arrays.
      if (program.n_in != request.NIn || program.n_out != request.NOut) return fail(kPinError);
      program.src_in = program.n_in;
      program.src_out = program.n_out;
      error = ReadCompiledSimCode(library.file, program);
      if (error) {
        program.status = error;
        result.Status = error;
        result.ContextError = kSizeError;
        result.Message =
            std::string(kSizeError) + SimCodeErrorText(error) + ":\r" + name + " in " + request.FileParameter + "\r";
        result.ErrorLines.push_back(result.Message);
        return false;
      }
    }
    if (!libraryMode) break;
    // Library mode: on to the next model's header, from this header's line.
    std::fseek(library.file, headerAt, SEEK_SET);
    library.lines = headerLine - 1;
    long at = 0;
    library.ReadLine(line, at);
    found = false;
    while (library.ReadLine(line, at))
      if (SplitHeader(line, name, rest)) {
        found = true;
        break;
      }
    if (!found) break;
    // Both must move to the new header together, as the next pass seeks to headerAt and restores
    // its count from headerLine.
    headerAt = at;
    headerLine = library.lines;
  }
  return true;
}
