/*
 * Connects names typed by the user with the parameters of a circuit. Reading and setting follow
 * the same path: the name is interned, the circuit resolves it to a device type plus an instance
 * or model, LookupDeviceParameter finds the descriptor row, and a TAbstractValue carries the data
 * to or from the circuit. parmtovar turns such a value into a shell variable, and
 * SetParamFromVector builds one from a vector. Separately, ExtractOptionCards moves option cards
 * from the deck to a list of their own.
 */
#include "SimInterface.h"

#include <algorithm>
#include <string>
#include <vector>

#include "DeckReader.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "Plots.h"
#include "ResultCodes.h"
#include "SymbolTable.h"
#include "TAbstractCircuit.h"
#include "TAbstractDeviceInfo.h"
#include "TAbstractSimulator.h"
#include "TAbstractValue.h"
#include "TValue.h"
#include "Variables.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"
#include "ControlText.h"

namespace {
using control_text::ErrorLine;
}  // namespace

TCard* ExtractOptionCards(TCard* deck) {
  if (!deck) return nullptr;
  TCard* options = nullptr;
  TCard* before = deck;
  // Starting at the title's successor means the title itself is not tested. The before pointer
  // moves on only past a kept card, so two option cards in a row are both found.
  while (TCard* card = before->Next) {
    if (!CiPrefix(".opt", card->Text)) {
      before = card;
      continue;
    }
    // The card has to be unlinked before its Next is reused for the options list, or the rest of
    // the deck would be lost. Title, .opt a, R1, .opt b leaves title, R1 and returns .opt b, .opt
    // a.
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
  // Drops the access flags such as ptAsk and ptSet, which would otherwise keep the type from
  // matching a case below.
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
      // The variable needs its own engine copy: text is local, and FreeVariable later releases the
      // string with EngineFree.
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

// With a keyword, finds the first row that matches it without regard to case and allows the wanted
// access. Without one, finds the first principal row, and the access flags are not looked at.
std::optional<TParameterDescriptor> SearchTable(const TAbstractDeviceInfo* info, int32_t count, TRowReader read,
                                                const char* keyword, bool setting) {
  TParameterDescriptor previous, row;
  // The previous row is updated in the loop header so that the continue statements still advance
  // it; an alias has to yield the row directly before it.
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

// A type without instance parameters falls through to its model table even when instance
// parameters were asked for. That table is searched only with a keyword, so asking a model for its
// principal parameter gives nothing.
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

// Maps a type outside the simulator's range to null, including the -1 for a name the circuit does
// not know, so callers need test only the pointer.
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
      // Aliases are skipped because they would list the same value twice, and a row without a
      // keyword could not name its variable.
      if ((row.TypeFlags & ptRedundant) || !row.Keyword || !(row.TypeFlags & ptAsk)) continue;
      std::unique_ptr<TAbstractValue> value = circuit->if_getparam(type, instance, index, row, model);
      if (!value) {
        ErrorLine(std::string("Error: spif_getparam no parameter '") + row.Keyword + "' on device '" +
                  std::string(info->NameText()) + "'");
        // A parameter without a value is reported and left out; the others are still returned.
        continue;
      }
      if (TShellVariable* v = parmtovar(value.get(), row, true)) {
        // Pushing in front gives the variables in reverse table order.
        v->Next = list;
        list = v;
      }
    }
    return list;
  }
  // The circuit's statistics are not reachable from here.
  if (!parameter) return nullptr;
  const int32_t type = circuit->FindDeviceOrModel(Interned(name), instance, model);
  // Clearing the instance is what selects the model table below, since the lookup is told to use
  // it when instance is null.
  if (useModel && instance) {
    model = instance->GetModel();
    instance = nullptr;
  }
  TAbstractDeviceInfo* info = DeviceInfo(type);
  if (!info) {
    if (useModel && !quiet) ErrorLine(std::string("Error: Invalid device or model name '") + name + "'");
    return nullptr;
  }
  // "?" becomes a null keyword, which LookupDeviceParameter takes as a request for the principal
  // parameter.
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

namespace {
// The vector's elements as reals; a complex vector gives its real parts.
std::vector<double> RealElements(const TDataVector* vector) {
  std::vector<double> values;
  if (vector->IsComplex())
    for (const TComplex& c : vector->ComplexData) values.push_back(c.Real);
  else values = vector->RealData;
  // Length is the number of elements in use, so stored data beyond it is cut off; a negative
  // Length counts as 0.
  if (static_cast<int>(values.size()) > vector->Length) values.resize(std::max(vector->Length, 0));
  return values;
}
}  // namespace

int SetParamFromVector(TAbstractCircuit* circuit, TAbstractDeviceInstance* instance, const TDataVector* vector,
                       const TParameterDescriptor& descriptor, TAbstractDeviceModel* model) {
  // A scalar parameter takes the first element, cut toward zero for integers and flags: 2.7 is set
  // as 2. An empty vector therefore has no value for a scalar and ends in the error below, while a
  // vector parameter receives an empty vector.
  const std::vector<double> values = RealElements(vector);
  const uint32_t kind = descriptor.TypeFlags & ptKindMask;
  const bool isVector = (descriptor.TypeFlags & ptVector) != 0;
  std::unique_ptr<TAbstractValue> value;
  if (isVector && (kind == ptInteger || kind == ptFlag)) {
    auto items = std::make_unique<TIntegerVectorValue>();
    for (double v : values) items->AppendInteger(static_cast<int>(v));
    value = std::move(items);
  } else if (isVector && kind == ptReal) {
    auto items = std::make_unique<TRealVectorValue>();
    for (double v : values) items->AppendReal(v);
    value = std::move(items);
  } else if (!isVector && !values.empty() && (kind == ptInteger || kind == ptFlag)) {
    value = std::make_unique<TIntegerValue>(static_cast<int>(values[0]));
  } else if (!isVector && !values.empty() && kind == ptReal) {
    value = std::make_unique<TRealValue>(values[0]);
  }
  if (!value) {
    ErrorLine(std::string("Error: Can't assign value to '") + (descriptor.Keyword ? descriptor.Keyword : "") +
              "' (unsupported " + (isVector ? "vector type" : "type") + ")");
    return rcNotSupported;
  }
  // The value is destroyed when this function returns, so the circuit gets it just for the
  // duration of the call.
  if (instance) return circuit->SetInstanceParam(instance, descriptor.Id, value.get(), 0);
  return circuit->SetModelParam(model, descriptor.Id, value.get());
}

void SetDeviceParameter(TAbstractCircuit* circuit, const char* name, const char* parameter, bool modelParameters,
                        const TDataVector* vector) {
  if (!circuit || !name || !vector) return;
  const char* interned = Interned(name);
  TAbstractDeviceInstance* instance = nullptr;
  TAbstractDeviceModel* model = nullptr;
  const int32_t type = circuit->FindDeviceOrModel(interned, instance, model);
  TAbstractDeviceInstance* setAside = nullptr;
  // The model is tried first, and the instance is kept so that a parameter missing from the model
  // can still be looked up on it.
  if (modelParameters && instance) {
    model = instance->GetModel();
    setAside = instance;
    instance = nullptr;
  }
  if (type == -1) {
    bool found = false;
    // Asked only to learn whether the variable exists; the value it returns is not used.
    circuit->GetVariableValue(name, found);
    const std::vector<double> values = RealElements(vector);
    if (found && !values.empty()) circuit->SetVariable(name, values[0]);
    else ErrorLine(std::string("Error: No such device, model or parameter name ") + name);
    return;
  }
  TAbstractDeviceInfo* info = DeviceInfo(type);
  std::optional<TParameterDescriptor> row = LookupDeviceParameter(info, instance, parameter, true, instance == nullptr);
  // Second try, now in the instance table. Restoring instance also directs SetParamFromVector to
  // the instance, although model is still set. A null parameter takes this way as well, because
  // the model table is not searched without a keyword.
  if (!row && setAside) {
    instance = setAside;
    row = LookupDeviceParameter(info, instance, parameter, true, false);
  }
  if (row) SetParamFromVector(circuit, instance, vector, *row, model);
  else if (parameter) ErrorLine(std::string("Error: No such parameter ") + parameter + ".");
  else ErrorLine("Error: No default parameter.");
}
