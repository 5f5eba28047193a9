/*
 * Keeps the shell variables of the control language and expands references to them. Set commands
 * are parsed into a temporary list, and cp_vset stores each entry after cp_usrset has applied its
 * side effect and decided where the record belongs: the front end's list, the simulation's list or
 * nowhere. Reading goes the other way: SubstituteVariables finds each "$" reference,
 * EvaluateVariableReference looks it up in the front end's list and then among plot, vector and
 * simulation values, and cp_varwl turns the result into words. The list and the flags share one
 * state object; simulation variables are reached through the hooks.
 */
#include "Variables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "CommandWords.h"
#include "EngineHooks.h"
#include "Plots.h"
#include "TValue.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"
#include "runtime/NumberFormat.h"
#include "runtime/Quote.h"
#include "runtime/Wordlist.h"
#include "ControlText.h"

namespace {
VariablesState state;
TVariableHooks hooks;

// The position of a name is its index into DebugClasses, so the order has to agree with the dc
// constants used in SetAllDebug.
constexpr const char* kDebugClassNames[DebugClassCount] = {"siminterface", "cshpar",     "parser",  "eval", "vecdb",
                                                           "graf",         "ginterface", "control", "async"};

using control_text::ErrorLine;

// Names match without regard to case, and unnamed records, such as list items, are passed over.
TShellVariable* Find(TShellVariable* list, const char* name) {
  for (; list; list = list->Next)
    if (list->Name && CiEqual(list->Name, name)) return list;
  return nullptr;
}

// Takes the variable out of a list; true when it was there.
bool Unlink(TShellVariable*& list, const TShellVariable* variable) {
  // Walking the links rather than the records lets the head be removed like any other entry. The
  // record itself is not freed.
  for (TShellVariable** link = &list; *link; link = &(*link)->Next)
    if (*link == variable) {
      *link = variable->Next;
      return true;
    }
  return false;
}

// Items of a list are freed through FreeVariableList, which comes back here for nested lists. Kind
// is left as it was, so the caller has to store a new value or free the record.
void FreeValue(TShellVariable* v) {
  if (v->Kind == VT_STRING) EngineFree(v->Value.String);
  if (v->Kind == VT_LIST) FreeVariableList(v->Value.List);
  v->Value.List = nullptr;
}

// A string is copied, but a list is taken over by pointer and belongs to the variable from then
// on. The old value is not released here; cp_vset calls FreeValue first. A Boolean is stored as
// true without reading value, because cp_vset turns false into a removal.
void StoreValue(TShellVariable* v, int kind, const void* value) {
  v->Kind = static_cast<std::int16_t>(kind);
  switch (kind) {
    case VT_BOOL: v->Value.Boolean = -1; break;
    case VT_NUM: v->Value.Integer = *static_cast<const int*>(value); break;
    case VT_REAL: v->Value.Real = *static_cast<const double*>(value); break;
    case VT_STRING: v->Value.String = CopyString(static_cast<const char*>(value)); break;
    case VT_LIST: v->Value.List = static_cast<TShellVariable*>(const_cast<void*>(value)); break;
    default: break;
  }
}

bool NameIs(const TShellVariable* v, const char* name) { return CiEqual(v->Name, name); }

void SetAllDebug(bool on) {
  state.DebugClasses[dcCshPar] = on;
  // The class "async" is not in this list; SetDebugClass can set it by name.
  for (int c : {dcSimInterface, dcParser, dcEval, dcVecDb, dcGraf, dcGInterface, dcControl}) state.DebugClasses[c] = on;
}

void SetDebugClass(const char* name) {
  for (int c = 0; c < DebugClassCount; ++c)
    if (CiEqual(name, kDebugClassNames[c])) {
      state.DebugClasses[c] = true;
      return;
    }
  ErrorLine(std::string("Warning: No such debug class ") + (name ? name : ""));
}

// Answers the flag behind a print option, or null for another name, which lets cp_usrset go on
// with its remaining tests.
bool* PrintSelection(const char* name) {
  struct Row {
    const char* Name;
    bool* Flag;
  } rows[] = {{"acct", &state.PrintAcct},   {"list", &state.PrintList}, {"nopage", &state.PrintNoPage},
              {"nomod", &state.PrintNoMod}, {"node", &state.PrintNode}, {"opts", &state.PrintOpts}};
  for (const Row& r : rows)
    if (CiEqual(name, r.Name)) return r.Flag;
  return nullptr;
}

// The string of a variable as the caller sees it: unquoted, quote bits clear.
std::string PlainString(const char* text) {
  char* plain = Unquote(text ? text : "");
  StripWord(plain);
  std::string s = plain;
  EngineFree(plain);
  return s;
}

void CopyToBuffer(const std::string& text, void* buffer, std::size_t size) {
  if (!buffer || size == 0) return;
  // One byte is kept for the terminator: "abcdef" into a buffer of 4 becomes "abc".
  std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  static_cast<char*>(buffer)[n] = '\0';
}
}  // namespace

