#include "FileOpenSave.h"

#include <algorithm>
#include <vector>

#include "ClientHolder.h"
#include "ParameterList.h"

namespace {

constexpr size_t kDialogBufferSize = 65535;

// Runs the host's common dialog; true when the user chose a file. The
// request holds the settings in their order as written: a file type's
// pattern follows its description after a "|", which rewriting the text
// for each later setting would read as an item of its own and drop.
bool RunCommonDialog(const std::vector<std::pair<const char*, std::string>>& settings, std::string& path) {
  std::vector<char> buffer(kDialogBufferSize, 0);
  std::string request;
  for (auto& [name, value] : settings) request += (request.empty() ? "" : "|") + std::string(name) + "=" + value;
  request.copy(buffer.data(), std::min(request.size(), buffer.size() - 1));
  RunClientProcess("Client:RunCommonDialog", buffer.data(), int32_t(buffer.size()));
  std::string result;
  if (!GetParameterValue(buffer.data(), "Result", result) || result != "True") return false;
  GetParameterValue(buffer.data(), "Path", path);
  return true;
}

}  // namespace

std::string ModelPathFromAnswer(const std::string& chosen) {
  size_t slash = chosen.find_last_of("/\\");
  std::string name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
  return name.find('.') == std::string::npos ? chosen + ".MDL" : chosen;
}

bool RunSaveModelDialog(std::string& path) {
  std::string chosen;
  if (!RunCommonDialog({{"Dialog", "FileOpenSave"},
                        {"Mode", "1"},
                        {"Prompt", "Save SPICE Model File"},
                        {"DocumentType", "All"},
                        {"FileType1", "Spice Model (*.mdl)|*.mdl"},
                        {"Path", path + ".MDL"}},
                       chosen))
    return false;
  path = ModelPathFromAnswer(chosen);
  return true;
}

bool RunOpenCsvDialog(std::string& fileName) {
  std::string chosen = fileName;
  if (!RunCommonDialog({{"Dialog", "FileOpenSave"},
                        {"Mode", "3"},
                        {"Prompt", "Open Comma Separated File"},
                        {"FileType1", "Comma Separated Values (*.csv)|*.csv"}},
                       chosen))
    return false;
  fileName = chosen;
  return true;
}
