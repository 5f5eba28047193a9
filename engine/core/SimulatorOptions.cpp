/*
 * Takes options by name and routes each to one of three places: the simulation's KeepLastSetup
 * flag, a listing switch of the run state, or a typed parameter of the current task's options job.
 * SetDeckOptions turns option cards into shell variables, marks names nobody takes on the card
 * itself, and sends the rest through if_option. InstallOptionCommand connects the command language
 * to the same function, so both roads share its lookup, type conversion and messages. The options
 * job is looked up afresh through the current simulation, which must therefore be in place first.
 */
#include "SimulatorOptions.h"

#include <memory>
#include <string>
#include <vector>

#include "CardReader.h"
#include "CommandWords.h"
#include "DeckReader.h"
#include "EngineReferences.h"
#include "Simulation.h"
#include "SymbolTable.h"
#include "TAbstractCircuit.h"
#include "TAbstractJob.h"
#include "TValue.h"
#include "Variables.h"
#include "runtime/EngineRunState.h"
#include "runtime/Quote.h"
#include "runtime/Wordlist.h"

namespace {
// Without a current simulation there is no error file to write to, and the text is dropped
// silently.
void SimulationErrorLine(const std::string& text) {
  if (TAbstractSimulation* simulation = CurrentSimulation()) simulation->WriteErrorLine(text);
}

// Returns the address of the flag in the run state, or null for any other name. if_option writes
// through it, while UntakenOptionMessage uses it only to test whether the name is a listing
// switch.
bool* ListingSwitch(const char* name) {
  TListingOptions& listing = EngineRunState().Listing;
  struct TRow {
    const char* Name;
    bool* Switch;
  } const rows[] = {{"acct", &listing.Acct}, {"list", &listing.List},     {"node", &listing.Node},
                    {"opts", &listing.Opts}, {"nopage", &listing.NoPage}, {"nomod", &listing.NoMod}};
  for (const TRow& row : rows)
    if (CiEqual(name, row.Name)) return row.Switch;
  return nullptr;
}

// N is deduced from the array argument, so the lists below can grow without a separate count.
template <std::size_t N>
bool IsOneOf(const char* name, const char* const (&names)[N]) {
  for (const char* n : names)
    if (CiEqual(name, n)) return true;
  return false;
}

// Names if_option answers with a message of its own when no row takes them.
const char* const kUnsupportedOptions[] = {"itl3", "itl5", "lvltim", "maxord", "method"};
const char* const kObsoleteOptions[] = {"limpts", "limtim", "lvlcod"};

// Finds the first row that has this keyword and may be set. A known row without ptSet, such as
// "itl3", gives null just as an unknown name does; the callers tell the two apart themselves.
const TParameterDescriptor* SettableRow(const TAbstractJob* options, const char* name) {
  const TParameterDescriptor* rows = options->GetParamTable();
  for (int32_t i = 0; i < options->GetParamCount(); ++i)
    if (rows[i].Keyword && (rows[i].TypeFlags & ptSet) && CiEqual(rows[i].Keyword, name)) return &rows[i];
  return nullptr;
}

// What an option card says of a name that no option takes, as the second
// pass's option reader words it: a row that is known but not implemented
// warns, a name of no row is an error (".option scale=1u" would otherwise
// be dropped without a word, and every MOS current come out wrong). Empty
// for a name that is taken or that if_option reports itself.
std::string UntakenOptionMessage(const TAbstractJob* options, const char* name) {
  // No message is given without an options job, because if_option reports that case. The remaining
  // names here are those that if_option takes or words a message for, so a name is not reported
  // twice.
  if (!options || CiEqual(name, "KeepLastSetup") || ListingSwitch(name) || SettableRow(options, name) ||
      IsOneOf(name, kUnsupportedOptions) || IsOneOf(name, kObsoleteOptions))
    return {};
  // Only rows with neither ask nor set count as not implemented: "numdgt" gets the warning. A row
  // that can only be asked, such as "totiter", falls through to the error, as does a name without
  // a row.
  const TParameterDescriptor* rows = options->GetParamTable();
  for (int32_t i = 0; i < options->GetParamCount(); ++i)
    if (rows[i].Keyword && CiEqual(rows[i].Keyword, name) && (rows[i].TypeFlags & ptAskSet) == 0)
      return std::string(" Warning: ") + name + " not yet implemented - ignored ";
  return " Error: unknown option - ignored";
}

const char* GivenKindWord(int kind) {
  switch (kind) {
    case VT_BOOL: return "boolean";
    case VT_NUM: return "integer";
    case VT_REAL: return "real";
    case VT_STRING: return "string";
    case VT_LIST: return "list";
    default: return "something strange";
  }
}

// Expects the flags already masked with ptKindMask; with the ask or set bits still in place no
// case would match.
const char* ExpectedKindWord(uint32_t base) {
  switch (base) {
    case ptFlag: return "flag";
    case ptInteger: return "integer";
    case ptReal: return "real";
    case ptString: return "string";
    default: return "something strange";
  }
}

TAbstractJob* OptionsJob() {
  auto* simulation = dynamic_cast<TSimulation*>(CurrentSimulation());
  TAbstractTask* task = simulation ? simulation->GetTask() : nullptr;
  // While a deck is still being read the finished task may not exist yet, so options then go to
  // the task under construction.
  if (!task && simulation) task = simulation->GetTaskBeingBuilt();
  TAbstractJob* options = task ? task->GetOptions() : nullptr;
  // The type index is checked because the callers walk this job's parameter table as option rows.
  return options && options->GetTypeIndex() == jtOptions ? options : nullptr;
}

// The value the row's base type takes from the given kind; none for a
// combination that does not fit.
std::unique_ptr<TAbstractValue> OptionValue(uint32_t base, int kind, const void* value) {
  // The kind decides how the untyped pointer is read, so kind and value must agree, and value must
  // not be null; if_option checks the latter. Numbers convert both ways: 50 for a real option
  // becomes 50.0, and 2.9 for an integer option is cut to 2. Text fits only string options,
  // besides flags.
  switch (base) {
    case ptFlag:
      switch (kind) {
        case VT_BOOL: return std::make_unique<TIntegerValue>(*static_cast<const bool*>(value) ? 1 : 0);
        case VT_NUM: return std::make_unique<TIntegerValue>(*static_cast<const int*>(value));
        case VT_REAL: return std::make_unique<TIntegerValue>(static_cast<int>(*static_cast<const double*>(value)));
        default: return std::make_unique<TIntegerValue>(1);
      }
    case ptInteger:
      if (kind == VT_NUM) return std::make_unique<TIntegerValue>(*static_cast<const int*>(value));
      if (kind == VT_REAL) return std::make_unique<TIntegerValue>(static_cast<int>(*static_cast<const double*>(value)));
      return nullptr;
    case ptReal:
      if (kind == VT_REAL) return std::make_unique<TRealValue>(*static_cast<const double*>(value));
      if (kind == VT_NUM) return std::make_unique<TRealValue>(*static_cast<const int*>(value));
      return nullptr;
    case ptString:
      if (kind == VT_STRING) return std::make_unique<TStringValue>(static_cast<const char*>(value));
      return nullptr;
    default: return nullptr;
  }
}
}  // namespace