VariablesState& Variables() { return state; }
TVariableHooks& VariableHooks() { return hooks; }

// Sets just the name and kind. Code that builds lists reads Next and Value.List as null straight
// afterwards, so it relies on EngineAlloc giving zeroed memory.
TShellVariable* NewVariable(const char* name, int kind) {
  auto* v = static_cast<TShellVariable*>(EngineAlloc(sizeof(TShellVariable)));
  v->Name = CopyString(name);
  v->Kind = static_cast<std::int16_t>(kind);
  return v;
}

void FreeVariable(TShellVariable* variable) {
  if (!variable) return;
  FreeValue(variable);
  EngineFree(variable->Name);
  EngineFree(variable);
}

void FreeVariableList(TShellVariable* list) {
  while (list) {
    // Next has to be read before the record that holds it is freed.
    TShellVariable* next = list->Next;
    FreeVariable(list);
    list = next;
  }
}

// Applies the side effect of setting or removing a variable, and answers what the caller should do
// with the record; it neither links nor frees it. The front end's own names are tested before the
// option hook, so a simulator option with one of those names does not reach IfOption.
int cp_usrset(TShellVariable* v, bool set) {
  if (NameIs(v, "debug")) {
    if (v->Kind == VT_BOOL) {
      SetAllDebug(set);
    } else if (v->Kind == VT_STRING) {
      SetDebugClass(v->Value.String);
    } else if (v->Kind == VT_LIST) {
      for (const TShellVariable* e = v->Value.List; e; e = e->Next)
        if (e->Kind == VT_STRING) SetDebugClass(e->Value.String);
        else ErrorLine("Error: Bad type for debug var");
    } else {
      ErrorLine("Error: Bad type for debug var");
    }
    ErrorLine("Warning: " + state.ProgramName + " compiled without debug messages");
    return usOrdinary;
  }
  if (NameIs(v, "program")) {
    if (v->Kind == VT_STRING) {
      state.HasProgramName = true;
      state.ProgramName = v->Value.String ? v->Value.String : "";
    }
    return usOrdinary;
  }
  if (bool* flag = PrintSelection(v->Name)) {
    *flag = set;
    return usOrdinary;
  }
  if (NameIs(v, "strictnumparse")) {
    state.StrictNumParse = set;
    return usOrdinary;
  }
  if (NameIs(v, "numdgt")) {
    if (!set && v->Kind == VT_BOOL) state.NumDigits = -1;
    else if (v->Kind == VT_REAL) state.NumDigits = static_cast<int>(v->Value.Real);
    else if (v->Kind == VT_NUM) state.NumDigits = v->Value.Integer;
    else ErrorLine("Error: Excuse me??");
    return usOrdinary;
  }
  if (NameIs(v, "units")) {
    if (v->Kind == VT_STRING) {
      const char* s = v->Value.String ? v->Value.String : "";
      state.PhaseInDegrees = set && (s[0] == 'd' || s[0] == 'D');
    }
    return usOrdinary;
  }
  if (NameIs(v, "curplot")) {
    if (v->Kind != VT_STRING) ErrorLine("Error: Plot name not a string");
    else SetCurrentPlot(v->Value.String);
    // The plot now holds the information, and LookupSpecialVariable builds the variable from it on
    // demand; a stored record could go out of date.
    return usDontRecord;
  }
  // Pointers to members let one loop serve the three texts, which differ just in the field and the
  // refusal message.
  struct TPlotText {
    const char* Name;
    std::string TPlot::*Field;
    const char* Refusal;
  } const plotTexts[] = {{"curplotname", &TPlot::Name, "Error: Can't set plot name"},
                         {"curplottitle", &TPlot::Title, "Error: Can't set plot title"},
                         {"curplotdate", &TPlot::Date, "Error: Can't set plot date"}};
  for (const TPlotText& row : plotTexts) {
    if (!NameIs(v, row.Name)) continue;
    TPlot* current = Plots().CurrentPlot;
    if (current && v->Kind == VT_STRING) current->*row.Field = v->Value.String ? v->Value.String : "";
    else ErrorLine(row.Refusal);
    return usDontRecord;
  }
  // The value is built from the plot list when it is asked for, so there is nothing to set.
  if (NameIs(v, "plots")) return usReadOnly;
  if (v->Kind < VT_BOOL || v->Kind > VT_LIST) {
    ErrorLine("Error: cp_usrset() Bad var type " + std::to_string(v->Kind));
    return usInternalError;
  }
  if (hooks.IfOption) {
    // The hook gets a pointer whose target depends on the kind: bool, int, double or characters. A
    // list is passed as null. The Boolean is converted first because the record stores -1 for
    // true.
    bool yes = v->Kind == VT_BOOL && v->Value.Boolean != 0;
    const void* value = nullptr;
    switch (v->Kind) {
      case VT_BOOL: value = &yes; break;
      case VT_NUM: value = &v->Value.Integer; break;
      case VT_REAL: value = &v->Value.Real; break;
      case VT_STRING: value = v->Value.String ? v->Value.String : ""; break;
      default: break;
    }
    // An accepted option is recorded only when there is a simulation list to hold it; without one,
    // usNoSimOption makes cp_vset discard the record.
    if (hooks.IfOption(v->Name, v->Kind, value)) return hooks.SimulationVariables ? usSimVariable : usNoSimOption;
  }
  return usOrdinary;
}

