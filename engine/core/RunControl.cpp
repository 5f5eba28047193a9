// Run control: the deck's protected run and the analysis commands of the
// control language start the analyses here.
#include <cstring>

#include "Circuit.h"
#include "ControlInterpreter.h"
#include "DeckReader.h"
#include "DeviceCards.h"
#include "EngineReports.h"
#include "ResultCodes.h"
#include "RunReports.h"
#include "Simulation.h"
#include "SymbolTable.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineRunState.h"
#include "runtime/Wordlist.h"

namespace {

const char* const AnalysisKeywords[] = {"tran", "ac", "dc", "op", "pz", "disto", "adjsen", "sens", "tf", "noise"};

bool IsAnalysisKeyword(const char* keyword) {
  for (const char* k : AnalysisKeywords)
    if (CiEqual(keyword, k)) return true;
  return false;
}

// The words of an analysis command as one card text: ".tran 1n 100n".
std::string AnalysisCardText(const wordlist* words) {
  std::string text = ".";
  for (const wordlist* w = words; w; w = w->Next) {
    if (w != words) text += ' ';
    text += w->Word ? w->Word : "";
  }
  if (text.size() > 255) text.resize(255);
  return text;
}

}  // namespace

bool TSimulation::TaskHasJobs() const { return Task && Task->HasJobs(); }

int TSimulation::RunCommand(const char* keyword, wordlist* words) {
  if (EngineStopRequested()) return 1;
  if (!Circuit) {
    AddHostMessage(mkError, "circuit not parsed.", -1);
    return 1;
  }
  const char* key = keyword ? keyword : "";
  if (RunInProgress && CiEqual(key, "resume")) {
    AddHostMessage(mkWarning, "resuming run in progress.", -1);
    ReportUnimplementedCommand("resume");
    return 0;
  }
  const bool plainRun = std::strcmp(key, "run") == 0;
  wordlist* node = nullptr;
  wordlist* savedPrevious = nullptr;
  if (!plainRun) {
    node = NewWordFrom(key);
    node->Next = words;
    if (words) {
      savedPrevious = words->Prev;
      words->Prev = node;
    }
  }
  RunInProgress = true;
  int result = 0;
  if (!CiEqual(key, "sens2")) {
    const int outcome = RunAnalyses(key, node);
    if (outcome == 1) {
      AddHostMessage(mkWarning, std::string(key) + " simulation interrupted", -1);
    } else if (outcome == 2) {
      AddHostMessage(mkWarning, std::string(key) + " simulation(s) aborted", -1);
      RunInProgress = false;
      result = 1;
    } else {
      RunInProgress = false;
    }
  }
  RunDone = true;
  if (node) {
    if (words) words->Prev = savedPrevious;
    node->Next = nullptr;
    FreeWordList(node);
  }
  SetInitialRunPending(false);
  return result;
}

int TSimulation::RunAnalyses(const char* keyword, wordlist* words) {
  const char* key = keyword ? keyword : "";
  const bool analysis = IsAnalysisKeyword(key);
  if (analysis) {
    // The command replaces the deck's jobs by the one job of its card.
    Task->GetJobs()->Clear();
    TCard card{};
    const std::string text = AnalysisCardText(words);
    card.Text = CopyString(text.c_str());
    ParseDeviceCards(Circuit.get(), &card, SymbolTable, Task.get());
    const std::string error = card.ErrorText ? card.ErrorText : "";
    EngineFree(card.Text);
    EngineFree(card.ErrorText);
    // A refused card is a failed analysis, as the deck's own card is, on
    // the line of the control block that gave it.
    if (!error.empty()) {
      ReportCardMessages(text, error, ControlStatementLine());
      return 2;
    }
  }
  int code;
  if (analysis || std::strcmp(key, "run") == 0) {
    code = Circuit->DoJobs(true, Task.get());
  } else if (CiEqual(key, "resume")) {
    code = Circuit->DoJobs(false, Task.get());
  } else {
    AddHostMessage(mkError, std::string("if_run bad run type ") + key, -1);
    return 2;
  }
  if (code == rcOk) return 0;
  ReportErrorCode(code, "doAnalyses");
  return code == rcPauseRequested ? 1 : 2;
}
