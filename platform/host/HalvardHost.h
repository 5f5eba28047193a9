#pragma once
// The host application stand-in: the client object handed to plug-ins, its
// documents and views, status bar, preference store, process launcher and
// the message pump that runs queued host commands.
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "HostClient.h"

class THostRunReport;

struct THostOptions {
  std::string runFolder;
  std::string exeFolder;
  bool verbose = false;
  int confirm = 0;  // 0 no scripted answer, IDYES or IDNO
  // Yes/No questions the host answers itself without a word, by their text,
  // when no answer is scripted: IDYES or IDNO.
  std::map<std::string, int> ownAnswers;
  std::map<std::string, std::string> answers;  // "Client:Process" -> parameter string (case-insensitive name)
};

class THalvardHost;

// The host; one per process.
THalvardHost& Host();
void CreateHost(const THostOptions& options);
void DestroyHost();

class THalvardHost {
public:
  explicit THalvardHost(const THostOptions& options);
  ~THalvardHost();
  IClient* Client();
  const THostOptions& Options() const { return options_; }
  void SetAnswer(const std::string& process, const std::string& parameters);
  // The answer to Yes/No boxes from now on: IDYES, IDNO, or 0 for none.
  void SetConfirm(int answer) { options_.confirm = answer; }
  // While a script runs, a common dialog without an answer waits for the
  // script's next lines instead of failing at once.
  void SetDialogsWaitForScript(bool wait);
  // With the windows on a display and no scripted line left to answer them,
  // message boxes and common dialogs without a scripted answer are shown
  // there for the person to answer.
  void SetPersonAtDisplay(bool person);
  bool PersonAtDisplay() const;
  // The last message box shown ("warning", "error", "information",
  // "confirmation" or "none"); an empty kind before the first.
  struct TShownBox {
    std::string kind, caption, text;
  };
  const TShownBox& LastMessageBox() const;
  // How many errors were reported so far: error boxes and the message
  // panel's errors.
  int ErrorReports() const;

  // Loads a plug-in by path and calls its ServerFactory; false on failure.
  bool LoadPlugin(const std::string& path);
  // Loads the peers and then the front end from the host's own folder.
  void LoadPeers();
  // Runs "Server:Process" with a parameter string; false when it failed.
  bool RunProcess(const std::string& process, const std::string& parameters, std::string* answer = nullptr);
  // Queues a process to run at the next pump ("close" closes the document
  // named by the parameters instead).
  void QueueProcess(const std::string& process, const std::string& parameters);
  void Pump();
  // With the windows on a display: the viewer shows each chart in a window,
  // and the host waits (pumping messages and the display's input) until the
  // user has closed the last of them.
  void ShowViewerWindows();
  void WaitForViewerWindows();
  // At the end: asks "Save changes to NAME?" for each document the plug-ins
  // changed and no save wrote, and saves it on Yes. False when a question
  // had no answer (headless without one) or a save failed.
  bool SaveOrDropChanges();
  // Opens a document of a kind; closes one after notifying the modules (code 8).
  bool OpenDocument(const std::string& kind, const std::string& path);
  bool CloseDocument(const std::string& path);
  bool MarkModified(const std::string& path);
  std::u16string StatusPane(int pane);
  // The host's calls of the simulation server: the names a model file
  // defines, and a library component's model fields as "Caption=Value".
  bool ReadModels(const std::string& file, std::vector<std::string>& names);
  bool ReportInfo(const std::string& schLib, const std::string& libRef, const std::string& model,
                  std::vector<std::string>& fields);
  // The model preview of a sheet's component by the server module's painter.
  bool PaintPreview(const std::string& document, const std::string& designator, int32_t index, bool grey,
                    int32_t sizeIndex, const std::string& file);
  // The simulation server's painter view in the host's "Preview" window, fed
  // the model in the file; the window stays until the next preview or the end.
  bool Preview(const std::string& model, const std::string& file);
  // The Sim Model dialog over a sheet's component (by designator) or a
  // library's (by library reference), and over a library model; the
  // document is written back to its file after OK.
  bool EditModel(const std::string& document, const std::string& reference, int32_t context, bool& accepted);
  bool EditLibraryModel(const std::string& schLib, const std::string& libRef, const std::string& model, bool& accepted);
  // The report's picture of a characteristic circuit, as a metafile file.
  bool ReportPreview(const std::string& schLib, const std::string& libRef, const std::string& model, int32_t index,
                     const std::string& file);
  // The netlister's component check of every SIM implementation of the
  // compiled project: one line per implementation (its links too), then the
  // messages the check added with their kinds.
  bool NetlistCheck(const std::string& project, std::vector<std::string>& lines);
  // The front end's model-wizard run for a kind and subkind, as the
  // implementation editor makes it (the front end is loaded from the
  // program folder when it is not yet): result is the wizard result text,
  // empty when none was handed back. False without the front end's export.
  bool RunWizardDialog(const std::string& kind, const std::string& subKind, std::string& result);
  // The model pins the template of the component's SIM implementation names.
  bool PortNames(const std::string& project, const std::string& designator, std::vector<std::string>& names);
  // The report of a `run` hears of the panel, the boxes and the documents
  // opened; none while it is null.
  void SetRunReport(THostRunReport* report);
  void ReleaseModules();

  struct Impl;
  Impl* impl() { return impl_.get(); }

private:
  THostOptions options_;
  std::unique_ptr<Impl> impl_;
};