// Stores a value under the unquoted name. Strings are copied, while a list passes into the
// variable's ownership. For VT_BOOL, value has to point to a bool, since it is read before
// anything is stored.
void cp_vset(const char* name, int kind, const void* value) {
  char* plainName = Unquote(name ? name : "");
  TShellVariable* v = Find(state.Variables, plainName);
  bool isNew = v == nullptr;
  bool wasListed = !isNew;
  if (kind < VT_BOOL || kind > VT_LIST) {
    ErrorLine("cp_vset: Internal Error: bad variable type " + std::to_string(kind) + ".");
    EngineFree(plainName);
    return;
  }
  // Setting a variable to false is the same as removing it, so a Boolean in the list is true by
  // being there.
  if (kind == VT_BOOL && !*static_cast<const bool*>(value)) {
    cp_remvar(plainName);
    EngineFree(plainName);
    return;
  }
  if (isNew) {
    // A new record stays out of the list until cp_usrset has accepted it; an existing one is
    // changed in place and keeps its position.
    v = NewVariable(plainName, kind);
  } else {
    FreeValue(v);
  }
  EngineFree(plainName);
  StoreValue(v, kind, value);
  if (NameIs(v, "history") && (kind == VT_NUM || kind == VT_REAL))
    state.HistoryLimit = kind == VT_NUM ? v->Value.Integer : static_cast<int>(v->Value.Real);
  if (NameIs(v, "cpdebug")) {
    state.DebugClasses[dcCshPar] = true;
    ErrorLine("Warning: program not compiled with cshpar debug messages");
  }
  int code = cp_usrset(v, true);
  switch (code) {
    case usOrdinary:
      if (isNew) {
        v->Next = state.Variables;
        state.Variables = v;
      }
      return;
    case usReadOnly:
      ErrorLine(std::string("Error: ") + v->Name + " is a read-only variable.");
      if (wasListed) ErrorLine("cp_vset: Internal Error: it was already there too!!");
      break;
    case usDontRecord:
      if (wasListed)
        ErrorLine(std::string("cp_vset: Internal Error: ") + v->Name + " already there, but 'dont record'");
      break;
    case usSimVariable: {
      // The record has to leave the front end's list before its Next is reused for the simulation
      // list, or the entries behind it would be cut off.
      if (wasListed) Unlink(state.Variables, v);
      TShellVariable*& simulation = *hooks.SimulationVariables;
      if (TShellVariable* existing = Find(simulation, v->Name)) {
        FreeValue(existing);
        existing->Kind = v->Kind;
        // The existing record takes over the value, including any string or list behind it.
        // Clearing the pointer and changing Kind to VT_NUM then lets FreeVariable release the
        // spare record without freeing what was handed over.
        existing->Value = v->Value;
        v->Value.List = nullptr;
        v->Kind = VT_NUM;
        FreeVariable(v);
      } else {
        v->Next = simulation;
        simulation = v;
      }
      return;
    }
    case usNoSimOption:
      if (wasListed) Unlink(state.Variables, v);
      FreeVariable(v);
      return;
    default: ErrorLine("cp_vset: Internal Error: bad US val " + std::to_string(code)); break;
  }
  // A new record that was not kept goes; a listed one stays where it is.
  if (isNew) FreeVariable(v);
}

