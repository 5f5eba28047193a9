/*
 * Reads E and G source cards into device instances, in either the SPICE form with four nodes and a
 * gain or the PSpice form with two nodes and a keyword. Both entry points pass a record of their
 * letter to ParseSourceCard, which looks up the device types, decides the form from the card's
 * fourth token and calls the matching parser. Each parser reads name and nodes, makes the instance
 * on a default model, binds the nodes and then sets parameters by name. Errors are appended to the
 * card rather than returned, and an instance made before a later error is not removed here.
 */
#include "PSpiceSourceCards.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CardReader.h"
#include "DeckReader.h"
#include "DeviceCards.h"
#include "EngineReferences.h"
#include "ModelCards.h"
#include "NumberReader.h"
#include "ResultCodes.h"
#include "SymbolTable.h"
#include "TAbstractCircuit.h"
#include "TAbstractSimulation.h"
#include "TAbstractSimulator.h"
#include "TAbstractVariable.h"
#include "TValue.h"
#include "TextCompare.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"

namespace {
// POLY has to stay first: IsPSpiceSourceCard leaves out entry 0 for G cards.
const char* const kEForms[] = {"POLY", "VALUE", "TABLE", "LAPLACE", "FREQ", "CHEBYSHEV"};

// The twins differ in their letter, their types and their default models.
struct TSourceLetter {
  char Letter;
  const char* SpiceType;
  const char* PSpiceType;
  TDefaultModelSlot SpiceSlot, PSpiceSlot;
  const char* Kind;  // named in the refusal of the CHEBYSHEV form
};
// The type names must match the registered ones exactly, including case, because FindDeviceType
// compares them that way.
const TSourceLetter kVcvs = {'E', "VCVS", "PSpice VCVS", dmE, dmE_PSpice, "voltage-controlled voltage source"};
const TSourceLetter kVccs = {'G', "VCCS", "PSpice VCCS", dmG, dmG_PSpice, "voltage-controlled current source"};


// The steps build on each other: the nodes are read before the instance exists, so a bad node ends
// the card without leaving a device behind. Once the instance is there, later errors are noted on
// the card and the device stays.
void ParseSpiceForm(const TSourceLetter& letter, int32_t type, TAbstractCircuit* circuit, TSymbolTable* table,
                    TCard* card) {
  if (!DeviceTypeAvailable(type)) return AppendCardError(card, UnavailableDeviceTypeText(letter.SpiceType) + "\r");
  TCardReader reader(card, circuit, table);
  int line = card->LineNumber;
  char* name = reader.Name();
  TNode* nodes[4] = {};
  for (TNode*& node : nodes) {
    int code = 0;
    node = reader.ReadNode(code);
    if (code) return AppendCardError(card, FormatErrorTextString(code));
  }
  TAbstractDeviceModel* model = DefaultModel(circuit, table, letter.SpiceSlot, type, card);
  if (!model) return;
  TAbstractDeviceInstance* instance = nullptr;
  int code = circuit->NewInstance(model, instance, line, name);
  // A second card of the same name leaves the first one's device as it was.
  if (code == rcAlreadyExists) return AppendCardError(card, FormatErrorTextString(code));
  // Other codes are noted, and reading goes on if an instance was made all the same.
  if (code != 0) AppendCardError(card, FormatErrorTextString(code));
  if (!instance) return;
  // Terminals are numbered from 1, the array from 0. A failed binding is noted and the remaining
  // nodes are still bound.
  for (int i = 0; i < 4; ++i)
    if (int bind = circuit->BindNode(instance, i + 1, nodes[i])) AppendCardError(card, FormatErrorTextString(bind));
  bool leading = false;
  std::unique_ptr<TAbstractValue> gain;
  // This call also moves the reader's cursor through the rest of the card. It fills gain and sets
  // leading when a value stands there without a name; gain is owned here and released on return.
  AppendCardError(card, ParseInstanceParameters(reader.Cursor, circuit, type, line, table, leading, gain, instance));
  if (!leading) return AppendCardError(card, std::string("No gain specified for ") + name);
  if (int set = SetInstanceParamByName("gain", gain.get(), circuit, instance, type))
    AppendCardError(card, FormatErrorTextString(set));
}

// The (x, y) pairs of a TABLE or the (f, a, b) rows of a FREQ form, read
// while numbers follow; the first word that is not a number is left for the
// caller, and an incomplete last group is dropped. Sorted by the first value.
std::unique_ptr<TAbstractValue> ReadSourceTable(const char*& cursor, bool triples) {
  std::unique_ptr<TAbstractValue> result;
  if (triples) result = std::make_unique<TFreqTableDataVectorValue>();
  else result = std::make_unique<TTableDataVectorValue>();
  const int width = triples ? 3 : 2;
  for (;;) {
    SkipCardBlanks(cursor);
    if (!*cursor) break;
    const char* start = cursor;
    double v[3] = {};
    int error = 0;
    std::string errorText;
    // Token mode skips the "=", "(" and "," in front of a number, so "= (0,0) (1,5)" needs no
    // handling of its own and gives the pairs (0,0) and (1,5). The loop stops at the first error,
    // which includes a number out of range.
    for (int i = 0; i < width && error == 0; ++i) v[i] = ReadNumber(cursor, error, errorText, true, true);
    if (error != 0) {
      // Back to the start of the group, not of the failed number: in "(1,2) 3 DELAY" read as
      // pairs, the cursor ends up before the 3.
      cursor = start;
      break;
    }
    if (triples) result->AppendTriple(v[0], v[1], v[2]);
    else result->AppendPair(v[0], v[1]);
    while (*cursor == ' ' || *cursor == '\t' || *cursor == ')' || *cursor == ',') ++cursor;
  }
  // The bounds are the first and last index, both included; an empty table has no valid last
  // index.
  if (result->Count() > 1) result->Sort(0, result->Count() - 1);
  return result;
}

// Moves the cursor to the next "(" or "{"; false at the end of the text.
bool SkipToOpening(const char*& cursor) {
  while (*cursor && *cursor != '(' && *cursor != '{') ++cursor;
  return *cursor != 0;
}

// A LAPLACE transfer function reads the complex frequency "s": a plain
// complex variable of the simulation, made once.
void DeclareLaplaceVariable(TAbstractCircuit* circuit) {
  // Without a circuit, a simulation or a variable list there is nowhere to declare "s", and the
  // call does nothing.
  TAbstractSimulation* simulation = circuit ? circuit->GetSimulation() : nullptr;
  TAbstractVariableList* variables = simulation ? simulation->GetVariables() : nullptr;
  if (!variables) return;
  for (int32_t i = 0; i < variables->Count(); ++i)
    if (variables->Get(i) && CiEqual(variables->Get(i)->NameText(), "s")) return;
  // Reached when no variable has that name in either case, so further LAPLACE cards do not add a
  // second one.
  variables->Add(std::make_unique<TComplexVariable>("s", TComplex{}));
}

// The FREQ form's words before its table: MAG or DB, RAD or DEG, R_I.
void ReadFreqKeywords(TCardReader& reader, TAbstractCircuit* circuit, TAbstractDeviceInstance* instance, int32_t type) {
  while (*reader.Cursor == ' ' || *reader.Cursor == '\t' || *reader.Cursor == '=') ++reader.Cursor;
  std::vector<std::string> words;
  while (*reader.Cursor && *reader.Cursor != '(' && *reader.Cursor != '{') {
    std::string word = reader.Token();
    // An empty word means nothing more can be read; without this test the loop could go round
    // without moving on.
    if (word.empty()) break;
    words.push_back(word);
  }
  auto has = [&](const char* word) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return CiEqual(w, word); });
  };
  auto drop = [&](const char* word) {
    words.erase(std::remove_if(words.begin(), words.end(), [&](const std::string& w) { return CiEqual(w, word); }),
                words.end());
  };
  // Conflicts are settled before any parameter is set. With both MAG and DB present MAG is
  // dropped, so the loop below sees DB and sets the flag to 1; RAD and DEG work alike.
  if (has("MAG") && has("DB")) {
    reader.Append("Magnitude of the frequency response cannot be interpreted as both MAG and DB. Default (DB) used.\r");
    drop("MAG");
  }
  if (has("RAD") && has("DEG")) {
    reader.Append("Phase of the frequency response cannot be interpreted as both RAD and DEG. Default (DEG) used.\r");
    drop("RAD");
  }
  auto set = [&](const char* keyword, int flag) {
    // The value lives on the stack and is gone after the call.
    TIntegerValue value(flag);
    if (int code = SetInstanceParamByName(keyword, &value, circuit, instance, type)) reader.Report(code);
  };
  // Words other than these five are passed over. With no words at all no flag is set, and the
  // instance keeps the values it was made with.
  for (const std::string& word : words) {
    if (CiEqual(word, "MAG") || CiEqual(word, "DB")) set("freq_MagIsDb", has("DB") ? 1 : 0);
    else if (CiEqual(word, "RAD") || CiEqual(word, "DEG")) set("freq_PhaseIsDeg", has("DEG") ? 1 : 0);
    else if (CiEqual(word, "R_I")) set("freq_CmplxIsRect", 1);
  }
}

