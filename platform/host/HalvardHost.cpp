/*
 * Plays the application around loaded plug-in libraries: it keeps their documents, preferences,
 * status panes and scripted dialog answers, and routes named processes to the server that runs
 * them. Plug-ins call THostClient, the host's own commands call THalvardHost, and both work on one
 * shared Impl. Message boxes, dialogs, help and shell requests arrive through callbacks that find
 * the host by HostPtr, so CreateHost must come first. Trouble shows in return codes and in the
 * trace's failure count, and some methods compare that count before and after a call. Teardown
 * releases modules first, then documents, then the window.
 */
#include "HalvardHost.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include "HostBrowserView.h"
#include "HostDisplayDialogs.h"
#include "HostHelpTopics.h"
#include "HostKeys.h"
#include "HostModule.h"
#include "HostNavigator.h"
#include "HostParameters.h"
#include "HostPreferences.h"
#include "HostPreview.h"
#include "HostProgressLine.h"
#include "HostRunReport.h"
#include "HostServedProcesses.h"
#include "HostSettings.h"
#include "HostSim.h"
#include "HostTrace.h"
#include "HostWorkspace.h"
#include "IniFiles.h"
#include "SysUtils.h"
#include "WinDialogs.h"
#include "WinHelp.h"
#include "WinInject.h"
#include "WinMessageBox.h"
#include "WinMessages.h"
#include "WinModules.h"
#include "WinShell.h"
#include "WinUser.h"
#include "WinWindows.h"

namespace {
std::string W(const WideString& s) { return WideToUtf8(s); }
// Declared ahead because the status bar calls it, while its body needs Impl, which is complete
// only further down.
void ReportStatusText(const std::string& text);

// The status line as plug-ins drive it: numbered panes with their texts, a stack of saved pane
// sets and the progress line. Nothing is drawn here; a change goes to the trace, and pane texts
// and progress are also passed on to the run report and HostProgress.
class THostStatusBar : public TInterfacedObject<IUserInterfaceManager> {
public:
  HRESULT SetStatusBarText(int32_t pane, const WideString& text) override {
    // Panes from 0 up hold text, while negative numbers are commands. A negative number without a
    // case of its own is traced and accepted, so a plug-in that sends one still gets S_OK.
    switch (pane) {
      case -1:
        panes_.clear();
        Trace("statusbar reset");
        break;
      case -3:
        // Saves a copy and leaves the present panes as they are, so pushes can nest. With pane 0
        // at "a", a push, a set to "b" and a pop bring "a" back.
        stack_.push_back(panes_);
        Trace("statusbar push");
        break;
      case -4:
        // A pop needs an earlier push; back() on an empty vector would be undefined.
        if (stack_.empty()) {
          TraceFailure("statusbar pop without push");
          return E_FAIL;
        }
        panes_ = stack_.back();
        stack_.pop_back();
        Trace("statusbar pop");
        break;
      case -5:
        progress_ = 0;
        inProgress_ = true;
        Trace("progress begin " + Quote(W(text)));
        HostProgress().Begin(W(text));
        break;
      case -6:
        inProgress_ = false;
        Trace("progress end");
        HostProgress().End();
        break;
      case -7:
        ++progress_;
        Trace("progress step " + std::to_string(progress_));
        HostProgress().Step();
        break;
      default:
        if (pane < 0) {
          Trace("statusbar command " + std::to_string(pane));
          break;
        }
        panes_[pane] = text;
        Trace("statusbar set " + std::to_string(pane) + " " + Quote(W(text)));
        // The run report hears of a text when it is set. Texts that a pop brings back are not
        // reported again.
        ReportStatusText(W(text));
        if (pane == 2) HostProgress().State(W(text));
    }
    return S_OK;
  }
  HRESULT GetStatusBarText(int32_t pane, WideString& text) override {
    // Looks the pane up with find, not with [], so asking for an unset pane answers empty text and
    // adds no entry that a later push would copy.
    auto it = panes_.find(pane);
    text = it == panes_.end() ? WideString() : it->second;
    Trace("statusbar get " + std::to_string(pane));
    return S_OK;
  }
  HRESULT OfferShortcut(uint16_t key, bool shift, bool ctrl, bool alt, bool& taken) override {
    // Packs the three flags into one mask, from which KeyStrokeName makes the name. That name is
    // compared with the settings' shortcuts letter by letter, so a shortcut must be written there
    // just as KeyStrokeName spells it.
    TKeyStroke stroke{key, DWORD((shift ? MK_SHIFT : 0) | (ctrl ? MK_CONTROL : 0) | (alt ? kInjectAlt : 0))};
    const std::string name = KeyStrokeName(stroke);
    const auto& shortcuts = HostSettings().Shortcuts;
    taken = std::find(shortcuts.begin(), shortcuts.end(), name) != shortcuts.end();
    Trace("shortcut " + name + (taken ? " taken" : " not taken"));
    return S_OK;
  }
  HRESULT AfterShortcut() override {
    Trace("shortcut done");
    return S_OK;
  }
  WideString Pane(int pane) const {
    auto it = panes_.find(pane);
    return it == panes_.end() ? WideString() : it->second;
  }

private:
  std::map<int, WideString> panes_;
  std::vector<std::map<int, WideString>> stack_;
  int progress_ = 0;
  bool inProgress_ = false;
};

class THostDocument;
// A document's view. It points back to its document without owning it, since a counted pointer
// both ways would keep the pair alive for good.
class THostView : public TInterfacedObject<IServerView> {
public:
  THostView(IServerDocument* doc, std::string name) : doc_(doc), name_(std::move(name)) {}
  HRESULT GetOwnerDocument(IServerDocument** out) override { return ReturnIntf(doc_, out); }
  HRESULT GetViewName(WideString& name) override {
    name = Utf8ToWide(name_);
    return S_OK;
  }
  HRESULT Refresh() override {
    Trace("view refresh " + Quote(name_));
    return S_OK;
  }
  // Called from the document's destructor. A plug-in may hold the view longer than the document
  // lives, and then GetOwnerDocument must find null instead of a pointer to freed memory.
  void Detach() { doc_ = nullptr; }

private:
  IServerDocument* doc_;  // the document owns its view
  std::string name_;
};

// The host's netlist editor: it owns the "NSX" documents.
class TScrivelModule : public THostModule {
public:
  explicit TScrivelModule(IClient* client) : THostModule(client, "Scrivel") {}
};

// A document as the host knows it: kind, path, owning server and a modified flag, without any
// contents. Reload, TearDown and the change brackets therefore leave a trace line and nothing
// else; a plug-in that edits the file does so on its own.
class THostDocument : public TInterfacedObject<IServerDocument> {
public:
  THostDocument(std::string kind, std::string file, IServerModule* owner)
      : kind_(std::move(kind)), file_(std::move(file)), owner_(owner) {
    // The view is named after the file as it is at opening. SaveAs may change file_ later, but the
    // view keeps its first name.
    view_ = TIntf<THostView>(new THostView(this, ExtractFileName(file_)));
  }
  ~THostDocument() override { view_->Detach(); }
  HRESULT GetFileName(WideString& f) override {
    f = Utf8ToWide(file_);
    return S_OK;
  }
  HRESULT GetKind(WideString& k) override {
    k = Utf8ToWide(kind_);
    return S_OK;
  }
  HRESULT GetServerModule(IServerModule** out) override { return ReturnIntf(owner_.Get(), out); }
  HRESULT TearDown() override {
    Trace("document teardown " + Quote(file_));
    return S_OK;
  }
  HRESULT BeginExternalChange() override {
    Trace("document begin-change " + Quote(file_));
    return S_OK;
  }
  HRESULT EndExternalChange() override {
    Trace("document end-change " + Quote(file_));
    return S_OK;
  }
  HRESULT Reload() override {
    Trace("document reload " + Quote(file_));
    return S_OK;
  }
  HRESULT GetModified(bool& modified) override {
    modified = modified_;
    return S_OK;
  }
  void SetModified() { modified_ = true; }
  HRESULT SaveAs(const WideString& fileName, const WideString& kind) override {
    // An empty name saves under the present path. A new name becomes the path by which
    // FindDocument finds this document from then on.
    if (!fileName.empty()) file_ = W(fileName);
    modified_ = false;
    Trace("document save " + W(kind) + " " + Quote(file_));
    return S_OK;
  }
  const std::string& File() const { return file_; }
  const std::string& Kind() const { return kind_; }
  THostView* View() const { return view_.Get(); }

private:
  std::string kind_, file_;
  TIntf<IServerModule> owner_;
  bool modified_ = false;
  TIntf<THostView> view_;
};

// The preference store: ini files under "prefs" in the run folder.
std::string OptionsFile(const THostOptions& o, const WideString& name, const WideString& file) {
  // Both names are cut to their last path part. Name "Sim" with no file gives prefs/Sim.ini, and
  // with file "a.ini" it gives prefs/Sim/a.ini; an empty name counts as "Host". Readers and
  // writers must both get their path here, because WritePending matches writers by the path's
  // exact text.
  std::string n = ExtractFileName(W(name)), f = ExtractFileName(W(file));
  if (n.empty()) n = "Host";
  std::string dir = o.runFolder + "/prefs/";
  return f.empty() ? dir + n + ".ini" : dir + n + "/" + f;
}

// Reads one preference file for a plug-in. A missing key is no error: the call answers the
// caller's default with S_OK, and ValueExists tells the two cases apart.
class THostOptionsReader : public TInterfacedObject<IOptionsReader> {
public:
  explicit THostOptionsReader(const std::string& file) : ini_(file) {}
  HRESULT ReadString(const WideString& s, const WideString& k, const WideString& d, WideString& v) override {
    v = Utf8ToWide(ini_.ReadString(W(s), W(k), W(d)));
    return S_OK;
  }
  HRESULT ReadInteger(const WideString& s, const WideString& k, int32_t d, int32_t& v) override {
    v = ini_.ReadInteger(W(s), W(k), d);
    return S_OK;
  }
  HRESULT ReadBoolean(const WideString& s, const WideString& k, bool d, bool& v) override {
    std::string t = ini_.ReadString(W(s), W(k), "");
    // Accepts words and numbers: "True" and "-1" are true, "0" is false, and "False" is false
    // because it is no number and falls back to 0. An empty or missing value gives the default d.
    v = t.empty() ? d : SameText(t, "True") || StrToIntDef(t, 0) != 0;
    return S_OK;
  }
  HRESULT ReadDouble(const WideString& s, const WideString& k, double d, double& v) override {
    v = ini_.ReadFloat(W(s), W(k), d);
    return S_OK;
  }
  HRESULT SectionExists(const WideString& s, bool& e) override {
    e = ini_.SectionExists(W(s));
    return S_OK;
  }
  HRESULT ValueExists(const WideString& s, const WideString& k, bool& e) override {
    e = ini_.ValueExists(W(s), W(k));
    return S_OK;
  }

private:
  TMemIniFile ini_;
};

// The file is written once, when the writer is released, with every value
// set through it: a plug-in saving its preferences sets dozens in a row. A
// reader of the file made while a writer lives gets what was set so far
// (WritePendingOptions).
class THostOptionsWriter : public TInterfacedObject<IOptionsWriter> {
public:
  explicit THostOptionsWriter(const std::string& file) : ini_(file) {
    ForceDirectories(ExtractFileDir(file));
    // Enters the writer in the list that WritePending walks. The list holds plain pointers, so the
    // destructor has to take this one out again.
    Live().push_back(this);
  }
  ~THostOptionsWriter() override {
    Live().erase(std::find(Live().begin(), Live().end(), this));
    Write();
  }
  static void WritePending(const std::string& file) {
    // Several writers may be open on one file; those with unsaved values write here, in the order
    // in which they were made.
    for (THostOptionsWriter* w : Live())
      if (w->ini_.FileName() == file) w->Write();
  }
  HRESULT WriteString(const WideString& s, const WideString& k, const WideString& v) override {
    return Put(W(s), W(k), W(v));
  }
  HRESULT WriteInteger(const WideString& s, const WideString& k, int32_t v) override {
    return Put(W(s), W(k), IntToStr(v));
  }
  HRESULT WriteBoolean(const WideString& s, const WideString& k, bool v) override {
    // The store's Booleans are -1 and 0, as the plug-ins' own files hold them.
    return Put(W(s), W(k), v ? "-1" : "0");
  }
  HRESULT WriteDouble(const WideString& s, const WideString& k, double v) override {
    return Put(W(s), W(k), FloatToStr(v));
  }
  HRESULT EraseSection(const WideString& s) override {
    ini_.EraseSection(W(s));
    // Erasing does not pass through Put, so it must set the flag itself; without it Write would
    // see nothing to do and the section would stay in the file.
    changed_ = true;
    return S_OK;
  }

private:
  // The typed writers end here with their value already turned into text, so tracing and the
  // changed flag are handled in one place.
  HRESULT Put(const std::string& s, const std::string& k, const std::string& v) {
    ini_.WriteString(s, k, v);
    Trace("prefs write " + Quote(ExtractFileName(ini_.FileName())) + " [" + s + "] " + k + "=" + Quote(v));
    changed_ = true;
    return S_OK;
  }
  void Write() {
    if (!changed_) return;
    // Lowered before the attempt, so that WritePending followed by the destructor writes the file
    // once. After a failed write the values stay in ini_ and go out with the next change.
    changed_ = false;
    if (!ini_.UpdateFile()) TraceFailure("prefs: cannot write " + Quote(ini_.FileName()));
  }
  static std::vector<THostOptionsWriter*>& Live() {
    // A static inside the function is made at its first use, so the list exists before the first
    // writer enters it, whatever the order of start-up.
    static std::vector<THostOptionsWriter*> writers;
    return writers;
  }
  TMemIniFile ini_;
  bool changed_ = false;
};

// The message that modules receive about a document. It holds a counted reference, so a module
// that keeps the notification can still ask for the document after the host has dropped it.
class THostDocumentNotification : public TInterfacedObject<IDocumentNotification> {
public:
  THostDocumentNotification(int32_t code, IServerDocument* doc) : code_(code), doc_(doc) {}
  HRESULT GetCode(int32_t& code) override {
    code = code_;
    return S_OK;
  }
  HRESULT GetDocument(IServerDocument** out) override { return ReturnIntf(doc_.Get(), out); }

private:
  int32_t code_;
  TIntf<IServerDocument> doc_;
};

std::string KindOfFile(const std::string& file) {
  // The upper-cased extension is the key, so "deck.nsx" and "DECK.NSX" both give "NSX". The keys
  // in the table must therefore be in capitals with their dot. Impl::OpenFile takes the answer
  // "UNKNOWN" as the sign to hand the file to the shell.
  std::string ext = UpperCase(ExtractFileExt(file));
  static const std::map<std::string, std::string> kinds = {{".NSX", "NSX"},           {".SDF", "SIMDATA"},
                                                           {".TXT", "TEXT"},          {".SIM", "TEXT"},
                                                           {".ERR", "TEXT"},          {".INTLIB", "INTLIBRARY"},
                                                           {".DBLIB", "DATABASELIB"}, {".SVNDBLIB", "SVNDATABASELIB"},
                                                           {".SCHLIB", "SCHLIB"},     {".SCHDOC", "SCH"},
                                                           {".PRJPCB", "PCBPROJECT"}, {".MDL", "MDL"},
                                                           {".CKT", "CKT"},           {".LB", "LB"}};
  auto it = kinds.find(ext);
  return it == kinds.end() ? "UNKNOWN" : it->second;
}
}  // namespace

