/*
 * Turns netlist cards into devices in the circuit. One pass walks the card list and sends each
 * card by its first character to the plot, dot-card, code-model or device reader. Letters with a
 * common card layout share one routine, steered by a table row: it takes name, nodes and model,
 * creates the instance, and leaves the remaining text to the parameter reader. Card errors are
 * appended to the card and the pass goes on, while errors in numbers and expressions inside
 * parameters go to the host messages. Model definitions must be in place before the pass, because
 * some words are told apart only by looking them up as models.
 */
#include "DeviceCards.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <iterator>

#include "AnalysisCards.h"
#include "CardReader.h"
#include "CodeModelCards.h"
#include "DeckReader.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "ModelCards.h"
#include "NumberReader.h"
#include "PSpicePrimitives.h"
#include "PSpiceSourceCards.h"
#include "ParseTree.h"
#include "ResultCodes.h"
#include "SymbolTable.h"
#include "TAbstractCircuit.h"
#include "TAbstractMessageSink.h"
#include "TAbstractSimulator.h"
#include "TValue.h"
#include "runtime/EngineHeap.h"
#include "runtime/EnginePump.h"
#include "runtime/EngineUtils.h"

namespace {
// Until the analysis and option card reader is installed only ".end" is
// seen here: it ends the pass.
bool EndCardOnly(TAbstractCircuit*, TCard* card, TSymbolTable*, TAbstractTask*) {
  return TCardReader(card).Token() == ".end";
}
// The reader for "." cards; returning true ends the whole pass. It is module state, replaced
// through SetDotCardParser, where a null parser puts EndCardOnly back, so the call in the loop
// needs no null test.
TDotCardParser dotCardParser = EndCardOnly;


// Gives an empty string, not an error, when there is no simulator, the type is negative or the
// simulator has no entry for it; callers compare the result or put it in a message.
std::string TypeName(int32_t type) {
  TAbstractSimulator* simulator = CurrentSimulator();
  TAbstractDeviceInfo* info = simulator && type >= 0 ? simulator->GetDeviceInfo(type) : nullptr;
  return info ? std::string(info->NameText()) : std::string();
}

// muNone goes straight to the default model. muRequired takes the next word as the model name
// without a test. muOptional allows a value before the model and looks ahead to tell a model name
// from a "keyword=" parameter.
enum TModelUse { muNone, muOptional, muRequired };
// What happens to a bare value that starts the parameter part. luSets and luRequired both store it
// in LeadingParam and differ only when it is missing, which luRequired reports. luIgnored drops it
// silently, and luRefused reports it when it is there.
enum TLeadingUse { luSets, luIgnored, luRefused, luRequired };
// Fields outside the common layout. The control name stands before the model for ffControlBefore
// and after the nodes for ffControlAfter; ffInductors reads two device names, ffSubstrate an
// optional fourth node, and ffMos widens the model types that are accepted.
enum TFixedFields { ffNone, ffControlAfter, ffControlBefore, ffInductors, ffSubstrate, ffMos };

// The layout of one letter's card, as ParseLetterCard follows it. A row without a Variant keeps
// the variant type at -1 there, which the later availability and model tests treat as no match.
struct TLetterRow {
  char Letter;
  const char* Type;
  const char* Variant;
  const char* MessageName;  // as the "not supported" message names the type
  int Nodes;
  TModelUse Model;
  TDefaultModelSlot Slot;
  const char* LeadingParam;
  TLeadingUse Leading;
  TFixedFields Fixed;
  int PSpiceToken;  // the token that may name a PSpice-only model, -1 none
};

// Rows must be used in place, not copied: LetterType takes a row's distance from the start of this
// table as its cache index. Example of a row: D reads two nodes, insists on a model name, and
// stores a bare number after it as "area".
const TLetterRow kLetters[] = {
    {'B', "ASRC", nullptr, "Asource", 2, muNone, dmB, nullptr, luIgnored, ffNone, -1},
    {'C', "Capacitor", "PSpice Capacitor", "Capacitor", 2, muOptional, dmC, "capacitance", luSets, ffNone, -1},
    {'D', "Diode", "PSpice Diode", "Diode", 2, muRequired, dmD, "area", luSets, ffNone, -1},
    {'F', "CCCS", nullptr, "CCCS", 2, muNone, dmF, "gain", luRequired, ffControlAfter, -1},
    {'H', "CCVS", nullptr, "CCVS", 2, muNone, dmH, "gain", luRequired, ffControlAfter, -1},
    {'I', "Isource", nullptr, "Isource", 2, muNone, dmI, "dc", luSets, ffNone, -1},
    {'J', "JFET", "PSpice JFET", "JFET", 3, muRequired, dmJ, "area", luSets, ffNone, -1},
    {'K', "mutual", nullptr, "mutual", 0, muNone, dmK, "coefficient", luSets, ffInductors, -1},
    {'L', "Inductor", "PSpice Inductor", "Inductor", 2, muOptional, dmL, "inductance", luSets, ffNone, -1},
    {'M', "Mos1", nullptr, "MOS1", 4, muRequired, dmM, nullptr, luRefused, ffMos, -1},
    {'O', "LTRA", nullptr, "LossyXmissionLine", 4, muRequired, dmO, nullptr, luIgnored, ffNone, 3},
    {'Q', "BJT", "PSpice BJT", "BJT", 3, muRequired, dmQ, "area", luSets, ffSubstrate, -1},
    {'R', "Resistor", "PSpice Resistor", "Resistor", 2, muOptional, dmR, "resistance", luSets, ffNone, -1},
    {'S', "Switch", "PSpice Switch", "\"Switch\"", 4, muRequired, dmS, nullptr, luIgnored, ffNone, -1},
    {'T', "Tranline", nullptr, "Tranline", 4, muNone, dmT, nullptr, luIgnored, ffNone, 5},
    {'U', "URC", nullptr, "URC", 3, muRequired, dmU, nullptr, luIgnored, ffNone, -1},
    {'V', "Vsource", nullptr, "Vsource", 2, muNone, dmV, "dc", luSets, ffNone, -1},
    {'W', "CSwitch", "PSpice CSwitch", "\"CSwitch\"", 2, muRequired, dmW, nullptr, luIgnored, ffControlBefore, -1},
    {'Z', "MES", nullptr, "MES", 3, muRequired, dmZ, "area", luSets, ffNone, 4},
};

// The letters' device types for one pass over the cards: the simulator's
// list is searched once per letter rather than at every card. Kept while the
// list stays the one it was read from, with as many types.
struct TLetterTypes {
  // Marks a slot that has not been looked up yet; any other stored value is handed out without a
  // search.
  static constexpr int32_t Unknown = -2;
  const TAbstractDeviceInfoList* List = nullptr;
  int Count = 0;
  // Two slots a row, the type at 2 * index and the variant next to it. The D row has index 2, so
  // "Diode" is kept in slot 4 and "PSpice Diode" in slot 5.
  int32_t Types[2 * std::size(kLetters)];
  TLetterTypes() { Forget(); }
  void Forget() { std::fill(std::begin(Types), std::end(Types), Unknown); }
};
TLetterTypes* passTypes = nullptr;

// Installs a fresh cache for its lifetime and puts the previous one back at the end, so passes may
// nest and an early return from the loop leaves no pointer to a dead cache. Copying is barred
// because a second destructor would restore the pointer again.
class TLetterTypesPass {
public:
  TLetterTypesPass() : Outer(passTypes) { passTypes = &Types; }
  ~TLetterTypesPass() { passTypes = Outer; }
  TLetterTypesPass(const TLetterTypesPass&) = delete;
  TLetterTypesPass& operator=(const TLetterTypesPass&) = delete;

private:
  TLetterTypes Types;
  TLetterTypes* Outer;
};

// FindDeviceType of the row's type, or of its variant.
int32_t LetterType(const TLetterRow& row, bool variant) {
  // A variant may be asked for only when the row has one, since the name is passed on as it
  // stands. Outside a pass there is no cache and the name is searched at each call.
  const char* name = variant ? row.Variant : row.Type;
  TAbstractSimulator* simulator = CurrentSimulator();
  if (!passTypes || !simulator) return FindDeviceType(name);
  const TAbstractDeviceInfoList* list = simulator->GetDeviceInfoList();
  // Type numbers belong to one device list, so another list, or the same one with a different
  // number of types, makes the cached numbers worthless and empties the cache before use.
  if (list != passTypes->List || list->Count() != passTypes->Count) {
    passTypes->Forget();
    passTypes->List = list;
    passTypes->Count = list->Count();
  }
  int32_t& type = passTypes->Types[2 * static_cast<std::size_t>(&row - kLetters) + (variant ? 1 : 0)];
  if (type == TLetterTypes::Unknown) type = FindDeviceType(name);
  return type;
}

// The model types an M card may name. The table row holds only Mos1, which serves as the type of
// the default model.
const char* const kMosTypes[] = {"Mos1", "Mos2", "Mos3", "Mos6", "BSIM1", "BSIM2", "BSIM3", "EKV"};

// A K card that names a code-model model names a magnetic core: the first
// token that is the name of a code-model model decides.
bool NamesCoreModel(const char* text) {
  // Relies on the numbering of device types: those from "poly" upwards count as code models. The
  // scan starts at the card's own name and ends at the first code-model name or at the end of the
  // card, so words that name no model, or a model of a lower type, are stepped over.
  int32_t firstCodeModel = FindDeviceType("poly");
  if (firstCodeModel < 0) return false;
  for (int i = 0;; ++i) {
    std::string token = TCardReader(text).TokenAt(i);
    if (token.empty()) return false;
    TModelDefinition* definition = FindModelDefinition(token.c_str());
    if (definition && definition->DeviceType >= firstCodeModel) return TypeName(definition->DeviceType) == "core";
  }
}

const TLetterRow* FindLetter(char letter) {
  for (const TLetterRow& row : kLetters)
    if (row.Letter == letter) return &row;
  return nullptr;
}

// The lookup gives a text split at its "=": an entry "x=y" becomes "[x model type = y]". An empty
// result means the word is no such model and the card may be read on.
std::string PSpiceOnlyDevice(const char* text, int index) {
  std::string entry = FindPSpiceOnlyModel(TCardReader(text).TokenAt(index));
  if (entry.empty()) return {};
  std::size_t equals = entry.find('=');
  return "Unsupported pspice device: [" + entry.substr(0, equals) + " model type = " + entry.substr(equals + 1) + "]";
}

}  // namespace

