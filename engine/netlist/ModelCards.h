#pragma once
// The first pass over the deck: every .model card is recorded with the device
// type its type keyword (and for MOS its level) selects; the model object is
// made the first time a device card names it, and its parameters are read
// then. Definitions live in one module-level list, emptied after the passes.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class TFunctionList;

class TAbstractCircuit;
class TAbstractDeviceModel;
struct TCard;
struct TSymbolTable;

struct TModelDefinition {
  char* Name;          // interned
  int32_t DeviceType;  // -1 when no type could be chosen
  TModelDefinition* Next;
  int32_t Created;  // 0, or -1 once the model object exists
  TCard* Card;
  TAbstractDeviceModel* Model;  // the circuit's
};

struct TModelCardsState {
  TModelDefinition* First = nullptr;
  TModelDefinition* Last = nullptr;
  // Names of models of types only PSpice knows: "name=keyword".
  std::vector<std::string> PSpiceOnlyModels;
  // The definitions by name in lower case, so that a deck of many cards
  // finds its models without walking the list.
  std::unordered_map<std::string, TModelDefinition*> ByName;
};
TModelCardsState& ModelCards();
// A new simulation starts with empty lists.
void ResetModelCards();

// The .param reader, which lives with the variables it makes: 0 or 7.
using TParamCardReader = int (*)(TAbstractCircuit* circuit, TCard* card, TSymbolTable* table);
// .func cards are read into functions when a list is given, on the
// circuit's expression context; .param cards by the reader when one is given.
// Both in card order, so a definition sees only those before it.
void ParseDotCards(TAbstractCircuit* circuit, TCard* first, TSymbolTable* table, TFunctionList* functions,
                   TParamCardReader readParamCard = nullptr);
// The message (ending with a carriage return) or empty.
std::string DefineModel(TAbstractCircuit* circuit, TCard* card, TSymbolTable* table);
int AddModelDefinition(char* name, int32_t deviceType, TCard* card);
// Exactly (case-sensitive) the registered name; -1 when none.
int32_t FindDeviceType(const std::string& name);
std::string GetModelLevel(const char* text, int& level);
bool ReportUnsupportedModelType(const std::string& keyword, std::string& message);
bool PrefersVariantDevice(int32_t spiceType, int32_t variantType, const char* text, bool codeModelMode);
// The model definition of that name in the list, none when there is none.
TModelDefinition* FindModelDefinition(const char* name);
// The "name=keyword" entry of a PSpice-only model, empty when none.
std::string FindPSpiceOnlyModel(const std::string& name);
std::string GetModel(TAbstractCircuit* circuit, const char* name, TModelDefinition*& definition, TSymbolTable* table);
void FreeModelList();
