/*
 * Turns the deck's .model cards into circuit models in two stages. ParseDotCards walks the cards
 * and DefineModel settles the device type of each .model card, recording name, type and card
 * without creating anything. GetModel later looks the name up, creates the model on the first
 * request and reads its parameters from the recorded card. Both stages share one module-wide
 * state, so the dot cards must be walked before models are requested, and ResetModelCards empties
 * it. Problems come back as text or are appended to a card, and the walk goes on.
 */
#include "ModelCards.h"

#include <cctype>
#include <cmath>
#include <memory>

#include "CardReader.h"
#include "DeckReader.h"
#include "DeviceCards.h"
#include "EngineReferences.h"
#include "NumberReader.h"
#include "ResultCodes.h"
#include "SymbolTable.h"
#include "TAbstractCircuit.h"
#include "TAbstractSimulator.h"
#include "UserFunctions.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"

namespace {
TModelCardsState modelCardsState;

// Names compare ignoring ASCII case.
std::string LowerKey(const char* name) {
  std::string key = name;
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return key;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Type is the device used by default. Variant, where not null, replaces it when the card names a
// parameter that Variant knows and Type doesn't.
struct TTypeWord {
  const char* Keyword;
  const char* Type;
  const char* Variant;
};
// The type keywords of the .model card; nmos and pmos go by level.
const TTypeWord kTypeWords[] = {
    {"npn", "BJT", "PSpice BJT"},
    {"pnp", "BJT", "PSpice BJT"},
    {"d", "Diode", "PSpice Diode"},
    {"njf", "JFET", "PSpice JFET"},
    {"pjf", "JFET", "PSpice JFET"},
    {"nmf", "MES", nullptr},
    {"pmf", "MES", nullptr},
    {"urc", "URC", nullptr},
    {"r", "Resistor", nullptr},
    {"res", "PSpice Resistor", nullptr},
    {"c", "Capacitor", nullptr},
    {"cap", "PSpice Capacitor", nullptr},
    {"ind", "PSpice Inductor", nullptr},
    {"sw", "Switch", nullptr},
    {"vswitch", "PSpice Switch", nullptr},
    {"csw", "CSwitch", nullptr},
    {"iswitch", "PSpice CSwitch", nullptr},
    {"ltra", "LTRA", nullptr},
};

struct TMosLevel {
  const char* Type;
  const char* MessageName;
};
// Indexed by level - 1, so the order is fixed: level 4 gives BSIM1 and level 8 gives EKV.
// DefineModel's range check of 1 to 8 must match the number of rows.
const TMosLevel kMosLevels[] = {{"Mos1", "MOS1"},   {"Mos2", "MOS2"}, {"Mos3", "MOS3"},   {"BSIM1", "BSIM1"},
                                {"BSIM2", "BSIM2"}, {"Mos6", "MOS6"}, {"BSIM3", "BSIM3"}, {"EKV", "EKV"}};

const char* const kPSpiceOnlyTypes[][2] = {
    {"UADC", "multi-bit analog-to-digital converter"},
    {"UDAC", "multi-bit digital-to-analog converter"},
    {"UDLY", "digital delay line"},
    {"UEFF", "edge-triggered flip-flop"},
    {"UGATE", "standard gate"},
    {"UGFF", "gated flip-flop"},
    {"UIO", "digital I/O model"},
    {"UTGATE", "tristate gate"},
    {"UBTG", "Didirectional transfer gate"},
    {"UPLD", "Programmable logic array"},
    {"UROM", "Read only memory"},
    {"URAM", "Random access read-write memory"},
    {"DINPUT", "digital input device"},
    {"DOUTPUT", "digital output device"},
    {"NIGBT", "insulated gate bipolar transistor"},
    {"TRN", "transmission line model"},
};

// Every name has a bar on both sides because the lookup searches for "|NAME|". Without the bars a
// search for K would also hit K1. Names must be in upper case, as the key is.
const char* const kLevel5Parameters =
    "|AGAMMA|AKP|AVTO|BEX|COX|DL|DW|E0|GAMMA|HDIF|IBA|IBB|IBBT|IBN|KP|LAMBDA|LETA|NSUB|PHI|RBC|RBSH|RDC|RGC|RGSH|"
    "RSC|SATLIM|TCV|THETA|TOX|TR1|TR2|TRB|TRG|UCEX|UCRIT|UO|VFB|VMAX|VTO|WETA|XJ|XTI|";
// Split in two pieces that are searched separately, so each must begin and end with a bar.
const char* const kLevel6Parameters[] = {
    "|0|A1|A2|AT|BULKMOD|CDSC|CDSCB|DL|DROUT|DSUB|DVT0|DVT1|DVT2|DW|ETA0|ETAB|K1|K2|K3|K3B|KETA|KT1|KT1L|KT2|"
    "NFACTOR|NGATE|NLX|NPEAK|NSUB|PCLM|PDIBL1|PDIBL2|PSCBE1|PSCBE2|PVAG|RDS0|RDSW|SATMOD|",
    "|SUBTHMOD|TNOM|TOX|UA|UA1|UB|UB1|UC|UC1|UTE|VOFF|VSAT|VTH0|W0|XJ|XPART|CIT|EM|ETA|GAMMA1|GAMMA2|LDD|LITL|PHI|"
    "U0|VBM|VBX|VFB|VGHIGH|VGLOW|XT|"};

TAbstractDeviceInfo* DeviceInfo(int32_t type) {
  TAbstractSimulator* simulator = CurrentSimulator();
  return simulator && type >= 0 ? simulator->GetDeviceInfo(type) : nullptr;
}

std::string DeviceTypeName(int32_t type) {
  TAbstractDeviceInfo* info = DeviceInfo(type);
  return info ? std::string(info->NameText()) : std::string();
}

// Whether keyword is a model parameter of the type (ASCII case ignored);
// the row in row when it is.
bool FindModelParam(int32_t type, const std::string& keyword, TParameterDescriptor& row) {
  // row is overwritten for each parameter examined, so its content counts only when the answer is
  // true.
  TAbstractDeviceInfo* info = DeviceInfo(type);
  if (!info) return false;
  for (int32_t i = 0; i < info->GetModelParamCount(); ++i) {
    info->GetModelParam(i, row);
    if (row.Keyword && CiEqual(row.Keyword, keyword)) return true;
  }
  return false;
}

std::string UnknownParameterWarning(const std::string& keyword, int32_t type, double pspiceLevel) {
  // pspiceLevel is the level read so far on the card, 0 if none, so it affects only the parameters
  // that follow it. With level 6, "ua" becomes "|UA|", is found in the second piece and is called
  // unsupported; with level 0 the same name is called unrecognized.
  long level = std::lround(pspiceLevel);
  std::string key = Upper(keyword);
  key.insert(0, 1, '|');  // built in place: g++ 12 warns falsely (-Wrestrict) on "|" + string
  key.push_back('|');
  bool known = false;
  if (level == 5) known = std::string(kLevel5Parameters).find(key) != std::string::npos;
  if (level == 6)
    known = std::string(kLevel6Parameters[0]).find(key) != std::string::npos ||
            std::string(kLevel6Parameters[1]).find(key) != std::string::npos;
  return std::string(known ? "Unsupported pspice parameter [" : "Unrecognized parameter [") + keyword + "] in " +
         DeviceTypeName(type) + " model - ignored\r";
}
}  // namespace

TModelCardsState& ModelCards() { return modelCardsState; }

void ResetModelCards() {
  // FreeModelList leaves the PSpice-only names alone, so they are cleared separately.
  FreeModelList();
  modelCardsState.PSpiceOnlyModels.clear();
}

void ParseDotCards(TAbstractCircuit* circuit, TCard* first, TSymbolTable* table, TFunctionList* functions,
                   TParamCardReader readParamCard) {
  for (TCard* card = first; card; card = card->Next) {
    // A card without text is treated as empty and skipped by the dot test below.
    const char* text = card->Text ? card->Text : "";
    while (*text == '\t' || *text == '\r' || *text == ' ') ++text;
    if (*text != '.') continue;
    if (CiPrefix(".model", text)) {
      AppendCardError(card, DefineModel(circuit, card, table));
    } else if (CiPrefix(".func", text) && functions) {
      auto* context = dynamic_cast<TAbstractExpressionContext*>(circuit);
      if (ParseFuncDefinition(context, card, table, *functions) != 0)
        AppendCardError(card, "Error: Syntax error in .FUNC command.\r");
    } else if (CiPrefix(".param", text) && readParamCard) {
      if (readParamCard(circuit, card, table) != 0) AppendCardError(card, "Error: Syntax error in .PARAM command.\r");
    }
  }
}

// Gives -1 when no simulator is running, so callers test for a negative type.
int32_t FindDeviceType(const std::string& name) {
  TAbstractSimulator* simulator = CurrentSimulator();
  return simulator ? simulator->FindDeviceType(name) : -1;
}

// Returns the complaint text, empty when all is well. level is valid in every case: 1 when the
// card has no level or the argument is refused.
std::string GetModelLevel(const char* text, int& level) {
  level = 1;
  const char* p = text;
  for (; *p; ++p)
    if ((*p == 'l' || *p == 'L') && CiPrefix("level", p)) break;
  if (!*p) return {};
  p += 5;
  while (*p == '\r' || *p == ' ' || *p == '(' || *p == ')' || *p == '+' || *p == ',' || *p == '=') ++p;
  // The first digit must be 1 to 9, so "level=0" is refused and level stays 1.
  if (*p < '1' || *p > '9') return " illegal argument to level parameter - level=1 assumed\r";
  // All the digits: a level of 12 or 49 is that level, not its first digit.
  int value = 0;
  // The bound on value prevents overflow: "12345" stops at 1234, which is still far outside the
  // supported levels.
  for (; std::isdigit(static_cast<unsigned char>(*p)) && value < 1000; ++p) value = value * 10 + (*p - '0');
  level = value;
  return {};
}

bool ReportUnsupportedModelType(const std::string& keyword, std::string& message) {
  for (const auto& row : kPSpiceOnlyTypes)
    if (CiEqual(row[0], keyword)) {
      message = std::string("Unsupported pspice model: [") + row[0] + " = " + row[1] + "]\r";
      return true;
    }
  return false;
}

// text must start just after the type word, so that tokens alternate between name and value. A
// name known to both types, or to neither, decides nothing; with no deciding name the plain type
// stays.
bool PrefersVariantDevice(int32_t spiceType, int32_t variantType, const char* text, bool) {
  // Values are passed over as one token each; a name that only the variant
  // knows chooses it.
  TCardReader reader(text);
  TParameterDescriptor row;
  while (reader.HasMore(true)) {
    std::string name = reader.Token();
    if (!name.empty() && FindModelParam(variantType, name, row) && !FindModelParam(spiceType, name, row)) return true;
    reader.Token();
  }
  return false;
}

int AddModelDefinition(char* name, int32_t deviceType, TCard* card) {
  // The first definition of a name wins. A later card with the same name, in whatever case, is
  // dropped and still answers rcOk.
  if (FindModelDefinition(name)) return rcOk;
  auto* definition = static_cast<TModelDefinition*>(EngineAlloc(sizeof(TModelDefinition)));
  if (!definition) return rcOutOfMemory;
  // No constructor runs on this memory and only three fields are set here. Next, Model and Created
  // are relied on to be zero: the list walk ends on a null Next, and GetModel takes a nonzero
  // Created as already made.
  definition->Name = name;
  definition->DeviceType = deviceType;
  definition->Card = card;
  if (modelCardsState.Last) modelCardsState.Last->Next = definition;
  else modelCardsState.First = definition;
  modelCardsState.Last = definition;
  modelCardsState.ByName.emplace(LowerKey(name), definition);
  return rcOk;
}

TModelDefinition* FindModelDefinition(const char* name) {
  if (!name) return nullptr;
  auto found = modelCardsState.ByName.find(LowerKey(name));
  return found == modelCardsState.ByName.end() ? nullptr : found->second;
}

std::string FindPSpiceOnlyModel(const std::string& name) {
  for (const std::string& entry : modelCardsState.PSpiceOnlyModels) {
    std::size_t equals = entry.find('=');
    // Entries have the form name=type, as DefineModel builds them. Asking for "G1" finds
    // "g1=ugate" and returns the whole entry.
    if (CiEqual(entry.substr(0, equals), name)) return entry;
  }
  return {};
}

std::string DefineModel(TAbstractCircuit*, TCard* card, TSymbolTable* table) {
  TCardReader reader(card, nullptr, table);
  reader.Token();  // ".model"
  char* name = reader.Name();
  if (!name) return FormatErrorTextString(8);
  const std::string typeWord = reader.Token();
  // The level and variant scans below read from here on their own, without moving this reader.
  const char* rest = reader.Cursor;

  std::string message;
  int32_t type = -1;
  // True once the type word is recognized, even if the running simulator lacks the device and type
  // stays -1.
  bool inTable = false;
  if (CiEqual(typeWord, "nmos") || CiEqual(typeWord, "pmos")) {
    inTable = true;
    int level = 1;
    message = GetModelLevel(rest, level);
    if (level >= 1 && level <= 8) {
      type = FindDeviceType(kMosLevels[level - 1].Type);
      if (type < 0)
        message += std::string("Device type ") + kMosLevels[level - 1].MessageName + " not available in this binary\r";
    } else {
      message += "Only MOS device levels 1-8 are supported in this binary\r";
    }
  } else {
    for (const TTypeWord& word : kTypeWords)
      if (CiEqual(word.Keyword, typeWord)) {
        inTable = true;
        type = FindDeviceType(word.Type);
        if (type < 0) {
          message = std::string("Device type ") + word.Type + " not available in this binary\r";
          break;
        }
        if (word.Variant) {
          int32_t variant = FindDeviceType(word.Variant);
          // A missing variant is reported, but the plain type is kept and the model remains
          // usable.
          if (variant < 0) message = std::string("Device type ") + word.Variant + " not available in this binary\r";
          else if (PrefersVariantDevice(type, variant, rest, false)) type = variant;
        }
        break;
      }
    // Words outside the table may still be device types registered with the simulator, with an
    // optional variant registered as "IsSpice " plus the word.
    if (!inTable && !typeWord.empty()) {
      type = FindDeviceType(typeWord);
      if (type >= 0) {
        inTable = true;
        int32_t variant = FindDeviceType("IsSpice " + typeWord);
        if (variant >= 0 && PrefersVariantDevice(type, variant, rest, true)) type = variant;
      }
    }
  }
  // A model with type -1 is recorded too. For "nmos level=9" the card gets the level message, and
  // GetModel later reports an unknown device type instead of a missing definition.
  if (inTable) {
    if (int code = AddModelDefinition(name, type, card)) message += FormatErrorTextString(code);
    return message;
  }
  if (ReportUnsupportedModelType(typeWord, message)) {
    // Kept so that FindPSpiceOnlyModel can recognize the name, since no definition is added for
    // it.
    modelCardsState.PSpiceOnlyModels.push_back(std::string(name) + "=" + typeWord);
    return message;
  }
  return "Unknown model type " + typeWord + " - ignored\r";
}

// definition is null unless the call succeeds; the returned text is then empty.
std::string GetModel(TAbstractCircuit* circuit, const char* name, TModelDefinition*& definition, TSymbolTable* table) {
  definition = nullptr;
  TModelDefinition* found = FindModelDefinition(name);
  if (!found)
    return std::string("ERROR - unable to find definition of model ") + (name ? name : "") + " - default assumed\r";
  if (found->DeviceType < 0) return std::string("Unknown device type for model ") + name + " \r";
  // A model shared by several devices is created once, so its parameters are read and its warnings
  // given a single time.
  if (found->Created) {
    definition = found;
    return {};
  }
  TAbstractDeviceInfo* info = DeviceInfo(found->DeviceType);
  if (info && !info->IsAvailable()) return UnavailableDeviceTypeText(std::string(info->NameText())) + "\r";
  if (int code = circuit->NewModel(found->DeviceType, found->Model, found->Card->LineNumber, found->Name))
    return FormatErrorTextString(code);

  TCardReader reader(found->Card);
  reader.Token();  // ".model"
  // The type word is deliberately left for the loop, which treats it like a keyword: where the
  // device lists it as a model parameter, it is set as one.
  reader.Token();  // its name
  std::string warnings;
  double pspiceLevel = 0;
  TParameterDescriptor row;
  while (reader.HasMore(true)) {
    const std::string token = reader.Token();
    if (token.empty()) continue;
    if (FindModelParam(found->DeviceType, token, row)) {
      // The parser advances the reader's cursor past the value, leaving the next token to be a
      // name.
      std::unique_ptr<TAbstractValue> value =
          ParseParameterValue(circuit, reader.Cursor, row.TypeFlags, found->Card->LineNumber, table);
      if (int code = circuit->SetModelParam(found->Model, row.Id, value.get())) return FormatErrorTextString(code);
    } else if (CiEqual(token, "level")) {
      int error = 0;
      std::string errorText;
      pspiceLevel = ReadNumber(reader.Cursor, error, errorText, false, true);
    } else {
      warnings += UnknownParameterWarning(token, found->DeviceType, pspiceLevel);
    }
  }
  found->Created = -1;
  // Warnings belong to the .model card, while the returned text is for failures.
  AppendCardError(found->Card, warnings);
  definition = found;
  return {};
}

void FreeModelList() {
  for (TModelDefinition* d = modelCardsState.First; d;) {
    // Next must be read before the record is freed.
    TModelDefinition* next = d->Next;
    EngineFree(d);
    d = next;
  }
  modelCardsState.First = modelCardsState.Last = nullptr;
  // The map points to the records just freed, so it has to be emptied along with the list.
  modelCardsState.ByName.clear();
}