// A negative type is simply not available, which lets callers pass the result of a failed search
// or the -1 of a missing variant without a test.
bool DeviceTypeAvailable(int32_t type) {
  TAbstractSimulator* simulator = CurrentSimulator();
  TAbstractDeviceInfo* info = simulator && type >= 0 ? simulator->GetDeviceInfo(type) : nullptr;
  return info && info->IsAvailable();
}

// Makes the slot's model at its first use and hands out the same one afterwards. A filled slot is
// returned without comparing its type, so the SPICE and PSpice resistors need separate slots. On
// failure the message is already on the card and the result is null, so the caller only has to
// leave.
TAbstractDeviceModel* DefaultModel(TAbstractCircuit* circuit, TSymbolTable* table, TDefaultModelSlot slot, int32_t type,
                                   TCard* card) {
  if (auto* model = dynamic_cast<TAbstractDeviceModel*>(table->DefaultModels[slot])) return model;
  char* name = nullptr;
  if (int code = NewUniqueName(circuit, name, nullptr, nullptr, 8, DefaultModelName(slot))) {
    AppendCardError(card, FormatErrorTextString(code));
    return nullptr;
  }
  TAbstractDeviceModel* model = nullptr;
  int code = circuit->NewModel(type, model, card->LineNumber, name);
  if (code != rcOk && code != rcAlreadyExists) {
    AppendCardError(card, FormatErrorTextString(code));
    return nullptr;
  }
  table->DefaultModels[slot] = model;
  return model;
}

