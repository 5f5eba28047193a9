#include "HostRunReport.h"
#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include "HostParameters.h"
#include "SysUtils.h"

namespace {
enum class TSeverity { None, Warning, Error };

struct TKind {
  const char* panel;
  const char* word;
  TSeverity severity;
};
constexpr TKind kKinds[] = {
    {"[Panic]", "panic", TSeverity::Error},
    {"[Error]", "error", TSeverity::Error},
    {"[Fatal Error]", "fatal error", TSeverity::Error},
    {"[Warning]", "warning", TSeverity::Warning},
};

const TKind* KindOf(const std::string& panelKind) {
  for (const auto& k : kKinds)
    if (SameText(panelKind, k.panel)) return &k;
  return nullptr;
}

// The text after a leading "<word> - ", "<word>: " or "<word> on line <n>: ".
std::string WithoutKindWord(const std::string& text, const std::string& word) {
  if (text.size() <= word.size() || !SameText(text.substr(0, word.size()), word)) return text;
  std::string rest = text.substr(word.size());
  for (const char* sep : {" - ", ": "})
    if (StartsText(sep, rest)) return rest.substr(std::char_traits<char>::length(sep));
  if (StartsText(" on line ", rest)) {
    size_t i = 9;
    while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i]))) ++i;
    if (i > 9 && rest.compare(i, 2, ": ") == 0) return rest.substr(i + 2);
  }
  return text;
}

std::string Plural(int n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

// The listing, error and sweep files first, then the rest by name.
int FileRank(const std::string& name) {
  std::string ext = LowerCase(ExtractFileExt(name));
  return ext == ".sim" ? 0 : ext == ".err" ? 1 : ext == ".swd" ? 2 : 3;
}
}  // namespace

std::string TerminalLine(const TPanelMessage& m) {
  const TKind* kind = KindOf(m.Kind);
  if (!kind || kind->severity == TSeverity::None) return {};
  std::string where = m.Document.empty() ? std::string("halvard") : ExtractFileName(m.Document);
  std::string line;
  if (THostParameters(m.CallbackParameters).Find("LineNumber", line) && StrToIntDef(line, 0) > 0) where += ":" + line;
  std::string text = WithoutKindWord(m.Text, kind->word);
  if (text == m.Text && kind->severity == TSeverity::Error) text = WithoutKindWord(m.Text, "error");
  return where + ": " + kind->word + ": " + text;
}

THostRunReport::THostRunReport(std::string deck)
    : deck_(std::move(deck)), folder_(ExtractFileDir(deck_)), base_(ChangeFileExt(ExtractFileName(deck_), "")) {
  before_ = Snapshot();
}

void THostRunReport::PanelMessage(const TPanelMessage& m) {
  const TKind* kind = KindOf(m.Kind);
  if (!kind) return;
  if (kind->severity == TSeverity::Error) ++errors_;
  if (kind->severity == TSeverity::Warning) ++warnings_;
}

void THostRunReport::ErrorBox(const std::string& text) { errorBoxes_.push_back(text); }

void THostRunReport::DocumentOpened(const std::string& kind, const std::string& file) {
  // The front end opens the listing for a run that ended with warnings.
  if (SameText(kind, "Text") && SameText(ExtractFileExt(file), ".sim")) listingShown_ = true;
}

std::map<std::string, THostRunReport::TFileStamp> THostRunReport::Snapshot() const {
  std::map<std::string, TFileStamp> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.empty() ? "." : folder_, ec)) {
    std::string name = entry.path().filename().string();
    struct stat st {};
    if (!IsResultName(name) || ::stat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    files[name] = {int64_t(st.st_ino), int64_t(st.st_size),
                   int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec)};
  }
  return files;
}

bool THostRunReport::IsResultName(const std::string& name) const {
  if (name == ExtractFileName(deck_) || name.size() <= base_.size() || name.compare(0, base_.size(), base_) != 0)
    return false;
  return name[base_.size()] == '.' || name[base_.size()] == '_';
}

void THostRunReport::CollectResults() {
  results_.clear();
  for (const auto& [name, stamp] : Snapshot()) {
    auto old = before_.find(name);
    if (old == before_.end() || !(old->second == stamp)) results_.push_back(name);
  }
  std::stable_sort(results_.begin(), results_.end(),
                   [](const std::string& a, const std::string& b) { return FileRank(a) < FileRank(b); });
}

bool THostRunReport::Failed() const {
  // The engine keeps its error file only when it wrote messages to it; when
  // they were warnings only, the front end shows the listing instead.
  bool errorFile = std::any_of(results_.begin(), results_.end(),
                               [](const std::string& f) { return SameText(ExtractFileExt(f), ".err"); });
  return !errorBoxes_.empty() || errors_ > 0 || (errorFile && !listingShown_);
}

std::string THostRunReport::Summary() const {
  std::string outcome;
  if (!errorBoxes_.empty()) outcome = "failed: " + errorBoxes_.front();
  else if (Failed()) outcome = errors_ > 0 ? "failed with " + Plural(errors_, "error") : "failed with errors";
  else if (warnings_ > 0) outcome = "success with " + Plural(warnings_, "warning");
  else outcome = listingShown_ ? "success with warnings" : "success";
  if (warnings_ > 0 && Failed()) outcome += ", " + Plural(warnings_, "warning");

  std::vector<std::string> parts;
  int csv = 0, png = 0;
  for (const auto& f : results_) {
    std::string ext = LowerCase(ExtractFileExt(f));
    if (ext == ".csv") ++csv;
    else if (ext == ".png") ++png;
    else parts.push_back(f);
  }
  if (csv) parts.push_back(std::to_string(csv) + " CSV");
  if (png) parts.push_back(std::to_string(png) + " PNG");
  std::string files;
  for (const auto& p : parts) files += (files.empty() ? "" : ", ") + p;
  std::string where = folder_.empty() ? std::string(".") : folder_;
  return base_ + ": " + outcome +
         (files.empty() ? ", no results in " + where : ", results in " + where + " (" + files + ")");
}
