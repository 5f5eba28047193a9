#pragma once
// The two small bridges that let lower folders reach what is built above them
// without a link dependency pointing the wrong way.
//
// TControlHooks: the control-language routines the reader calls. engine_control
// fills them with InstallControlHooks(); until then they answer as an empty
// control language would (no variables, nothing to expand).
//
// TEngineContext: what the reader needs of the current simulation: where its
// messages go and the netlist's file name (includes resolve against its
// folder). The simulation object sets it when it starts a run and resets it
// with ResetEngineContext().
//
// Storage and the default answers live in engine_runtime (EngineHooks.cpp).
#include <cstddef>
#include <string>

#include "TAbstractMessageSink.h"

struct TCard;

struct TControlHooks {
  // cp_getvar: kind 1 bool*, 2 int*, 3 double*, 4 char buffer of bufferSize
  // bytes, 5 TShellVariable** (the list's first element, not a copy).
  bool (*GetVar)(const char* name, int kind, void* value, std::size_t bufferSize) = nullptr;
  // ExpandTildeWord: a new engine string.
  char* (*ExpandTildeWord)(const char* word) = nullptr;
  // FreeCardList: for the reader's own card lists.
  void (*FreeCardList)(TCard* first) = nullptr;
  // The control language's set command on the words of a text (a deck's
  // .set card).
  void (*SetCommandLine)(const char* text) = nullptr;
  // ENHreport_conv_prob: a device's convergence test names what failed.
  void (*ReportConvProblem)(int kind, const char* name, const char* message) = nullptr;
};

struct TEngineContext {
  TAbstractMessageSink* Messages = nullptr;  // not owned; none: discarded
  std::string NetlistName;
};

TControlHooks& ControlHooks();
TEngineContext& EngineContext();
void ResetEngineContext();

// The installed sink, or a sink that drops everything.
TAbstractMessageSink& EngineMessages();

// Hook calls with the default answers when nothing is installed.
bool HookGetVar(const char* name, int kind, void* value, std::size_t bufferSize = 32);
char* HookExpandTildeWord(const char* word);
void HookFreeCardList(TCard* first);
// Without a control language the words set nothing.
void HookSetCommandLine(const char* text);
