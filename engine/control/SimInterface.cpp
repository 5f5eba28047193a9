#include "SimInterface.h"

#include <string>

#include "DeckReader.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "SymbolTable.h"
#include "TAbstractCircuit.h"
#include "TAbstractDeviceInfo.h"
#include "TAbstractSimulator.h"
#include "TAbstractValue.h"
#include "Variables.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"

namespace {
void ErrorLine(const std::string& text) { EngineMessages().WriteErrorLine(text); }
}  // namespace

TCard* ExtractOptionCards(TCard* deck) {
  if (!deck) return nullptr;
  TCard* options = nullptr;
  TCard* before = deck;
  while (TCard* card = before->Next) {
    if (!CiPrefix(".opt", card->Text)) {
      before = card;
      continue;
    }
    before->Next = card->Next;
    bool replaced = false;
    NormalizeCardText(card->Text, replaced);
    if (replaced) card->ErrorText = ConcatErrorString(card->ErrorText, "Bad characters replaced with '_'");
    card->Next = options;
    options = card;
  }
  return options;
}

TShellVariable* parmtovar(TAbstractValue* value, const TParameterDescriptor& descriptor, bool nameFromKeyword) {
  const char* name = nameFromKeyword ? descriptor.Keyword : descriptor.Description;
  if (!name) name = "?paramtovar?";
  const uint32_t type = descriptor.TypeFlags & (ptKindMask | ptVector);
  TShellVariable* v = nullptr;
  switch (type) {
    case ptFlag:
      v = NewVariable(name, VT_BOOL);
      v->Value.Boolean = value->AsInteger() != 0 ? -1 : 0;
      break;
    case ptInteger:
      v = NewVariable(name, VT_NUM);
      v->Value.Integer = value->AsInteger();
      break;
    case ptReal:
    case ptComplex:
      v = NewVariable(name, VT_REAL);
      v->Value.Real = value->AsReal();
      break;
    case ptString: {
      std::string text;
      value->AsString(text);
      v = NewVariable(name, VT_STRING);
      v->Value.String = CopyString(text.c_str());
      break;
    }
    case ptReal | ptVector:
      v = NewVariable(name, VT_LIST);
      // The last item first, as the items are pushed.
      for (int i = 0; i < value->Count(); ++i) {
        TShellVariable* item = NewVariable(nullptr, VT_REAL);
        item->Value.Real = value->GetRealItem(i);
        item->Next = v->Value.List;
        v->Value.List = item;
      }
      break;
    default: ErrorLine("Error: parmtovar bad PARM type " + std::to_string(descriptor.TypeFlags) + "."); return nullptr;
  }
  return v;
}

namespace {
using TRowReader = void (TAbstractDeviceInfo::*)(int32_t, TParameterDescriptor&) const;

std::optional<TParameterDescriptor> SearchTable(const TAbstractDeviceInfo* info, int32_t count, TRowReader read,
                                                const char* keyword, bool setting) {
  TParameterDescriptor previous, row;
  for (int32_t i = 0; i < count; ++i, previous = row) {
    (info->*read)(i, row);
    if (!keyword) {
      if (row.TypeFlags & ptPrincipal) return row;
      continue;
    }
    if (!(row.TypeFlags & (setting ? ptSet : ptAsk)) || !row.Keyword || !CiEqual(row.Keyword, keyword)) continue;
    // A redundant row is an alias of the one before it.
    if ((row.TypeFlags & ptRedundant) && i > 0) return previous;
    return row;
  }
  return std::nullopt;
}
}  // namespace

std::optional<TParameterDescriptor> LookupDeviceParameter(const TAbstractDeviceInfo* info,
                                                          const TAbstractDeviceInstance*, const char* keyword,
                                                          bool setting, bool modelParameters) {
  if (!info) return std::nullopt;
  if (!modelParameters && info->GetInstanceParamCount() > 0)
    return SearchTable(info, info->GetInstanceParamCount(), &TAbstractDeviceInfo::GetInstanceParam, keyword, setting);
  if (keyword && info->GetModelParamCount() > 0)
    return SearchTable(info, info->GetModelParamCount(), &TAbstractDeviceInfo::GetModelParam, keyword, setting);
  return std::nullopt;
}

namespace {
// The name as the symbol table holds it: instances are found by that copy.
const char* Interned(const char* name) {
  TSymbolTable* table = SymbolTables().Current;
  if (!table) return name;
  char* copy = CopyString(name);
  if (InsertName(copy, table) == 8) return name;
  return copy;
}

TAbstractDeviceInfo* DeviceInfo(int32_t type) {
  TAbstractSimulator* simulator = CurrentSimulator();
  return simulator && type >= 0 && type < simulator->GetDeviceTypeCount() ? simulator->GetDeviceInfo(type) : nullptr;
}
}  // namespace

TShellVariable* spif_getparam(TAbstractCircuit* circuit, const char* name, const char* parameter, bool quiet,
                              bool useModel, int index) {
  if (!circuit || !name) return nullptr;
  TAbstractDeviceInstance* instance = nullptr;
  TAbstractDeviceModel* model = nullptr;
  if (parameter && CiEqual(parameter, "all")) {
    const char* interned = Interned(name);
    const int32_t type = circuit->FindDeviceOrModel(interned, instance, model);
    TAbstractDeviceInfo* info = DeviceInfo(type);
    if (!info) {
      ErrorLine(std::string("Error: No such device or model name ") + name);
      return nullptr;
    }
    TShellVariable* list = nullptr;
    for (int32_t i = 0; i < info->GetInstanceParamCount(); ++i) {
      TParameterDescriptor row;
      info->GetInstanceParam(i, row);
      if ((row.TypeFlags & ptRedundant) || !row.Keyword || !(row.TypeFlags & ptAsk)) continue;
      std::unique_ptr<TAbstractValue> value = circuit->if_getparam(type, instance, index, row, model);
      if (!value) {
        ErrorLine(std::string("Error: spif_getparam no parameter '") + row.Keyword + "' on device '" +
                  std::string(info->NameText()) + "'");
        continue;
      }
      if (TShellVariable* v = parmtovar(value.get(), row, true)) {
        v->Next = list;
        list = v;
      }
    }
    return list;
  }
  // The circuit's statistics are not reachable from here.
  if (!parameter) return nullptr;
  const int32_t type = circuit->FindDeviceOrModel(Interned(name), instance, model);
  if (useModel && instance) {
    model = instance->GetModel();
    instance = nullptr;
  }
  TAbstractDeviceInfo* info = DeviceInfo(type);
  if (!info) {
    if (useModel && !quiet) ErrorLine(std::string("Error: Invalid device or model name '") + name + "'");
    return nullptr;
  }
  const bool principal = std::string(parameter) == "?";
  std::optional<TParameterDescriptor> row =
      LookupDeviceParameter(info, instance, principal ? nullptr : parameter, false, instance == nullptr);
  if (!row) {
    if (useModel)
      ErrorLine(principal ? std::string("Error: No parameter specified for: ") + name + "."
                          : std::string("Error: Invalid parameter (") + parameter + ") for: " + name + ".");
    return nullptr;
  }
  std::unique_ptr<TAbstractValue> value = circuit->if_getparam(type, instance, index, *row, model);
  return value ? parmtovar(value.get(), *row, true) : nullptr;
}