void cp_remvar(const char* name) {
  TShellVariable* v = Find(state.Variables, name);
  bool listed = v != nullptr;
  // cp_usrset needs a record even for a name that is not listed, so that flags kept outside the
  // list, such as "acct", can still be switched off. The temporary record is freed at the end.
  if (!v) v = NewVariable(name, VT_NUM);
  if (NameIs(v, "cpdebug")) state.DebugClasses[dcCshPar] = false;
  int code = cp_usrset(v, false);
  switch (code) {
    case usOrdinary:
      if (listed) Unlink(state.Variables, v);
      // From here on listed means that the list still holds the record, which decides whether it
      // is freed at the end.
      listed = false;
      break;
    case usReadOnly: ErrorLine(std::string("Error: ") + v->Name + " is read-only."); break;
    case usDontRecord: break;
    case usSimVariable:
      if (hooks.SimulationVariables) {
        TShellVariable*& simulation = *hooks.SimulationVariables;
        if (TShellVariable* existing = Find(simulation, v->Name)) {
          Unlink(simulation, existing);
          FreeVariable(existing);
        }
      }
      if (listed) Unlink(state.Variables, v);
      listed = false;
      break;
    default: ErrorLine("cp_remvar: Internal Error: US val " + std::to_string(code)); break;
  }
  // A record still in the list stays alive there.
  if (!listed) FreeVariable(v);
}

// Reads a front-end variable as the requested kind, and answers false when it is missing or has no
// conversion to that kind. A missing Boolean also writes false; other failures leave value
// untouched. bufferSize matters for strings alone, which are cut to fit. A list is handed out as
// the variable's own items, so the caller must not free them or use them after the variable
// changes.
bool cp_getvar(const char* name, int kind, void* value, std::size_t bufferSize) {
  const TShellVariable* v = name ? Find(state.Variables, name) : nullptr;
  if (!v) {
    if (kind == VT_BOOL && value) *static_cast<bool*>(value) = false;
    return false;
  }
  if (v->Kind == kind) {
    switch (kind) {
      case VT_BOOL: *static_cast<bool*>(value) = true; return true;
      case VT_NUM: *static_cast<int*>(value) = v->Value.Integer; return true;
      case VT_REAL: *static_cast<double*>(value) = v->Value.Real; return true;
      case VT_STRING: CopyToBuffer(PlainString(v->Value.String), value, bufferSize); return true;
      case VT_LIST: *static_cast<TShellVariable**>(value) = v->Value.List; return true;
      default: ErrorLine("cp_getvar: Internal Error: bad var type " + std::to_string(kind) + "."); return false;
    }
  }
  // Converting a real to an integer cuts toward zero: 2.7 gives 2 and -2.7 gives -2.
  if (kind == VT_NUM && v->Kind == VT_REAL) {
    *static_cast<int*>(value) = static_cast<int>(std::trunc(v->Value.Real));
    return true;
  }
  if (kind == VT_REAL && v->Kind == VT_NUM) {
    *static_cast<double*>(value) = v->Value.Integer;
    return true;
  }
  if (kind == VT_STRING && v->Kind == VT_NUM) {
    CopyToBuffer(std::to_string(v->Value.Integer), value, bufferSize);
    return true;
  }
  if (kind == VT_STRING && v->Kind == VT_REAL) {
    CopyToBuffer(FormatFloat15(v->Value.Real), value, bufferSize);
    return true;
  }
  return false;
}

// Gives the value as new words for the caller to free. Nested lists are flattened, since the words
// of each item are appended to one chain, and an empty list gives null.
wordlist* cp_varwl(const TShellVariable* v) {
  switch (v->Kind) {
    case VT_BOOL: return NewWordFrom(v->Value.Boolean ? "true" : "false");
    case VT_NUM: return NewWordFrom(std::to_string(v->Value.Integer).c_str());
    case VT_REAL: return NewWordFrom(FormatGeneral(v->Value.Real, 6).c_str());
    case VT_STRING: {
      char* plain = Unquote(v->Value.String ? v->Value.String : "");
      wordlist* w = NewWord();
      // The unquoted text becomes the word's own storage, so it is not freed here.
      w->Word = plain;
      return w;
    }
    case VT_LIST: {
      wordlist* words = nullptr;
      for (const TShellVariable* e = v->Value.List; e; e = e->Next) words = AppendWordList(words, cp_varwl(e));
      return words;
    }
    default: ErrorLine("cp_varwl: Internal Error: bad variable type " + std::to_string(v->Kind)); return nullptr;
  }
}

