/*
 * Gathers what a multi-run command repeats and decides whether repeating it makes sense. Keywords
 * set flags first, then CollectCards stores the words of the matching deck cards, and only then do
 * MissingCards and Runnable give a meaningful answer. ResetLastSetup and HasOutputNames stand
 * apart from the class: one uses up a kept setup by running an operating point, the other looks
 * for something to show before the runs start.
 */
#include "MultiRunAnalyses.h"

#include <cstring>
#include <memory>

#include "CommandTable.h"
#include "CommandWords.h"
#include "DeckReader.h"
#include "EngineHooks.h"
#include "OutputNames.h"
#include "Plots.h"
#include "TAbstractJob.h"
#include "TextCompare.h"
#include "runtime/EngineUtils.h"
#include "runtime/Wordlist.h"

// The object owns its word lists; callers of ForEach only borrow them.
TMultiRunAnalyses::~TMultiRunAnalyses() {
  for (wordlist* words : {AcWords, DcWords, TranWords, NoiseWords}) FreeWordList(words);
  for (wordlist* words : TfWords) FreeWordList(words);
}

bool TMultiRunAnalyses::TakeKeyword(const char* word) {
  const struct {
    const char* Keyword;
    bool TMultiRunAnalyses::*Flag;
  } rows[] = {{"ac", &TMultiRunAnalyses::Ac},       {"dc", &TMultiRunAnalyses::Dc}, {"tran", &TMultiRunAnalyses::Tran},
              {"noise", &TMultiRunAnalyses::Noise}, {"tf", &TMultiRunAnalyses::Tf}, {"op", &TMultiRunAnalyses::Op}};
  for (const auto& r : rows)
    if (word && CiEqual(word, r.Keyword)) {
      this->*r.Flag = true;
      return true;
    }
  return false;
}

// The flags are copied into the rows, so keywords must be taken before this call. Words is a
// reference, so storing through a row fills the member itself.
void TMultiRunAnalyses::CollectCards(const TCard* deck) {
  struct TRow {
    const char* Keyword;
    bool Selected;
    wordlist*& Words;
  };
  TRow rows[] = {{"ac ", Ac, AcWords}, {"dc ", Dc, DcWords}, {"tran ", Tran, TranWords}, {"noise ", Noise, NoiseWords}};
  for (const TCard* card = deck; card; card = card->Next) {
    const char* text = card->Text;
    if (!text || text[0] != '.') continue;
    const char* body = text + 1;
    // The character after "end" is checked so that ".ends" does not stop the scan.
    if (CiPrefix("end", body) && (body[3] == '\0' || body[3] == ' ' || body[3] == '\t')) break;
    // The blank in each keyword keeps longer card names from matching, and the test for empty
    // Words lets the first card win.
    for (TRow& r : rows)
      if ((All || r.Selected) && !r.Words && CiPrefix(r.Keyword, body))
        r.Words = LexCommandLine(body + std::strlen(r.Keyword));
    if ((All || Tf) && CiPrefix("tf ", body)) TfWords.push_back(LexCommandLine(body + 3));
    // A requested operating point needs no card, so the deck is searched for .op only when every
    // analysis is selected.
    if (All) {
      std::size_t n = std::strcspn(body, " \t");
      if (n == 2 && CiPrefixN("op", body, 2)) Op = true;
    }
  }
}

// With AC and TRAN requested but not found, the rows build "AC,TRAN," and the last comma is
// removed. When everything is selected nothing was asked for by name, so nothing is missing.
std::string TMultiRunAnalyses::MissingCards() const {
  std::string missing;
  if (All) return missing;
  const struct {
    bool Requested, Found;
    const char* Name;
  } rows[] = {{Ac, AcWords != nullptr, "AC,"},
              {Dc, DcWords != nullptr, "DC,"},
              {Tran, TranWords != nullptr, "TRAN,"},
              {Noise, NoiseWords != nullptr, "NOISE,"},
              {Tf, !TfWords.empty(), "TF,"}};
  for (const auto& r : rows)
    if (r.Requested && !r.Found) missing += r.Name;
  if (!missing.empty()) missing.pop_back();
  return missing;
}

// Words are stored only for selected analyses, so a list that exists means both selected and
// found.
bool TMultiRunAnalyses::Runnable() const {
  return Op || AcWords || DcWords || TranWords || NoiseWords || !TfWords.empty();
}

namespace {
// Sets the task's jobs aside while it lives: the hidden operating point
// replaces them by its own, and a later "run" must find the deck's.
class TKeptJobs {
public:
  explicit TKeptJobs(TAbstractTask* task) : Jobs(task ? task->GetJobs() : nullptr) {
    if (Jobs)
      for (int i = 0; i < Jobs->Count(); ++i) Kept.push_back(Jobs->Take(i));
  }
  // Clears what the operating point left in the list, then returns the kept jobs in their old
  // order.
  ~TKeptJobs() {
    if (!Jobs) return;
    Jobs->Clear();
    for (auto& job : Kept) Jobs->Add(std::move(job));
  }
  TKeptJobs(const TKeptJobs&) = delete;
  TKeptJobs& operator=(const TKeptJobs&) = delete;

private:
  TAbstractJobList* Jobs;
  std::vector<std::unique_ptr<TAbstractJob>> Kept;
};
}  // namespace

void ResetLastSetup() {
  TAbstractRunControl* control = RunControl();
  if (!control || !control->GetKeepLastSetup()) return;
  // Released at the end of the function, after the operating point has finished with the job list.
  TKeptJobs kept(control->GetTask());
  // The earlier setting is saved so that output already switched off stays off.
  const bool viewer = control->GetViewerOutput();
  control->SetViewerOutput(false);
  RunAnalysisCommand("op", nullptr);
  control->SetViewerOutput(viewer);
  DestroyPlots(nullptr);
  // Later calls return at once until the option is set again.
  control->SetKeepLastSetup(false);
}

bool HasOutputNames(const char* analysis, const wordlist* cardWords, const char* warningFormat) {
  const bool fromPlot = CiEqual(analysis, "OP") || CiEqual(analysis, "NOISE") || CiEqual(analysis, "TF");
  if (!fromPlot && !cardWords) return false;
  bool any = false;
  if (fromPlot && (cardWords || CiEqual(analysis, "OP"))) {
    const TPlot* plot = Plots().CurrentPlot;
    // The scale alone does not count: a plot without another vector has nothing to show.
    for (const TDataVector* v = plot ? plot->FirstVector : nullptr; v && !any; v = v->Next)
      any = v != plot->ScaleVector;
  } else if (!fromPlot) {
    // The returned list belongs to this function, which needs only to know whether it exists.
    wordlist* names = GetPlotProbeNames(analysis);
    any = names != nullptr;
    FreeWordList(names);
  }
  if (!any && cardWords) {
    char text[256];
    std::snprintf(text, sizeof text, warningFormat, analysis);
    EngineMessages().WriteSim(std::string(text) + "\n", true);
  }
  return any;
}
