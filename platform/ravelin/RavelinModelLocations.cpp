/*
 * Finds library and model files on disk and runs the model browser dialog. Relative names start
 * from BaseFolder, and LocationAnswer turns each lookup's result into S_OK with a path or S_FALSE
 * with an empty one. LocateModelFoundIn and LocateModelPath share ModelPath, which accepts a file
 * only when DefinesModel finds the model in it. GetModelFileFromComponentLibrary instead resolves
 * the library first and goes by links and file names, without reading the model files.
 */
#include <fstream>
#include <functional>
#include <sstream>
#include "RavelinLibraries.h"
#include "SysUtils.h"
#include "WinDialogs.h"

namespace {
std::string RavelinText(const WideString& s) { return WideToUtf8(s); }
std::string LocationSlashes(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}
HRESULT LocationAnswer(const std::string& text, WideString& out) {
  out = Utf8ToWide(text);
  return text.empty() ? S_FALSE : S_OK;
}
// A name from a model or a document must stay a name: no folder steps.
bool IsPlainModelName(const std::string& name) {
  // Dots are refused only as the whole name: "a..b" passes, since without a slash it cannot step
  // to another folder.
  return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
}
// A ".MODEL" or ".SUBCKT" line of the file names the model (letter case
// ignored, the SIMetrix and SIMPLIS prefixes allowed): the model is found
// only in a file that defines it.
bool DefinesModel(const std::string& file, const std::string& model) {
  std::ifstream is(file);
  const std::string name = UpperCase(model);
  for (std::string line; std::getline(is, line);) {
    std::istringstream words(line);
    std::string keyword, defined;
    words >> keyword >> defined;
    keyword = UpperCase(keyword);
    if (keyword != ".MODEL" && keyword != ".SUBCKT") continue;
    // Cuts off a parameter list written against the name: "Q1(NPN" becomes "Q1". Without a
    // parenthesis find gives npos and substr keeps the whole word.
    defined = UpperCase(defined.substr(0, defined.find('(')));
    if (defined == name || defined == "SIMETRIX_" + name || defined == "SIMPLIS_" + name) return true;
  }
  return false;
}
}  // namespace

// Goes from the current view to its document to the file name. If a step fails the result is
// empty, and names joined to it stay relative to the process's working folder.
std::string TLibraryManager::BaseFolder() const {
  TIntf<IServerView> view;
  TIntf<IServerDocument> document;
  WideString file;
  if (!client_ || !Succeeded(client_->GetCurrentView(view.Put())) || !view ||
      !Succeeded(view->GetOwnerDocument(document.Put())) || !document || !Succeeded(document->GetFileName(file)))
    return {};
  return ExtractFilePath(ExpandFileName(RavelinText(file)));
}

HRESULT TLibraryManager::FindComponentLibrary(uint8_t, const WideString& libraryId, const WideString&,
                                              WideString& path) {
  std::string id = LocationSlashes(RavelinText(libraryId));
  if (id.empty()) return LocationAnswer({}, path);
  std::string base = id[0] == '/' ? id : BaseFolder() + id;
  // The id is tried as given before the extensions are added: "parts", "parts.IntLib",
  // "parts.SchLib". A folder named "parts" is passed over, so a library file next to it can still
  // be found.
  for (const char* ext : {"", ".IntLib", ".SchLib"})
    if (FileExists(base + ext) && !DirectoryExists(base + ext)) return LocationAnswer(base + ext, path);
  return LocationAnswer({}, path);
}