namespace {
// One element or value text: a real when it reads as a number, else a string.
TShellVariable* ValueFromText(const char* name, const char* text) {
  // Whole numbers such as 5 become reals too, which is why SetCommand has no case for VT_NUM.
  const char* cursor = text;
  if (std::optional<double> number = ParseNumber(cursor, false)) {
    TShellVariable* v = NewVariable(name, VT_REAL);
    v->Value.Real = *number;
    return v;
  }
  TShellVariable* v = NewVariable(name, VT_STRING);
  v->Value.String = CopyString(text);
  return v;
}

bool WordIs(const wordlist* w, const char* text) { return w && w->Word && std::strcmp(w->Word, text) == 0; }
}  // namespace

// Accepts a bare name, which becomes a true Boolean, and name=value with the equals sign joined to
// either side, both or neither. Each record is pushed in front, so "a = 1 b" gives b and then a.
// The caller frees the list; a null result means an error or no words.
TShellVariable* ParseSetCommand(const wordlist* words) {
  TShellVariable* result = nullptr;
  // Discards the records parsed so far, so a mistake late in the command keeps the earlier
  // settings from being applied as well.
  auto fail = [&](const std::string& message) {
    ErrorLine(message);
    FreeVariableList(result);
    return nullptr;
  };
  const wordlist* w = words;
  while (w) {
    char* name = Unquote(w->Word ? w->Word : "");
    std::string valueText;
    bool hasValue = false;
    w = w->Next;
    if (char* eq = std::strchr(name, '=')) {
      *eq = '\0';
      valueText = eq + 1;
      hasValue = true;
      // The word ended in "=", as in "x= 5", so the value is the next word.
      if (valueText.empty()) {
        if (!w) {
          std::string message = std::string("Error:  ") + name + " equals what?.";
          EngineFree(name);
          return fail(message);
        }
        valueText = w->Word;
        w = w->Next;
      }
    } else if (w && w->Word && w->Word[0] == '=') {
      hasValue = true;
      if (w->Word[1]) {
        valueText = w->Word + 1;
        w = w->Next;
      } else {
        w = w->Next;
        if (!w) {
          EngineFree(name);
          return fail("Error: bad set form.");
        }
        valueText = w->Word;
        w = w->Next;
      }
    }
    TShellVariable* v = nullptr;
    if (!hasValue) {
      v = NewVariable(name, VT_BOOL);
      v->Value.Boolean = -1;
    } else {
      char* unquoted = Unquote(valueText.c_str());
      // Only a word that is exactly "(" opens a list, so the parentheses have to stand apart from
      // the items.
      bool isList = std::strcmp(unquoted, "(") == 0;
      if (isList) {
        v = NewVariable(name, VT_LIST);
        TShellVariable* last = nullptr;
        int depth = 1;
        for (; w; w = w->Next) {
          // Depth serves to find the matching ")"; inner parentheses stay as string items. "( 1 (
          // 2 ) 3 )" gives one flat list of 1, "(", 2, ")" and 3.
          if (WordIs(w, "(")) ++depth;
          if (WordIs(w, ")") && --depth == 0) break;
          TShellVariable* e = ValueFromText(nullptr, w->Word ? w->Word : "");
          if (last) last->Next = e;
          else v->Value.List = e;
          last = e;
        }
        // The words ran out before the closing parenthesis. Freeing v also frees the items already
        // attached to it.
        if (!w) {
          FreeVariable(v);
          EngineFree(unquoted);
          EngineFree(name);
          return fail("Error: bad set form.");
        }
        w = w->Next;
      } else {
        v = ValueFromText(name, unquoted);
      }
      EngineFree(unquoted);
    }
    EngineFree(name);
    v->Next = result;
    result = v;
  }
  return result;
}

