/*
 * Loads the engine library, binds its start and stop entries, and runs one netlist through them.
 * The library handle, the entries and the simulator object share one process-wide state, so
 * LoadEngineLibrary has to come before a run and CreateSimulator before Simulator().
 * PrepareFromDocument sets the netlist name and drops the project, which is why FindProject has to
 * follow it. Run then checks name and binding and calls ExecuteEngine, which fills the parameter
 * block, calls the engine, clears out old result files and reports the status.
 */
#include "Simulator.h"
#include <sys/stat.h>
#include <filesystem>
#include <memory>
#include <vector>
#include "ClientApi.h"
#include "ClientHolder.h"
#include "IniFiles.h"
#include "MessageBoxes.h"
#include "ModuleNames.h"
#include "ParameterFileNames.h"
#include "ParameterList.h"
#include "SettingsPaths.h"
#include "SimCommands.h"
#include "StringHelpers.h"
#include "WinModules.h"

namespace {
using TPellarStart = int32_t (*)(const char* parameters);
using TPellarStop = int32_t (*)();

// start and stop point into module and are valid only while it is loaded, so FreeEngineLibrary
// clears all three together.
struct EngineState {
  HMODULE module = nullptr;
  TPellarStart start = nullptr;
  TPellarStop stop = nullptr;
  std::string path, failure;
  std::unique_ptr<TSimulator> simulator;
};
EngineState& State() {
  static EngineState s;
  return s;
}

constexpr const char* kPellarHandleName = "Pellar.dll";

// The engine file in a folder, its name matched without letter case.
std::string EngineFileIn(const std::string& folder) {
  std::string wanted = ModuleFileForName(std::string(kPellarModule));
  std::error_code ec;
  // An empty folder means the current one. A folder that cannot be opened gives no entries instead
  // of an exception, and the fallback name below is used.
  for (auto& e : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec))
    if (SameText(e.path().filename().string(), wanted)) return e.path().string();
  // Not there: name it as its handle is asked for, which is its file name.
  return IncludeTrailingPathDelimiter(folder) + ModuleFileForName(kPellarHandleName);
}

// Boxes of the engine's start-up failures; any status not listed here and
// not handled below counts as a run with errors.
struct TStatusBox {
  int32_t status;
  const char* text;
};
constexpr TStatusBox kStatusBoxes[] = {
    {rsExportsMissing, "Pellar could not locate Kestra.dll"},
    {rsNoEngineHeap, "Pellar could not allocate required memory"},
    {rsNoNetlist, "Pellar could not locate the netlist file"},
    {rsNetlistNotOpened, "Pellar could not open the netlist file"},
    {rsListingNotOpened, "Pellar could not open the sim output file"},
    {rsErrorFileNotOpened, "Pellar could not open the error output file"},
    {rsNoViewer, "Pellar could not locate Plotwell server"},
};

// The listing, error and sweep files as a run found them. They stay while
// the engine runs, so that a run killed or crashed leaves the last complete
// ones; a file that is at the end still the one found at the start (neither
// replaced nor written) is the last run's and goes then.
class TPreviousResultFiles {
public:
  // A path with no file is not recorded, so a file this run creates for the first time is not a
  // candidate for removal. lstat looks at a link itself, not at its target.
  explicit TPreviousResultFiles(std::initializer_list<std::string> paths) {
    for (const std::string& path : paths)
      if (struct stat st{}; lstat(path.c_str(), &st) == 0) found_.push_back({path, st});
  }
  void RemoveUnreplaced() const {
    for (const TFound& f : found_) {
      struct stat st {};
      // Removed only if all the values match. A replacement normally has another inode, and
      // writing into the same file moves its change time, so either one keeps the file.
      if (lstat(f.Path.c_str(), &st) == 0 && st.st_dev == f.Stat.st_dev && st.st_ino == f.Stat.st_ino &&
          st.st_ctim.tv_sec == f.Stat.st_ctim.tv_sec && st.st_ctim.tv_nsec == f.Stat.st_ctim.tv_nsec)
        VFS_DeleteFile(f.Path, 0);
    }
  }

private:
  struct TFound {
    std::string Path;
    struct stat Stat;
  };
  std::vector<TFound> found_;
};
}  // namespace