HRESULT TLibraryManager::GetModelFileFromComponentLibrary(uint8_t kind, const WideString& libraryId,
                                                          const WideString& itemId, const WideString& modelName,
                                                          const WideString&, WideString& path) {
  WideString library;
  // The return code is not needed, because a failed search leaves library empty and the test below
  // catches that.
  FindComponentLibrary(kind, libraryId, itemId, library);
  const std::string lib = RavelinText(library), model = RavelinText(modelName);
  if (lib.empty() || !IsPlainModelName(model)) return LocationAnswer({}, path);
  // File kind outranks folder: for a .SchLib, an .mdl beside the library is taken before a .ckt in
  // its SIM folder.
  for (const char* fileKind : {"MDL", "CKT", "LB"}) {
    if (SameText(ExtractFileExt(lib), ".IntLib")) {
      WideString found;
      // Compared with S_OK because S_FALSE, the answer for nothing found, also counts as a success
      // code.
      if (LocateModelFile(library, modelName, Utf8ToWide(fileKind), found) == S_OK)
        return LocationAnswer(RavelinText(found), path);
      continue;
    }
    std::string folder = ExtractFilePath(lib);
    for (const std::string& candidate :
         {folder + "SIM/" + model + "." + LowerCase(fileKind), folder + model + "." + LowerCase(fileKind)})
      if (FileExists(candidate)) return LocationAnswer(candidate, path);
  }
  return LocationAnswer({}, path);
}

std::string TLibraryManager::ModelPath(uint8_t kind, const std::string& location, const std::string& modelName,
                                       const std::string& fileKind, bool libraryContext) const {
  std::string where = LocationSlashes(location), base = BaseFolder();
  std::vector<std::string> candidates;
  // Kind 3, or an absolute location, is tried exactly as given. Kind 2 with a location looks under
  // the base folder, and under its SIM folder only in a library context. Otherwise the location is
  // ignored and the file is named after the model: Q1 with MDL gives Q1.mdl, in the base folder
  // and then in SIM.
  if (kind == 3 || (!where.empty() && where[0] == '/')) candidates.push_back(where);
  else if (kind == 2 && !where.empty()) {
    candidates.push_back(base + where);
    if (libraryContext) candidates.push_back(base + "SIM/" + where);
  } else if (IsPlainModelName(modelName)) {
    std::string file = modelName + "." + LowerCase(fileKind);
    candidates.push_back(base + file);
    candidates.push_back(base + "SIM/" + file);
  }
  // A file that exists but does not define the model does not end the search; the next candidate
  // still gets its turn.
  for (auto& candidate : candidates)
    if (FileExists(candidate) && !DirectoryExists(candidate) && DefinesModel(candidate, modelName))
      return ExpandFileName(candidate);
  return {};
}

HRESULT TLibraryManager::LocateModelFoundIn(uint8_t kind, const WideString& location, const WideString& modelName,
                                            const WideString& fileKind, bool libraryContext, WideString& foundIn) {
  return LocationAnswer(
      ModelPath(kind, RavelinText(location), RavelinText(modelName), RavelinText(fileKind), libraryContext), foundIn);
}

HRESULT TLibraryManager::LocateModelPath(uint8_t kind, const WideString& location, const WideString& modelName,
                                         const WideString& fileKind, bool libraryContext, WideString& path) {
  return LocationAnswer(
      ModelPath(kind, RavelinText(location), RavelinText(modelName), RavelinText(fileKind), libraryContext), path);
}

// Only builds the absolute path and does not check that the file exists, so S_OK here says no more
// than that the name was not empty.
HRESULT TLibraryManager::FindLibraryFile(uint8_t, const WideString& name, const WideString&, WideString& path) {
  std::string file = LocationSlashes(RavelinText(name));
  if (file.empty()) return LocationAnswer({}, path);
  return LocationAnswer(ExpandFileName(file[0] == '/' ? file : BaseFolder() + file), path);
}

HRESULT TLibraryManager::BrowseModel(uint8_t, const WideString& libraryId, const WideString& modelName,
                                     const WideString& fileKinds, int32_t, bool& accepted, WideString& name,
                                     WideString& path) {
  TCommonDialogRequest request;
  request.kind = TCommonDialogKind::ModelBrowser;
  request.title = "Browse Models";
  request.fields = {
      {"Library", RavelinText(libraryId)}, {"Name", RavelinText(modelName)}, {"Kinds", RavelinText(fileKinds)}};
  TCommonDialogAnswer answer;
  std::string error;
  // Cancelling and failing to run the dialog look alike to the caller: S_OK with accepted false,
  // the incoming model name kept and an empty path.
  accepted = RunCommonDialog(request, answer, &error) && answer.accepted;
  name = accepted ? Utf8ToWide(answer.fields["Name"]) : modelName;
  path = accepted ? Utf8ToWide(answer.fields["Path"]) : WideString();
  return S_OK;
}