void SetCommand(const wordlist* words) {
  if (!words) {
    PrintVariables();
    return;
  }
  TShellVariable* list = ParseSetCommand(words);
  // The parsed list is in reverse word order, so for "a=1 a=2" the second setting is stored first
  // and the value 1 remains.
  for (TShellVariable* v = list; v; v = v->Next) {
    bool flag = true;
    switch (v->Kind) {
      case VT_BOOL: cp_vset(v->Name, VT_BOOL, &flag); break;
      case VT_REAL: cp_vset(v->Name, VT_REAL, &v->Value.Real); break;
      case VT_STRING: cp_vset(v->Name, VT_STRING, v->Value.String); break;
      case VT_LIST:
        cp_vset(v->Name, VT_LIST, v->Value.List);
        v->Value.List = nullptr;  // taken over by the variable
        break;
      default: break;
    }
  }
  FreeVariableList(list);
}

namespace {
// Borrows the variable: the lists own theirs, and PrintVariables frees the ones made for printing.
struct TListedVariable {
  const TShellVariable* Variable;
  char Mark;  // ' ' front end, '*' plot, '+' simulation
};

// Decides which of several equal names sorts first and is therefore the one printed: front end,
// then plot, then simulation.
int MarkRank(char mark) { return mark == ' ' ? 0 : mark == '*' ? 1 : 2; }

int CompareListed(const void* a, const void* b) {
  const auto* x = static_cast<const TListedVariable*>(a);
  const auto* y = static_cast<const TListedVariable*>(b);
  // A name compared with one it starts with counts as equal.
  if (int byName = CiCompare(x->Variable->Name, y->Variable->Name)) return byName;
  return MarkRank(x->Mark) - MarkRank(y->Mark);
}

constexpr const char* kPlotVariables[] = {"curplotdate", "curplotname", "curplottitle", "curplot", "plots"};
}  // namespace

void PrintVariables() {
  std::vector<TListedVariable> entries;
  // Variables built just for this listing. They have to live until the printing is over, because
  // entries and previous point into them.
  std::vector<TShellVariable*> made;
  for (const TShellVariable* v = state.Variables; v; v = v->Next) entries.push_back({v, ' '});
  if (Plots().CurrentPlot)
    for (const char* name : kPlotVariables) {
      bool owned = false;
      if (TShellVariable* v = LookupSpecialVariable(name, owned)) {
        entries.push_back({v, '*'});
        if (owned) made.push_back(v);
      }
    }
  if (hooks.SimulationVariables)
    for (const TShellVariable* v = *hooks.SimulationVariables; v; v = v->Next) entries.push_back({v, '+'});
  QuickSort(entries.data(), entries.size(), sizeof(TListedVariable), CompareListed);
  const char* previous = nullptr;
  for (const TListedVariable& e : entries) {
    // After sorting, equal names stand together and the first has the best rank. The value printed
    // below is looked up in that same order, so mark and value come from the same source.
    if (previous && CiEqual(previous, e.Variable->Name)) continue;
    previous = e.Variable->Name;
    std::string line = std::string(1, e.Mark) + " " + e.Variable->Name;
    if (e.Variable->Kind != VT_BOOL) {
      wordlist* words = EvaluateVariableReference(e.Variable->Name);
      std::string text;
      WordListToString(words, text);
      FreeWordList(words);
      line += e.Variable->Kind == VT_LIST ? "\t( " + text + " )" : "\t" + text;
    }
    EngineMessages().WriteSim(line + "\n", true);
  }
  for (TShellVariable* v : made) FreeVariable(v);
}

