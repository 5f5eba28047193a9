#pragma once
// The front end's binding to the engine library Pellar: loading it from this
// library's own folder, its two entries, and TSimulator, which runs one
// netlist and turns the engine's status into boxes, documents and project
// files.
#include <cstdint>
#include <string>
#include "HostWorkspace.h"

// Status codes answered by Pellar_Start.
constexpr int32_t kStatusExportsNotFound = 1, kStatusNoHeap = 5, kStatusNoNetlist = 8,
                  kStatusNetlistNotOpened = 9, kStatusListingNotOpened = 10, kStatusErrorFileNotOpened = 11,
                  kStatusInterrupted = 13, kStatusSuccess = 14, kStatusWarnings = 15, kStatusNoViewer = 16,
                  kStatusNotBound = 17;
// The parameter block handed to Pellar_Start.
constexpr size_t kEngineBlockSize = 2048;

void LoadEngineLibrary();
void BindEngineEntries();
void* GetEngineProc(const char* name);
void FreeEngineLibrary();
bool IsEngineBound();
// Why the engine is not bound (empty when it is): the path tried and the reason.
const std::string& EngineLoadPath();
const std::string& EngineLoadFailure();
int32_t CallEngineStart(char* block);
int32_t CallEngineStop();
// Folder of this library's own file + "/" + file name.
std::string ModuleRelativePath(const std::string& fileName);
std::string GetKestraIniFileName();
bool ReadAlwaysLoadErrorFile();
// Empty when the netlist name can be passed in the parameter block, else why not.
std::string CheckNetlistFileName(const std::string& fileName);

class TSimulator {
 public:
  bool PrepareFromDocument(IServerView* view);
  bool FindProject(const std::string& path);
  void Run();
  int32_t Stop();
  int32_t ExecuteEngine();
  bool OpenOutputFile(const std::string& extension);
  void OpenErrorFile();
  std::string ErrorFileName() const { return FileWithExtension("err"); }
  std::string SimFileName() const { return FileWithExtension("sim"); }
  std::string SwdFileName() const { return FileWithExtension("swd"); }
  std::string SdfFileName() const { return FileWithExtension("sdf"); }
  bool ErrorFileExists() const;
  bool SwdFileExists() const;
  void ReleaseProject() { project_.Reset(); }
  std::string NetlistFileName;

 private:
  std::string FileWithExtension(const char* extension) const;
  void AddToProject(const std::string& fileName);
  void ReportStatus(int32_t status);
  TIntf<IProject> project_;
};

TSimulator& Simulator();
void CreateSimulator();
void FreeSimulator();
