#include "AcrobatReader.h"
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <memory>
#include <vector>
#include "AcrobatReaderWarning.h"
#include "Registry.h"
#include "SettingsPaths.h"
#include "SysUtils.h"

extern char** environ;

namespace {
void RemoveAll(std::string& text, const std::string& part) {
  for (size_t i; (i = text.find(part)) != std::string::npos;) text.erase(i, part.size());
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// "/u" is removed as a switch only: "/" is the path separator here, and
// removing it inside a path ("/usr/bin/...") would break the command.
void RemoveSwitch(std::string& text, const std::string& option) {
  size_t i = 0;
  while ((i = text.find(option, i)) != std::string::npos) {
    size_t end = i + option.size();
    if ((i == 0 || IsBlank(text[i - 1])) && (end == text.size() || IsBlank(text[end]))) text.erase(i, option.size());
    else i = end;
  }
}

std::string DefaultValueOf(const std::string& key) {
  TRegistry reg(HKEY_CLASSES_ROOT);
  if (!reg.OpenKeyReadOnly(key)) return {};
  try {
    return reg.ReadString("");
  } catch (const ERegistryException&) {
    return {};  // a value of another type names no command
  }
}

bool ClassKeyExists(const std::string& key) { return TRegistry(HKEY_CLASSES_ROOT).KeyExists(key); }

// Executables here carry no version resource, so there is no file version.
int FileMajorVersion(const std::string&) { return 0; }

// Splits a registered command line: blanks separate arguments, double quotes
// group a stretch with blanks into one.
std::vector<std::string> SplitCommandLine(const std::string& command) {
  std::vector<std::string> args;
  std::string arg;
  bool quoted = false, inArg = false;
  for (char c : command) {
    if (c == '"') {
      quoted = !quoted;
      inArg = true;
    } else if (IsBlank(c) && !quoted) {
      if (inArg) args.push_back(arg);
      arg.clear();
      inArg = false;
    } else {
      arg += c;
      inArg = true;
    }
  }
  if (inArg) args.push_back(arg);
  return args;
}

// Starts the reader directly, without a shell: the file name is an argument
// of its own, so no text in it can change what runs.
bool StartReader(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Readers that have ended are reaped here, on the next start, so none is
  // left as a zombie for long (no thread waits: the library may be unloaded).
  static std::vector<pid_t> started;
  std::erase_if(started, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  started.push_back(pid);
  return true;
}
}  // namespace

std::string GetAcrobatCommand() {
  std::string command;
  if (ClassKeyExists("acrobat\\Shell\\Open\\Command")) {
    command = DefaultValueOf("acrobat\\Shell\\Open\\Command");
  } else {
    std::string docClass = DefaultValueOf(".PDF");
    if (!docClass.empty()) command = DefaultValueOf(docClass + "\\Shell\\Open\\Command");
  }
  RemoveAll(command, "\"%1\"");
  RemoveAll(command, "%1");
  RemoveSwitch(command, "/u");
  return command;
}

int GetAcrobatVersion(const std::string& command) {
  if (ClassKeyExists("AcroPDF.PDF.1")) return 7;
  if (ClassKeyExists("PDF.PdfCtrl.1")) return 4;
  for (int n = 2; n <= 10; ++n)
    if (ClassKeyExists("PDF.PdfCtrl." + IntToStr(n))) return n;
  std::string file = command;
  RemoveAll(file, "\"");
  int major = FileMajorVersion(file);
  return major == 0 ? 4 : major;
}

void SendAcroViewDdeCommand(const std::string&) {
  // No DDE on this platform: the reader is never reached, which the caller
  // treats like a failed conversation.
}

bool OpenPdfAtPage(const std::string& fileName, int page) {
  std::string file = fileName;
  if (!FileExists(file)) {
    file = GetHelpFolder() + ExtractFileName(fileName);
    if (!FileExists(file)) return false;
  }
  std::string command = GetAcrobatCommand();
  std::vector<std::string> args = SplitCommandLine(command);
  if (args.empty()) return false;
  if (GetAcrobatVersion(command) < 6) {
    if (page != 1) ShowAcrobatReaderWarning();
    args.push_back(file);
    return StartReader(args);
  }
  args.push_back("/a");
  args.push_back("pagemode=bookmarks&page=" + IntToStr(page));
  args.push_back(file);
  if (!StartReader(args)) return false;
  SendAcroViewDdeCommand(Format("[DocGoTo(NULL, %d)]", page - 1));
  return true;
}

void ShowAcrobatReaderWarning() {
  bool enabled = true;
  TRegistry reg(HKEY_CURRENT_USER);
  if (reg.OpenKeyReadOnly(GetFormsSettingsKey()) && reg.ValueExists(kAcrobatWarningValue)) {
    try {
      enabled = reg.ReadBool(kAcrobatWarningValue);
    } catch (const ERegistryException&) {
      // A value of another type keeps the default.
    }
  }
  if (!enabled) return;
  auto form = std::make_unique<TAcrobatReaderWarning>(nullptr);
  form->ShowModal();
  if (form->DontShowAgain()) DisableAcrobatReaderWarning();
}

void DisableAcrobatReaderWarning() {
  TRegistry reg(HKEY_CURRENT_USER);
  if (reg.OpenKey(GetFormsSettingsKey(), true)) reg.WriteBool(kAcrobatWarningValue, false);
}