namespace {

// Whether the rest of a resistor card names its model first; an instance
// keyword there means the model name was left out.
bool RestNamesModel(const char* rest, TCard* card) {
  // Cuts the first word at blanks instead of reading a token, because the "=" has to stay visible.
  // "rmod tc=0.1" gives true; "tc=0.1" gives false without a message; "w=2u" gives false and an
  // error, since w, l and temp belong after a model name. The loop takes keys and values in pairs,
  // so a value is not mistaken for a key.
  TCardReader reader(rest);
  reader.SkipBlanks();
  const char* p = reader.Cursor;
  const char* end = p;
  while (*end && *end != ' ' && *end != '\t') ++end;
  if (p == end) return false;
  if (std::string(p, end).find('=') == std::string::npos) return true;
  while (reader.Next()) {
    std::string key = reader.Token();
    if (key == "w" || key == "l" || key == "temp") {
      AppendCardError(card, "ERROR - model name expected before instance parameters.");
      break;
    }
    reader.Token();  // its value
    reader.SkipBlanks();
  }
  return false;
}

// Without a model name the card's form chooses between the SPICE and the
// PSpice resistor.
bool PSpiceResistorForm(const char* afterNodes, int32_t pspiceType) {
  // Starts again right behind the nodes, because the value the caller has already read is part of
  // the form. "1k tc=0.01" is PSpice, a plain "1k" is SPICE, and "r=1k" is SPICE. Any other first
  // word is PSpice unless it names a model of another type.
  const char* cursor = afterNodes;
  SkipCardBlanks(cursor);
  bool startsWithValue = false;
  if (*cursor == '{') {
    // An expression is a value too; it is passed over, not parsed twice.
    while (*cursor && *cursor != '}') ++cursor;
    if (*cursor) ++cursor;
    startsWithValue = true;
  } else {
    int error = 0;
    std::string errorText;
    const char* probe = cursor;
    ReadNumber(probe, error, errorText, true, true);
    if (error == 0 || error == rcBadValue) {  // an overflow is a value still, refused when read
      cursor = probe;
      startsWithValue = true;
    }
  }
  std::string next = TCardReader(cursor).TokenAt(0);
  if (startsWithValue) return CiEqual(next, "tc") || CiEqual(next, "tc1") || CiEqual(next, "tc2");
  if (CiEqual(next, "r")) return false;
  TModelDefinition* definition = FindModelDefinition(next.c_str());
  return !definition || definition->DeviceType == pspiceType;
}

// The model token for C and L: a token not followed by "=".
bool NextIsModelName(const char* rest, bool checkGeometry, TCard* card) {
  TCardReader reader(rest);
  reader.SkipBlanks();
  if (!reader.Next()) return false;
  // The token is read with false so that an "=" behind it is still there for the test below: "cmod
  // l=1u" names a model, "ic=5" does not. Only capacitors ask for the geometry scan, which looks
  // at each token for an l or w given without a model.
  reader.Token(false);
  reader.SkipBlanks();
  if (reader.Next() != '=') return true;
  if (checkGeometry) {
    TCardReader scan(rest);
    while (scan.Next()) {
      scan.SkipBlanks();
      if (!scan.Next()) break;
      std::string key = scan.Token();
      if (CiEqual(key, "l") || CiEqual(key, "w")) {
        AppendCardError(card, "ERROR - model name expected before instance parameters.");
        break;
      }
    }
  }
  return false;
}

// Up to the creation of the instance, errors mostly end the card, so nothing half-read enters the
// circuit as a device. After it, errors are collected on the card and reading goes on, which
// leaves the device in the circuit with whatever was set. The steps follow the order of the text,
// as they share one cursor.
void ParseLetterCard(const TLetterRow& row, TAbstractCircuit* circuit, TSymbolTable* table, TCard* card) {
  const char* text = card->Text ? card->Text : "";
  // Checked ahead of the nodes, so the card gets this message and not a complaint about nodes or
  // models. Tokens count from 0 with the name: a Z card has its name and three nodes in 0 to 3, so
  // token 4 is where the model stands.
  if (row.PSpiceToken >= 0) {
    std::string message = PSpiceOnlyDevice(text, row.PSpiceToken);
    if (!message.empty()) return AppendCardError(card, message);
  }
  if (row.Letter == 'U') {
    std::string primitive = FindPSpiceDigitalPrimitive(TCardReader(text).TokenAt(1));
    if (!primitive.empty()) return AppendCardError(card, "Unsupported pspice device: [" + primitive + "]");
  }
  if (row.Letter == 'K' && NamesCoreModel(text))
    return AppendCardError(card, "Unsupported pspice device: models cannot be defined for this device");
  int32_t type = LetterType(row, false);
  if (type < 0)
    return AppendCardError(card, std::string("Device type ") + row.MessageName + " not supported by this binary\r");
  int32_t variant = -1;
  if (row.Variant) {
    variant = LetterType(row, true);
    if (variant < 0) {
      std::string name = row.Letter == 'Q' ? "PSPice BJT" : row.Variant;
      return AppendCardError(card, "Device type " + name + " not supported by this binary\r");
    }
  }
  // Both types must be known to the simulator, but one available type is enough to go on, since
  // the model decides later which is used. For M cards any of the listed MOS types will do.
  bool anyAvailable = DeviceTypeAvailable(type) || DeviceTypeAvailable(variant);
  if (row.Fixed == ffMos)
    for (const char* mos : kMosTypes) anyAvailable = anyAvailable || DeviceTypeAvailable(FindDeviceType(mos));
  if (!anyAvailable) return AppendCardError(card, UnavailableDeviceTypeText(row.Type) + "\r");

  TCardReader reader(card, circuit, table);
  const char*& cursor = reader.Cursor;
  int line = card->LineNumber;
  char* name = reader.Name();
  if (!name) return AppendCardError(card, FormatErrorTextString(8));
  // Four entries cover the largest node count in the table and the substrate, which goes to
  // nodes[3] of a three-node Q card. A K card has no nodes and passes the loop by.
  TNode* nodes[4] = {};
  int nodeCount = row.Nodes;
  for (int i = 0; i < nodeCount; ++i) {
    // A missing node would be bound as a node without a name.
    if (!reader.HasMore())
      return AppendCardError(card, std::string("too few nodes: ") + name + " needs " + std::to_string(nodeCount) +
                                       ", the card gives " + std::to_string(i) + "\r");
    int code = 0;
    nodes[i] = reader.ReadNode(code);
    if (code) return AppendCardError(card, FormatErrorTextString(code));
  }
  char* control = nullptr;
  // The control name has to be taken off here, or it would be read as the model name that follows
  // it.
  if (row.Fixed == ffControlBefore) control = reader.Name();

  // Resistors, capacitors and inductors may give their value before the model.
  std::unique_ptr<TAbstractValue> value;
  const char* afterNodes = cursor;
  if (row.Model == muOptional) {
    // Reads ahead on a copy of the cursor. In "c1 1 0 10p cmod" the value is taken and the cursor
    // moves on to cmod; in "c1 1 0 cmod" no value is found, the cursor stays, and the word is left
    // for the model test.
    const char* probe = cursor;
    int error = 0;
    std::string errorText;
    value = ReadValueOrExpression(probe, error, errorText, true, true, true, line, table, circuit);
    if (value && error == 0) cursor = probe;
    // An overflowing number or a bad expression is no model name either.
    else if (error == rcBadValue || error == rcBadParameter) return AppendCardError(card, errorText + "\r");
    else value.reset();
  }

  char* modelName = nullptr;
  if (row.Fixed == ffSubstrate) {
    // The fourth word is only looked at. In "q1 c b e qmod" it is a known model, so the substrate
    // is tied to ground and the word remains for the model step; in "q1 c b e s qmod" it is read
    // as the substrate node. A word that is both a node and a model counts as the model.
    std::string fourth = reader.TokenAt(0);
    if (FindModelDefinition(fourth.c_str())) {
      char* ground = CopyString("0");
      InsertGroundTerminal(circuit, ground, table, nodes[3]);
    } else {
      int code = 0;
      nodes[3] = reader.ReadNode(code);
      if (code) return AppendCardError(card, FormatErrorTextString(code));
    }
    nodeCount = 4;
  }
  bool namesModel = row.Model == muRequired;
  int32_t defaultType = type;
  TDefaultModelSlot slot = row.Slot;
  if (row.Letter == 'R') {
    namesModel = RestNamesModel(cursor, card);
    // The first test looks at the text after the value, this one at the text from the value on.
    // Type and slot must change together, or a PSpice default model would land in the SPICE slot.
    if (!namesModel && PSpiceResistorForm(afterNodes, variant)) {
      defaultType = variant;
      slot = dmR_PSpice;
    }
  } else if (row.Model == muOptional) {
    namesModel = NextIsModelName(cursor, row.Letter == 'C', card);
  }

  TAbstractDeviceModel* model = nullptr;
  int32_t chosen = defaultType;
  if (namesModel) {
    modelName = reader.Name();
    TModelDefinition* definition = nullptr;
    // A name without a definition does not end the card: model stays null and the default model is
    // used below.
    AppendCardError(card, GetModel(circuit, modelName, definition, table));
    if (definition) {
      bool fits = definition->DeviceType == type || (variant >= 0 && definition->DeviceType == variant);
      if (row.Fixed == ffMos) {
        fits = false;
        for (const char* mos : kMosTypes) fits = fits || definition->DeviceType == FindDeviceType(mos);
      }
      if (!fits) return AppendCardError(card, "incorrect model type");
      model = definition->Model;
      // Parameters are looked up by the type of the model found, not that of the row: an M card
      // with a BSIM3 model uses the BSIM3 keywords.
      chosen = definition->DeviceType;
    }
  }
  if (!model) {
    if (!DeviceTypeAvailable(chosen)) return AppendCardError(card, UnavailableDeviceTypeText(TypeName(chosen)) + "\r");
    model = DefaultModel(circuit, table, slot, chosen, card);
    if (!model) return;
  }

  TAbstractDeviceInstance* instance = nullptr;
  int code = circuit->NewInstance(model, instance, line, name);
  // A second card of the same name leaves the first one's device as it was.
  if (code == rcAlreadyExists) return AppendCardError(card, FormatErrorTextString(code));
  if (code != 0) AppendCardError(card, FormatErrorTextString(code));
  if (!instance) return;
  // The value that stood before the model name. If the card has another bare value after the
  // model, both are set, this one first.
  if (value) {
    if (int set = SetInstanceParamByName(row.LeadingParam, value.get(), circuit, instance, chosen))
      AppendCardError(card, FormatErrorTextString(set));
  }
  // Terminals are numbered from 1, while the array starts at 0. A binding that fails is reported
  // and the remaining nodes are still bound.
  for (int i = 0; i < nodeCount; ++i)
    if (int bind = circuit->BindNode(instance, i + 1, nodes[i])) AppendCardError(card, FormatErrorTextString(bind));
  if (row.Fixed == ffControlAfter) control = reader.Name();
  if (row.Fixed == ffInductors) {
    for (const char* key : {"inductor1", "inductor2"}) {
      std::unique_ptr<TAbstractValue> inductor = ParseParameterValue(circuit, cursor, ptInstance, line, table);
      if (inductor)
        if (int set = SetInstanceParamByName(key, inductor.get(), circuit, instance, chosen))
          AppendCardError(card, FormatErrorTextString(set));
    }
  }
  if (control) {
    TUidValue uid(control);
    if (int set = SetInstanceParamByName("control", &uid, circuit, instance, chosen))
      AppendCardError(card, FormatErrorTextString(set));
  }
  bool leading = false;
  std::unique_ptr<TAbstractValue> leadingValue;
  AppendCardError(card, ParseInstanceParameters(cursor, circuit, chosen, line, table, leading, leadingValue, instance));
  // Runs after the labelled parameters have been set, so a bare value is stored last although it
  // stands first in the text.
  if (leading) {
    if (row.Leading == luRefused) {
      AppendCardError(card, " error:  no unlabeled parameter permitted on mosfet\r");
    } else if (row.LeadingParam && row.Leading != luIgnored) {
      if (int set = SetInstanceParamByName(row.LeadingParam, leadingValue.get(), circuit, instance, chosen))
        AppendCardError(card, FormatErrorTextString(set));
    }
  } else if (row.Leading == luRequired) {
    AppendCardError(card, std::string("No gain specified for ") + name);
  }
}

// The result points into the caller's row, which is overwritten at each step of the search; it is
// valid as long as that row is, and after a miss the row holds the last entry looked at. Case is
// ignored and the first match wins.
TParameterDescriptor* FindInstanceParam(int32_t type, const char* keyword, TParameterDescriptor& row) {
  TAbstractSimulator* simulator = CurrentSimulator();
  TAbstractDeviceInfo* info = simulator && type >= 0 ? simulator->GetDeviceInfo(type) : nullptr;
  if (!info || !keyword) return nullptr;
  for (int32_t i = 0; i < info->GetInstanceParamCount(); ++i) {
    info->GetInstanceParam(i, row);
    if (row.Keyword && CiEqual(row.Keyword, keyword)) return &row;
  }
  return nullptr;
}

// Parameter readers get a line number but no card, so their messages go to the host with that
// line. An empty text reports nothing.
void ReportReaderError(const std::string& text, int lineNumber) {
  if (!text.empty()) EngineMessages().AddHostMessage(mkError, text, lineNumber);
}
}  // namespace

