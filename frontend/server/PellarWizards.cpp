/*
 * Finds wizard libraries in a folder and keeps those that export the expected description
 * functions. The manager sets up a directory scan, the scan reports each matching file, and the
 * file becomes a wizard entry that is probed and, if it qualifies, handed to the manager. Probing
 * loads a library just long enough to copy its texts; Load must be called later to keep it in
 * memory and bind RunWizard.
 */
#include "PellarWizards.h"
#include <cstdio>
#include "ResourceStreams.h"
#include "SysUtils.h"
#include "WinFileFind.h"
#include "WinIcons.h"
#include "WinModules.h"
#include "WinResources.h"
#include "WinShell.h"

namespace {
// The wizards' file mask: "Mq_*.DLL" on the platform the names come from.
constexpr const char* kWizardMask = "Mq_*.so";
// Handles up to this value are the loader's error codes, never a module.
constexpr uintptr_t kLowestModuleHandle = 21;

bool PellarWizardsIsDots(const char* name) { return std::string(name) == "." || std::string(name) == ".."; }
// What Windows calls hidden: here the dot files.
bool PellarWizardsIsHidden(const char* name) { return name[0] == '.'; }

template <class F>
void PellarWizardsEnumerate(const std::string& pattern, F&& each) {
  // The first call already delivers an entry, which is why the loop tests at its end. Nothing
  // found means no handle to close.
  WIN32_FIND_DATAA data{};
  HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    // Skipping "." and ".." keeps a recursive scan from entering the same folder again or climbing
    // to its parent.
    if (!PellarWizardsIsDots(data.cFileName)) each(data);
  } while (FindNextFileA(find, &data));
  FindClose(find);
}

using TWizardText = const char* (*)();
std::string PellarWizardsText(TWizardText f) {
  const char* text = f();
  return text ? text : "";
}
}  // namespace

// The whole path: a longer one cut at 255 characters would name a wrong folder.
std::string GetDllFileName() { return ModuleFileOfAddress(reinterpret_cast<const void*>(&GetDllFileName)); }

// Adds a slash only where needed: "/opt/w" and "a.so" give "/opt/w/a.so", "/opt/w/" gives the
// same, and an empty folder gives "a.so".
std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + name;
  return folder + "/" + name;
}

void TDirectory::SetFolder(const std::string& folder, bool recursive) {
  folder_ = folder;
  recursive_ = recursive;
  // Setting a folder drops the masks, so AddMask has to follow SetFolder.
  masks_.clear();
}

void TDirectory::AddMask(const std::string& mask) {
  // Masks beyond kMaxMasks are dropped without notice.
  if (masks_.size() < kMaxMasks) masks_.push_back(mask);
}

void TDirectory::Scan() {
  ScanBegins();
  ScanFolder(folder_);
  ScanEnds();
}

void TDirectory::ScanFolder(const std::string& folder) {
  FolderBegins();
  FolderEntered(folder);
  // Each mask is a separate pass over the folder, so a file that fits two masks is reported twice.
  for (const std::string& mask : masks_)
    PellarWizardsEnumerate(JoinPath(folder, mask), [&](const WIN32_FIND_DATAA& d) {
      if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !PellarWizardsIsHidden(d.cFileName))
        FileFound(JoinPath(folder, d.cFileName));
    });
  if (recursive_) {
    PellarWizardsEnumerate(JoinPath(folder, "*.*"), [&](const WIN32_FIND_DATAA& d) {
      if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ScanFolder(JoinPath(folder, d.cFileName));
    });
    FolderEnds();
  }
}

TComponentWizardDLL::~TComponentWizardDLL() {
  if (Icon) DestroyIcon(Icon);
  // Gives back the module that Load kept. RunWizard points into it and must not be called
  // afterwards.
  if (Module) FreeLibrary(Module);
}

// Takes the first icon in the file, or the default one if there is none. An icon from an earlier
// call is released first.
void TComponentWizardDLL::LoadIcon() {
  if (Icon) DestroyIcon(Icon);
  Icon = ExtractIconA(HInstance(), FileName.c_str(), 0);
  if (!Icon) Icon = LoadIconA(HInstance(), "DefaultDLLIcon");
}

// Leaves Module and RunWizard untouched. The three text fields change only when all three exports
// exist; otherwise the file does not count as a wizard.
bool TComponentWizardDLL::Probe() {
  if (!FileExists(FileName)) return false;
  HMODULE module = LoadLibraryA(FileName.c_str());
  if (!module) return false;
  auto description = reinterpret_cast<TWizardText>(GetProcAddress(module, "GetComponentWizardDescription"));
  auto kind = reinterpret_cast<TWizardText>(GetProcAddress(module, "GetComponentWizardKind"));
  auto subKind = reinterpret_cast<TWizardText>(GetProcAddress(module, "GetComponentWizardSubKind"));
  const bool ok = description && kind && subKind;
  if (ok) {
    // The texts are copied into strings here because the pointers lead into the module, which is
    // freed below.
    Description = PellarWizardsText(description);
    Kind = PellarWizardsText(kind);
    SubKind = PellarWizardsText(subKind);
  }
  FreeLibrary(module);
  return ok;
}

// A second call reuses the handle, so the single FreeLibrary in the destructor balances it. True
// means that the module is loaded; RunWizard is still null if the export is missing.
bool TComponentWizardDLL::Load() {
  if (!Module) Module = LoadLibraryA(FileName.c_str());
  if (Module) BindRunWizard(*this);
  return Module != 0;
}

void BindRunWizard(TComponentWizardDLL& wizard) {
  // A handle of 21 or less is treated as an error code, leaving RunWizard as it was; 22 is the
  // first value accepted.
  if (reinterpret_cast<uintptr_t>(wizard.Module) > kLowestModuleHandle)
    wizard.RunWizard = reinterpret_cast<TRunWizardProc>(GetProcAddress(wizard.Module, "RunWizard"));
}

void TComponentWizardDirectory::FileFound(const std::string& path) {
  auto wizard = std::make_unique<TComponentWizardDLL>(path);
  wizard->LoadIcon();
  // A file that fails the probe is destroyed with its entry at the end of this method, icon
  // included.
  if (wizard->Probe()) manager_.Add(std::move(wizard));
}

TPellarWizardManager::TPellarWizardManager() { Scan(); }
TPellarWizardManager::TPellarWizardManager(const std::string& folder) { ScanFolder(folder); }

void TPellarWizardManager::Scan() { ScanFolder(ExtractFilePath(GetDllFileName())); }

void TPellarWizardManager::ScanFolder(const std::string& folder) {
  // Comes before the scan, which adds wizards to this manager as it finds them.
  Clear();
  TComponentWizardDirectory directory(*this);
  // Not recursive, so wizards in subfolders are not picked up.
  directory.SetFolder(folder, false);
  // A caller that has no standard output loses the line, nothing else.
  std::printf("SpiceModelWizardPath:%s\n", folder.c_str());
  std::fflush(stdout);
  directory.AddMask(kWizardMask);
  directory.Scan();
  directory.ClearMasks();
}

// An index outside the list gives null.
TComponentWizardDLL* TPellarWizardManager::Items(int index) const {
  return index >= 0 && index < Count() ? items_[size_t(index)].get() : nullptr;
}

// Both kind and subkind must match, ignoring case. If two wizards share the pair, the one added
// first is returned; null means no match.
TComponentWizardDLL* TPellarWizardManager::FindByKind(const std::string& kind, const std::string& subKind) const {
  for (const auto& w : items_)
    if (SameText(w->Kind, kind) && SameText(w->SubKind, subKind)) return w.get();
  return nullptr;
}