std::string ModuleRelativePath(const std::string& fileName) {
  // The full path: a folder name cut short would load some other file.
  std::string self = ModuleFileOfAddress(reinterpret_cast<const void*>(&ModuleRelativePath));
  return ExtractFilePath(self) + fileName;
}

void LoadEngineLibrary() {
  auto& s = State();
  s.path = EngineFileIn(ExtractFileDir(ModuleRelativePath("")));
  s.failure.clear();
  s.module = LoadLibraryA(s.path.c_str());
  if (!s.module) s.failure = GetLastModuleError();
  BindEngineEntries();
}

void BindEngineEntries() {
  auto& s = State();
  HMODULE loaded = s.module;
  s.module = GetModuleHandleA(kPellarHandleName);
  // Keep our own reference when the lookup by name found nothing.
  if (!s.module) s.module = loaded;
  s.start = reinterpret_cast<TPellarStart>(GetEngineProc("Pellar_Start"));
  s.stop = reinterpret_cast<TPellarStop>(GetEngineProc("Pellar_Stop"));
  // With no module, the loader's reason from LoadEngineLibrary stays. If both exports are missing,
  // Pellar_Start is the one named.
  if (s.module && !s.start) s.failure = "it has no export Pellar_Start";
  else if (s.module && !s.stop) s.failure = "it has no export Pellar_Stop";
}

void* GetEngineProc(const char* name) {
  return State().module ? reinterpret_cast<void*>(GetProcAddress(State().module, name)) : nullptr;
}

void FreeEngineLibrary() {
  auto& s = State();
  if (s.module) FreeLibrary(s.module);
  s.module = nullptr;
  // Null entries make IsEngineBound false and CallEngineStart return kStatusNotBound, instead of a
  // jump into unloaded code.
  s.start = nullptr;
  s.stop = nullptr;
}

bool IsEngineBound() { return State().start && State().stop; }
const std::string& EngineLoadPath() { return State().path; }
const std::string& EngineLoadFailure() { return State().failure; }

int32_t CallEngineStart(char* block) { return State().start ? State().start(block) : kStatusNotBound; }
int32_t CallEngineStop() { return State().stop ? State().stop() : 0; }

std::string GetKestraIniFileName() { return IncludeTrailingPathDelimiter(GetUserAppDataFolder()) + "Kestra.ini"; }

bool ReadAlwaysLoadErrorFile() {
  TIniFile ini(GetKestraIniFileName());
  return ini.ReadBool("Tessaly", "AlwaysLoadErrorFile", false);
}

// Tries the name out in a scratch block of the size ExecuteEngine uses. The unsigned casts matter
// for UTF-8 names: where char is signed, a byte such as 0xC3 is -61 and would pass for a control
// character.
std::string CheckNetlistFileName(const std::string& fileName) {
  if (fileName.empty()) return "the netlist file name is empty";
  // Blanks and control characters at the ends would be trimmed away by the
  // engine's reader. A "|" goes through a descriptor (TParameterFileName).
  if ((unsigned char)fileName.front() <= 32 || (unsigned char)fileName.back() <= 32)
    return "it begins or ends with a blank or control character";
  std::vector<char> block(kEngineBlockSize, 0);
  // RegressionTest goes in first even for an ordinary run, so a name accepted here has room beside
  // that entry too.
  if (!SetParameterValue(block.data(), block.size(), "RegressionTest", "True") ||
      !SetParameterValue(block.data(), block.size(), "NetlistFilename", fileName))
    return "it is too long for the engine's parameter block";
  return {};
}

std::string TSimulator::FileWithExtension(const char* extension) const {
  return Client_ForceFileNameExtension(NetlistFileName, extension);
}
bool TSimulator::ErrorFileExists() const { return VFS_FileExists(ErrorFileName()); }
bool TSimulator::SwdFileExists() const { return VFS_FileExists(SwdFileName()); }

