#pragma once
// The host's script (halvard --script FILE), read one line at a time. While a
// line opens something modal (a form, a popup menu, a common dialog) the
// layer's loop asks the script for more input, and the next lines run from
// inside that loop: they drive the modal form, and the line after the one
// that closes it runs once the opening line is done. Headless, a script that
// ends while something is modal fails; with --show a person goes on.
//
// The host has loaded its peers and the front end (Kestra.so from its own
// folder) before the first line, unless the script loads a Kestra.so of its
// own or halvard runs with --no-front-end.
//
// One command per line; "#" starts a comment line; paths are relative to the
// script's folder. Arguments of every verb are words or "quoted strings" (\"
// and \\ inside); a verb's last argument is the rest of the line, unquoted
// when it is one quoted string.
//   load PATH                  load a plug-in (ServerFactory)
//   run PROCESS [PARAMS]       run "Server:Process" with a parameter string; its
//                              files (File1=, File2= ..., Path=) are relative to the
//                              script's folder; the line fails when the process
//                              fails or reports an error (an error box, an error
//                              in the message panel) before it opens a modal form,
//                              unless the next line is an expect-box check
//   queue PROCESS [PARAMS]     queue it to run at the next message pump (files as for run)
//   queue close PATH           queue the closing of a document
//   pump                       dispatch the waiting messages; fails as run does when
//                              a queued process reports an error
//   open KIND PATH             open a document of a kind ("SimData", "NSX", "Text",
//                              "SchLib", "SchDoc"); it becomes the current document
//   close PATH                 close a document (modules get notification 8 first)
//   modify PATH                mark an open document as modified (unsaved)
//   answer PROCESS PARAMS      from this line on, the answer of a "Client:*"
//                              process or a "Dialog:Open|Save|Color|Font|Folder" dialog
//   confirm yes|no             from this line on, the answer to Yes/No message boxes
//   regkey ROOT KEY            create a registry key (ROOT: HKLM, HKCU, HKCR)
//   regvalue ROOT KEY NAME VALUE   set a string value (the key is made as needed)
//   host-setting NAME VALUE    a setting of the host the plug-ins read: the switches
//                              IntegratedHelpSystem, UseExternalWebBrowser,
//                              UseLocalizedDialogs, HideFloatingPanels (True|False),
//                              and the tables Translations FILE and HelpTopics FILE
//                              (see HostTranslations.h, HostHelpTopics.h); all off
//                              and empty at start
//   echo TEXT                  write TEXT to stdout and the trace
//   read-models FILE           ask SIM for the model names FILE defines; one a line on stdout
//   report-info SCHLIB LIBREF MODEL  ask SIM for the library-report fields of
//                              the component's model; "Caption=Value" a line on stdout,
//                              then "Circuit=NAME" for each fitting characteristic circuit
//   netlist-check PRJ          ask SIM to check every SIM implementation of the compiled
//                              project for the netlister; a line each, then "message KIND TEXT"
//   port-names PRJ DESIGNATOR  ask SIM for the model pins of the component's template; one a line
//   preview MODEL FILE         open the window "Preview" holding SIM's painter view, fed the
//                              model MODEL of FILE
//   paint-preview DOC DESIGNATOR INDEX GREY SIZE FILE.emf   SIM's painter draws the
//                              model of the sheet's component as a metafile (GREY 1|0|True|False)
//   report-preview SCHLIB LIBREF MODEL INDEX FILE.emf   the library report's picture of the
//                              model's characteristic circuit INDEX, as a metafile
//   emf-png FILE.emf FILE.png  a metafile drawn as a PNG; "emf-png WxH" on stdout
//   edit-model DOC REF [CONTEXT]   the Sim Model dialog over the component of the sheet
//                              (REF its designator) or library (REF its library reference);
//                              DOC becomes the current document and is saved after OK
//   edit-library-model SCHLIB LIBREF MODEL   the dialog over the library model MODEL
//   wizard KIND SUBKIND        run the front end's model wizard for the kind and subkind
//                              (KIND one word or quoted); then "Result=" and the
//                              wizard result text on stdout
// The schematic server (SCH) keeps sheets and libraries as text files:
//   save PATH                  write the schematic document of PATH back to its file
//   sch-current PATH LIBREF    make the component LIBREF the library's current component
//   sch-snapshot PATH LIBREF FILE.png   draw the library's component LIBREF as a PNG
// Forms (TARGET is WINDOW/NAME[ITEM], see HostForms.h; input is handled before
// the next line runs):
//   click|dblclick|rclick TARGET [KEYS]   the left button (twice), the right button, at
//                              the middle of the component or item; with KEYS (Ctrl,
//                              Shift, Alt, joined by '+') held down meanwhile
//   hold TARGET MS             press the left button at the middle of the component
//                              or item, let MS milliseconds pass, release
//   drag TARGET DX DY          press the left button at the middle of the
//                              component or item, move by DX, DY pixels and release
//   resize WINDOW DX DY        drag the window's bottom-right corner by DX, DY pixels
//   hover TARGET               move the mouse to the middle of the component or item
//   type TEXT                  the keys of TEXT, to the focused control
//   key KEYS                   strokes: Enter, Escape, Tab, Shift+Tab, Ctrl+C,
//                              Alt+N, F1, Left, Up ... (several: space between)
//   select TARGET ITEM         click an item of a list, a tab, a menu row
//   cell TARGET ROW COL TEXT   click a grid cell, type TEXT, press Enter
//   menu CAPTION               click a row of the open popup menu
//   clipboard TEXT             put TEXT on the clipboard
//   wait MS                    let MS milliseconds pass at once; timers due meanwhile fire
//   deactivate                 another program takes the activation (WM_ACTIVATEAPP);
//                              a click on a window activates it again
//   snap WINDOW FILE.png       the window's PNG, and FILE.png.txt: a line per named
//                              component (name class left,top,right,bottom on the
//                              screen, visible|hidden, enabled|disabled, "text")
// Checks (each fails the line when it does not hold):
//   expect TARGET.PROPERTY VALUE   a published property's text
//   expect-box KIND TEXT       the last message box (KIND: error, warning,
//                              information, confirmation, none) showed TEXT
//   expect-trace TEXT          a line of the host's trace so far holds TEXT
//   expect-reg ROOT KEY NAME VALUE   the registry value (strings; numbers in decimal)
//   expect-ini FILE SECTION KEY VALUE   the ini file's value
//   expect-pane N TEXT         status-bar pane N shows TEXT
//   expect-answer NAME VALUE   the last run answered NAME=VALUE
// A failing line names its number and goes on with the next; the run exits 1.
#include <string>
#include <vector>
#include "HostForms.h"
#include "WinMessages.h"

