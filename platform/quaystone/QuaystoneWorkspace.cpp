/*
 * Holds the state shared by the whole process: the message panel with its log, and the open
 * projects. A project reads its file once when constructed, writes its document list back through
 * Save, and compiles its sheets when they are first asked for. Paths are brought to forward
 * slashes and full form before they are stored, and are compared without regard to case. Opening a
 * project also makes it the focused one, which serves as the fallback when a document belongs to
 * no project.
 */
#include "QuaystoneWorkspace.h"
#include <cstdio>
#include "HostNavigation.h"
#include "IniFiles.h"
#include "QuaystoneCompiler.h"
#include "QuaystoneText.h"
#include "SysUtils.h"
#include "WinFileWriter.h"
#include "WinSystem.h"

namespace {
using quaystone::W;
std::string Norm(std::string p) {
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}
bool SamePath(const std::string& a, const std::string& b) { return SameText(Norm(a), Norm(b)); }
// One log line per message; tabs and line breaks inside a field become blanks.
std::string Field(std::string s) {
  for (char& c : s)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return s;
}
}  // namespace

std::string TMessagesManager::LogFileName() {
  std::string folder = GetRunFolder();
  return (folder.empty() ? std::string(".") : folder) + "/messages.log";
}

HRESULT TMessagesManager::AddMessage(const WideString& kind, const WideString& text, const WideString& source,
                                     const WideString& document, const WideString& callbackProcess,
                                     const WideString& callbackParameters, int32_t imageIndex, int32_t, int32_t,
                                     int32_t) {
  // The three unnamed numbers at the end of the parameter list are dropped. The listener gets
  // pointers into this local copy, so they are good only during its call, even if the panel's
  // vector grows meanwhile.
  TWorkspaceMessage m{W(kind), W(text), W(source), W(document), W(callbackProcess), W(callbackParameters), imageIndex};
  messages_.push_back(m);
  if (listener_) listener_(m.Kind.c_str(), m.Text.c_str(), m.Document.c_str(), m.CallbackParameters.c_str());
  const std::string line = Field(m.Kind) + '\t' + Field(m.Text) + '\t' + Field(m.Source) + '\t' + Field(m.Document) +
                           '\t' + Field(m.CallbackProcess) + '\t' + Field(m.CallbackParameters) + '\n';
  // Owner-only: messages quote the decks and files a run read.
  TAppendingFile log(LogFileName(), 0600);
  // The panel has the message whatever the log does: a log that cannot be
  // written (a full disk) is said on stderr, once until it takes a message
  // again, and does not fail the caller's run.
  const bool logged = log.Append(line);
  // With writes that fail, fail, succeed and fail, stderr gets a line for the first and the last
  // failure.
  if (!logged && !logFailed_)
    std::fprintf(stderr, "Quaystone: could not write %s: %s\n", log.Path().c_str(), log.Error().c_str());
  logFailed_ = !logged;
  return S_OK;
}

HRESULT TMessagesManager::ClearMessages() {
  // The panel is cleared; the log keeps the history of the session.
  messages_.clear();
  return S_OK;
}

HRESULT TMessagesManager::GetMessageText(int32_t index, WideString& text) {
  if (index < 0 || size_t(index) >= messages_.size()) {
    text.clear();
    return E_FAIL;
  }
  text = Utf8ToWide(messages_[size_t(index)].Text);
  return S_OK;
}

TProject::TProject(std::string path) : path_(ExpandFileName(Norm(std::move(path)))) {
  // A missing file makes an empty project and no error; OpenProject then creates the file.
  if (!FileExists(path_)) return;
  TMemIniFile ini(path_);
  std::string folder = ExtractFilePath(path_);
  // Reading stops at the first missing number: with Document1, Document2 and Document4 only two
  // are read. In a project under /work/amp/, the entry sheets/main.SchDoc becomes
  // /work/amp/sheets/main.SchDoc, and a section with an empty path is skipped.
  for (int i = 1;; ++i) {
    std::string section = "Document" + IntToStr(i);
    if (!ini.SectionExists(section)) break;
    std::string doc = Norm(ini.ReadString(section, "DocumentPath", ""));
    if (!doc.empty()) documents_.push_back(ExpandFileName(doc[0] == '/' ? doc : folder + doc));
  }
  for (int i = 1;; ++i) {
    std::string section = "OptionSet" + IntToStr(i);
    if (!ini.SectionExists(section)) break;
    optionSets_.push_back({ini.ReadString(section, "Kind", ""), ini.ReadString(section, "Parameters", "")});
  }
}

// The pointers reach into optionSets_, which is filled only in the constructor, so they last as
// long as the project.
std::vector<const TProject::TOptionSet*> TProject::OptionSetsOf(const WideString& kind) const {
  std::vector<const TOptionSet*> sets;
  for (auto& s : optionSets_)
    if (SameText(s.Kind, W(kind))) sets.push_back(&s);
  return sets;
}

HRESULT TProject::GetOutputOptionSetCount(const WideString& kind, int32_t& count) {
  count = int32_t(OptionSetsOf(kind).size());
  return S_OK;
}

HRESULT TProject::GetOutputOptionSet(const WideString& kind, int32_t index, WideString& parameters) {
  // The index counts only sets of the asked kind: with kinds A, B, A in the file, index 1 of A is
  // the third set.
  const auto sets = OptionSetsOf(kind);
  parameters.clear();
  if (index < 0 || size_t(index) >= sets.size()) return E_FAIL;
  parameters = Utf8ToWide(sets[size_t(index)]->Parameters);
  return S_OK;
}