// What plug-ins hold as the application: one object that answers for the client, the process
// launcher, the preference store and the library report service. It is a member of Impl and not a
// separate heap object, so pointers to it are good only while the host lives.
class THostClient : public TInterfacedObjectNoRef<IClient, IProcessLauncher, IOptionsManager, ILibraryReportService> {
public:
  explicit THostClient(THalvardHost::Impl& impl) : impl_(impl) {}
  HRESULT GetApplicationHandle(THostWindow& h) override;
  HRESULT GetServerModuleCount(int32_t& count) override;
  HRESULT GetCurrentView(IServerView** out) override;
  HRESULT GetObjectAtPath(const WideString& path, IInterface** out) override;
  HRESULT GetMainWindowHandle(THostWindow& h) override { return GetApplicationHandle(h); }
  HRESULT GetUserInterfaceManager(IUserInterfaceManager** out) override;
  HRESULT GetServerModuleByIndex(int32_t index, IServerModule** out) override;
  HRESULT GetServerModuleByName(const WideString& name, IServerModule** out) override;
  HRESULT GetFreeFormsAtOnce(bool& v) override {
    v = true;
    return S_OK;
  }
  HRESULT GetDocumentKind(const WideString& file, WideString& kind) override {
    kind = Utf8ToWide(KindOfFile(W(file)));
    return S_OK;
  }
  HRESULT ShowDocument(IServerDocument* document) override;
  HRESULT GetHelpFileOfTopic(const WideString& topic, WideString& f) override;
  // The font number is ignored: default settings are the answer for any number.
  HRESULT GetFontSettings(int32_t, TFontSettings& s) override {
    s = TFontSettings{};
    return S_OK;
  }
  HRESULT GetNavigation(IInterface** out) override;
  HRESULT GetOptionsStore(IOptionsManager** out) override { return ReturnIntf<IOptionsManager>(this, out); }
  HRESULT GetDocumentByPath(const WideString& path, IServerDocument** out) override;
  HRESULT IsDocumentOpen(const WideString& path, bool& open) override;
  HRESULT OpenDocument(const WideString& kind, const WideString& file, bool hidden, IServerDocument** out) override;
  HRESULT CloseDocument(IServerDocument* document) override;
  HRESULT StartServer(const WideString& name) override;
  HRESULT GetOptionsManager(IOptionsManager** out) override { return ReturnIntf<IOptionsManager>(this, out); }
  // IProcessLauncher
  HRESULT RunProcess(const char* process, char* parameters, int32_t size, IServerView* view) override;
  // IOptionsManager
  HRESULT GetOptionsReader(const WideString& name, const WideString& file, IOptionsReader** out) override;
  HRESULT GetOptionsWriter(const WideString& name, const WideString& file, IOptionsWriter** out) override;
  HRESULT OptionsExist(const WideString& name, const WideString& file, bool& exists) override;
  // ILibraryReportService: every server's part of a library report is wanted.
  HRESULT GetServerAllowed(const WideString& server, bool& allowed) override {
    allowed = true;
    Trace("library-report gate " + W(server));
    return S_OK;
  }

private:
  THalvardHost::Impl& impl_;
};

// The viewer's host side, bound from the loaded Plotwell.so.
struct TViewerHost {
  using TOpen = int32_t (*)(const char*);
  using TClose = void (*)(const char*);
  using TCloseAll = void (*)();
  using TShow = void (*)();
  using TCount = int32_t (*)();
  using TProgress = void (*)(const char*);
  // Each pointer stays null when the viewer library or that export is absent, so callers test one
  // before they call it. ReleaseModules sets them back to null before the library is unloaded.
  TOpen open = nullptr;
  TClose close = nullptr;
  TCloseAll closeAll = nullptr;
  TShow show = nullptr;
  TCount windowCount = nullptr;
  TProgress progress = nullptr;
};

// The workspace manager's panel, bound from the loaded Quaystone.so.
using TPanelListener = void (*)(const char* kind, const char* text, const char* document,
                                const char* callbackParameters);
using TSetPanelListener = void (*)(TPanelListener listener);
// The schematic server's documents that hold changes no save wrote.
using TModifiedDocuments = void (*)(void (*each)(const char* path, void* context), void* context);