void SetDotCardParser(TDotCardParser parser) { dotCardParser = parser ? parser : EndCardOnly; }

// The result tells only whether a code-model card failed; errors of other cards must be looked for
// on the cards. A stop or a dot card that ends the pass returns the result so far, and the cards
// behind it stay unread.
int ParseDeviceCards(TAbstractCircuit* circuit, TCard* first, TSymbolTable* table, TAbstractTask* task) {
  const char* groundText = "0";
  char* ground = nullptr;
  // The ground node is entered before the first card, even when the list is empty; without a card
  // to carry it, an error here is dropped.
  if (GetCardToken(groundText, ground, true) != 0 || !ground) {
    if (first) AppendCardError(first, "can't read internal ground node name!\r");
  } else {
    TNode* node = nullptr;
    int code = InsertGroundTerminal(circuit, ground, table, node);
    if (code != 0 && code != 2 && first) AppendCardError(first, "can't insert internal ground node in symbol table!\r");
  }
  int result = 0;
  TLetterTypesPass letterTypes;
  for (TCard* card = first; card; card = card->Next) {
    if (EnginePump()) return result;  // stopped: no analysis runs on what was read
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 can be. Only the first character counts, so an indented card gets to its
    // letter only because the deck reader has unindented it.
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(card->Text ? card->Text[0] : '\0')));
    switch (letter) {
      case '\0':
      case '\t':
      case ' ': break;
      case '*': ReadPlotRequestCard(card); break;
      case '.':
        if (dotCardParser(circuit, card, table, task)) return result;
        break;
      case 'A':
        // A code-model card that fails fails the pass.
        if (ParseCodeModelCard(circuit, table, card)) result = rcCodeModelSyntax;
        break;
      default: ParseDeviceCard(circuit, table, card);
    }
  }
  return result;
}

