#include "HostRunReport.h"
#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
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

// The front end's kinds come in brackets, the workspace manager's own ("Error") without.
const TKind* KindOf(const std::string& panelKind) {
  for (const auto& k : kKinds)
    if (SameText(panelKind, k.panel) || SameText("[" + panelKind + "]", k.panel)) return &k;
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

// The text trimmed and without a leading kind word ("Error: ", "ERROR - ",
// "Warning on line 4: "), as the panel's and the error file's lines compare.
std::string WithoutAnyKindWord(const std::string& text) {
  const std::string trimmed = Trim(text);
  for (const auto& k : kKinds) {
    std::string rest = WithoutKindWord(trimmed, k.word);
    if (rest != trimmed) return Trim(rest);
  }
  return trimmed;
}

// "Error on line 4: text" -> 4; 0 for a text that names no line of the deck.
int LineOfText(const std::string& text) {
  for (const auto& k : kKinds) {
    const std::string head = std::string(k.word) + " on line ";
    if (StartsText(head, text))
      return StrToIntDef(text.substr(head.size(), text.find(':', head.size()) - head.size()), 0);
  }
  return 0;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// What the run writes beside the deck: the listing, the errors, the sweep
// data and the regression dump by the deck's name, the charts with a suffix.
constexpr const char* kDeckFileExtensions[] = {".sim", ".err", ".swd", ".txt"};
constexpr const char* kChartFileExtensions[] = {".csv", ".png"};

// The engine's final status texts of runs that did not complete.
struct TEndingText {
  const char* text;
  bool interrupted;
};
constexpr TEndingText kEndingTexts[] = {
    {"Unable to complete simulation", false},
    {"Simulation interrupted", true},
};

// A reason quoted in the summary line is cut after this many characters.
constexpr std::size_t kLongestReason = 200;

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
  const THostParameters parameters(m.CallbackParameters);
  std::string line, sourceFile, sourceLine;
  // A card of an included file is named by that file and its own line; the
  // deck's line counts on through the included lines.
  if (parameters.Find("SourceFile", sourceFile) && parameters.Find("SourceLine", sourceLine) &&
      StrToIntDef(sourceLine, 0) > 0)
    where = sourceFile + ":" + sourceLine;
  else if (parameters.Find("LineNumber", line) && StrToIntDef(line, 0) > 0) where += ":" + line;
  std::string text = WithoutKindWord(m.Text, kind->word);
  if (text == m.Text && kind->severity == TSeverity::Error) text = WithoutKindWord(m.Text, "error");
  return where + ": " + kind->word + ": " + text;
}

bool IsErrorMessage(const TPanelMessage& m) {
  const TKind* kind = KindOf(m.Kind);
  return kind && kind->severity == TSeverity::Error;
}

std::string OneTerminalLine(const std::string& text) {
  std::string line;
  for (const auto& part : SplitLines(text)) {
    std::string piece = Trim(part);
    if (!piece.empty()) line += (line.empty() ? "" : "; ") + piece;
  }
  return line;
}

THostRunReport::THostRunReport(std::string deck)
    : deck_(std::move(deck)), folder_(ExtractFileDir(deck_)), base_(ChangeFileExt(ExtractFileName(deck_), "")) {
  before_ = Snapshot();
}

void THostRunReport::PanelMessage(const TPanelMessage& m) {
  const TKind* kind = KindOf(m.Kind);
  if (!kind) return;
  for (const auto& line : SplitLines(m.Text))
    if (!Trim(line).empty()) panelTexts_.push_back(WithoutAnyKindWord(line));
  if (kind->severity == TSeverity::Error) {
    ++errors_;
    // The first error says why a run did not complete; a card's own line
    // ("Error on line 4: <card>") only says where, and its messages follow.
    if (firstError_.empty() && LineOfText(m.Text) == 0) {
      firstError_ = WithoutAnyKindWord(SplitLines(m.Text).front());
      if (firstError_.size() > kLongestReason) firstError_ = firstError_.substr(0, kLongestReason) + "...";
    }
  }
  if (kind->severity == TSeverity::Warning) ++warnings_;
}

void THostRunReport::ErrorBox(const std::string& text) { errorBoxes_.push_back(OneTerminalLine(text)); }

void THostRunReport::DocumentOpened(const std::string& kind, const std::string& file) {
  // The front end opens the listing for a run that ended with warnings.
  if (SameText(kind, "Text") && SameText(ExtractFileExt(file), ".sim")) listingShown_ = true;
}

void THostRunReport::StatusText(const std::string& text) {
  for (const auto& e : kEndingTexts)
    if (text == e.text) {
      ending_ = e.interrupted ? TEnding::Interrupted : TEnding::Incomplete;
      endingText_ = text;
    }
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
  // A user's own file of the deck's name (a shell's "2> deck.e") is none of the run's.
  const std::string ext = ExtractFileExt(name);
  auto among = [&ext](const auto& list) {
    return std::any_of(std::begin(list), std::end(list), [&ext](const char* e) { return SameText(ext, e); });
  };
  if (name[base_.size()] == '.') return name.size() == base_.size() + ext.size() && among(kDeckFileExtensions);
  return name[base_.size()] == '_' && among(kChartFileExtensions);
}

std::string THostRunReport::ErrorFile() const {
  for (const auto& f : results_)
    if (SameText(ExtractFileExt(f), ".err")) return f;
  return {};
}

std::vector<std::string> THostRunReport::ErrorFileLines() const {
  std::vector<std::string> lines;
  const std::string file = ErrorFile();
  if (file.empty()) return lines;
  const std::string deckName = ExtractFileName(deck_);
  std::ifstream in(std::filesystem::path(folder_.empty() ? "." : folder_) / file, std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  for (const auto& raw : SplitLines(whole.str())) {
    const std::string text = Trim(raw);
    if (text.empty() || std::count(panelTexts_.begin(), panelTexts_.end(), WithoutAnyKindWord(text))) continue;
    const int line = LineOfText(text);
    lines.push_back(deckName + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + text);
  }
  return lines;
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
  return !errorBoxes_.empty() || errors_ > 0 || ending_ != TEnding::Completed ||
         (!ErrorFile().empty() && !listingShown_);
}

std::string THostRunReport::Summary() const {
  std::string outcome;
  if (!errorBoxes_.empty()) outcome = "failed: " + errorBoxes_.front();
  else if (ending_ == TEnding::Interrupted) outcome = "interrupted";
  else if (ending_ == TEnding::Incomplete)
    outcome = "failed: " + endingText_ + (firstError_.empty() ? "" : ": " + firstError_) +
              (errors_ > 0 ? ", " + Plural(errors_, "error") : "");
  else if (Failed()) outcome = errors_ > 0 ? "failed with " + Plural(errors_, "error") : "failed with errors";
  else if (warnings_ > 0) outcome = "success with " + Plural(warnings_, "warning");
  // A listing asked for (".options list") is shown as a run with warnings is;
  // with no warning anywhere it is only the listing.
  else if (listingShown_) outcome = ErrorFile().empty() ? "success, listing written" : "success with warnings";
  else outcome = "success";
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
