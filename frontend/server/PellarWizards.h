#pragma once
// The model wizards: libraries "Mq_*.so" in the front end's own folder,
// each identified by three exported texts and run through "RunWizard".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "WinTypes.h"

// The full file name of the front end's own module; empty when unknown.
std::string GetDllFileName();
// folder, a separator unless the folder is empty or ends with one, and name.
std::string JoinPath(const std::string& folder, const std::string& name);

// A folder scanner: plain files matching the masks, in mask order, with the
// subfolders after them when recursive.
class TDirectory {
public:
  static constexpr size_t kMaxMasks = 100;
  virtual ~TDirectory() = default;
  void SetFolder(const std::string& folder, bool recursive);
  // Ignored once kMaxMasks are held.
  void AddMask(const std::string& mask);
  void ClearMasks() { masks_.clear(); }
  const std::vector<std::string>& Masks() const { return masks_; }
  void Scan();

protected:
  virtual void FileFound(const std::string&) {}
  virtual void FolderEntered(const std::string&) {}
  virtual void ScanBegins() {}
  virtual void ScanEnds() {}
  virtual void FolderBegins() {}
  virtual void FolderEnds() {}
  void ScanFolder(const std::string& folder);

private:
  std::string folder_;
  bool recursive_ = false;
  std::vector<std::string> masks_;
};

// The size of the result buffer a wizard writes into.
constexpr size_t kWizardResultSize = 1024;

using TRunWizardProc = void (*)(int32_t left, int32_t top, int32_t width, int32_t height, uint8_t mode, char* result);

class TComponentWizardDLL {
public:
  explicit TComponentWizardDLL(std::string fileName) : FileName(std::move(fileName)) {}
  ~TComponentWizardDLL();
  TComponentWizardDLL(const TComponentWizardDLL&) = delete;
  TComponentWizardDLL& operator=(const TComponentWizardDLL&) = delete;
  // Loads the library for its three texts and frees it again.
  bool Probe();
  void LoadIcon();
  // Loads the library to run it; it stays loaded until this object goes.
  bool Load();
  std::string FileName;
  HMODULE Module = 0;
  TRunWizardProc RunWizard = nullptr;
  HICON Icon = 0;
  std::string Description, Kind, SubKind;
};

// Only for a loaded wizard.
void BindRunWizard(TComponentWizardDLL& wizard);

class TPellarWizardManager {
public:
  // Scans at once.
  TPellarWizardManager();
  // Scans the given folder instead of the module's, for tests.
  explicit TPellarWizardManager(const std::string& folder);
  void Scan();
  void Clear() { items_.clear(); }
  int Count() const { return int(items_.size()); }
  // Nil outside 0 .. Count() - 1.
  TComponentWizardDLL* Items(int index) const;
  // The first wizard whose kind and subkind match, ignoring ASCII case.
  TComponentWizardDLL* FindByKind(const std::string& kind, const std::string& subKind) const;
  void Add(std::unique_ptr<TComponentWizardDLL> wizard) { items_.push_back(std::move(wizard)); }

private:
  void ScanFolder(const std::string& folder);
  std::vector<std::unique_ptr<TComponentWizardDLL>> items_;
};

class TComponentWizardDirectory : public TDirectory {
public:
  explicit TComponentWizardDirectory(TPellarWizardManager& manager) : manager_(manager) {}

protected:
  void FileFound(const std::string& path) override;

private:
  TPellarWizardManager& manager_;
};

// Scans for the wizards and runs the one of the kind and subkind (ASCII case
// ignored) at once, or shows the chooser when none matches; a wizard writes
// its result text into result (kWizardResultSize bytes). The chooser's unit
// (KestraWizardDialog.cpp) has it.
void RunWizardDialog(const std::string& kind, const std::string& subKind, char* result);