// Reads a single card and works outside a pass too, where the type cache is simply not used. The
// result of a code-model card is dropped here, which is why ParseDeviceCards calls that reader
// itself.
void ParseDeviceCard(TAbstractCircuit* circuit, TSymbolTable* table, TCard* card) {
  const char* text = card->Text ? card->Text : "";
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  if (letter == 'N') {
    std::string message = PSpiceOnlyDevice(text, 4);
    return AppendCardError(card, message.empty() ? std::string(" unknown device type - error\r") : message);
  }
  // Code-model cards and the controlled sources with their PSpice forms have
  // readers of their own.
  if (letter == 'A') {
    ParseCodeModelCard(circuit, table, card);
    return;
  }
  if (letter == 'E') return ParseVcvsCard(circuit, table, card);
  if (letter == 'G') return ParseVccsCard(circuit, table, card);
  const TLetterRow* row = FindLetter(letter);
  if (!row) return AppendCardError(card, " unknown device type - error\r");
  ParseLetterCard(*row, circuit, table, card);
}

// Reads an optional bare value and then keywords with their values up to the end of the text. The
// bare value is only handed back, as the caller knows which parameter it belongs to. An empty
// result is success; the first error ends the reading, so in "area=2 foo=1 ic=3" with foo unknown,
// area stays set and ic is not read.
std::string ParseInstanceParameters(const char*& cursor, TAbstractCircuit* circuit, int32_t type, int lineNumber,
                                    TSymbolTable* table, bool& hasLeadingValue,
                                    std::unique_ptr<TAbstractValue>& leadingValue, TAbstractDeviceInstance* instance) {
  int error = 0;
  std::string errorText;
  const char* start = cursor;
  leadingValue = ReadValueOrExpression(cursor, error, errorText, true, true, true, lineNumber, table, circuit);
  hasLeadingValue = leadingValue && error == 0;
  if (!hasLeadingValue) {
    leadingValue.reset();
    ReportReaderError(errorText, lineNumber);
    // A bad expression or an overflowing number is passed over, not read again as a name.
    if (error != rcBadParameter && error != rcBadValue) cursor = start;
  }
  TParameterDescriptor row;
  for (;;) {
    SkipCardBlanks(cursor);
    if (!*cursor) return {};
    char* raw = nullptr;
    if (int code = GetCardToken(cursor, raw, true)) return FormatErrorTextString(code);
    if (!raw) return {};
    std::string token = raw;
    EngineFree(raw);
    if (token.empty()) continue;
    // A hit also fills row, whose type flags steer the reading of the value and whose Id sets it.
    if (!FindInstanceParam(type, token.c_str(), row)) return "unknown parameter (" + token + ")\r";
    std::unique_ptr<TAbstractValue> value = ParseParameterValue(circuit, cursor, row.TypeFlags, lineNumber, table);
    if (!value) return FormatErrorTextString(rcBadValue);
    if (int code = circuit->SetInstanceParam(instance, row.Id, value.get(), 0))
      return FormatErrorTextString(code) + "error in parameter (" + token + ")";
  }
}