class THostArgs;

// The front end's file, which the host loads at start from its own folder.
inline constexpr const char* kFrontEndFile = "Kestra.so";
// A path whose file is the front end's.
bool IsFrontEndFile(const std::string& path);

class THostScript {
public:
  // display: the windows are on a display, where a person takes over a modal
  // form the script leaves open.
  THostScript(const std::string& file, bool display);
  ~THostScript();
  THostScript(const THostScript&) = delete;
  THostScript& operator=(const THostScript&) = delete;
  // Runs the lines to the end; false when the file is unreadable or a line failed.
  bool Run();
  // The script has a line that loads a front end of its own.
  static bool LoadsFrontEnd(const std::string& file);

private:
  using TVerb = bool (THostScript::*)(THostArgs& args);
  struct TVerbEntry {
    const char* name;
    TVerb run;
    bool input;  // its input is handled before the next line (outside modal loops)
  };
  static const TVerbEntry kVerbs[];

  // Runs the next command line; false when none is left.
  bool Step();
  bool ProvideInput(const std::string& waiting, bool displayCanAnswer, std::string* failure);
  // Handles the waiting messages, as the application's loop would.
  void Settle();
  bool Fail(const std::string& text);
  bool NextLineChecksABox() const;
  std::string Path(const std::string& path) const;
  // A process's parameters with their files ("File1=", "Path=") taken relative to the script.
  std::string Parameters(const std::string& text) const;

  bool Load(THostArgs& a);
  bool RunVerb(THostArgs& a);
  bool Queue(THostArgs& a);
  bool Pump(THostArgs& a);
  bool Open(THostArgs& a);
  bool Close(THostArgs& a);
  bool Modify(THostArgs& a);
  bool Answer(THostArgs& a);
  bool Confirm(THostArgs& a);
  bool RegKey(THostArgs& a);
  bool RegValue(THostArgs& a);
  bool HostSetting(THostArgs& a);
  bool Echo(THostArgs& a);
  bool ReadModels(THostArgs& a);
  bool ReportInfo(THostArgs& a);
  bool NetlistCheck(THostArgs& a);
  bool PortNames(THostArgs& a);
  bool Wizard(THostArgs& a);
  bool Save(THostArgs& a);
  bool SchCurrent(THostArgs& a);
  bool SchSnapshot(THostArgs& a);
  bool Click(THostArgs& a);
  bool Drag(THostArgs& a);
  bool Resize(THostArgs& a);
  bool Hover(THostArgs& a);
  bool Hold(THostArgs& a);
  bool DblClick(THostArgs& a);
  bool RClick(THostArgs& a);
  bool Type(THostArgs& a);
  bool Key(THostArgs& a);
  bool Select(THostArgs& a);
  bool Cell(THostArgs& a);
  bool Menu(THostArgs& a);
  bool Clipboard(THostArgs& a);
  bool Wait(THostArgs& a);
  bool Deactivate(THostArgs& a);
  bool Snap(THostArgs& a);
  bool EmfPng(THostArgs& a);
  bool ReportPreview(THostArgs& a);
  bool PaintPreview(THostArgs& a);
  bool Preview(THostArgs& a);
  bool EditModel(THostArgs& a);
  bool EditLibraryModel(THostArgs& a);
  bool Expect(THostArgs& a);
  bool ExpectBox(THostArgs& a);
  bool ExpectTrace(THostArgs& a);
  bool ExpectReg(THostArgs& a);
  bool ExpectIni(THostArgs& a);
  bool ExpectPane(THostArgs& a);
  bool ExpectAnswer(THostArgs& a);
  bool Press(THostArgs& a, int button, bool twice);

  std::string file_, folder_;
  bool display_;
  struct TLine {
    int number;
    std::string text;
  };
  std::vector<TLine> lines_;  // the command lines, comments left out
  size_t next_ = 0;
  int line_ = 0;             // the number of the line running (the innermost)
  int depth_ = 0;            // modal loops the running line is inside
  int modalErrorMark_ = -1;  // the host's error count when the running line went modal; -1 before
  bool reported_ = false;
  bool ok_ = true;
  std::string lastAnswer_;
  THostForms forms_;
  TInputProvider outer_;
};