// The result says whether the name was dealt with, not whether a value was stored: names reported
// as unsupported or obsolete also return true, and so does a value the circuit refused. The checks
// run from the special names to the options job, so the first two groups work even when no task or
// circuit exists.
bool if_option(TAbstractCircuit* circuit, const char* name, int kind, const void* value) {
  if (!name) return false;
  if (CiEqual(name, "KeepLastSetup")) {
    // Only the text False turns the flag off; the bare name turns it on.
    bool keep = !(kind == VT_STRING && value && CiEqual(static_cast<const char*>(value), "False"));
    if (auto* simulation = dynamic_cast<TSimulation*>(CurrentSimulation())) simulation->SetKeepLastSetup(keep);
    return true;
  }
  // Naming the switch is enough to turn it on; the value is not read.
  if (bool* listing = ListingSwitch(name)) {
    *listing = true;
    return true;
  }
  TAbstractJob* options = OptionsJob();
  if (!options) {
    SimulationErrorLine("Warning: Internal error options line not parsed");
    return false;
  }
  // This copy, cut to 255 characters, serves the messages only; the lookup uses the name as given.
  // Subtracting 32 maps ASCII 'a' (97) to 'A' (65).
  std::string upper = std::string(name).substr(0, 255);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);

  // The settable rows are tried before the two lists, so a listed name such as "maxord", which has
  // a settable row in the options table, is stored and not reported as unsupported.
  const TParameterDescriptor* row = SettableRow(options, name);
  if (!row) {
    if (IsOneOf(name, kUnsupportedOptions)) {
      SimulationErrorLine("Warning: OPTION " + upper + " is currently unsupported.");
      return true;
    }
    if (IsOneOf(name, kObsoleteOptions)) {
      SimulationErrorLine("Warning: OPTION " + upper + " is obsolete.");
      return true;
    }
    return false;
  }

  // Strips the ask and set bits, leaving the kind that OptionValue and ExpectedKindWord switch on.
  uint32_t base = row->TypeFlags & ptKindMask;
  if (base != ptFlag && base != ptInteger && base != ptReal && base != ptString) {
    SimulationErrorLine("Error: if_option bad option type " + std::to_string(row->TypeFlags));
    return false;
  }
  // A null value, which is what a list arrives with, ends in the same bad type message as a kind
  // that does not fit.
  std::unique_ptr<TAbstractValue> made = value ? OptionValue(base, kind, value) : nullptr;
  if (!made) {
    SimulationErrorLine(std::string("Error: Bad type (") + GivenKindWord(kind) + ") given for " +
                        ExpectedKindWord(base) + " option " + upper);
    // A bare name arrives as a boolean, so "reltol 1e-4" written without the equals sign leads
    // here, and the note points to the likely cause.
    if (kind == VT_BOOL) SimulationErrorLine("NOTE: An = must be used to separate option and value.");
    return false;
  }
  // Comes after the type check, so that a badly typed value is reported even when no circuit
  // exists.
  if (!circuit) {
    SimulationErrorLine("Error: Simulation parameter '" + upper + "' can't be set until");
    SimulationErrorLine("a circuit has been loaded.");
    return true;
  }
  // The value object stays owned here and is freed on return. The options job may correct it in
  // place, which is harmless because it was made for this call alone.
  if (int32_t code = circuit->SetAnalysisParam(options, row->Id, made.get()))
    ReportErrorCode(code, "setAnalysisParm(options)");
  return true;
}