namespace {
bool IsReferenceChar(char c) {
  // The test for a null character is needed because strchr also finds the terminator, which would
  // count the end of a word as part of a reference. Since "$" is in the set, "$$" is read as the
  // reference "$".
  return IsAlnum(static_cast<unsigned char>(c)) || (c && std::strchr("$-_<#?@.()[]&", c));
}

// Leading decimal digits, saturated; 0 when there are none.
int LeadingNumber(const char*& p) {
  long long n = 0;
  for (; IsDigit(static_cast<unsigned char>(*p)); ++p)
    if (n < 1000000000LL) n = n * 10 + (*p - '0');
  return static_cast<int>(n);
}

// Words lower to upper (from 1, reversed when lower is greater): only the
// words that exist are kept.
wordlist* ApplyRange(wordlist* words, const char* range) {
  // The text may still end in "]", as parsing stops at the first character that is neither digit
  // nor the one dash. "2-3]" gives 2 to 3, "2-" runs to the last word, and "2" gives the second
  // word alone.
  const char* p = range;
  const int lower = LeadingNumber(p);
  int upper = lower;
  if (*p == '-') {
    ++p;
    upper = IsDigit(static_cast<unsigned char>(*p)) ? LeadingNumber(p) : WordListLength(words);
  }
  // WordListRange counts from 0, so words 2 to 3 are asked for as 1 to 2.
  return WordListRange(words, lower - 1, upper - 1);
}

TShellVariable* FindAnywhere(const char* name, bool& owned) {
  // A variable found in the front end's list stays the list's; the special lookup sets owned for
  // itself.
  owned = false;
  if (TShellVariable* v = Find(state.Variables, name)) return v;
  return LookupSpecialVariable(name, owned);
}

TShellVariable* RealVariable(const char* name, double value) {
  TShellVariable* v = NewVariable(name, VT_REAL);
  v->Value.Real = value;
  return v;
}

TShellVariable* StringVariable(const char* name, const std::string& text) {
  TShellVariable* v = NewVariable(name, VT_STRING);
  v->Value.String = CopyString(text.c_str());
  return v;
}

double RealPart(const TDataVector* vector, int i) {
  return vector->IsComplex() ? vector->ComplexData[static_cast<std::size_t>(i)].Real
                             : vector->RealData[static_cast<std::size_t>(i)];
}
}  // namespace

// Builds variables that are not stored in the front end's list, trying "&" vector names first,
// then plot texts, then the simulation's list. When owned comes back true the caller frees the
// result. It is true for a null result as well, which FreeVariable accepts.
TShellVariable* LookupSpecialVariable(const char* name, bool& owned) {
  owned = true;
  if (name[0] == '&') {
    TDataVector* vector = GetVector(name + 1);
    if (!vector) return nullptr;
    if (vector->ListNext) ErrorLine("Warning: Only one vector may be accessed with the $& notation.");
    // A single element gives a plain number; any other length gives a list, which is empty for
    // length 0.
    if (vector->Length == 1) return RealVariable(name + 1, RealPart(vector, 0));
    TShellVariable* list = NewVariable(name + 1, VT_LIST);
    // Appending through the tail pointer keeps the items in the vector's order.
    TShellVariable** tail = &list->Value.List;
    for (int i = 0; i < vector->Length; ++i) {
      *tail = RealVariable(nullptr, RealPart(vector, i));
      tail = &(*tail)->Next;
    }
    return list;
  }
  if (TPlot* current = Plots().CurrentPlot) {
    if (CiEqual(name, "curplotname")) return StringVariable(name, current->Name);
    if (CiEqual(name, "curplottitle")) return StringVariable(name, current->Title);
    if (CiEqual(name, "curplotdate")) return StringVariable(name, current->Date);
    if (CiEqual(name, "curplot")) return StringVariable(name, current->TypeName);
    if (CiEqual(name, "plots")) {
      TShellVariable* list = NewVariable(name, VT_LIST);
      // Oldest first: each plot goes in front of the ones after it.
      for (TPlot* p = Plots().PlotList; p; p = p->Next) {
        TShellVariable* item = StringVariable(nullptr, p->TypeName);
        item->Next = list->Value.List;
        list->Value.List = item;
      }
      return list;
    }
  }
  TShellVariable* simulation = hooks.SimulationVariables ? Find(*hooks.SimulationVariables, name) : nullptr;
  if (!simulation) return nullptr;
  // The simulation's own list is returned without a copy, so owned is false. Copying just the
  // record would share the items, and freeing that copy would destroy them.
  if (simulation->Kind == VT_LIST) {
    owned = false;
    return simulation;
  }
  TShellVariable* copy = NewVariable(simulation->Name, simulation->Kind);
  copy->Value = simulation->Value;
  // The string needs its own copy for the same reason: the caller's FreeVariable will release it.
  if (simulation->Kind == VT_STRING) copy->Value.String = CopyString(simulation->Value.String);
  return copy;
}

