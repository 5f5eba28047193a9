#pragma once
// The second pass over the deck: each device card goes to the parser of its
// first letter, which finds the device type by its registered name, reads
// the instance name and nodes, resolves the model or makes the letter's
// default model, creates the instance and reads its parameters. Every
// problem is appended to the card's error text; the pass never stops.
#include <cstdint>
#include <memory>
#include <string>

#include "SymbolTable.h"
#include "TAbstractValue.h"

class TAbstractCircuit;
class TAbstractDeviceInstance;
class TAbstractDeviceModel;
class TAbstractTask;
struct TCard;

// The pass over the deck's dot cards; answers true when the card was .end.
using TDotCardParser = bool (*)(TAbstractCircuit* circuit, TCard* card, TSymbolTable* table, TAbstractTask* task);
// The analysis and option cards are read by a parser of their own.
void SetDotCardParser(TDotCardParser parser);
// Whether the running simulator has the device type and it is not switched off.
bool DeviceTypeAvailable(int32_t type);

int ParseDeviceCards(TAbstractCircuit* circuit, TCard* first, TSymbolTable* table, TAbstractTask* task);
// Reads one card of a device letter (the letter is the card's first character).
void ParseDeviceCard(TAbstractCircuit* circuit, TSymbolTable* table, TCard* card);

std::string ParseInstanceParameters(const char*& cursor, TAbstractCircuit* circuit, int32_t type, int lineNumber,
                                    TSymbolTable* table, bool& hasLeadingValue,
                                    std::unique_ptr<TAbstractValue>& leadingValue, TAbstractDeviceInstance* instance);
std::unique_ptr<TAbstractValue> ParseParameterValue(TAbstractCircuit* circuit, const char*& cursor, uint32_t typeFlags,
                                                    int lineNumber, TSymbolTable* table);
int SetInstanceParamByName(const char* keyword, TAbstractValue* value, TAbstractCircuit* circuit,
                           TAbstractDeviceInstance* instance, int32_t type);
// The letter's default model (by its slot), made on first use; none after
// appending the failure to the card.
TAbstractDeviceModel* DefaultModel(TAbstractCircuit* circuit, TSymbolTable* table, TDefaultModelSlot slot, int32_t type,
                                   TCard* card);
int ReadStringToken(const char*& cursor, char*& token, bool skipSeparators);