void SetDeckOptions(TSimulation* simulation, TCard* optionCards) {
  // The cards were taken out newest first; later assignments win.
  std::vector<TCard*> cards;
  for (TCard* card = optionCards; card; card = card->Next) cards.push_back(card);
  TAbstractCircuit* circuit = simulation ? simulation->GetCircuit() : nullptr;
  for (auto it = cards.rbegin(); it != cards.rend(); ++it) {
    // Skips leading blanks and then the card's first word, so ".options reltol=1e-4 acct" leaves "
    // reltol=1e-4 acct" for the lexer. A card without text gives an empty string.
    const char* text = (*it)->Text ? (*it)->Text : "";
    while (*text == ' ' || *text == '\t') ++text;
    while (*text && *text != ' ' && *text != '\t') ++text;
    wordlist* words = LexCommandLine(text);
    StripWordList(words);
    TShellVariable* assignments = words ? ParseSetCommand(words) : nullptr;
    FreeWordList(words);
    std::vector<TShellVariable*> inOrder;
    // Inserting at the front reverses the parsed list, so assignments are applied in the order in
    // which they stand on the card.
    for (TShellVariable* v = assignments; v; v = v->Next) inOrder.insert(inOrder.begin(), v);
    // The simulation keeps them, in card order, for the variable listing.
    TShellVariable** tail = simulation ? &simulation->OptionVariableList() : nullptr;
    while (tail && *tail) tail = &(*tail)->Next;
    for (TShellVariable* v : inOrder) {
      bool yes = true;
      // The job is fetched for each variable because this check needs its table. The message goes
      // onto the card, and if_option is skipped; the variable still joins the simulation's list
      // below.
      if (const std::string message = UntakenOptionMessage(OptionsJob(), v->Name); !message.empty()) {
        AppendCardError(*it, message);
        continue;
      }
      switch (v->Kind) {
        case VT_BOOL: if_option(circuit, v->Name, VT_BOOL, &yes); break;
        case VT_NUM: if_option(circuit, v->Name, VT_NUM, &v->Value.Integer); break;
        case VT_REAL: if_option(circuit, v->Name, VT_REAL, &v->Value.Real); break;
        case VT_STRING: if_option(circuit, v->Name, VT_STRING, v->Value.String ? v->Value.String : ""); break;
        default: if_option(circuit, v->Name, VT_LIST, nullptr); break;
      }
    }
    // From here the simulation's list holds the variables. tail is the address of the final null
    // link, so appending needs no special case for an empty list.
    if (tail) {
      for (TShellVariable* v : inOrder) {
        // The old links run the other way and have to be cut. For a card with a, b, c the parsed
        // list is c, b, a; without this reset c would still point to b, and the joined list would
        // loop.
        v->Next = nullptr;
        *tail = v;
        tail = &v->Next;
      }
    } else {
      // Nobody keeps the variables without a simulation. Their original links are untouched on
      // this branch, so freeing from the head reaches them all.
      FreeVariableList(assignments);
    }
  }
}

// From this call on, options set through the variable code reach if_option. The hook looks up
// simulation and circuit each time it runs, so it can be installed before either exists.
void InstallOptionCommand() {
  VariableHooks().IfOption = [](const char* name, int kind, const void* value) {
    // While the deck is read (a .set card) the circuit being built takes it.
    TAbstractSimulation* simulation = CurrentSimulation();
    TAbstractCircuit* circuit = simulation ? simulation->GetCircuit() : nullptr;
    if (!circuit && simulation) circuit = CurrentCircuit();
    return if_option(circuit, name, kind, value);
  };
}
