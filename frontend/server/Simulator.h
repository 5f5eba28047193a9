#pragma once
// The front end's binding to the engine library Pellar: loading it from this
// library's own folder, its two entries, and TSimulator, which runs one
// netlist and turns the engine's status into boxes, documents and project
// files.
#include <cstdint>
#include <string>
#include "HostWorkspace.h"
#include "RunStatus.h"

// The engine library is not bound: no status of Pellar_Start has this value.
// It is reported as a run with errors.
constexpr int32_t kStatusNotBound = -1;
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