// Evaluates a reference given without its leading "$" and returns new words for the caller. "#x"
// gives a count, "?x" gives 1 or 0 for whether x exists, and empty text gives "$" itself. An
// unknown variable is reported and gives null.
wordlist* EvaluateVariableReference(const char* text) {
  std::string reference = text ? text : "";
  for (char& c : reference) c = ClearQuoteBit(c);
  std::string name = reference, range;
  const bool hasRange = name.find('[') != std::string::npos;
  if (hasRange) {
    // "x[2-3]" splits into the name "x" and the range "2-3]"; ApplyRange ignores the bracket.
    range = name.substr(name.find('[') + 1);
    name.erase(name.find('['));
  }
  if (name.empty()) return NewWordFrom("$");
  if (name[0] == '#') {
    bool owned = false;
    TShellVariable* v = FindAnywhere(name.c_str() + 1, owned);
    if (!v) {
      ErrorLine("Error: " + name.substr(1) + ": no such variable.");
      return nullptr;
    }
    // A Boolean counts 0, a number or string 1, and a list the number of its items.
    int count = v->Kind == VT_BOOL || v->Kind == VT_LIST ? 0 : 1;
    if (v->Kind == VT_LIST)
      for (const TShellVariable* e = v->Value.List; e; e = e->Next) ++count;
    if (owned) FreeVariable(v);
    return NewWordFrom(std::to_string(count).c_str());
  }
  if (name == "$") return NewWordFrom("Process ID not available\r");
  if (name[0] == '?') {
    bool owned = false;
    TShellVariable* v = FindAnywhere(name.c_str() + 1, owned);
    if (owned) FreeVariable(v);
    return NewWordFrom(v ? "1" : "0");
  }
  bool owned = false;
  bool useRange = hasRange;
  TShellVariable* v = Find(state.Variables, name.c_str());
  if (!v && IsDigit(static_cast<unsigned char>(name[0]))) {
    // $2: the second argument word of a script call.
    v = Find(state.Variables, "argv");
    range = name;
    useRange = true;
  }
  if (!v) {
    // The whole reference is passed on, brackets included, so they are left to that lookup and the
    // range is not applied here.
    v = LookupSpecialVariable(reference.c_str(), owned);
    useRange = false;
  }
  if (!v) {
    ErrorLine("Error: " + name + ": no such variable.");
    return nullptr;
  }
  wordlist* words = cp_varwl(v);
  if (owned) FreeVariable(v);
  return useRange ? ApplyRange(words, range.c_str()) : words;
}

// Takes over the word list, expands the references in it and returns the possibly different head.
// If a reference at the start of a word cannot be evaluated, the whole list is freed and null is
// returned, so the caller must not use the old pointer afterwards.
wordlist* SubstituteVariables(wordlist* words) {
  for (wordlist* w = words; w; w = w->Next) {
    // Searching resumes behind the inserted text, so a "$" that came out of a value is not
    // expanded again.
    std::size_t from = 0;
    while (w->Word) {
      const std::string word = w->Word;
      const std::size_t dollar = word.find('$', from);
      if (dollar == std::string::npos) break;
      std::size_t end = dollar + 1;
      while (end < word.size() && IsReferenceChar(word[end])) ++end;
      const std::string prefix = word.substr(0, dollar), suffix = word.substr(end);
      wordlist* result = EvaluateVariableReference(word.substr(dollar + 1, end - dollar - 1).c_str());
      if (!result && prefix.empty()) {
        FreeWordList(words);
        return nullptr;
      }
      // After a prefix an unknown variable counts as empty text, so "a$none" becomes "a".
      if (!result) result = NewWordFrom("");
      if (!prefix.empty()) {
        // The prefix joins the first result word and the suffix the last. With x a list of p and
        // q, "a$x/b" becomes "ap" and "q/b".
        std::string first = prefix + (result->Word ? result->Word : "");
        EngineFree(result->Word);
        result->Word = CopyString(first.c_str());
      }
      wordlist* last = result;
      while (last->Next) last = last->Next;
      // Measured before the suffix is added: in that example from is 1, and the search goes on at
      // "/b".
      from = std::strlen(last->Word ? last->Word : "");
      std::string tail = std::string(last->Word ? last->Word : "") + suffix;
      EngineFree(last->Word);
      last->Word = CopyString(tail.c_str());
      // Has to be noted before the splice, which replaces the node that words points to. The new
      // head is then found by walking back.
      const bool first = w == words;
      w = SpliceWordList(w, result);
      if (first) {
        words = w;
        while (words->Prev) words = words->Prev;
      }
    }
  }
  return words;
}

// Frees the records without calling cp_usrset, so flags set through variables keep their values;
// ResetVariableFlags does the opposite.
void ClearVariables() {
  FreeVariableList(state.Variables);
  state.Variables = nullptr;
}

void ResetVariableFlags() {
  // The list pointer lives in the same object as the flags, so it has to be saved before the
  // assignment clears it.
  TShellVariable* kept = state.Variables;
  state = VariablesState{};
  state.Variables = kept;
}