HRESULT TProject::GetFullPath(WideString& path) {
  path = Utf8ToWide(path_);
  return S_OK;
}

HRESULT TProject::AddSourceDocument(const WideString& path) {
  std::string doc = ExpandFileName(Norm(W(path)));
  if (doc.empty()) return E_FAIL;
  // A document already listed is a success and leaves the file and the compiled sheets alone.
  for (auto& d : documents_)
    if (SamePath(d, doc)) return S_OK;
  documents_.push_back(doc);
  // Makes the next call of Compiled build its documents anew, this one included if it is a sheet.
  isCompiled_ = false;
  return Save() ? S_OK : E_FAIL;
}

// Other file types and sheets that give no document are left out, so logical indices differ from
// those of GetDocumentPath: with a.SchDoc, b.nsx and c.SchDoc, the last is logical 1 but document
// 2. The result is kept until a document is added.
const std::vector<TIntf<IDocument>>& TProject::Compiled() {
  if (isCompiled_) return compiled_;
  compiled_.clear();
  for (auto& d : documents_)
    if (SameText(ExtractFileExt(d), ".SchDoc"))
      if (auto doc = CompileSchematicDocument(d)) compiled_.push_back(doc);
  isCompiled_ = true;
  return compiled_;
}

HRESULT TProject::GetLogicalDocumentCount(int32_t& count) {
  count = int32_t(Compiled().size());
  return S_OK;
}

HRESULT TProject::GetLogicalDocument(int32_t index, IDocument** out) {
  auto& docs = Compiled();
  if (index < 0 || size_t(index) >= docs.size()) {
    if (out) *out = nullptr;
    return E_FAIL;
  }
  return ReturnIntf(docs[size_t(index)].Get(), out);
}

HRESULT TProject::GetDocumentPath(int32_t index, WideString& path) {
  if (index < 0 || size_t(index) >= documents_.size()) {
    path.clear();
    return E_FAIL;
  }
  path = Utf8ToWide(documents_[size_t(index)]);
  return S_OK;
}

bool TProject::Save() const {
  std::string folder = ExtractFilePath(path_);
  // The existing file is loaded first so that its other sections, such as the option sets, survive
  // the rewrite.
  TMemIniFile ini(path_);
  for (int i = 1; ini.SectionExists("Document" + IntToStr(i)); ++i) ini.EraseSection("Document" + IntToStr(i));
  int n = 0;
  for (auto& d : documents_) {
    // A document under the project's folder loses that prefix; one elsewhere keeps its full path,
    // which the constructor knows by the leading slash.
    std::string rel = d.compare(0, folder.size(), folder) == 0 ? d.substr(folder.size()) : d;
    ini.WriteString("Document" + IntToStr(++n), "DocumentPath", rel);
  }
  return ini.UpdateFile();
}

HRESULT TWorkspace::GetProject(int32_t index, IProject** out) {
  if (index < 0 || size_t(index) >= projects_.size()) {
    if (out) *out = nullptr;
    return E_FAIL;
  }
  return ReturnIntf<IProject>(projects_[size_t(index)].Get(), out);
}

// An unknown name still returns S_OK, with an empty path.
HRESULT TWorkspace::GetObjectFullPath(const WideString& name, WideString& path) {
  // The host's task view is the one named object; the host opens it by this path.
  path = SameText(W(name), "PickATask") ? Utf8ToWide(kPickATaskPath) : WideString();
  return S_OK;
}

TProject* TWorkspace::FindProject(const std::string& path) const {
  // Same treatment as in TProject's constructor, so that differently written paths to one file
  // match.
  std::string full = ExpandFileName(Norm(path));
  for (auto& p : projects_)
    if (SamePath(p->Path(), full)) return p.Get();
  return nullptr;
}

HRESULT TWorkspace::GetProjectByPath(const WideString& path, IProject** out) {
  return ReturnIntf<IProject>(FindProject(W(path)), out);
}

HRESULT TWorkspace::OpenProject(const WideString& path, IProject** out) {
  std::string p = W(path);
  if (Trim(p).empty()) {
    if (out) *out = nullptr;
    return E_FAIL;
  }
  TProject* project = FindProject(p);
  if (!project) {
    projects_.emplace_back(new TProject(p));
    project = projects_.back().Get();
    // A project whose file is not there yet is written at once. If that fails it is taken off the
    // list again and the focus stays where it was.
    if (!FileExists(project->Path()) && !project->Save()) {
      projects_.pop_back();
      if (out) *out = nullptr;
      return E_FAIL;
    }
  }
  focused_ = TIntf<TProject>(project);
  return ReturnIntf<IProject>(project, out);
}

// The first open project listing the document wins. The result is null only when no project has
// the focus, and it is a plain pointer that CloseAll can leave dangling.
TProject* TWorkspace::ProjectOfDocument(const std::string& document) const {
  if (!document.empty())
    for (auto& p : projects_)
      for (auto& d : p->Documents())
        if (SamePath(d, document)) return p.Get();
  return focused_.Get();
}

void TWorkspace::CloseAll() {
  focused_.Reset();
  projects_.clear();
}

// Created on first use, so callers need no set-up step, and each of them gets the same object.
TWorkspace& Workspace() {
  static TWorkspace w;
  return w;
}
