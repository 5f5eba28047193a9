/*
 * Runs a text script against the host, one command per line, and remembers whether any line
 * failed. Run loads the usable lines, and Step takes the next one, looks its first word up in
 * kVerbs and calls the handler with the remaining words; a handler that returns false fails its
 * line, but the script goes on. While a form is modal, the input provider installed by the
 * constructor calls Step again from inside the running line, so the lines after one that opens a
 * form drive that form. The position next_ is shared by all these nested steps, while the line
 * number, the reported flag and the modal error mark are saved and restored around each one.
 */
#include "HostScript.h"
#include <algorithm>
#include <cstring>
#include <fstream>
#include "HalvardHost.h"
#include "HostKeys.h"
#include "HostParameters.h"
#include "HostSettings.h"
#include "HostTrace.h"
#include "IniFiles.h"
#include "SysUtils.h"
#include "WinClipboard.h"
#include "WinInject.h"
#include "WinMetafile.h"
#include "WinRegistry.h"
#include "WinSystem.h"

// The words of one line after its verb.
class THostArgs {
public:
  // rest_ is trimmed here and again after every word taken, so a word starts at index 0 and
  // Empty() means that no word is left.
  explicit THostArgs(std::string rest) : rest_(Trim(rest)) {}
  bool Empty() const { return rest_.empty(); }
  // The next word with its quoted runs kept whole (a target, "Save As"/Edit1).
  std::string Raw() {
    // For "Save As"/Edit1 Ctrl the blank at index 5 lies inside quotes and is passed over; the
    // scan stops at index 15, returns "Save As"/Edit1 with its quotes and leaves Ctrl.
    size_t end = 0;
    for (bool quoted = false; end < rest_.size() && (quoted || (rest_[end] != ' ' && rest_[end] != '\t')); ++end) {
      // Inside quotes a backslash covers the next character, so an escaped quote does not close
      // the run. A backslash at the very end can carry end one past the size, which Take allows
      // for.
      if (rest_[end] == '\\' && quoted) ++end;
      else if (rest_[end] == '"') quoted = !quoted;
    }
    return Take(end);
  }
  // The next word, its quotes taken off.
  std::string Arg() { return Unquote(Raw()); }
  // The rest of the line: unquoted when it is one quoted string.
  std::string Text() {
    // The copy is made before Raw eats into rest_. If more follows the quoted word, the line goes
    // out as written: "a b" alone gives a b, but "a b" c keeps its quotes and its tail.
    std::string all = rest_;
    if (!all.empty() && all[0] == '"') {
      std::string word = Raw();
      if (rest_.empty()) return Unquote(word);
    }
    rest_.clear();
    return all;
  }
  // Quotes are dropped wherever they stand in the word, and a backslash escapes only inside them,
  // so "a\"b"c becomes a"bc while a backslash outside quotes stays as it is.
  static std::string Unquote(const std::string& word) {
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < word.size(); ++i) {
      if (word[i] == '"') quoted = !quoted;
      else if (quoted && word[i] == '\\' && i + 1 < word.size()) out += word[++i];
      else out += word[i];
    }
    return out;
  }

private:
  // An end at or past the size must not reach the second substr, which throws when its start lies
  // beyond the string.
  std::string Take(size_t end) {
    std::string w = rest_.substr(0, end);
    rest_ = end >= rest_.size() ? std::string() : Trim(rest_.substr(end));
    return w;
  }
  std::string rest_;
};