// The state that THostClient, THalvardHost and the callbacks share. The client is built with a
// reference to this object, so an Impl has to stay where it was made.
struct THalvardHost::Impl {
  // One loaded library, its server module, or both. The host's own editor has a module and no
  // library; a peer without ServerFactory has a library, no module and an empty name. Code that
  // walks the list must test the part it needs.
  struct Module {
    HMODULE library;
    TIntf<IServerModule> module;
    std::string name;
    std::string path;
  };
  TViewerHost viewer;
  TSetPanelListener setPanelListener = nullptr;
  TModifiedDocuments schModified = nullptr;
  THostRunReport* report = nullptr;
  TIntf<IServerModule> scrivel;
  struct Queued {
    std::string process, parameters;
  };
  // Refers to the host's own copy of the options, so an answer added later by SetAnswer is seen by
  // the next process or dialog.
  THostOptions& options;
  THostClient client{*this};
  TIntf<THostStatusBar> statusBar{new THostStatusBar};
  std::vector<Module> modules;
  std::vector<TIntf<THostDocument>> documents;
  // The document whose view is current, also present in the documents list. Closing it must clear
  // this pointer, or the closed document would stay alive and current.
  TIntf<THostDocument> current;
  // The task view, once opened; while browserCurrent it is the current view.
  TIntf<TBrowserDocument> taskView;
  bool browserCurrent = false;
  // The window of the last `preview`; it goes before the modules do.
  std::unique_ptr<THostPreviewWindow> preview;
  // Processes posted for the message loop. A posted message carries an index into this vector, so
  // items stay in place after they have run; removing one would shift the ones behind it.
  std::vector<Queued> queue;
  HWND window = 0;
  THalvardHost::TShownBox lastBox;
  int errorReports = 0;
  bool dialogsWaitForScript = false;
  bool personAtDisplay = false;
  TNavigator navigator{[this](const std::string& file) { return OpenFile(file); }};
  explicit Impl(THostOptions& o) : options(o) {}