// True means NetlistFileName is set and unsaved edits were saved. Every false return leaves the
// name empty and no project. A missing view or document is refused without a box; a wrong editor
// or extension shows one.
bool TSimulator::PrepareFromDocument(IServerView* view) {
  NetlistFileName.clear();
  ReleaseProject();
  if (!view) return false;
  TIntf<IServerDocument> doc;
  CheckHost(view->GetOwnerDocument(doc.Put()), "GetOwnerDocument");
  if (!doc) return false;
  TIntf<IServerModule> owner;
  CheckHost(doc->GetServerModule(owner.Put()), "GetServerModule");
  WideString ownerName;
  if (owner) CheckHost(owner->GetModuleName(ownerName), "GetModuleName");
  if (!SameTextNoCase(WideToUtf8(ownerName), "Scrivel")) {
    ShowErrorBox("Cannot run simulation\rWrong editor: " + WideToUtf8(ownerName));
    return false;
  }
  WideString file;
  CheckHost(doc->GetFileName(file), "GetFileName");
  if (!SameTextNoCase(VFS_ExtractFileExt(WideToUtf8(file)), ".nsx")) {
    ShowErrorBox("Simulations can only be run on SPICE netlists\nwith the .nsx file extension.");
    return false;
  }
  // Old messages are cleared only after the document has passed the checks, so a refused one
  // leaves them in place.
  TIntf<IWorkspace> ws;
  GetWorkspaceInterface(ws);
  if (ws) {
    TIntf<IMessagesManager> messages;
    CheckHost(ws->GetMessagesManager(messages.Put()), "GetMessagesManager");
    if (messages) CheckHost(messages->ClearMessages(), "ClearMessages");
  }
  NetlistFileName = WideToUtf8(file);
  bool modified = false;
  CheckHost(doc->GetModified(modified), "GetModified");
  // The engine is given a file name, not the editor's text, so edits have to reach the disk before
  // the run.
  if (modified) CheckHost(doc->SaveAs(u"", u"NSX"), "SaveAs");
  return true;
}

// Keeps the first open project whose full path matches without letter case. On false no project is
// held, and later AddToProject calls do nothing.
bool TSimulator::FindProject(const std::string& path) {
  ReleaseProject();
  TIntf<IWorkspace> ws;
  GetWorkspaceInterface(ws);
  if (!ws) return false;
  int32_t count = 0;
  CheckHost(ws->GetProjectCount(count), "GetProjectCount");
  for (int32_t i = 0; i < count; ++i) {
    TIntf<IProject> p;
    CheckHost(ws->GetProject(i, p.Put()), "GetProject");
    WideString full;
    if (p) CheckHost(p->GetFullPath(full), "GetFullPath");
    if (p && SameTextNoCase(WideToUtf8(full), path)) {
      project_ = p;
      return true;
    }
  }
  return false;
}

void TSimulator::Run() {
  // The engine gets the name inside a "|"-joined block: refuse what would
  // not arrive whole rather than run some other file.
  if (std::string why = CheckNetlistFileName(NetlistFileName); !why.empty()) {
    ShowErrorBox("Cannot run simulation\rThe netlist file name cannot be passed to Pellar (" + why +
                 "): " + NetlistFileName);
    ReleaseProject();
    return;
  }
  if (!IsEngineBound()) {
    ShowErrorBox("Pellar could not be loaded: " + EngineLoadPath() + " (" + EngineLoadFailure() + ")");
    ReleaseProject();
    return;
  }
  // Releases the project on the normal path and when a host call in ExecuteEngine throws. The
  // returns above come before it exists and release by hand.
  struct Release {
    TSimulator* s;
    ~Release() { s->ReleaseProject(); }
  } release{this};
  ExecuteEngine();
}

int32_t TSimulator::Stop() { return CallEngineStop(); }

void TSimulator::AddToProject(const std::string& fileName) {
  if (project_) CheckHost(project_->AddSourceDocument(Utf8ToWide(fileName)), "AddSourceDocument");
}