// Null means no usable value, and the parameter reader then gives up on the card. A bad integer or
// real is milder: it is reported to the host and replaced by 0, so the keywords after it are still
// read.
std::unique_ptr<TAbstractValue> ParseParameterValue(TAbstractCircuit* circuit, const char*& cursor, uint32_t typeFlags,
                                                    int lineNumber, TSymbolTable* table) {
  int error = 0;
  std::string errorText;
  // Keeps the low eight bits and bit 15 of the flags, so other bits set on a parameter do not keep
  // it from matching a case.
  switch (typeFlags & 0x80FF) {
    // A flag is set by its keyword alone; the cursor does not move, and the next word is the next
    // keyword.
    case ptFlag: return std::make_unique<TIntegerValue>(1);
    case ptInteger: {
      // Fractions are cut towards zero: 2.9 gives 2 and -2.9 gives -2.
      double number = ReadNumber(cursor, error, errorText, true, true);
      ReportReaderError(errorText, lineNumber);
      return std::make_unique<TIntegerValue>(error ? 0 : static_cast<int>(std::trunc(number)));
    }
    case ptReal: {
      std::unique_ptr<TAbstractValue> value =
          ReadValueOrExpression(cursor, error, errorText, true, true, true, lineNumber, table, circuit);
      if (value && error == 0) return value;
      ReportReaderError(errorText, lineNumber);
      return std::make_unique<TRealValue>(0.0);
    }
    case ptNode: {
      char* token = nullptr;
      if (GetCardToken(cursor, token, true) != 0 || !token) return nullptr;
      TNode* node = nullptr;
      // A node that already exists is the usual case of a terminal shared with another card, so
      // that code counts as success.
      int code = InsertTerminal(circuit, token, table, node);
      if (code != rcOk && code != rcAlreadyExists) return nullptr;
      return std::make_unique<TNodeValue>(node);
    }
    case ptString: {
      char* token = nullptr;
      if (ReadStringToken(cursor, token, true) != 0) return nullptr;
      std::unique_ptr<TAbstractValue> value = std::make_unique<TStringValue>(token);
      EngineFree(token);
      return value;
    }
    case ptInstance: {
      char* token = nullptr;
      if (GetCardToken(cursor, token, true) != 0 || !token) return nullptr;
      // Nothing here checks that a device of this name exists, so a K card may stand ahead of the
      // L cards it names.
      InsertName(token, table);
      return std::make_unique<TUidValue>(token);
    }
    case ptParseTree: {
      auto tree =
          std::make_unique<TParseTree>(dynamic_cast<TAbstractExpressionContext*>(circuit), false, lineNumber, table);
      if (tree->Parse(cursor)) return std::make_unique<TParseTreeValue>(std::move(tree));
      tree->GetErrorText(errorText);
      ReportReaderError(errorText, lineNumber);
      return nullptr;
    }
    // Opening brackets are skipped before each item, and the list ends at the first thing that
    // does not read as a value. A list without items still gives an empty vector, not null.
    case ptVector: {
      auto vector = std::make_unique<TValueVector>();
      while (*cursor == '(') ++cursor;
      for (;;) {
        while (*cursor == ' ' || *cursor == '(') ++cursor;
        std::unique_ptr<TAbstractValue> item =
            ReadValueOrExpression(cursor, error, errorText, true, true, true, lineNumber, table, circuit);
        if (!item || error) break;
        vector->AppendValue(std::move(item));
      }
      ReportReaderError(errorText, lineNumber);
      return vector;
    }
    // The loop ends only when a number cannot be read, so the end of the list is found the same
    // way as a bad entry. In "1, 2.7 3" blanks and commas are stepped over and the items are 1, 2
    // and 3.
    case ptVector | ptInteger: {
      auto vector = std::make_unique<TIntegerVectorValue>();
      for (;;) {
        double number = ReadNumber(cursor, error, errorText, true, true);
        if (error) break;
        vector->AppendInteger(static_cast<int>(std::trunc(number)));
        while (*cursor == ' ' || *cursor == '\t' || *cursor == ',') ++cursor;
      }
      ReportReaderError(errorText, lineNumber);
      return vector;
    }
    case ptVector | ptReal: {
      auto vector = std::make_unique<TRealVectorValue>();
      for (;;) {
        double number = ReadNumber(cursor, error, errorText, true, true);
        if (error) break;
        vector->AppendReal(number);
        while (*cursor == ' ' || *cursor == '\t' || *cursor == ',') ++cursor;
      }
      ReportReaderError(errorText, lineNumber);
      return vector;
    }
    default: return nullptr;
  }
}

