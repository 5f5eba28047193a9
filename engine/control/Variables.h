#pragma once
// The control language's variables: the front-end store, the special names
// that switch module flags, and the hand-over of simulator options to the
// circuit. Values are given and read by kind: 1 boolean, 2 number, 3 real,
// 4 string, 5 list.
#include <cstddef>
#include <memory>
#include <string>

#include "TAbstractValue.h"
#include "TShellVariable.h"

struct wordlist;

// value by kind: 1 const bool*, 2 const int*, 3 const double*, 4 const char*
// (copied), 5 TShellVariable* (the first element; taken over).
void cp_vset(const char* name, int kind, const void* value);
void cp_remvar(const char* name);
// value by kind: 1 bool*, 2 int*, 3 double*, 4 a char buffer of bufferSize
// bytes (the text is cut to fit), 5 TShellVariable** (the list itself).
bool cp_getvar(const char* name, int kind, void* value, std::size_t bufferSize = 32);
// Answers of cp_usrset: how the variable is to be kept.
enum : int {
  usInternalError = 0,
  usOrdinary = 1,
  usReadOnly = 2,
  usDontRecord = 3,
  usSimVariable = 4,
  usNoSimOption = 5,  // a simulator option while no simulation exists
};
int cp_usrset(TShellVariable* variable, bool set);
wordlist* cp_varwl(const TShellVariable* variable);

// The set command and its assignment syntax.
TShellVariable* ParseSetCommand(const wordlist* words);
void SetCommand(const wordlist* words);
void PrintVariables();

// "$" substitution of a command line; a reference that fails empties the
// line (none is returned).
wordlist* SubstituteVariables(wordlist* words);
// The words of one reference (the text after "$"): "#name", "?name", "$",
// "name[range]"; none when it fails or has no words.
wordlist* EvaluateVariableReference(const char* text);
// Vector references ("&name"), the current plot's pseudo variables and the
// simulation's variables. owned tells whether the caller frees the result
// (a list variable of the simulation is its own).
TShellVariable* LookupSpecialVariable(const char* name, bool& owned);

void ClearVariables();
void ResetVariableFlags();

// Records on the engine heap.
TShellVariable* NewVariable(const char* name, int kind);
void FreeVariable(TShellVariable* variable);
void FreeVariableList(TShellVariable* list);

// What the variable store needs of the simulation, filled by the engine
// shell. Without them there is no simulation: options stay front-end
// variables.
struct TVariableHooks {
  // if_option: true when the name is a simulator option and was taken.
  // value by kind: 1 const bool*, 2 const int*, 3 const double*, 4 const
  // char*, 5 none (a list).
  bool (*IfOption)(const char* name, int kind, const void* value) = nullptr;
  // The simulation's own variable list, none without a simulation.
  TShellVariable** SimulationVariables = nullptr;
};
TVariableHooks& VariableHooks();

enum TDebugClass {
  dcSimInterface,
  dcCshPar,
  dcParser,
  dcEval,
  dcVecDb,
  dcGraf,
  dcGInterface,
  dcControl,
  dcAsync,
  DebugClassCount
};

// Module state: the front-end variables and the flags set through them.
struct VariablesState {
  TShellVariable* Variables = nullptr;  // newest first
  bool DebugClasses[DebugClassCount] = {};
  bool HasProgramName = false;
  std::string ProgramName;
  bool PrintAcct = false, PrintList = false, PrintNoPage = false, PrintNoMod = false, PrintNode = false,
       PrintOpts = false;
  bool StrictNumParse = false;
  int NumDigits = -1;
  bool PhaseInDegrees = false;
  int HistoryLimit = 1000;
};
VariablesState& Variables();
