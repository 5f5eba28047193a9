#include "PSpiceSourceCards.h"

#include <cctype>
#include <memory>

#include "CardReader.h"
#include "DeckReader.h"
#include "DeviceCards.h"
#include "EngineReferences.h"
#include "ModelCards.h"
#include "NumberReader.h"
#include "ResultCodes.h"
#include "SymbolTable.h"
#include "TAbstractCircuit.h"
#include "TAbstractSimulator.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"

namespace {
const char* const kEForms[] = {"POLY", "VALUE", "TABLE", "LAPLACE", "FREQ", "CHEBYSHEV"};

// The twins differ in their letter, their types and their default models.
struct TSourceLetter {
  char Letter;
  const char* SpiceType;
  const char* PSpiceType;
  TDefaultModelSlot SpiceSlot;
};
const TSourceLetter kVcvs = {'E', "VCVS", "PSpice VCVS", dmE};
const TSourceLetter kVccs = {'G', "VCCS", "PSpice VCCS", dmG};

bool Available(int32_t type) {
  TAbstractSimulator* simulator = CurrentSimulator();
  TAbstractDeviceInfo* info = simulator && type >= 0 ? simulator->GetDeviceInfo(type) : nullptr;
  return info && info->IsAvailable();
}

void ParseSpiceForm(const TSourceLetter& letter, int32_t type, TAbstractCircuit* circuit, TSymbolTable* table,
                    TCard* card) {
  if (!Available(type)) return AppendCardError(card, UnavailableDeviceTypeText(letter.SpiceType) + "\r");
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
  if (code != 0) AppendCardError(card, FormatErrorTextString(code));
  if (!instance) return;
  for (int i = 0; i < 4; ++i)
    if (int bind = circuit->BindNode(instance, i + 1, nodes[i])) AppendCardError(card, FormatErrorTextString(bind));
  bool leading = false;
  std::unique_ptr<TAbstractValue> gain;
  AppendCardError(card, ParseInstanceParameters(reader.Cursor, circuit, type, line, table, leading, gain, instance));
  if (!leading) return AppendCardError(card, std::string("No gain specified for ") + name);
  if (int set = SetInstanceParamByName("gain", gain.get(), circuit, instance, type))
    AppendCardError(card, FormatErrorTextString(set));
}

void ParseSourceCard(const TSourceLetter& letter, TAbstractCircuit* circuit, TSymbolTable* table, TCard* card) {
  int32_t spice = FindDeviceType(letter.SpiceType);
  if (spice < 0)
    return AppendCardError(card, std::string("Device type ") + letter.SpiceType + " not supported by this binary\r");
  int32_t pspice = FindDeviceType(letter.PSpiceType);
  if (pspice < 0)
    return AppendCardError(card, std::string("Device type ") + letter.PSpiceType + " not supported by this binary\r");
  if (!card->Text) return;
  if (!IsPSpiceSourceCard(card->Text)) return ParseSpiceForm(letter, spice, circuit, table, card);
  // The expression forms (VALUE, TABLE, LAPLACE, FREQ, CHEBYSHEV) are read
  // by their own device type; until it is part of the build such a card is
  // refused by name rather than misread as the SPICE form.
  AppendCardError(card, UnavailableDeviceTypeText(letter.PSpiceType) + "\r");
}
}  // namespace

bool IsPSpiceSourceCard(const std::string& cardText) {
  std::size_t start = cardText.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(cardText[start])));
  if (letter != 'e' && letter != 'g') return false;
  std::string rest = cardText.substr(start), token;
  for (int i = 0; i < 4; ++i) {
    GetCardTokenStr(rest, token, false);
    if (token.empty()) return true;  // no fourth token: the PSpice form
  }
  // G has no POLY keyword of its own in this list.
  for (const char* form : kEForms) {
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
