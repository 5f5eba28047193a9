/*
 * Forwards engine requests to handlers in one shared table and gives a fixed answer where a slot
 * is empty. The table and the run context are separate objects, so resetting the context leaves
 * the installed handlers in place. Messages go to the context's sink, or to a null sink without
 * one.
 */
#include "EngineHooks.h"

#include <cstring>

#include "runtime/EngineHeap.h"

namespace {
TControlHooks controlHooks;
TEngineContext engineContext;
TNullMessageSink nullSink;
}  // namespace

TControlHooks& ControlHooks() { return controlHooks; }
TEngineContext& EngineContext() { return engineContext; }
void ResetEngineContext() { engineContext = TEngineContext{}; }

TAbstractMessageSink& EngineMessages() { return engineContext.Messages ? *engineContext.Messages : nullSink; }

bool HookGetVar(const char* name, int kind, void* value, std::size_t bufferSize) {
  if (controlHooks.GetVar) return controlHooks.GetVar(name, kind, value, bufferSize);
  // An empty control language: nothing is set, a boolean reads false.
  if (kind == 1 && value) *static_cast<bool*>(value) = false;
  return false;
}

char* HookExpandTildeWord(const char* word) {
  if (controlHooks.ExpandTildeWord) return controlHooks.ExpandTildeWord(word);
  if (!word) return nullptr;
  std::size_t n = std::strlen(word);
  char* copy = static_cast<char*>(EngineAlloc(n + 1));
  std::memcpy(copy, word, n);
  // EngineAlloc's zero fill has already ended the copy, which goes back through EngineFree.
  return copy;
}

void HookFreeCardList(TCard* first) {
  if (controlHooks.FreeCardList) controlHooks.FreeCardList(first);
}

void HookSetCommandLine(const char* text) {
  if (controlHooks.SetCommandLine) controlHooks.SetCommandLine(text);
}