// The keyword forms share their start: one expression in braces, stored as "value". What follows
// depends on the keyword: pairs for TABLE, a second expression for LAPLACE, rows and an optional
// delay for FREQ.
void ParsePSpiceForm(const TSourceLetter& letter, int32_t type, TAbstractCircuit* circuit, TSymbolTable* table,
                     TCard* card) {
  if (!DeviceTypeAvailable(type)) return AppendCardError(card, UnavailableDeviceTypeText(letter.PSpiceType) + "\r");
  TCardReader reader(card, circuit, table);
  const int line = card->LineNumber;
  char* name = reader.Name();
  TNode* nodes[2] = {};
  for (TNode*& node : nodes) {
    int code = 0;
    node = reader.ReadNode(code);
    if (code) return reader.Report(code);
  }
  TAbstractDeviceModel* model = DefaultModel(circuit, table, letter.PSpiceSlot, type, card);
  if (!model) return;
  TAbstractDeviceInstance* instance = nullptr;
  int code = circuit->NewInstance(model, instance, line, name);
  // This device belongs to an earlier card of the same name, so the function leaves before binding
  // nodes or setting values on it.
  if (code == rcAlreadyExists) return reader.Report(code);
  reader.Report(code);
  if (!instance) return;
  for (int i = 0; i < 2; ++i) reader.Report(circuit->BindNode(instance, i + 1, nodes[i]));
  auto set = [&](const char* keyword, TAbstractValue* value) {
    reader.Report(SetInstanceParamByName(keyword, value, circuit, instance, type));
  };
  // An expression in braces; markNodes tells the circuit it reads nodes.
  auto expression = [&](bool markNodes) {
    int error = 0;
    std::string errorText;
    std::unique_ptr<TAbstractValue> value =
        ReadValueOrExpression(reader.Cursor, error, errorText, markNodes, true, true, line, table, circuit);
    // The text says more than the bare code, so the code is reported only when there is no text. A
    // null result has thus already been reported, and callers can simply return.
    if (!errorText.empty()) reader.Append(errorText);
    else if (error) reader.Report(error);
    return value;
  };
  const std::string form = reader.Token();
  if (CiEqual(form, "poly")) return;
  reader.SkipBlanks();
  if (reader.Next() != '{') return reader.Append("Expression not enclosed in braces.\r");
  std::unique_ptr<TAbstractValue> value = expression(false);
  if (!value) return;
  set("value", value.get());
  if (CiEqual(form, "table")) {
    std::unique_ptr<TAbstractValue> pairs = ReadSourceTable(reader.Cursor, false);
    set("table", pairs.get());
  } else if (CiEqual(form, "laplace")) {
    // Passes over whatever stands between the two expressions, such as the "=" in "{V(1)} =
    // {1/(1+s)}".
    if (!SkipToOpening(reader.Cursor)) return reader.Append("Expression not enclosed in braces.\r");
    // The one expression here read with the node mark on; the input expression and the delay are
    // read with it off.
    std::unique_ptr<TAbstractValue> transfer = expression(true);
    if (!transfer) return;
    set("laplace", transfer.get());
    DeclareLaplaceVariable(circuit);
  } else if (CiEqual(form, "freq")) {
    ReadFreqKeywords(reader, circuit, instance, type);
    if (!SkipToOpening(reader.Cursor)) return reader.Append("Frequency table not found.\r");
    std::unique_ptr<TAbstractValue> rows = ReadSourceTable(reader.Cursor, true);
    set("freq", rows.get());
    // The table reader stopped at the first word that is not a number, so this token is the word
    // after the rows. A delay that cannot be read leaves the rows in place.
    if (CiEqual(reader.Token(), "delay"))
      if (std::unique_ptr<TAbstractValue> delay = expression(false)) set("delay", delay.get());
  } else if (CiEqual(form, "chebyshev")) {
    reader.Append(std::string("Unsupported pspice device: [chebyshev ") + letter.Kind + "]");
  }
}