namespace {
// An unknown root gives 0, which callers must test before they use the key. The name may be in
// either case.
HKEY RootKey(const std::string& name) {
  const std::string root = UpperCase(name);
  return root == "HKLM"   ? HKEY_LOCAL_MACHINE
         : root == "HKCU" ? HKEY_CURRENT_USER
         : root == "HKCR" ? HKEY_CLASSES_ROOT
                          : 0;
}

// Asks twice: first with no buffer to learn the size, then for the data itself. The key is closed
// before the result is judged, so a missing value leaves no key open.
bool ReadRegistryText(HKEY root, const std::string& key, const std::string& name, std::string& value) {
  HKEY k = 0;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = 0;
  bool ok = RegQueryValueExA(k, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
  // The extra zero byte gives the buffer an element even for an empty value and ends a text that
  // was stored without its terminator.
  std::vector<BYTE> data(size + 1, 0);
  ok = ok && RegQueryValueExA(k, name.c_str(), nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
  RegCloseKey(k);
  if (!ok) return false;
  // A number is put together from its low byte up and returned as decimal text: the bytes 10 01 00
  // 00 (hex) are 16 + 256, so the value reads "272". That is the form expect-reg has to be given.
  if (type == REG_DWORD && size >= 4) {
    DWORD v = DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24;
    value = std::to_string(v);
  } else {
    const char* text = reinterpret_cast<const char*>(data.data());
    // The stored size of a text normally counts its terminating zero; strnlen stops before it, so
    // the value compares equal to a plain string.
    value.assign(text, strnlen(text, size));
  }
  return true;
}

bool SetClipboardText(const std::string& text) {
  if (!OpenClipboard(0)) return false;
  EmptyClipboard();
  // The clipboard takes only movable global memory, which has to be locked to get an address to
  // write to.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (char* p = static_cast<char*>(GlobalLock(block))) {
    std::copy(text.begin(), text.end(), p);
    p[text.size()] = 0;
    GlobalUnlock(block);
  }
  // Once SetClipboardData succeeds the block belongs to the system, so it must not be freed here.
  bool ok = block && SetClipboardData(CF_TEXT, block);
  CloseClipboard();
  return ok;
}
}  // namespace

// The flag at the end of a row marks a verb that produces input; after such a line Step dispatches
// the waiting messages, so that the next line sees their effect. Names are compared exactly, case
// included, and a verb without a row here is reported as an unknown command.
const THostScript::TVerbEntry THostScript::kVerbs[] = {
    {"load", &THostScript::Load, false},
    {"run", &THostScript::RunVerb, false},
    {"queue", &THostScript::Queue, false},
    {"pump", &THostScript::Pump, false},
    {"open", &THostScript::Open, false},
    {"close", &THostScript::Close, false},
    {"modify", &THostScript::Modify, false},
    {"answer", &THostScript::Answer, false},
    {"confirm", &THostScript::Confirm, false},
    {"regkey", &THostScript::RegKey, false},
    {"regvalue", &THostScript::RegValue, false},
    {"host-setting", &THostScript::HostSetting, false},
    {"echo", &THostScript::Echo, false},
    {"read-models", &THostScript::ReadModels, false},
    {"report-info", &THostScript::ReportInfo, false},
    {"netlist-check", &THostScript::NetlistCheck, false},
    {"port-names", &THostScript::PortNames, false},
    {"emf-png", &THostScript::EmfPng, false},
    {"report-preview", &THostScript::ReportPreview, false},
    {"paint-preview", &THostScript::PaintPreview, false},
    {"preview", &THostScript::Preview, false},
    {"wizard", &THostScript::Wizard, false},
    {"edit-model", &THostScript::EditModel, false},
    {"edit-library-model", &THostScript::EditLibraryModel, false},
    {"save", &THostScript::Save, false},
    {"sch-current", &THostScript::SchCurrent, false},
    {"sch-snapshot", &THostScript::SchSnapshot, false},
    {"click", &THostScript::Click, true},
    {"drag", &THostScript::Drag, true},
    {"resize", &THostScript::Resize, true},
    {"hover", &THostScript::Hover, true},
    {"hold", &THostScript::Hold, true},
    {"dblclick", &THostScript::DblClick, true},
    {"rclick", &THostScript::RClick, true},
    {"type", &THostScript::Type, true},
    {"key", &THostScript::Key, true},
    {"select", &THostScript::Select, true},
    {"cell", &THostScript::Cell, true},
    {"menu", &THostScript::Menu, true},
    {"clipboard", &THostScript::Clipboard, false},
    {"wait", &THostScript::Wait, true},
    {"deactivate", &THostScript::Deactivate, true},
    {"snap", &THostScript::Snap, false},
    {"expect", &THostScript::Expect, false},
    {"expect-box", &THostScript::ExpectBox, false},
    {"expect-trace", &THostScript::ExpectTrace, false},
    {"expect-reg", &THostScript::ExpectReg, false},
    {"expect-ini", &THostScript::ExpectIni, false},
    {"expect-pane", &THostScript::ExpectPane, false},
    {"expect-answer", &THostScript::ExpectAnswer, false},
};

// The script's folder is made absolute at once, so the relative paths in its lines do not depend
// on the current directory at the time they run.
THostScript::THostScript(const std::string& file, bool display)
    : file_(file), folder_(ExtractFilePath(ExpandFileName(file))), display_(display) {
  // The provider that was in place is kept and put back by the destructor. The lambda holds this
  // object's address, so it must not stay installed after the object is gone.
  outer_ = SetInputProvider([this](const std::string& waiting, bool displayCanAnswer, std::string* failure) {
    return ProvideInput(waiting, displayCanAnswer, failure);
  });
  Host().SetDialogsWaitForScript(true);
}

THostScript::~THostScript() {
  Host().SetDialogsWaitForScript(false);
  SetInputProvider(std::move(outer_));
}

bool THostScript::Run() {
  std::ifstream is(file_);
  if (!is) {
    TraceFailure("cannot read script " + file_);
    return false;
  }
  std::string text;
  // Blank lines and # lines are counted but not stored, so the number in a failure message is the
  // line's number in the script file.
  for (int number = 1; std::getline(is, text); ++number) {
    text = Trim(text);
    if (!text.empty() && text[0] != '#') lines_.push_back({number, text});
  }
  // With no lines Step never reaches its own handover to the person, so it is done here.
  if (display_ && lines_.empty()) Host().SetPersonAtDisplay(true);
  while (Step()) {
  }
  return ok_;
}

// Returns whether there was a line to take, not whether it succeeded; success is kept in ok_,
// which no later line sets back to true.
bool THostScript::Step() {
  if (next_ >= lines_.size()) return false;
  // next_ moves on before the handler runs, because a handler that opens a modal form re-enters
  // Step through ProvideInput, and that step must get the following line rather than this one
  // again.
  const TLine& line = lines_[next_++];
  // From the last line on, what no line answers is the person's.
  if (display_ && next_ >= lines_.size()) Host().SetPersonAtDisplay(true);
  // A nested Step overwrites both of these; without the restore at the end, a failure of the outer
  // line would carry the number of the last line run inside its form.
  const int outerLine = line_;
  const bool outerReported = reported_;
  line_ = line.number;
  reported_ = false;
  THostArgs args(line.text);
  const std::string verb = args.Raw();
  bool done = false;
  const TVerbEntry* entry = nullptr;
  for (const TVerbEntry& v : kVerbs)
    if (verb == v.name) entry = &v;
  // The errors this line's process reported before it went modal: from then on
  // they are the form's, which the lines inside it drive and check.
  const int outerModalMark = modalErrorMark_;
  // -1 means that no modal loop has asked for input during this line yet.
  modalErrorMark_ = -1;
  const int errorsBefore = Host().ErrorReports();
  if (!entry) done = Fail("unknown command " + verb);
  else {
    try {
      // The depth is above zero when this line was itself taken from inside a modal loop. Settling
      // here would then dispatch messages that the loop is about to fetch for itself.
      done = (this->*entry->run)(args);
      // Inside a modal loop the loop itself takes the input next.
      if (done && entry->input && depth_ == 0) Settle();
    } catch (const std::exception& e) {
      // Whatever a line sets off fails that line; it never ends the host.
      done = Fail(e.what());
    }
  }
  // Say the count was 2 before the line, the process reported one error and then went modal, and
  // the form's lines brought it to 5. The mark is 3, so the line answers for 3 - 2 = 1 error, not
  // for 3. Without a modal loop the current count is used.
  const int errors = (modalErrorMark_ >= 0 ? modalErrorMark_ : Host().ErrorReports()) - errorsBefore;
  modalErrorMark_ = outerModalMark;
  // A process that reports an error failed, however it returned, unless the
  // next line checks the box it showed.
  const bool process = entry && (entry->run == &THostScript::RunVerb || entry->run == &THostScript::Pump);
  // Only run and pump are judged by the error count. The line looked at is the next one not yet
  // taken, so lines already used up inside a form do not count.
  if (done && process && errors > 0 && !NextLineChecksABox()) done = Fail(Quote(line.text) + " reported an error");
  if (!done) {
    // The host's own failure went to the trace; this one names the line.
    if (!reported_) Fail(Quote(line.text) + " failed");
    ok_ = false;
  }
  line_ = outerLine;
  reported_ = outerReported;
  return true;
}

// Reads only the first word and leaves next_ alone, so the check itself still runs as the next
// step.
bool THostScript::NextLineChecksABox() const {
  if (next_ >= lines_.size()) return false;
  THostArgs next(lines_[next_].text);
  return next.Raw() == "expect-box";
}

// Called while something modal waits. True means a script line was run and the loop should look
// for its effect; false means the script has nothing more to give, either because a person can
// answer or because it ended too early.
bool THostScript::ProvideInput(const std::string& waiting, bool displayCanAnswer, std::string* failure) {
  // Only the first request within a line sets the mark. A nested Step saves it, works with its own
  // and puts it back, so later requests from the same form find it still set.
  if (modalErrorMark_ < 0) modalErrorMark_ = Host().ErrorReports();
  if (next_ < lines_.size()) {
    ++depth_;
    Step();
    --depth_;
    return true;
  }
  if (display_ && displayCanAnswer) return false;  // a person goes on
  const int last = lines_.empty() ? 0 : lines_.back().number;
  // Without a person to answer, the wait could not end by itself, so the script fails here; the
  // same text goes to the trace and, if the caller gave a place for it, to the caller.
  const std::string text = Format("line %d: the script ended while %s is modal", last, waiting.c_str());
  TraceFailure(text);
  ok_ = false;
  if (failure) *failure = text;
  return false;
}

// Dispatches what is in the queue and returns when it is empty; unlike GetMessage, PeekMessage
// does not wait for more.
void THostScript::Settle() {
  MSG m;
  while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
    // PM_REMOVE has already taken the quit message from the queue. It is posted again with its
    // exit code, so that the loop it was meant for still ends.
    if (m.message == WM_QUIT) {
      PostQuitMessage(int(m.wParam));
      return;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// Always returns false, so a handler can end with "done || Fail(reason)". The flag it sets keeps
// Step from adding its general "failed" message for the same line.
bool THostScript::Fail(const std::string& text) {
  TraceFailure(Format("line %d: %s", line_, text.c_str()));
  reported_ = true;
  return false;
}

// A path that starts with '/' is used as it is; others are taken from the script's folder. An
// empty path therefore becomes that folder, so where empty has a meaning of its own it must be
// tested before the call.
std::string THostScript::Path(const std::string& path) const {
  return !path.empty() && path[0] == '/' ? path : ExpandFileName(folder_ + path);
}

namespace {
// "File1", "File2" ... and "Path": the parameters of a process that name a file.
bool IsFileParameter(const std::string& name) {
  // "File1" and "file12" pass, but "File" has no digit and "FileName" has letters after the
  // prefix, so neither is resolved. The length test also keeps all_of from accepting an empty run
  // of digits.
  if (SameText(name, "Path")) return true;
  if (name.size() < 5 || !SameText(name.substr(0, 4), "File")) return false;
  return std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

// Turns relative file values into absolute ones, so that a process finds files beside the script.
// Parameters that name no file, empty values and absolute paths are left alone.
std::string THostScript::Parameters(const std::string& text) const {
  THostParameters parameters(text);
  bool changed = false;
  for (size_t i = 0; i < parameters.Count(); ++i) {
    const std::string name = parameters.Name(i), value = parameters.Value(i);
    if (!IsFileParameter(name) || value.empty() || value[0] == '/') continue;
    parameters.Set(name, Path(value));
    changed = true;
  }
  // A text with nothing to resolve goes as it was written.
  return changed ? parameters.Text() : text;
}

// Only the file name counts, in either case; the folder it is loaded from does not matter.
bool IsFrontEndFile(const std::string& path) { return SameText(ExtractFileName(path), kFrontEndFile); }

// Looks through a script without running it. A commented-out load does not match, since its first
// word begins with #, and a file that cannot be read gives false.
bool THostScript::LoadsFrontEnd(const std::string& file) {
  std::ifstream is(file);
  for (std::string text; std::getline(is, text);) {
    THostArgs args(text);
    if (args.Raw() == "load" && IsFrontEndFile(args.Text())) return true;
  }
  return false;
}

// ---- the host's commands ----
bool THostScript::Load(THostArgs& a) { return Host().LoadPlugin(Path(a.Text())); }
bool THostScript::RunVerb(THostArgs& a) {
  std::string process = a.Arg();
  // The answer is kept in lastAnswer_ for a later expect-answer line; the next run hands over the
  // same variable.
  return Host().RunProcess(process, Parameters(a.Text()), &lastAnswer_);
}
bool THostScript::Queue(THostArgs& a) {
  std::string process = a.Arg();
  // "close" is followed by a bare path, other processes by a parameter text in which only the file
  // parameters are resolved.
  Host().QueueProcess(process, process == "close" ? Path(a.Text()) : Parameters(a.Text()));
  return true;
}
bool THostScript::Pump(THostArgs&) {
  Host().Pump();
  return true;
}
bool THostScript::Open(THostArgs& a) {
  std::string kind = a.Arg();
  return Host().OpenDocument(kind, Path(a.Text()));
}
bool THostScript::Close(THostArgs& a) { return Host().CloseDocument(Path(a.Text())); }
bool THostScript::Modify(THostArgs& a) { return Host().MarkModified(Path(a.Text())); }
bool THostScript::Answer(THostArgs& a) {
  std::string process = a.Arg();
  Host().SetAnswer(process, a.Text());
  return true;
}
bool THostScript::Confirm(THostArgs& a) {
  std::string v = LowerCase(a.Text());
  if (v != "yes" && v != "no") return Fail("confirm takes yes or no, not " + Quote(v));
  Host().SetConfirm(v == "yes" ? IDYES : IDNO);
  Trace("confirm " + v);
  return true;
}
bool THostScript::RegKey(THostArgs& a) {
  std::string root = UpperCase(a.Arg()), key = a.Text();
  HKEY r = RootKey(root), k = 0;
  // With an unknown root the && stops before the call and k stays 0, so the line fails and there
  // is no key to close.
  bool done = r && RegCreateKeyExA(r, key.c_str(), &k) == ERROR_SUCCESS;
  if (k) RegCloseKey(k);
  Trace("regkey " + root + " " + Quote(key));
  return done;
}
bool THostScript::RegValue(THostArgs& a) {
  std::string root = a.Arg(), key = a.Arg(), name = a.Arg(), value = a.Text();
  HKEY r = RootKey(root), k = 0;
  if (!r) return Fail("no registry root " + root + " (HKLM, HKCU, HKCR)");
  if (RegCreateKeyExA(r, key.c_str(), &k) != ERROR_SUCCESS) return Fail("cannot create key " + Quote(key));
  LONG done =
      RegSetValueExA(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
  RegCloseKey(k);
  Trace("regvalue " + UpperCase(root) + " " + Quote(key) + " " + Quote(name) + " " + Quote(value));
  return done == ERROR_SUCCESS || Fail("cannot set " + Quote(name) + " of " + Quote(key));
}
bool THostScript::HostSetting(THostArgs& a) {
  std::string name = a.Arg(), value = a.Text(), error;
  // The tables are files beside the script; an empty value drops one.
  if ((SameText(name, "Translations") || SameText(name, "HelpTopics")) && !value.empty()) value = Path(value);
  return SetHostSetting(name, value, error) || Fail(error);
}
bool THostScript::Echo(THostArgs& a) {
  std::string text = a.Text();
  std::printf("%s\n", text.c_str());
  Trace("echo " + text);
  return true;
}

namespace {
// Prints the lines even when the call failed. Callers pass the call that fills the vector as the
// first argument; the vector goes by reference and is read only in this body, after both arguments
// are evaluated.
bool PrintLines(bool done, const std::vector<std::string>& lines) {
  for (auto& l : lines) std::printf("%s\n", l.c_str());
  return done;
}
}  // namespace
bool THostScript::ReadModels(THostArgs& a) {
  std::vector<std::string> lines;
  return PrintLines(Host().ReadModels(Path(a.Text()), lines), lines);
}
bool THostScript::ReportInfo(THostArgs& a) {
  std::vector<std::string> lines;
  // Words are taken from the line in the order of the calls, so they are read into variables
  // declared one after another. Two such calls among the arguments of one function could be
  // evaluated in either order and swap the words.
  std::string lib = Path(a.Arg()), ref = a.Arg();
  return PrintLines(Host().ReportInfo(lib, ref, a.Text(), lines), lines);
}
bool THostScript::NetlistCheck(THostArgs& a) {
  std::vector<std::string> lines;
  return PrintLines(Host().NetlistCheck(Path(a.Text()), lines), lines);
}
bool THostScript::PortNames(THostArgs& a) {
  std::vector<std::string> lines;
  std::string project = Path(a.Arg());
  return PrintLines(Host().PortNames(project, a.Text(), lines), lines);
}

bool THostScript::Wizard(THostArgs& a) {
  std::string kind = a.Arg(), subKind = a.Text(), result;
  if (!Host().RunWizardDialog(kind, subKind, result)) return false;
  std::printf("Result=%s\n", result.c_str());
  // Flushed at once, so that a program reading the output through a pipe gets the result while the
  // host is still running.
  std::fflush(stdout);
  return true;
}

// ---- the schematic server ----
bool THostScript::Save(THostArgs& a) {
  std::string file = Path(a.Text());
  // The text goes straight to RunProcess, and "FileName" is not a name that Parameters resolves,
  // so the path has to be absolute already.
  return Host().RunProcess("SCH:SaveDocument", "FileName=" + file);
}
bool THostScript::SchCurrent(THostArgs& a) {
  std::string file = Path(a.Arg()), libRef = a.Text();
  if (libRef.empty()) return Fail("sch-current takes PATH LIBREF");
  return Host().RunProcess("SCH:SetCurrentComponent", "FileName=" + file + "|LibReference=" + libRef);
}
bool THostScript::SchSnapshot(THostArgs& a) {
  std::string file = Path(a.Arg()), libRef = a.Arg(), png = a.Text();
  // The picture's name is tested while still as written; Path would turn an empty one into the
  // script's folder.
  if (libRef.empty() || png.empty()) return Fail("sch-snapshot takes PATH LIBREF FILE");
  return Host().RunProcess("SCH:Snapshot", "FileName=" + file + "|LibReference=" + libRef + "|Picture=" + Path(png));
}

// ---- forms ----
bool THostScript::Press(THostArgs& a, int button, bool twice) {
  // The target keeps its quotes, unlike the other words, because a quoted run can be just one part
  // of it.
  std::string target = a.Raw(), held = a.Arg(), error;
  if (target.empty()) return Fail("no target");
  // The modifier keys held down around the click: "Ctrl", "Shift", "Alt", joined by '+'.
  static const std::pair<const char*, int> kModifiers[] = {{"Ctrl", VK_CONTROL}, {"Shift", VK_SHIFT}, {"Alt", VK_MENU}};
  std::vector<int> keys;
  // For "Ctrl+Shift" the first pass takes 0 to 4, "Ctrl", and moves start to 5; the second finds
  // no '+', takes 5 to 10, "Shift", and start becomes 11, which ends the loop.
  for (size_t start = 0; start < held.size();) {
    size_t end = held.find('+', start);
    if (end == std::string::npos) end = held.size();
    const std::string name = held.substr(start, end - start);
    auto it = std::find_if(std::begin(kModifiers), std::end(kModifiers),
                           [&](const auto& m) { return SameText(name, m.first); });
    // All names are checked before the first key goes down, so a wrong one cannot leave another
    // key held.
    if (it == std::end(kModifiers)) return Fail("not a modifier key: " + name);
    keys.push_back(it->second);
    start = end + 1;
  }
  for (int key : keys) InjectKey(key, true);
  if (!keys.empty()) Trace("input hold " + held);
  const bool clicked = forms_.Click(target, button, twice, error);
  // The keys are released whether or not the click succeeded, which is why its result waits in a
  // variable; otherwise they would stay down for the lines that follow.
  for (int key : keys) InjectKey(key, false);
  return clicked || Fail(target + ": " + error);
}
bool THostScript::Click(THostArgs& a) { return Press(a, VK_LBUTTON, false); }
bool THostScript::Drag(THostArgs& a) {
  std::string target = a.Raw(), dx = a.Arg(), dy = a.Arg(), error;
  int x = 0, y = 0;
  if (target.empty() || !TryStrToInt(dx, x) || !TryStrToInt(dy, y)) return Fail("drag takes TARGET DX DY");
  return forms_.Drag(target, x, y, error) || Fail(target + ": " + error);
}
bool THostScript::Resize(THostArgs& a) {
  std::string window = a.Arg(), dx = a.Arg(), dy = a.Arg(), error;
  int x = 0, y = 0;
  if (window.empty() || !TryStrToInt(dx, x) || !TryStrToInt(dy, y)) return Fail("resize takes WINDOW DX DY");
  return forms_.Resize(window, x, y, error) || Fail(window + ": " + error);
}
bool THostScript::Hover(THostArgs& a) {
  std::string target = a.Raw(), error;
  if (target.empty()) return Fail("no target");
  return forms_.Hover(target, error) || Fail(target + ": " + error);
}
bool THostScript::Hold(THostArgs& a) {
  std::string target = a.Raw(), text = a.Text(), error;
  int ms = -1;
  // Negative times are turned away before the cast, which would make a huge unsigned number of
  // them.
  if (target.empty() || !TryStrToInt(text, ms) || ms < 0) return Fail("hold takes TARGET MS");
  return forms_.Hold(target, uint64_t(ms), error) || Fail(target + ": " + error);
}
bool THostScript::DblClick(THostArgs& a) { return Press(a, VK_LBUTTON, true); }
bool THostScript::RClick(THostArgs& a) { return Press(a, VK_RBUTTON, false); }
bool THostScript::Type(THostArgs& a) {
  std::string text = a.Text();
  InjectText(text.c_str());
  // The trace gets the length in bytes, not the text, so a letter that takes two bytes in UTF-8
  // counts as two.
  Trace(Format("input type %d characters", int(text.size())));
  return true;
}
bool THostScript::Key(THostArgs& a) {
  std::vector<TKeyStroke> strokes;
  while (!a.Empty()) {
    std::string name = a.Arg();
    TKeyStroke s;
    // The whole line is parsed before anything is injected, so an unknown name in the middle does
    // not leave the earlier keys pressed.
    if (!ParseKeyStroke(name, s)) return Fail("unknown key " + Quote(name));
    strokes.push_back(s);
  }
  if (strokes.empty()) return Fail("no keys");
  for (const TKeyStroke& s : strokes) InjectKeyStroke(s.key, s.modifiers);
  Trace(Format("input %d keys", int(strokes.size())));
  return true;
}
bool THostScript::Select(THostArgs& a) {
  std::string target = a.Raw(), item = a.Text(), error;
  return forms_.Select(target, item, error) || Fail(target + ": " + error);
}
bool THostScript::Cell(THostArgs& a) {
  std::string target = a.Raw(), row = a.Arg(), column = a.Arg(), text = a.Text(), error;
  if (row.empty() || column.empty()) return Fail("cell takes TARGET ROW COL TEXT");
  return forms_.Cell(target, row, column, text, error) || Fail(target + ": " + error);
}
bool THostScript::Menu(THostArgs& a) {
  std::string caption = a.Text(), error;
  return forms_.Menu(caption, error) || Fail("menu " + Quote(caption) + ": " + error);
}
bool THostScript::Clipboard(THostArgs& a) {
  std::string text = a.Text();
  Trace("clipboard " + Quote(text));
  return SetClipboardText(text) || Fail("the clipboard cannot be opened");
}
bool THostScript::Wait(THostArgs& a) {
  int ms = -1;
  std::string text = a.Text();
  if (!TryStrToInt(text, ms) || ms < 0) return Fail("wait takes milliseconds, not " + Quote(text));
  // The handler does not sleep; it passes the time to the injected clock, and as an input verb it
  // is followed by the dispatch of waiting messages.
  InjectAdvanceClock(uint64_t(ms));
  return true;
}
bool THostScript::Deactivate(THostArgs& a) {
  if (!a.Empty()) return Fail("deactivate takes no arguments");
  InjectDeactivateApp();
  Trace("input deactivate");
  return true;
}
bool THostScript::PaintPreview(THostArgs& a) {
  const std::string document = Path(a.Arg()), designator = a.Arg(), index = a.Arg(), grey = a.Arg(), size = a.Arg(),
                    file = Path(a.Text());
  int n = 0, sizeIndex = 0;
  if (!TryStrToInt(index, n) || !TryStrToInt(size, sizeIndex))
    return Fail("paint-preview: the circuit and size indexes must be numbers");
  // Anything other than 1 or true, a misspelt word included, means not grey.
  const bool isGrey = grey == "1" || SameText(grey, "true");
  return Host().PaintPreview(document, designator, n, isGrey, sizeIndex, file) ||
         Fail("paint-preview " + designator + ": no picture written");
}

bool THostScript::Preview(THostArgs& a) {
  const std::string model = a.Arg(), file = Path(a.Text());
  if (model.empty() || file.empty()) return Fail("preview takes a model name and a model file");
  return Host().Preview(model, file) || Fail("preview " + model + ": no preview view");
}

bool THostScript::EditModel(THostArgs& a) {
  const std::string document = Path(a.Arg()), reference = a.Arg(), context = a.Text();
  int n = 0;
  if (document.empty() || reference.empty()) return Fail("edit-model takes DOC REF [CONTEXT]");
  if (!context.empty() && !TryStrToInt(context, n))
    return Fail("edit-model: the context " + context + " is not a number");
  bool accepted = false;
  // The line fails only when there was no dialog. A cancelled dialog is a valid outcome, printed
  // as Cancel, and the script goes on.
  if (!Host().EditModel(document, reference, n, accepted)) return Fail("edit-model " + reference + ": no dialog");
  std::printf("edit-model %s\n", accepted ? "OK" : "Cancel");
  std::fflush(stdout);
  return true;
}
bool THostScript::EditLibraryModel(THostArgs& a) {
  const std::string lib = Path(a.Arg()), ref = a.Arg(), model = a.Text();
  if (lib.empty() || ref.empty() || model.empty()) return Fail("edit-library-model takes SCHLIB LIBREF MODEL");
  bool accepted = false;
  if (!Host().EditLibraryModel(lib, ref, model, accepted)) return Fail("edit-library-model " + ref + ": no dialog");
  std::printf("edit-library-model %s\n", accepted ? "OK" : "Cancel");
  std::fflush(stdout);
  return true;
}

bool THostScript::ReportPreview(THostArgs& a) {
  const std::string lib = Path(a.Arg()), ref = a.Arg(), model = a.Arg(), index = a.Arg(), file = Path(a.Text());
  int n = 0;
  if (!TryStrToInt(index, n)) return Fail("report-preview: the circuit index " + index + " is not a number");
  return Host().ReportPreview(lib, ref, model, n, file) || Fail("report-preview " + ref + ": no picture written");
}

bool THostScript::EmfPng(THostArgs& a) {
  const std::string metafile = Path(a.Arg()), png = Path(a.Text());
  SIZE size{};
  // The conversion also fills in size, which is printed so that the caller learns the picture's
  // dimensions without opening it.
  if (!WinGdi_MetafileToPng(metafile.c_str(), png.c_str(), &size))
    return Fail("emf-png " + metafile + ": not a readable metafile, or " + png + " cannot be written");
  std::printf("emf-png %dx%d\n", int(size.cx), int(size.cy));
  return true;
}

bool THostScript::Snap(THostArgs& a) {
  std::string window = a.Arg(), file = Path(a.Text()), error;
  return forms_.Snap(window, file, error) || Fail("snap " + window + ": " + error);
}

// ---- checks ----
bool THostScript::Expect(THostArgs& a) {
  std::string target = a.Raw(), expected = a.Text(), value, error;
  if (!forms_.PropertyText(target, value, error)) return Fail(target + ": " + error);
  return value == expected || Fail(target + " is " + Quote(value) + ", expected " + Quote(expected));
}
bool THostScript::ExpectBox(THostArgs& a) {
  std::string kind = a.Arg(), text = a.Text();
  // The kind is compared without regard to case, the text exactly. Checking does not clear the
  // box, so several lines can look at the same one.
  const auto& box = Host().LastMessageBox();
  if (box.kind.empty()) return Fail("no message box was shown");
  if (!SameText(box.kind, kind) || box.text != text)
    return Fail("the last message box was " + box.kind + " " + Quote(box.text) + ", expected " + kind + " " +
                Quote(text));
  return true;
}
bool THostScript::ExpectTrace(THostArgs& a) {
  // The log is read from its beginning each time, so a line traced long before this check also
  // satisfies it.
  std::string text = a.Text();
  std::ifstream is(Host().Options().runFolder + "/trace.log");
  // Failures quote what they missed; they are no evidence of it.
  for (std::string line; std::getline(is, line);)
    if (line.rfind("FAIL ", 0) != 0 && line.find(text) != std::string::npos) return true;
  return Fail("no trace line holds " + Quote(text));
}
bool THostScript::ExpectReg(THostArgs& a) {
  std::string root = a.Arg(), key = a.Arg(), name = a.Arg(), expected = a.Text(), value;
  HKEY r = RootKey(root);
  if (!r) return Fail("no registry root " + root + " (HKLM, HKCU, HKCR)");
  // Values come back as text, a DWORD in decimal, so a stored hex 110 must be expected as 272.
  if (!ReadRegistryText(r, key, name, value)) return Fail("no value " + Quote(name) + " in " + root + " " + Quote(key));
  return value == expected ||
         Fail(root + " " + Quote(key) + " " + Quote(name) + " is " + Quote(value) + ", expected " + Quote(expected));
}
bool THostScript::ExpectIni(THostArgs& a) {
  std::string file = Path(a.Arg()), section = a.Arg(), key = a.Arg(), expected = a.Text();
  if (!FileExists(file)) return Fail("no ini file " + file);
  // This default stands for "not there", so that a key present with an empty value can still be
  // compared with an empty expected text.
  const std::string missing = "\x01";
  std::string value = TIniFile(file).ReadString(section, key, missing);
  if (value == missing) return Fail("no key " + key + " in [" + section + "] of " + file);
  return value == expected || Fail("[" + section + "] " + key + " of " + ExtractFileName(file) + " is " + Quote(value) +
                                   ", expected " + Quote(expected));
}
bool THostScript::ExpectPane(THostArgs& a) {
  // A pane that is not a number is read as pane 0.
  int pane = StrToIntDef(a.Arg(), 0);
  std::string expected = a.Text(), shown = WideToUtf8(Host().StatusPane(pane));
  return shown == expected ||
         Fail(Format("pane %d shows %s, expected %s", pane, Quote(shown).c_str(), Quote(expected).c_str()));
}
bool THostScript::ExpectAnswer(THostArgs& a) {
  std::string name = a.Arg(), expected = a.Text(), value;
  // Looks in the answer of the latest run line; a parameter that is missing fails the check even
  // when the expected text is empty.
  return (THostParameters(lastAnswer_).Find(name, value) && value == expected) ||
         Fail(Format("answer %s is %s, expected %s", name.c_str(), Quote(value).c_str(), Quote(expected).c_str()));
}
