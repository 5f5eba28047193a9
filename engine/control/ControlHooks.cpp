/*
 * Connects the reader's hook table to the control language's routines, with small adapters where a
 * hook needs more than a direct pointer.
 */
#include "ControlHooks.h"

#include "CommandWords.h"
#include "EngineHooks.h"
#include "EngineReports.h"
#include "RunReports.h"
#include "Variables.h"
#include "runtime/Quote.h"
#include "runtime/Wordlist.h"

namespace {
bool GetVar(const char* name, int kind, void* value, std::size_t bufferSize) {
  return cp_getvar(name, kind, value, bufferSize);
}

void SetCommandLine(const char* text) {
  wordlist* words = LexCommandLine(text);
  StripWordList(words);
  // SetCommand leaves the list with its caller, so it is freed here.
  SetCommand(words);
  FreeWordList(words);
}
}  // namespace

void InstallControlHooks() {
  TControlHooks& hooks = ControlHooks();
  hooks.GetVar = GetVar;
  hooks.ExpandTildeWord = ExpandTildeWord;
  hooks.FreeCardList = FreeCardList;
  hooks.SetCommandLine = SetCommandLine;
  hooks.ReportConvProblem = ENHreport_conv_prob;
}