// Both types must be registered before the form is looked at, so a card of either form is refused
// when one of them is missing.
void ParseSourceCard(const TSourceLetter& letter, TAbstractCircuit* circuit, TSymbolTable* table, TCard* card) {
  int32_t spice = FindDeviceType(letter.SpiceType);
  if (spice < 0)
    return AppendCardError(card, std::string("Device type ") + letter.SpiceType + " not supported by this binary\r");
  int32_t pspice = FindDeviceType(letter.PSpiceType);
  if (pspice < 0)
    return AppendCardError(card, std::string("Device type ") + letter.PSpiceType + " not supported by this binary\r");
  // The form test takes a std::string, which must not be made from a null pointer.
  if (!card->Text) return;
  if (!IsPSpiceSourceCard(card->Text)) return ParseSpiceForm(letter, spice, circuit, table, card);
  ParsePSpiceForm(letter, pspice, circuit, table, card);
}
}  // namespace

// Takes name, two nodes and a fourth token, which decides: "E1 3 0 VALUE {V(1)}" has VALUE there
// and is the PSpice form, while "E1 3 0 1 0 10" has a node there and is the SPICE form. Cards of
// other letters and blank text answer false.
bool IsPSpiceSourceCard(const std::string& cardText) {
  std::size_t start = cardText.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(cardText[start])));
  if (letter != 'e' && letter != 'g') return false;
  std::string rest = cardText.substr(start), token;
  for (int i = 0; i < 4; ++i) {
    GetCardTokenStr(rest, token, false);
    if (token.empty()) return true;  // no fourth token: the PSpice form
  }
  // G has no POLY keyword of its own in this list.
  for (const char* form : kEForms) {
    // This compares pointers, not text, which works because form is taken from the same array. A G
    // card with POLY is therefore read in the SPICE form.
    if (letter == 'g' && form == kEForms[0]) continue;
    if (CiEqual(token, form)) return true;
  }
  return false;
}

void ParseVcvsCard(TAbstractCircuit* circuit, TSymbolTable* table, TCard* card) {
  ParseSourceCard(kVcvs, circuit, table, card);
}

void ParseVccsCard(TAbstractCircuit* circuit, TSymbolTable* table, TCard* card) {
  ParseSourceCard(kVccs, circuit, table, card);
}