int32_t TSimulator::ExecuteEngine() {
  std::vector<char> block(kEngineBlockSize, 0);
  if (RunFlags().IsRegressionRun) SetParameterValue(block.data(), block.size(), "RegressionTest", "True");
  // Named so that it lives past the engine call: a name with a "|" is passed through a descriptor
  // this object provides.
  const TParameterFileName netlist(NetlistFileName);
  SetParameterValue(block.data(), block.size(), "NetlistFilename", netlist.Text());
  std::string sdf = SdfFileName();
  AddToProject(sdf);
  // The data document is opened before the engine starts, so it is already on screen during the
  // run. Without a client the engine still runs.
  if (auto client = GetClient()) {
    TIntf<IServerDocument> doc;
    CheckHost(client->OpenDocument(u"SimData", Utf8ToWide(sdf), false, doc.Put()), "OpenDocument");
    if (doc) CheckHost(client->ShowDocument(doc.Get()), "ShowDocument");
  }
  const TPreviousResultFiles previous{ErrorFileName(), SimFileName(), SwdFileName()};
  int32_t status = CallEngineStart(block.data());
  // A stale sweep file would otherwise be added to the project as this run's.
  previous.RemoveUnreplaced();
  ReportStatus(status);
  if (project_ && SwdFileExists()) AddToProject(SwdFileName());
  return status;
}

// Start-up failures show their box and end there. Success and interruption are silent, warnings
// add the listing to the project, and any other value, kStatusNotBound (-1) included, is treated
// as errors.
void TSimulator::ReportStatus(int32_t status) {
  for (const auto& box : kStatusBoxes)
    if (box.status == status) {
      ShowErrorBox(box.text);
      return;
    }
  if (status == rsInterrupted || status == rsSuccess) return;
  if (status == rsWarnings) {
    AddToProject(SimFileName());
    if (!RunFlags().IsRegressionRun) OpenOutputFile("sim");
    return;
  }
  if (project_ && ErrorFileExists()) AddToProject(ErrorFileName());
  // A regression run stops here, before a document opens or a question waits for an answer.
  if (RunFlags().IsRegressionRun) return;
  if (ReadAlwaysLoadErrorFile()) OpenErrorFile();
  else if (ErrorFileExists() && ConfirmYesNo("Errors occured during simulation. Do you want to view the errors now?"))
    OpenErrorFile();
}

bool TSimulator::OpenOutputFile(const std::string& extension) {
  std::string file = FileWithExtension(extension.c_str());
  TIntf<IServerDocument> doc;
  if (auto client = GetClient()) {
    CheckHost(client->OpenDocument(u"Text", Utf8ToWide(file), false, doc.Put()), "OpenDocument");
    if (doc) {
      CheckHost(client->ShowDocument(doc.Get()), "ShowDocument");
      return true;
    }
  }
  ShowErrorBox("Cannot locate file : " + VFS_ExtractFileName(file));
  return false;
}

void TSimulator::OpenErrorFile() {
  if (!ErrorFileExists()) return;
  auto client = GetClient();
  if (!client) return;
  WideString file = Utf8ToWide(ErrorFileName());
  TIntf<IServerDocument> doc;
  CheckHost(client->GetDocumentByPath(file, doc.Put()), "GetDocumentByPath");
  // A document that is already open may still show the text of an earlier run, so it is reloaded
  // instead of opened again.
  if (doc) CheckHost(doc->Reload(), "Reload");
  else CheckHost(client->OpenDocument(u"TEXT", file, false, doc.Put()), "OpenDocument");
  if (doc) CheckHost(client->ShowDocument(doc.Get()), "ShowDocument");
}

// To be called only between CreateSimulator and FreeSimulator, as the pointer is not tested.
// Creating again destroys the former object, so references to it must not be kept.
TSimulator& Simulator() { return *State().simulator; }
void CreateSimulator() { State().simulator = std::make_unique<TSimulator>(); }
void FreeSimulator() { State().simulator.reset(); }