  // Both members change together: leaving browserCurrent set would let the task view go on hiding
  // the new document from GetCurrentView.
  void MakeCurrent(const TIntf<THostDocument>& document) {
    current = document;
    browserCurrent = false;
  }
  // A file the navigation object opens: as a document of its kind, or
  // through the shell when the host has no editor for it.
  bool OpenFile(const std::string& file) {
    std::string kind = KindOfFile(file);
    if (kind != "UNKNOWN") {
      TIntf<IServerDocument> doc;
      // Success alone is not enough: OpenDocument answers S_OK with a null document when the file
      // does not exist.
      return Succeeded(client.OpenDocument(Utf8ToWide(kind), Utf8ToWide(file), false, doc.Put())) && doc;
    }
    // ShellExecute reports success by a value above 32; lower values are its error codes.
    return intptr_t(ShellExecuteA(window, "open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
  }

  // Finds a module by name, ignoring case. The pointer leads into the vector, so loading another
  // module may leave it dangling; look the module up again after LoadPlugin, as RunWizardDialog
  // does.
  Module* FindModule(const std::string& name) {
    for (auto& m : modules)
      if (SameText(m.name, name)) return &m;
    return nullptr;
  }
  // Paths are compared exactly, letter case included. A caller has to use the spelling under which
  // the document was opened or last saved.
  THostDocument* FindDocument(const std::string& path) {
    for (auto& d : documents)
      if (d->File() == path) return d.Get();
    return nullptr;
  }
};

HRESULT THostClient::GetApplicationHandle(THostWindow& h) {
  h = impl_.window;
  return S_OK;
}
HRESULT THostClient::GetServerModuleCount(int32_t& count) {
  count = int32_t(impl_.modules.size());
  return S_OK;
}
HRESULT THostClient::GetCurrentView(IServerView** out) {
  // The task view lies outside the documents list and goes before the current document while its
  // flag is set. With neither there is no current view, and null is passed on.
  if (impl_.browserCurrent && impl_.taskView) return ReturnIntf<IServerView>(impl_.taskView->View(), out);
  return ReturnIntf<IServerView>(impl_.current ? impl_.current->View() : nullptr, out);
}
HRESULT THostClient::GetObjectAtPath(const WideString& path, IInterface** out) {
  if (SameText(W(path), kPickATaskPath)) {
    // The task view opens on first use and comes to the front.
    if (!impl_.taskView) {
      impl_.taskView = TIntf<TBrowserDocument>(new TBrowserDocument("PickATask", kPickATaskPath));
      Trace("taskview open " + Quote("PickATask"));
    }
    impl_.browserCurrent = true;
    return ReturnIntf<IInterface>(static_cast<IServerView*>(impl_.taskView->View()), out);
  }
  // The reference that GetDocumentByPath hands out passes on to the caller. When the caller gave
  // no place for it, it is released here, as nobody else could do so.
  IServerDocument* doc = nullptr;
  HRESULT r = GetDocumentByPath(path, &doc);
  if (out) *out = doc;
  else if (doc) doc->Release();
  return r;
}
HRESULT THostClient::GetUserInterfaceManager(IUserInterfaceManager** out) {
  return ReturnIntf<IUserInterfaceManager>(impl_.statusBar.Get(), out);
}
HRESULT THostClient::GetServerModuleByIndex(int32_t index, IServerModule** out) {
  // Index 0 is the host's own editor, entered by the constructor; peers and plug-ins follow in the
  // order in which they were loaded. A bad index clears the caller's pointer before failing, so
  // that no old value is left in it.
  if (index < 0 || size_t(index) >= impl_.modules.size()) {
    if (out) *out = nullptr;
    return E_FAIL;
  }
  return ReturnIntf(impl_.modules[size_t(index)].module.Get(), out);
}
HRESULT THostClient::GetServerModuleByName(const WideString& name, IServerModule** out) {
  auto* m = impl_.FindModule(W(name));
  return ReturnIntf(m ? m->module.Get() : nullptr, out);
}
HRESULT THostClient::ShowDocument(IServerDocument* document) {
  // The task view is not in the documents list, so it has to be tested first; the loop below would
  // not find it and the call would fail.
  if (impl_.taskView && document == impl_.taskView.Get()) {
    impl_.browserCurrent = true;
    Trace("document show " + Quote(impl_.taskView->Path()));
    return S_OK;
  }
  for (auto& d : impl_.documents)
    if (d.Get() == document) {
      impl_.MakeCurrent(d);
      Trace("document show " + Quote(d->File()));
      return S_OK;
    }
  return E_FAIL;
}
HRESULT THostClient::GetDocumentByPath(const WideString& path, IServerDocument** out) {
  return ReturnIntf<IServerDocument>(impl_.FindDocument(W(path)), out);
}
HRESULT THostClient::IsDocumentOpen(const WideString& path, bool& open) {
  open = impl_.FindDocument(W(path)) != nullptr;
  return S_OK;
}
// Opens a document, or returns the one already open under that path whatever kind is asked for. A
// new one passes these steps in order: the file must exist unless the kind makes its own, a
// project is opened in the workspace manager, the document is listed and reported, and simulation
// data gets a viewer window.
HRESULT THostClient::OpenDocument(const WideString& kind, const WideString& file, bool hidden, IServerDocument** out) {
  THostDocument* doc = impl_.FindDocument(W(file));
  if (!doc) {
    // Editors open files that exist; the viewer and the workspace make theirs.
    bool made = SameText(W(kind), "SimData") || SameText(W(kind), "PrjPcb");
    if (!made && !FileExists(W(file))) {
      Trace("document missing " + W(kind) + " " + Quote(W(file)));
      // A missing file is an answer and not an error: S_OK with a null document. Callers must look
      // at both.
      if (out) *out = nullptr;
      return S_OK;
    }
    if (SameText(W(kind), "PrjPcb")) {
      // Projects belong to the workspace manager; the host keeps a document too.
      if (!impl_.FindModule("Quaystone")) {
        TraceFailure("no workspace manager to open project " + W(file));
        return E_FAIL;
      }
      // This comes before the document is listed, so a project that the workspace manager cannot
      // open leaves no document behind. The call goes through the host's RunProcess, which also
      // counts trace failures as failure.
      if (!Host().RunProcess("Quaystone:OpenProject", "Path=" + W(file))) return E_FAIL;
    }
    IServerModule* owner = SameText(W(kind), "NSX") ? impl_.scrivel.Get() : nullptr;
    impl_.documents.emplace_back(new THostDocument(W(kind), W(file), owner));
    doc = impl_.documents.back().Get();
    Trace("document open " + W(kind) + " " + Quote(W(file)) + (hidden ? " hidden" : ""));
    if (impl_.report) impl_.report->DocumentOpened(W(kind), W(file));
    if (SameText(W(kind), "SimData")) {
      // A null export or a window number of 0 means that no window came up. That is traced as a
      // failure, yet the document stays open and the call succeeds; a process run through
      // THalvardHost::RunProcess still reports false, because the failure count has risen.
      int32_t window = impl_.viewer.open ? impl_.viewer.open(W(file).c_str()) : 0;
      if (window) Trace("viewer window " + std::to_string(window) + " " + Quote(W(file)));
      else TraceFailure("no viewer window for " + W(file));
    }
  }
  // A hidden opening leaves the current document alone. An open document asked for again without
  // hidden comes to the front here.
  if (!hidden) impl_.MakeCurrent(TIntf<THostDocument>(doc));
  return ReturnIntf<IServerDocument>(doc, out);
}
// Closes the task view or a listed document; one that is in neither place gives E_FAIL. Modules
// are not told here: THalvardHost::CloseDocument notifies them and then calls this.
HRESULT THostClient::CloseDocument(IServerDocument* document) {
  if (impl_.taskView && document == impl_.taskView.Get()) {
    Trace("document close " + Quote(impl_.taskView->Path()));
    impl_.taskView.Reset();
    impl_.browserCurrent = false;
    return S_OK;
  }
  auto& docs = impl_.documents;
  auto it = std::find_if(docs.begin(), docs.end(), [&](auto& d) { return d.Get() == document; });
  if (it == docs.end()) return E_FAIL;
  Trace("document close " + Quote((*it)->File()));
  // The viewer is told while the list entry still exists, since the path handed to it lives in the
  // document.
  if (SameText((*it)->Kind(), "SimData") && impl_.viewer.close) impl_.viewer.close((*it)->File().c_str());
  // Done before the erase, because both sides of the comparison need the list entry.
  if (impl_.current.Get() == it->Get()) impl_.current.Reset();
  docs.erase(it);
  return S_OK;
}
// Starts nothing: it answers whether the server is already loaded. Modules enter by LoadPeers and
// LoadPlugin.
HRESULT THostClient::StartServer(const WideString& name) {
  bool known = impl_.FindModule(W(name)) != nullptr;
  Trace("server start " + W(name) + (known ? "" : " (not available)"));
  return known ? S_OK : E_FAIL;
}
HRESULT THostClient::GetOptionsReader(const WideString& name, const WideString& file, IOptionsReader** out) {
  const std::string path = OptionsFile(impl_.options, name, file);
  // Writers keep their values in memory until they are released, so what is set so far must reach
  // the file before the reader loads it.
  THostOptionsWriter::WritePending(path);
  TIntf<IOptionsReader> r(new THostOptionsReader(path));
  return ReturnIntf(r.Get(), out);
}
HRESULT THostClient::GetOptionsWriter(const WideString& name, const WideString& file, IOptionsWriter** out) {
  // The local reference goes at the end of this call and the caller's remains. When the last one
  // is released, the writer's destructor writes the file.
  TIntf<IOptionsWriter> w(new THostOptionsWriter(OptionsFile(impl_.options, name, file)));
  return ReturnIntf(w.Get(), out);
}
HRESULT THostClient::OptionsExist(const WideString& name, const WideString& file, bool& exists) {
  const std::string path = OptionsFile(impl_.options, name, file);
  // A file that a living writer is about to create counts as existing, so it is written before the
  // test.
  THostOptionsWriter::WritePending(path);
  exists = FileExists(path);
  return S_OK;
}

HRESULT THostClient::GetHelpFileOfTopic(const WideString& topic, WideString& f) {
  std::string file = HostHelpTopicTable().Find(W(topic));
  Trace("help-file-of-topic " + Quote(W(topic)) + " -> " + Quote(file));
  f = Utf8ToWide(file);
  return S_OK;
}

HRESULT THostClient::GetNavigation(IInterface** out) {
  return ReturnIntf<IInterface>(static_cast<INavigation*>(&impl_.navigator), out);
}

// Runs a process named "Server:Command". It is tried in turn as a process the host serves itself,
// as the preferences dialog, as another "Client" process with a scripted answer, and last as a
// command of a loaded module. The parameter block belongs to the caller and holds size bytes;
// answers are written back into it.
HRESULT THostClient::RunProcess(const char* process, char* parameters, int32_t size, IServerView* view) {
  std::string name = process ? process : "";
  std::string params = parameters ? parameters : "";
  Trace("process " + name + " " + Quote(params));
  // RunServedProcess says by its result whether it took the process, and gives the outcome in
  // served. It is asked before the name is split, so it also gets names without a colon.
  if (HRESULT served = S_OK; RunServedProcess(name, params, served)) return served;
  size_t colon = name.find(':');
  if (colon == std::string::npos) {
    TraceFailure("process name without server: " + name);
    return E_FAIL;
  }
  // "SCH:SaveDocument" gives the server "SCH" and the command "SaveDocument". The split is at the
  // first colon, so later ones belong to the command.
  std::string server = name.substr(0, colon), command = name.substr(colon + 1);
  // This case must stand before the general "Client" branch, which would look for a scripted
  // answer instead of showing the dialog.
  if (SameText(server, "Client") && SameText(command, "SetupPreferences")) {
    std::string serverName;
    THostParameters(params).Find("Server", serverName);
    auto* m = impl_.FindModule(serverName);
    return RunPreferencesDialog(m ? m->module.Get() : nullptr, params) ? S_OK : E_FAIL;
  }
  if (SameText(server, "Client")) {
    auto& answers = impl_.options.answers;
    // Answers are found by the whole name, "Client:" included, ignoring case.
    auto it = std::find_if(answers.begin(), answers.end(), [&](auto& a) { return SameText(a.first, name); });
    THostParameters shown;
    if (it == answers.end() && impl_.personAtDisplay && SameText(command, "RunCommonDialog") &&
        AskPersonHostDialog(params, shown)) {
      // What the person chose goes back through the caller's own block, one parameter at a time.
      // With no block or no size there is nowhere to write, and the call still succeeds.
      for (size_t i = 0; i < shown.Count(); ++i)
        if (parameters && size > 0) SetHostParameter(parameters, size_t(size), shown.Name(i), shown.Value(i));
      return S_OK;
    }
    if (it == answers.end()) {
      TraceFailure("no scripted answer for process " + name);
      // Without an answer the dialog counts as cancelled: Result is False and the code is S_OK, so
      // the plug-in carries on. The trace failure above is what makes THalvardHost::RunProcess
      // answer false.
      if (parameters && size > 0) SetHostParameter(parameters, size_t(size), "Result", "False");
      return S_OK;
    }
    // An answer is itself a parameter list. "Result=True|FileName=/x/deck.nsx" sets Result and
    // FileName in the block and leaves its other parameters as they were.
    THostParameters answer(it->second);
    for (size_t i = 0; i < answer.Count(); ++i)
      if (parameters && size > 0) SetHostParameter(parameters, size_t(size), answer.Name(i), answer.Value(i));
    Trace("process answer " + Quote(parameters ? parameters : ""));
    return S_OK;
  }
  auto* m = impl_.FindModule(server);
  if (!m) {
    TraceFailure("no server module " + server + " for process " + name);
    return E_FAIL;
  }
  TIntf<ICommandLauncher> launcher;
  // Both the code and the pointer are tested, since a module may answer success and still give no
  // launcher.
  if (!Succeeded(m->module->GetCommandLauncher(launcher.Put())) || !launcher) {
    TraceFailure("server module " + server + " has no command launcher");
    return E_FAIL;
  }
  TIntf<IServerView> v(view);
  // Without a view from the caller the command works on the current one. The host's own RunProcess
  // passes null and relies on this.
  if (!v) GetCurrentView(v.Put());
  HRESULT r = launcher->LaunchCommand(command.c_str(), parameters, size, v.Get());
  if (!Succeeded(r)) TraceFailure(Format("command %s failed (code 0x%08X)", name.c_str(), unsigned(r)));
  return r;
}

namespace {
// A plain pointer beside the owning one in HostHolder. The two are separate so that callbacks can
// still reach the host while its destructor runs.
THalvardHost*& HostPtr() {
  static THalvardHost* h = nullptr;
  return h;
}
std::unique_ptr<THalvardHost>& HostHolder() {
  static std::unique_ptr<THalvardHost> h;
  return h;
}

LRESULT HostWindowProc(HWND, UINT message, WPARAM, LPARAM lParam) {
  // Only the message that QueueProcess posts is acted on. The host test comes first because the
  // next line goes through the pointer.
  if (message != WM_USER + 1 || !HostPtr()) return 0;
  auto& q = HostPtr()->impl()->queue;
  size_t index = size_t(lParam);
  if (index >= q.size()) return 0;
  // A copy, not a reference: the process may queue others, and a growing vector would move the
  // item while it is in use.
  auto item = q[index];
  Trace("pump run " + item.process);
  // "close" is a word of the queue and not a process name; its parameters are the path of the
  // document to close.
  if (item.process == "close") HostPtr()->CloseDocument(item.parameters);
  else HostPtr()->RunProcess(item.process, item.parameters);
  return 0;
}

// There is no help viewer: a request is answered with its trace line.
bool HelpProvider(const THelpRequest& r) {
  // A keyword request carries text and other commands carry a number, so the trace shows whichever
  // one the command uses.
  const std::string topic =
      r.command == HELP_KEY ? " keyword " + Quote(r.keyword) : " context " + std::to_string(r.data);
  Trace(std::string(r.html ? "htmlhelp " : "help ") + std::to_string(r.command) + topic +
        (r.file.empty() ? std::string() : " file " + Quote(r.file)));
  return true;
}

// There is no shell: a request is answered with its trace line (and, on a
// display, handed to the desktop's opener).
void ShellObserver(const TShellRequest& r) {
  Trace("shell " + r.verb + " " + Quote(r.file) + (r.parameters.empty() ? "" : " parameters " + Quote(r.parameters)) +
        (r.launched ? " launched" : "") + " -> " + std::to_string(r.result));
}

// Answers a message box without showing one where it can. The box is first traced, remembered,
// counted and reported; then the answer is sought in this order: the general yes or no, the answer
// set for this text, the person at the display, OK where it is the sole button, and last the
// default for the buttons.
int MessageBoxProvider(const TMessageBoxRequest& r) {
  // Indexed by the number of the message box kind, so the words must stay in the order of that
  // enumeration.
  static const char* kinds[] = {"none", "warning", "error", "information", "confirmation"};
  std::string buttons;
  static const char* names[] = {"",    "OK", "Cancel", "Abort",   "Retry",   "Ignore",
                                "Yes", "No", "All",    "NoToAll", "YesToAll"};
  // Bit n of the mask stands for the button with id n. OK and Cancel have the ids 1 and 2, so a
  // mask of 6 gives "OK,Cancel".
  for (int id = 1; id <= 10; ++id)
    if (r.buttons & (1u << id)) buttons += std::string(buttons.empty() ? "" : ",") + names[id];
  Trace(std::string("messagebox ") + kinds[int(r.kind)] + " [" + buttons + "] " + Quote(r.caption) + " " +
        Quote(r.text));
  if (HostPtr()) HostPtr()->impl()->lastBox = {kinds[int(r.kind)], r.caption, r.text};
  // There is no screen: errors and warnings also go where a person sees them.
  if (r.kind == TMessageBoxKind::Error || r.kind == TMessageBoxKind::Warning)
    WriteTerminalLine("halvard: " + r.caption + ": " + OneTerminalLine(r.text));
  if (r.kind == TMessageBoxKind::Error && HostPtr()) ++HostPtr()->impl()->errorReports;
  if (r.kind == TMessageBoxKind::Error && HostPtr() && HostPtr()->impl()->report)
    HostPtr()->impl()->report->ErrorBox(r.text);
  // The scripted yes or no applies only where both buttons are offered; a plug-in could not make
  // sense of a Yes to a box with OK and Cancel.
  bool yesNo = (r.buttons & (1u << IDYES)) && (r.buttons & (1u << IDNO));
  int confirm = HostPtr() ? HostPtr()->Options().confirm : 0;
  if (yesNo && !confirm && HostPtr()) {
    const auto& own = HostPtr()->Options().ownAnswers;
    // Found by the box's exact text, and looked up only when no general answer is set, so the
    // general answer wins over this one.
    if (auto it = own.find(r.text); it != own.end()) confirm = it->second;
  }
  if (yesNo && confirm) {
    Trace(std::string("messagebox answer ") + (confirm == IDYES ? "Yes" : "No"));
    return confirm;
  }
  if (HostPtr() && HostPtr()->PersonAtDisplay()) return AskPersonMessageBox(r);
  // A box with nothing but OK asks no question, so it needs no script and is no failure.
  if (r.buttons == (1u << IDOK)) return IDOK;
  // The question is what the user must see to script its answer.
  TraceFailure("no scripted answer for message box " + Quote(r.caption) + ": " + OneTerminalLine(r.text));
  // The failure is already traced, so the plug-in gets an answer and can go on, while callers that
  // watch the failure count, such as SaveOrDropChanges, know that nobody decided.
  return DefaultMessageBoxAnswer(r.buttons);
}
// A common dialog takes the answer scripted for "Dialog:<Kind>", e.g.
// --answer "Dialog:Open:Result=True|FileName=/x/deck.nsx".
bool CommonDialogProvider(const TCommonDialogRequest& r, TCommonDialogAnswer& a) {
  const std::string name = std::string("Dialog:") + CommonDialogName(r.kind);
  Trace("dialog " + name + " " + Quote(r.title));
  RECT at{};
  // The place is traced when the request names a window and its rectangle can be read; a dialog
  // without one is answered all the same.
  if (r.window && GetWindowRect(r.window, &at))
    Trace("dialog window " + std::to_string(at.left) + "," + std::to_string(at.top) + "," + std::to_string(at.right) +
          "," + std::to_string(at.bottom));
  if (!HostPtr()) return false;
  auto& answers = HostPtr()->Options().answers;
  // A scripted answer goes before the person at the display, who is asked only when the script has
  // none. False from here means that the request was not answered.
  auto it = std::find_if(answers.begin(), answers.end(), [&](auto& x) { return SameText(x.first, name); });
  if (it == answers.end() && HostPtr()->PersonAtDisplay() && AskPersonCommonDialog(r, a)) return true;
  if (it == answers.end()) {
    // While dialogs wait for a script, a missing answer is an ordinary trace line and does not
    // raise the failure count.
    if (HostPtr()->impl()->dialogsWaitForScript) Trace("dialog " + name + " waits for an answer");
    else TraceFailure("no scripted answer for dialog " + name);
    return false;
  }
  THostParameters p(it->second);
  for (size_t i = 0; i < p.Count(); ++i) {
    // Result decides whether the dialog was accepted, by "True" or "OK" in any letter case; other
    // words mean not accepted. The remaining parameters become fields. An answer without Result
    // leaves accepted as the caller set it.
    if (SameText(p.Name(i), "Result")) a.accepted = SameText(p.Value(i), "True") || SameText(p.Value(i), "OK");
    else a.fields[p.Name(i)] = p.Value(i);
  }
  return true;
}
void ReportStatusText(const std::string& text) {
  // Both tests are needed: the host may not be there yet, and a report is attached only after
  // SetRunReport.
  if (HostPtr() && HostPtr()->impl()->report) HostPtr()->impl()->report->StatusText(text);
}

// There is no panel on screen: its errors and warnings go to stderr as they come.
void PanelListener(const char* kind, const char* text, const char* document, const char* callbackParameters) {
  // The strings come over a plain C interface where a pointer may be null, and a std::string must
  // not be built from null.
  TPanelMessage m{kind ? kind : "", text ? text : "", document ? document : "",
                  callbackParameters ? callbackParameters : ""};
  std::string line = TerminalLine(m);
  if (!line.empty()) WriteTerminalLine(line);
  // Error messages of the panel and error boxes raise the same counter, which ErrorReports gives
  // out.
  if (IsErrorMessage(m) && HostPtr()) ++HostPtr()->impl()->errorReports;
  if (HostPtr() && HostPtr()->impl()->report) HostPtr()->impl()->report->PanelMessage(m);
}
}  // namespace

THalvardHost& Host() { return *HostPtr(); }
void CreateHost(const THostOptions& options) {
  // While the constructor runs, HostPtr is not yet set to the new host. Code called from there has
  // to manage without Host(), and the callbacks test the pointer for that reason.
  HostHolder() = std::make_unique<THalvardHost>(options);
  HostPtr() = HostHolder().get();
}
void DestroyHost() {
  // The host goes first and the pointer after it. Its destructor closes viewer windows and
  // releases modules, which may still call back, and those calls need HostPtr.
  HostHolder().reset();
  HostPtr() = nullptr;
}

// Sets up the window that receives queued processes, the built-in editor and the callbacks. The
// callbacks are plain functions set for the whole process and hold no host of their own, so the
// destructor takes them out again.
THalvardHost::THalvardHost(const THostOptions& options) : options_(options), impl_(std::make_unique<Impl>(options_)) {
  impl_->window = AllocateHWnd(HostWindowProc);
  impl_->scrivel = TIntf<IServerModule>(new TScrivelModule(&impl_->client));
  // Entered without a library, so ReleaseModules has nothing to unload for it. A second reference
  // stays in scrivel for the documents that OpenDocument gives it to.
  impl_->modules.push_back({nullptr, impl_->scrivel, "Scrivel", ""});
  SetMessageBoxProvider(MessageBoxProvider);
  SetCommonDialogProvider(CommonDialogProvider);
  SetBeepObserver([](UINT type) { Trace("beep " + BeepName(type)); });
  SetHelpProvider(HelpProvider);
  SetShellObserver(ShellObserver);
}

THalvardHost::~THalvardHost() {
  // The viewer writes every open data document before anything goes away.
  if (impl_->viewer.closeAll) impl_->viewer.closeAll();
  ReleaseModules();
  // The modules are gone by now, and the documents are let go before the editor that owns some of
  // them. The callbacks are taken out last, so a box or dialog raised during the teardown still
  // gets its answer and its trace.
  impl_->current.Reset();
  impl_->documents.clear();
  impl_->scrivel.Reset();
  DestroyWindow(impl_->window);
  SetMessageBoxProvider(nullptr);
  SetCommonDialogProvider(nullptr);
  SetBeepObserver(nullptr);
  SetHelpProvider(nullptr);
  SetShellObserver(nullptr);
}

IClient* THalvardHost::Client() { return &impl_->client; }
void THalvardHost::SetAnswer(const std::string& p, const std::string& a) {
  // Names are matched ignoring case: a later answer replaces the earlier one however it is written.
  std::erase_if(options_.answers, [&](const auto& entry) { return SameText(entry.first, p); });
  options_.answers[p] = a;
}
void THalvardHost::SetDialogsWaitForScript(bool wait) { impl_->dialogsWaitForScript = wait; }
void THalvardHost::SetPersonAtDisplay(bool person) {
  if (person && !impl_->personAtDisplay) Trace("display the person answers");
  impl_->personAtDisplay = person;
}
bool THalvardHost::PersonAtDisplay() const { return impl_->personAtDisplay; }
const THalvardHost::TShownBox& THalvardHost::LastMessageBox() const { return impl_->lastBox; }
int THalvardHost::ErrorReports() const { return impl_->errorReports; }

// Loads a library, asks its ServerFactory for a module and enters both in the list. A step that
// fails is traced, the library is unloaded again and nothing is entered, so the caller may go on
// with the modules it has.
bool THalvardHost::LoadPlugin(const std::string& path) {
  HMODULE lib = LoadLibraryA(path.c_str());
  if (!lib) {
    TraceFailure("cannot load plug-in " + path + ": " + GetLastModuleError());
    return false;
  }
  auto factory = reinterpret_cast<TServerFactory>(GetProcAddress(lib, "ServerFactory"));
  if (!factory) {
    TraceFailure("plug-in " + path + " has no export ServerFactory");
    FreeLibrary(lib);
    return false;
  }
  TIntf<IServerModule> module;
  int32_t r = factory(&impl_->client, module.Put());
  if (!Succeeded(r) || !module) {
    TraceFailure(Format("ServerFactory of %s failed (code 0x%08X)", path.c_str(), unsigned(r)));
    // The module's code lies in the library, so its last release must come before FreeLibrary; the
    // other way round it would run code that is no longer there.
    module.Reset();
    FreeLibrary(lib);
    return false;
  }
  WideString name;
  module->GetModuleName(name);
  // Modules are released from the end of this list, so what a plug-in depends on has to be loaded
  // before it.
  impl_->modules.push_back({lib, module, W(name), path});
  Trace("plugin load " + Quote(ExtractFileName(path)) + " module " + W(name));
  return true;
}

void THalvardHost::LoadPeers() {
  // The system looks its peers up by handle only, so they load first. The
  // host runs without any of them, but what needs one then does nothing, so
  // a missing peer is said; the PCB editor's stand-in is there only for its tests.
  struct TPeer {
    const char* file;
    bool expected;
  };
  constexpr TPeer kPeers[] = {
      {"Plotwell.so", true}, {"Quaystone.so", true}, {"Sch.so", true}, {"Ravelin.so", true}, {"Vesker.so", false}};
  for (const auto& [peer, expected] : kPeers) {
    std::string path = options_.exeFolder + peer;
    if (!FileExists(path)) {
      // A missing or unloadable peer gives a warning and the loop goes on, whereas LoadPlugin
      // traces a failure for the same trouble.
      if (expected) TraceWarning("peer " + std::string(peer) + " is missing from " + options_.exeFolder);
      continue;
    }
    HMODULE h = LoadLibraryA(path.c_str());
    if (!h) {
      TraceWarning("cannot load peer " + path + ": " + GetLastModuleError());
      continue;
    }
    Trace(std::string("peer load ") + Quote(peer));
    // A peer with a server module (the workspace manager's processes) gets
    // it created now; the library itself stays loaded either way.
    TIntf<IServerModule> module;
    WideString name;
    if (auto factory = reinterpret_cast<TServerFactory>(GetProcAddress(h, "ServerFactory"))) {
      int32_t r = factory(&impl_->client, module.Put());
      if (!Succeeded(r) || !module) {
        TraceWarning(Format("ServerFactory of %s failed (code 0x%08X)", peer, unsigned(r)));
        // A failed factory may have left something in the pointer. It is dropped here and the peer
        // is entered with an empty name and no module, which still lets ReleaseModules unload the
        // library at the end.
        module.Reset();
      } else module->GetModuleName(name);
    }
    impl_->modules.push_back({h, module, W(name), path});
    if (SameText(peer, "Plotwell.so")) {
      // The exports are bound one by one, and an absent one stays null. The casts are unchecked,
      // so the types in TViewerHost must match the library's own functions.
      impl_->viewer.open = reinterpret_cast<TViewerHost::TOpen>(GetProcAddress(h, "PlotwellHost_OpenDocument"));
      impl_->viewer.close = reinterpret_cast<TViewerHost::TClose>(GetProcAddress(h, "PlotwellHost_CloseDocument"));
      impl_->viewer.closeAll = reinterpret_cast<TViewerHost::TCloseAll>(GetProcAddress(h, "PlotwellHost_CloseAll"));
      impl_->viewer.show = reinterpret_cast<TViewerHost::TShow>(GetProcAddress(h, "PlotwellHost_ShowCharts"));
      impl_->viewer.windowCount =
          reinterpret_cast<TViewerHost::TCount>(GetProcAddress(h, "PlotwellHost_ChartWindowCount"));
      impl_->viewer.progress = reinterpret_cast<TViewerHost::TProgress>(GetProcAddress(h, "PlotwellHost_ShowProgress"));
    }
    if (SameText(peer, "Sch.so"))
      impl_->schModified = reinterpret_cast<TModifiedDocuments>(GetProcAddress(h, "SchHost_ModifiedDocuments"));
    if (SameText(peer, "Quaystone.so")) {
      impl_->setPanelListener =
          reinterpret_cast<TSetPanelListener>(GetProcAddress(h, "QuaystoneHost_SetMessageListener"));
      // From here on the panel's messages reach PanelListener. ReleaseModules takes the listener
      // out before the library goes.
      if (impl_->setPanelListener) impl_->setPanelListener(PanelListener);
    }
  }
}

// Runs a process for the host's own commands. It gives the client a large block to write answers
// into, returns that block through answer when asked, and says whether the run went through
// without trouble.
bool THalvardHost::RunProcess(const std::string& process, const std::string& parameters, std::string* answer) {
  constexpr int32_t kSize = 65535;
  // Not filled beforehand: the block is a string, ended where it ends, and
  // sixteen pages of zeros would only cost their faults.
  const auto buffer = std::make_unique_for_overwrite<char[]>(kSize);
  // Parameters beyond 65534 characters are cut, and the block is ended in either case. The "%s"
  // keeps percent signs in the parameters from being read as formats.
  std::snprintf(buffer.get(), kSize, "%s", parameters.c_str());
  int before = TraceFailureCount();
  HRESULT r = impl_->client.RunProcess(process.c_str(), buffer.get(), kSize, nullptr);
  // The length is searched within the block only, so a command that filled it without an ending
  // zero does not make this read past its end.
  if (answer) *answer = std::string(buffer.get(), strnlen(buffer.get(), kSize));
  // Some trouble is traced and still answered with S_OK, such as a missing scripted answer, so a
  // rise in the failure count also makes the run a failed one.
  return Succeeded(r) && TraceFailureCount() == before;
}

void THalvardHost::QueueProcess(const std::string& process, const std::string& parameters) {
  impl_->queue.push_back({process, parameters});
  // The item is already in the queue, so its index is the size less one; the first item is posted
  // as 0. It runs when Pump or another message loop dispatches the message.
  PostMessageA(impl_->window, WM_USER + 1, 0, LPARAM(impl_->queue.size() - 1));
  Trace("queue " + process + " " + Quote(parameters));
}

void THalvardHost::Pump() {
  // Returns as soon as no message is waiting. Processes queued by one that runs here are taken in
  // the same loop.
  MSG msg;
  while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

void THalvardHost::ShowViewerWindows() {
  if (!impl_->viewer.show) return;
  // The chart windows are shown first, and then their titles follow the run. The observer keeps a
  // copy of the library's function pointer, so ReleaseModules must remove it before unloading.
  impl_->viewer.show();
  // A person at the screen sees the run's progress in the chart windows' titles.
  if (auto progress = impl_->viewer.progress)
    HostProgress().SetObserver([progress](const std::string& text) { progress(text.c_str()); });
  Trace("viewer show");
}

void THalvardHost::WaitForViewerWindows() {
  if (!impl_->viewer.windowCount) return;
  int open = impl_->viewer.windowCount();
  Trace("viewer wait " + std::to_string(open) + " windows");
  MSG msg;
  // GetMessage answers -1 when nothing can come any more (no window on the display).
  while (open > 0 && GetMessageA(&msg, 0, 0, 0) > 0) {
    // The count is asked anew after each message, because closing a window is itself the work of a
    // message. The loop ends with the last window.
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    open = impl_->viewer.windowCount();
  }
  Trace("viewer closed");
}

// Asks about each changed schematic document and saves or drops its changes. It answers false when
// a question found no answer or a save failed; without the server's export there is nothing to ask
// and it answers true.
bool THalvardHost::SaveOrDropChanges() {
  if (!impl_->schModified) return true;
  std::vector<std::string> paths;
  // The paths are collected before the first question, so no save runs while the server is still
  // walking its documents. The vector travels through the untyped context pointer, and a
  // captureless lambda is needed for a plain function pointer.
  impl_->schModified([](const char* p, void* c) { static_cast<std::vector<std::string>*>(c)->push_back(p); }, &paths);
  bool ok = true;
  for (const std::string& path : paths) {
    const int before = TraceFailureCount();
    const std::string question = "Save changes to " + ExtractFileName(path) + "?";
    const int answer = MessageBoxA(0, question.c_str(), "Halvard", MB_YESNO | MB_ICONQUESTION);
    // A box without an answer still returns a button, the default one. The risen failure count
    // shows that nobody chose it, so the changes count as neither saved nor dropped.
    if (TraceFailureCount() != before) {
      TraceFailure("the document " + path + " was modified and not saved");
      ok = false;
    } else if (answer == IDYES) {
      // The save stands before "&& ok", so it is carried out even when an earlier document has
      // failed.
      ok = RunProcess("SCH:SaveDocument", "FileName=" + path) && ok;
    } else {
      Trace("document changes dropped " + Quote(path));
    }
  }
  return ok;
}

bool THalvardHost::OpenDocument(const std::string& kind, const std::string& path) {
  TIntf<IServerDocument> doc;
  return Succeeded(impl_->client.OpenDocument(Utf8ToWide(kind), Utf8ToWide(path), false, doc.Put())) && doc;
}

// Sets the flag that GetModified answers, for a document the host has open. The flag falls again
// with SaveAs.
bool THalvardHost::MarkModified(const std::string& path) {
  THostDocument* doc = impl_->FindDocument(path);
  if (!doc) {
    TraceFailure("no open document " + path);
    return false;
  }
  doc->SetModified();
  Trace("document modified " + Quote(path));
  return true;
}

// Closes a document in two steps: the loaded modules are told, then the client takes it off the
// list. A path that is not open is a failure.
bool THalvardHost::CloseDocument(const std::string& path) {
  // This reference keeps the document alive to the end of the method, through the notifications
  // and its removal from the list.
  TIntf<IServerDocument> doc(impl_->FindDocument(path));
  if (!doc) {
    TraceFailure("no open document " + path);
    return false;
  }
  // Code 8: the document is about to close; every module hears of it first.
  TIntf<INotification> n(new THostDocumentNotification(8, doc.Get()));
  // The modules are copied first, because one of them may load or release others while it is told,
  // which would upset a loop over the list itself. Peers without a module are left out.
  std::vector<TIntf<IServerModule>> modules;
  for (auto& m : impl_->modules)
    if (m.module) modules.push_back(m.module);
  Trace("notify 8 " + Quote(path));
  for (auto& m : modules) m->ReceiveNotification(n.Get());
  return Succeeded(impl_->client.CloseDocument(doc.Get()));
}

namespace {
template <class T>
TIntf<T> ModuleInterface(THalvardHost::Impl& impl, const char* name) {
  // A module that is not loaded and one that lacks the interface give the same null and the same
  // trace line, so callers need a single test.
  auto* m = impl.FindModule(name);
  TIntf<T> intf = m && m->module ? m->module.As<T>() : TIntf<T>();
  if (!intf) TraceFailure(std::string("no server module ") + name + " answering the call");
  return intf;
}
// Traces a failed call by its name and passes the outcome on, so calls can be chained with && and
// stop at the first one that fails.
bool Checked(HRESULT r, const char* call) {
  if (!Succeeded(r)) TraceFailure(Format("%s failed (code 0x%08X)", call, unsigned(r)));
  return Succeeded(r);
}
// The report information of a library component's model, as the library
// report asks the front end for it.
bool LibraryReportInfo(THalvardHost::Impl& impl, const std::string& schLib, const std::string& libRef,
                       const std::string& model, TIntf<ILibraryReportInfo>& info) {
  // Both servers are looked up before either is tested, so if both are missing the trace names
  // both. The first call then fills the two ids that the second one needs.
  auto sch = ModuleInterface<ISch_ServerInterface>(impl, "SCH");
  auto sim = ModuleInterface<IGetLibraryReportInfo>(impl, "SIM");
  int32_t library = 0, component = 0;
  return sch && sim &&
         Checked(sch->GetLibraryComponentId(Utf8ToWide(schLib), Utf8ToWide(libRef), library, component),
                 "GetLibraryComponentId") &&
         Checked(sim->GetReportInfo(library, component, 0, Utf8ToWide(model), info.Put()), "GetReportInfo");
}
}  // namespace

// Appends the names of the models in a file to names, without clearing it. A server that answers
// success but gives no data file counts as a file with no models.
bool THalvardHost::ReadModels(const std::string& file, std::vector<std::string>& names) {
  auto server = ModuleInterface<ISimModelServer>(*impl_, "SIM");
  TIntf<IModelDatafile> datafile;
  if (!server || !Checked(server->ReadModelDatafile(Utf8ToWide(file), datafile.Put()), "ReadModelDatafile"))
    return false;
  int32_t count = 0;
  if (datafile) datafile->GetModelCount(count);
  for (int32_t i = 0; i < count; ++i) {
    WideString name;
    datafile->GetModelName(i, name);
    names.push_back(W(name));
  }
  Trace("read-models " + Quote(file) + " " + std::to_string(count) + " names");
  return true;
}

bool THalvardHost::RunWizardDialog(const std::string& kind, const std::string& subKind, std::string& result) {
  using TRunWizardDialog = void (*)(const char* kind, const char* subKind, char* result);
  // The front end is loaded on first need. If that fails, LoadPlugin has traced why, and the
  // lookup below finds nothing.
  if (!impl_->FindModule("SIM")) LoadPlugin(options_.exeFolder + "Kestra.so");
  auto* m = impl_->FindModule("SIM");
  // The export is taken from the library that holds the module; without the module there is no
  // library to ask, and run stays null.
  auto run = m ? reinterpret_cast<TRunWizardDialog>(GetProcAddress(m->library, "RunWizardDialog")) : nullptr;
  if (!run) {
    TraceFailure("the front end has no export RunWizardDialog");
    return false;
  }
  Trace("wizard " + Quote(kind) + " " + Quote(subKind));
  // The buffer the implementation editor hands over: 1024 bytes, empty at first.
  std::string buffer(1024, '\0');
  // The export is told no size, so both sides must agree on the buffer's length.
  run(kind.c_str(), subKind.c_str(), buffer.data());
  // Takes the text up to the first zero; assigning the buffer itself would carry the rest of its
  // 1024 bytes along.
  result = buffer.c_str();
  Trace("wizard result " + Quote(result));
  return true;
}

bool THalvardHost::ReportInfo(const std::string& schLib, const std::string& libRef, const std::string& model,
                              std::vector<std::string>& fields) {
  TIntf<ILibraryReportInfo> info;
  // A failure has been traced on the way, so nothing is added here. Fields already in the list
  // stay, since this method appends.
  if (!LibraryReportInfo(*impl_, schLib, libRef, model, info)) return false;
  int32_t count = 0;
  if (info) info->GetFieldCount(count);
  for (int32_t i = 0; i < count; ++i) {
    WideString caption, value;
    info->GetFieldCaption(i, caption);
    info->GetFieldValue(i, value);
    fields.push_back(W(caption) + "=" + W(value));
  }
  // The fitting circuits follow the fields, one "Circuit=<name>" each.
  int32_t circuits = 0;
  // The circuits come through a second interface that the information object may lack. Then the
  // fields alone are the result and the trace says 0 circuits.
  if (auto list = info.As<ILibraryReportCircuits>()) {
    Checked(list->GetCircuitCount(circuits), "GetCircuitCount");
    for (int32_t i = 0; i < circuits; ++i) {
      WideString name;
      list->GetCircuitName(i, name);
      fields.push_back("Circuit=" + W(name));
    }
  }
  Trace("report-info " + Quote(libRef) + " " + Quote(model) + " " + std::to_string(count) + " fields, " +
        std::to_string(circuits) + " circuits");
  return true;
}

namespace {
// The SIM implementation of a component: its current one, else its first.
TIntf<ISch_Implementation> HostSimImplementation(ISch_Component* component) {
  // Walks the children once. A current SIM implementation ends the search; the first one met is
  // kept in case none is marked as current.
  TIntf<ISch_Implementation> first;
  int32_t count = 0;
  component->GetChildCount(count);
  for (int32_t i = 0; i < count; ++i) {
    TIntf<ISch_BasicContainer> child;
    component->GetChild(i, child.Put());
    auto implementation = child.As<ISch_Implementation>();
    WideString type;
    // Children that are no implementations, or whose type cannot be read or is not SIM, are passed
    // over. The null test must be first, as the other two go through the pointer.
    if (!implementation || !Succeeded(implementation->GetModelType(type)) || !SameText(W(type), "SIM")) continue;
    bool current = false;
    implementation->GetIsCurrent(current);
    if (current) return implementation;
    if (!first) first = implementation;
  }
  return first;
}
}  // namespace

namespace {
// The component of a sheet by its designator, of a library by its library reference.
TIntf<ISch_Component> HostDocumentComponent(ISch_Document* document, const std::string& reference) {
  // A library's components are known by library reference and a sheet's by designator, so the kind
  // of document decides which text is compared. The first match wins, ignoring case, and no match
  // gives null.
  bool library = false;
  document->GetIsLibrary(library);
  int32_t count = 0;
  document->GetChildCount(count);
  for (int32_t i = 0; i < count; ++i) {
    TIntf<ISch_BasicContainer> child;
    document->GetChild(i, child.Put());
    auto candidate = child.As<ISch_Component>();
    WideString text;
    if (candidate && Succeeded(library ? candidate->GetLibReference(text) : candidate->GetDesignatorText(text)) &&
        SameText(W(text), reference))
      return candidate;
  }
  return {};
}
}  // namespace

// Opens the model editor for a component's SIM implementation and saves the document if the edit
// is accepted. Cancelling is a success with accepted false. The result is false when something on
// the way or the save failed.
bool THalvardHost::EditModel(const std::string& document, const std::string& reference, int32_t context,
                             bool& accepted) {
  accepted = false;
  if (!impl_->FindModule("SIM")) LoadPlugin(options_.exeFolder + "Kestra.so");
  const bool library = SameText(ExtractFileExt(document), ".SchLib");
  auto sch = ModuleInterface<ISch_ServerInterface>(*impl_, "SCH");
  auto sim = ModuleInterface<ISimModelServer>(*impl_, "SIM");
  TIntf<ISch_Document> sheet;
  // The host opens the document first, then the schematic server is asked for its own object under
  // the same path. The chain stops at the first failure, before a null server could be used.
  if (!sch || !sim || !OpenDocument(library ? "SchLib" : "SchDoc", document) ||
      !Checked(sch->GetSchDocumentByPath(Utf8ToWide(document), sheet.Put()), "GetSchDocumentByPath") || !sheet) {
    TraceFailure("edit-model: no schematic document " + document);
    return false;
  }
  auto component = HostDocumentComponent(sheet.Get(), reference);
  auto implementation = component ? HostSimImplementation(component.Get()) : TIntf<ISch_Implementation>();
  if (!implementation) {
    TraceFailure("edit-model: no component " + reference + " with a SIM model in " + document);
    return false;
  }
  if (!Checked(sim->EditSchImplementation(implementation.Get(), component.Get(), context, accepted),
               "EditSchImplementation"))
    return false;
  Trace("edit-model " + Quote(reference) + (accepted ? " OK" : " cancelled"));
  // Nothing is written after a cancel. If the save fails, the result is false while accepted stays
  // true, so a caller can tell it from a refused edit.
  return !accepted || Checked(sheet->SaveToFile(u""), "SaveToFile");
}

// The library counterpart of EditModel. Here the server finds the implementation by model name,
// together with its component and library, so no search through the children is needed.
bool THalvardHost::EditLibraryModel(const std::string& schLib, const std::string& libRef, const std::string& model,
                                    bool& accepted) {
  accepted = false;
  if (!impl_->FindModule("SIM")) LoadPlugin(options_.exeFolder + "Kestra.so");
  auto sch = ModuleInterface<ISch_ServerInterface>(*impl_, "SCH");
  auto sim = ModuleInterface<ISimModelServer>(*impl_, "SIM");
  TIntf<IInterface> implementation, component, library;
  if (!sch || !sim || !OpenDocument("SchLib", schLib) ||
      !Checked(sch->GetLibraryModel(Utf8ToWide(schLib), Utf8ToWide(libRef), Utf8ToWide(model), implementation.Put(),
                                    component.Put(), library.Put()),
               "GetLibraryModel")) {
    TraceFailure("edit-library-model: no SIM model " + model + " of " + libRef + " in " + schLib);
    return false;
  }
  if (!Checked(sim->EditModelImplementation(implementation.Get(), component.Get(), library.Get(), accepted),
               "EditModelImplementation"))
    return false;
  Trace("edit-library-model " + Quote(libRef) + " " + Quote(model) + (accepted ? " OK" : " cancelled"));
  TIntf<ISch_Document> document;
  // The document object is fetched only for the save, after an accepted edit; a cancel answers
  // true at once.
  return !accepted || (Checked(sch->GetSchDocumentByPath(Utf8ToWide(schLib), document.Put()), "GetSchDocumentByPath") &&
                       document && Checked(document->SaveToFile(u""), "SaveToFile"));
}

// Paints the preview of a component's model into a file. Unlike EditModel it neither opens the
// document nor loads the front end: both must be there already, or the call fails with a trace
// line.
bool THalvardHost::PaintPreview(const std::string& document, const std::string& designator, int32_t index, bool grey,
                                int32_t sizeIndex, const std::string& file) {
  auto sch = ModuleInterface<ISch_ServerInterface>(*impl_, "SCH");
  auto sim = ModuleInterface<ISimServerModule>(*impl_, "SIM");
  TIntf<ISch_Document> sheet;
  if (!sch || !sim || !Checked(sch->GetSchDocumentByPath(Utf8ToWide(document), sheet.Put()), "GetSchDocumentByPath") ||
      !sheet) {
    TraceFailure("paint-preview: no schematic document " + document);
    return false;
  }
  TIntf<ISch_Component> component;
  int32_t count = 0;
  sheet->GetChildCount(count);
  // Stops at the first component whose designator matches. Designators alone are compared here,
  // also if the document is a library.
  for (int32_t i = 0; i < count && !component; ++i) {
    TIntf<ISch_BasicContainer> child;
    sheet->GetChild(i, child.Put());
    auto candidate = child.As<ISch_Component>();
    WideString text;
    if (candidate && Succeeded(candidate->GetDesignatorText(text)) && SameText(W(text), designator))
      component = candidate;
  }
  auto implementation = component ? HostSimImplementation(component.Get()) : TIntf<ISch_Implementation>();
  if (!implementation) {
    TraceFailure("paint-preview: no component " + designator + " with a SIM model in " + document);
    return false;
  }
  TIntf<ISimModelPainter> painter;
  if (!Checked(sim->CreateModelPainter(painter.Put()), "CreateModelPainter") || !painter) return false;
  // The painter must know its component before it can paint, so the second call is skipped if the
  // first one fails.
  const bool painted = Checked(painter->SetComponent(component.Get(), implementation.Get()), "SetComponent") &&
                       Checked(painter->PaintToFile(index, grey, sizeIndex, Utf8ToWide(file)), "PaintToFile");
  Trace("paint-preview " + Quote(designator) + " " + std::to_string(index) + " " + std::to_string(sizeIndex) +
        (painted ? " painted" : " failed"));
  return painted;
}

bool THalvardHost::Preview(const std::string& model, const std::string& file) {
  // The former preview goes before a new one is sought, so after a failure there is none at all.
  impl_->preview.reset();
  auto server = ModuleInterface<ISimModelServer>(*impl_, "SIM");
  TIntf<IInterface> view;
  if (!server || !Checked(server->CreatePainterView(view.Put()), "CreatePainterView") || !view) {
    TraceFailure("preview: the simulation server gives no painter view");
    return false;
  }
  auto form = view.As<IExternalForm>();
  if (!form) {
    TraceFailure("preview: the painter view is no external form");
    return false;
  }
  // The window takes the view in before the model is set. If setting it fails, the window stays
  // until the next preview or ReleaseModules.
  impl_->preview = std::make_unique<THostPreviewWindow>(form.Get());
  const bool set = Checked(server->SetPainterViewModelFile(view.Get(), Utf8ToWide(model), Utf8ToWide(file)),
                           "SetPainterViewModelFile");
  Trace("preview " + Quote(model) + " " + Quote(file) + (set ? " set" : " failed"));
  return set;
}

bool THalvardHost::ReportPreview(const std::string& schLib, const std::string& libRef, const std::string& model,
                                 int32_t index, const std::string& file) {
  TIntf<ILibraryReportInfo> info;
  if (!LibraryReportInfo(*impl_, schLib, libRef, model, info)) return false;
  auto circuits = info.As<ILibraryReportCircuits>();
  // A report object without circuits has nothing to paint; the answer is then false, with no trace
  // line from here.
  if (!circuits) return false;
  const bool painted = Checked(circuits->PaintCircuitPreview(index, Utf8ToWide(file), false, 0), "PaintCircuitPreview");
  Trace("report-preview " + Quote(libRef) + " " + Quote(model) + " " + std::to_string(index) +
        (painted ? " painted" : " failed"));
  return painted;
}

namespace {
TIntf<IWorkspace> HostWorkspace(THalvardHost::Impl& impl) {
  // The workspace is an export of the library and not an interface of its module, so the library
  // is found by file name. That also works when the peer gave no module.
  TGetWorkspace get = nullptr;
  for (auto& m : impl.modules)
    if (!get && m.library && SameText(ExtractFileName(m.path), "Quaystone.so"))
      get = reinterpret_cast<TGetWorkspace>(GetProcAddress(m.library, "GetWorkspace"));
  TIntf<IWorkspace> workspace;
  if (!get || !Succeeded(get(workspace.Put())) || !workspace)
    TraceFailure("no workspace manager to compile the project");
  return workspace;
}

// Every SIM implementation of every component of the compiled project.
bool ForEachSimImplementation(THalvardHost::Impl& impl, const std::string& project,
                              const std::function<void(const std::string&, IComponentImplementation*)>& visit) {
  // Walks documents, components and implementations of a project and calls visit for the SIM ones.
  // The result says that the project could be opened, not that something was visited; PortNames
  // keeps a flag of its own for that.
  auto workspace = HostWorkspace(impl);
  TIntf<IProject> prj;
  if (!workspace || !Checked(workspace->OpenProject(Utf8ToWide(project), prj.Put()), "OpenProject") || !prj)
    return false;
  int32_t documents = 0;
  prj->GetLogicalDocumentCount(documents);
  for (int32_t d = 0; d < documents; ++d) {
    TIntf<IDocument> doc;
    prj->GetLogicalDocument(d, doc.Put());
    int32_t components = 0;
    // For a document that could not be fetched the count stays 0, so the loop below does not run
    // and doc is not used.
    if (doc) doc->GetComponentCount(components);
    for (int32_t c = 0; c < components; ++c) {
      TIntf<IComponent> component;
      doc->GetComponent(c, component.Put());
      WideString designator;
      component->GetDesignator(designator);
      int32_t count = 0;
      component->GetImplementationCount(count);
      for (int32_t i = 0; i < count; ++i) {
        TIntf<IComponentImplementation> implementation;
        component->GetImplementation(i, implementation.Put());
        WideString type;
        if (implementation) implementation->GetModelType(type);
        // A null implementation leaves the type empty, which is not SIM, so visit gets a real
        // pointer. The pointer is good for the length of that call.
        if (SameText(W(type), "SIM")) visit(W(designator), implementation.Get());
      }
    }
  }
  return true;
}
}  // namespace

bool THalvardHost::NetlistCheck(const std::string& project, std::vector<std::string>& lines) {
  auto sim = ModuleInterface<ISimModelServer>(*impl_, "SIM");
  auto workspace = HostWorkspace(*impl_);
  TIntf<IMessagesManager> messages;
  if (!sim || !workspace || !Checked(workspace->GetMessagesManager(messages.Put()), "GetMessagesManager")) return false;
  int32_t before = 0;
  // The message list may hold entries from before. Counting them first limits the report to this
  // check: with 3 before and 5 after, messages 3 and 4 are reported.
  messages->GetMessageCount(before);
  bool ok = ForEachSimImplementation(*impl_, project, [&](const std::string& designator, IComponentImplementation* i) {
    bool fine = false;
    // A call that fails is traced and leaves out this one line; the other components are still
    // checked.
    if (!Checked(sim->NetlistComponent(i, fine), "NetlistComponent")) return;
    WideString model;
    i->GetModelName(model);
    // One line is built for each implementation: designator, model, then "ok" or "failed",
    // followed by a "link <kind> <entity>" for each data file link.
    std::string line = designator + " " + W(model) + (fine ? " ok" : " failed");
    int32_t links = 0;
    i->GetDatafileLinkCount(links);
    for (int32_t l = 0; l < links; ++l) {
      WideString entity, kind;
      i->GetDatafileLink(l, entity, kind);
      line += " link " + W(kind) + " " + W(entity);
    }
    lines.push_back(line);
  });
  int32_t after = 0;
  messages->GetMessageCount(after);
  for (int32_t m = before; m < after; ++m) {
    WideString text;
    int32_t kind = 0;
    messages->GetMessageText(m, text);
    messages->GetMessageImageIndex(m, kind);
    lines.push_back("message " + std::to_string(kind) + " " + W(text));
  }
  Trace("netlist-check " + Quote(project) + " " + std::to_string(lines.size()) + " lines");
  return ok;
}

bool THalvardHost::PortNames(const std::string& project, const std::string& designator,
                             std::vector<std::string>& names) {
  auto sim = ModuleInterface<ISimModelServer>(*impl_, "SIM");
  if (!sim) return false;
  bool found = false;
  bool ok = ForEachSimImplementation(*impl_, project, [&](const std::string& d, IComponentImplementation* i) {
    // Only the first SIM implementation under that designator is used; once found is set, later
    // ones are passed over.
    if (found || !SameText(d, designator)) return;
    // Set before the server is asked, so a failed call is not also traced as a missing component.
    found = true;
    TIntf<IServerModel> model;
    if (!Checked(sim->GetModelPortNames(i, model.Put()), "GetModelPortNames") || !model) return;
    int32_t count = 0;
    model->GetNameCount(count);
    for (int32_t n = 0; n < count; ++n) {
      const char* name = nullptr;
      if (Succeeded(model->GetName(n, name)) && name) names.push_back(name);
    }
  });
  if (ok && !found) TraceFailure("no component " + designator + " with a SIM model in " + project);
  Trace("port-names " + Quote(designator) + " " + std::to_string(names.size()) + " names");
  // True says that the component was found. Trouble in reading its names shows in the trace and in
  // a list that did not grow.
  return ok && found;
}

std::u16string THalvardHost::StatusPane(int pane) { return impl_->statusBar->Pane(pane); }

// The report is not owned here, and the callbacks use it as long as it is set. The caller must
// pass null before the report goes away.
void THalvardHost::SetRunReport(THostRunReport* report) { impl_->report = report; }

void THalvardHost::ReleaseModules() {
  // The preview window shows a form that a module made, so it goes while that module's code is
  // still loaded. The pointers into the viewer and the panel follow for the same reason, and the
  // listener is removed by a call into a library that is still there.
  impl_->preview.reset();
  HostProgress().SetObserver(nullptr);
  impl_->viewer = TViewerHost{};
  if (impl_->setPanelListener) impl_->setPanelListener(nullptr);
  impl_->setPanelListener = nullptr;
  auto& mods = impl_->modules;
  // Reverse order of loading: the front end goes before the peers it uses.
  while (!mods.empty()) {
    // The entry leaves the list before its module is released, so a call back into the host during
    // the release can no longer find it.
    auto m = std::move(mods.back());
    mods.pop_back();
    if (m.module) Trace("plugin release module " + m.name);
    // The reference goes before the library that holds its code. The built-in editor has no
    // library and lives on through scrivel and its documents until the destructor drops those.
    m.module.Reset();
    if (m.library) FreeLibrary(m.library);
  }
}