// The caller keeps ownership of value. A keyword the type does not have gives rcBadParameter, so
// the type must be the one the instance was made from.
int SetInstanceParamByName(const char* keyword, TAbstractValue* value, TAbstractCircuit* circuit,
                           TAbstractDeviceInstance* instance, int32_t type) {
  TParameterDescriptor row;
  if (!FindInstanceParam(type, keyword, row)) return rcBadParameter;
  return circuit->SetInstanceParam(instance, row.Id, value, 0);
}

// Quotes keep separators inside the text: from ="my data.txt", x=1 the token is my data.txt. With
// skipSeparators the cursor then stands on x, without it on the comma. The token is a new engine
// string that the caller frees.
int ReadStringToken(const char*& cursor, char*& token, bool skipSeparators) {
  auto separator = [](char c) { return c == '\t' || c == ' ' || c == '(' || c == ')' || c == ',' || c == '='; };
  while (*cursor && separator(*cursor)) ++cursor;
  std::string text;
  if (*cursor == '"' || *cursor == '\'') {
    char quote = *cursor++;
    while (*cursor && *cursor != quote) text += *cursor++;
    // A text without its closing quote runs to the end of the card; the test keeps the cursor from
    // stepping past the terminator.
    if (*cursor == quote) ++cursor;
  } else {
    while (*cursor && !separator(*cursor)) text += *cursor++;
  }
  token = CopyPascalString(text);
  if (!token) return rcOutOfMemory;
  while (*cursor == '\t' || *cursor == ' ' || (skipSeparators && (*cursor == ',' || *cursor == '='))) ++cursor;
  return rcOk;
}
