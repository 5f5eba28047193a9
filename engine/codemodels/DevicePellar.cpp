/*
 * Turns one code-model descriptor row into the engine's device objects: a type descriptor with
 * parameter tables, a model holding parameter values, and instances holding connections and
 * instance variables. Parameter ids tie the three together: model parameters count from 0 and
 * instance variables follow them, so the tables built at construction and the later set and ask
 * calls must number alike. Typed elements are converted to and from engine value objects by kind
 * bits and a vector flag. The type descriptor and the instances hold the row by reference, so it
 * has to outlive them.
 */
#include "DevicePellar.h"

#include <cstring>

#include "EngineReferences.h"
#include "TAbstractSimulator.h"
#include "TValue.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineRunState.h"
#include "runtime/EngineUtils.h"

namespace {
// The parameter kind bits of a code-model data type; 0 for none.
uint32_t KindOf(int32_t dataType) {
  // A data type outside these five gives no kind bits, and both AskElements and SetModelParam
  // answer that with rcBadParameter.
  switch (dataType) {
    case cmBoolean: return ptFlag;
    case cmInteger: return ptInteger;
    case cmReal: return ptReal;
    case cmComplex: return ptComplex;
    case cmString: return ptString;
    default: return 0;
  }
}

// A value object of the elements by the row's type flags; 7 for a kind the
// elements cannot be, 0 without a value for an empty vector.
int32_t AskElements(uint32_t flags, const std::vector<TCodeModelValue>& element, int32_t size,
                    std::unique_ptr<TAbstractValue>& value) {
  const uint32_t kind = flags & ptKindMask;
  if (flags & ptVector) {
    if (size <= 0) return rcOk;
    std::unique_ptr<TAbstractValue> vector;
    switch (kind) {
      case ptFlag:
      case ptInteger: vector = std::make_unique<TIntegerVectorValue>(); break;
      case ptReal: vector = std::make_unique<TRealVectorValue>(); break;
      case ptComplex: vector = std::make_unique<TComplexVectorValue>(); break;
      case ptString: vector = std::make_unique<TStringVectorValue>(); break;
      default: return rcBadParameter;
    }
    // Both bounds count: with size 3 and only two elements the answer has two items instead of a
    // read past the end.
    for (int32_t i = 0; i < size && i < static_cast<int32_t>(element.size()); ++i) {
      const TCodeModelValue& e = element[static_cast<std::size_t>(i)];
      if (kind == ptFlag || kind == ptInteger) vector->AppendInteger(e.ivalue);
      else if (kind == ptReal) vector->AppendReal(e.rvalue);
      else if (kind == ptComplex) vector->AppendComplex(e.cvalue.real, e.cvalue.imag);
      else vector->AppendString(e.svalue ? e.svalue : "");
    }
    value = std::move(vector);
    return rcOk;
  }
  // A scalar without any element answers from a default-constructed value rather than touching
  // element 0.
  TCodeModelValue e = element.empty() ? TCodeModelValue() : element[0];
  switch (kind) {
    case ptFlag:
    case ptInteger: value = std::make_unique<TIntegerValue>(e.ivalue); return rcOk;
    case ptReal: value = std::make_unique<TRealValue>(e.rvalue); return rcOk;
    case ptComplex: value = std::make_unique<TComplexValue>(e.cvalue.real, e.cvalue.imag); return rcOk;
    case ptString: value = std::make_unique<TStringValue>(e.svalue ? e.svalue : ""); return rcOk;
    default: return rcBadParameter;
  }
}
}  // namespace

TPellarDeviceInfo::TPellarDeviceInfo(const TCodeModelDescriptor& descriptor) : Descriptor(descriptor) {
  Name = descriptor.Name;
  Description = descriptor.Description;
  const int32_t paramCount = static_cast<int32_t>(descriptor.Params.size());
  for (int32_t i = 0; i < paramCount; ++i) {
    const TCmParameterInfo& p = descriptor.Params[static_cast<std::size_t>(i)];
    // The id is the index into Params and also the slot in the model's param vector, which is how
    // SetModelParam finds the element to write.
    ModelRows.push_back(
        {p.Name, i, ptAskSet | KindOf(p.DataType) | (p.IsArray ? uint32_t(ptVector) : 0u), p.Description});
  }
  for (std::size_t i = 0; i < descriptor.InstVars.size(); ++i) {
    const TCmInstanceVarInfo& v = descriptor.InstVars[i];
    // Instance variable ids start after the parameters: with 5 parameters, variable 0 gets id 5
    // and variable 2 gets id 7. TPellarDeviceInstance::AskParam subtracts the same count.
    InstanceRows.push_back({v.Name, paramCount + static_cast<int32_t>(i),
                            ptAsk | KindOf(v.DataType) | (v.IsArray ? uint32_t(ptVector) : 0u), v.Description});
  }
  // A table of the type's own replaces the derived rows completely. The instance ids above still
  // count from Params, not from this table.
  if (!descriptor.ModelParams.empty()) ModelRows.assign(descriptor.ModelParams.begin(), descriptor.ModelParams.end());
  ModelParamCount = static_cast<int32_t>(ModelRows.size());
  // The raw pointers are taken only once the row vectors are complete; a later push_back or assign
  // could move the rows and leave these pointers dangling.
  ModelParams = ModelRows.data();
  AuxParamCount = static_cast<int32_t>(descriptor.AuxParams.size());
  AuxParams = descriptor.AuxParams.data();
  InstanceParamCount = static_cast<int32_t>(InstanceRows.size());
  InstanceParams = InstanceRows.data();
  ConnectionCount = static_cast<int32_t>(descriptor.Connections.size());
  Connections = descriptor.Connections.data();
  CmParamCount = paramCount;
  CmParams = descriptor.Params.data();
  InstVarCount = static_cast<int32_t>(descriptor.InstVars.size());
  InstVars = descriptor.InstVars.data();
}

std::unique_ptr<TAbstractDeviceInstance> TPellarDeviceInfo::NewInstance(TAbstractDeviceModel* model,
                                                                        int32_t lineNumber) {
  // A null model or one of another class ends here with no instance, since the constructor needs
  // the parameter vector of a code-model model.
  auto* own = dynamic_cast<TPellarDeviceModel*>(model);
  if (!own) return nullptr;
  return std::make_unique<TPellarDeviceInstance>(own, lineNumber, Descriptor);
}

std::unique_ptr<TAbstractDeviceModel> TPellarDeviceInfo::NewModel(int32_t lineNumber) {
  auto model = std::make_unique<TPellarDeviceModel>(lineNumber);
  // One slot per parameter has to exist before any card is read, because RowFlags refuses every id
  // beyond the vector's size.
  model->GetParams().resize(Descriptor.Params.size());
  return model;
}

TPellarDeviceInstance::TPellarDeviceInstance(TPellarDeviceModel* model, int32_t lineNumber,
                                             const TCodeModelDescriptor& descriptor)
    : TDeviceInstance(model, lineNumber), Descriptor(descriptor), conn(descriptor.Connections.size()) {
  for (std::size_t i = 0; i < conn.size(); ++i) {
    const TCmConnectionInfo& row = descriptor.Connections[i];
    conn[i].name = row.Name;
    conn[i].description = row.Description;
    if (row.Direction < cmIn || row.Direction > cmInOut)
      ReportFatal("\rERROR - Impossible direction type in MIFinit_inst\r");
    // An in-out connection gets both flags, so the load reads it as an input and also stamps it as
    // an output.
    conn[i].isInput = row.Direction != cmOut;
    conn[i].isOutput = row.Direction != cmIn;
  }
  for (const TCmInstanceVarInfo& row : descriptor.InstVars) {
    TCodeModelInstVar var;
    // A scalar has its single element from the start; an array variable gets no elements here.
    if (!row.IsArray) {
      var.size = 1;
      var.element.resize(1);
    }
    instVar.push_back(std::move(var));
  }
}

// The type flags of model parameter id of the model's type; false for a
// type or an id the registry does not know.
bool TPellarDeviceModel::RowFlags(int32_t id, uint32_t& flags) const {
  TAbstractSimulator* simulator = CurrentSimulator();
  TAbstractDeviceInfo* info = simulator && TypeIndex >= 0 ? simulator->GetDeviceInfo(TypeIndex) : nullptr;
  // The id is tested against the slots and the table separately, because a type with its own
  // ModelParams table may have a different number of rows than Params.
  if (!info || id < 0 || id >= static_cast<int32_t>(param.size()) || id >= info->GetModelParamCount()) return false;
  TParameterDescriptor row;
  info->GetModelParam(id, row);
  flags = row.TypeFlags;
  return true;
}

TPellarDeviceModel::~TPellarDeviceModel() {
  for (TCodeModelParam& p : param) FreeStrings(p);
}

void TPellarDeviceModel::FreeStrings(TCodeModelParam& p) {
  // Defaults filled in at setup point into the descriptor's own text, so only strings this model
  // copied may be freed.
  if (!p.OwnsStrings) return;
  for (TCodeModelValue& e : p.element) EngineFreeAndNil(e.svalue);
  p.OwnsStrings = false;
}

// A private pointer (data type 4) is an engine block its model made.
TPellarDeviceInstance::~TPellarDeviceInstance() {
  for (std::size_t i = 0; i < instVar.size() && i < Descriptor.InstVars.size(); ++i)
    if (Descriptor.InstVars[i].DataType == cmString)
      for (TCodeModelValue& e : instVar[i].element) EngineFreeAndNil(e.pvalue);
}

int32_t TPellarDeviceModel::SetModelParam(int32_t id, TAbstractValue* value) {
  uint32_t flags = 0;
  // The refusals come before any change, so a bad id, kind or null value leaves the earlier value
  // in place.
  if (!value || !RowFlags(id, flags)) return rcBadParameter;
  const uint32_t kind = flags & ptKindMask;
  if (kind != ptFlag && kind != ptInteger && kind != ptReal && kind != ptComplex && kind != ptString)
    return rcBadParameter;
  TCodeModelParam& p = param[static_cast<std::size_t>(id)];
  // The old strings go first: the assign below overwrites the elements and with them the only
  // pointers to those blocks.
  FreeStrings(p);
  const bool vector = (flags & ptVector) != 0;
  // Marks the parameter as given, which makes SetupDefaults pass over it and CheckParameterLimits
  // look at it.
  p.isNull = 0;
  p.size = vector ? value->Count() : 1;
  p.element.assign(static_cast<std::size_t>(p.size), TCodeModelValue());
  for (int32_t i = 0; i < p.size; ++i) {
    TCodeModelValue& e = p.element[static_cast<std::size_t>(i)];
    TComplex c{};
    std::string text;
    switch (kind) {
      case ptFlag:
      case ptInteger: e.ivalue = vector ? value->GetIntegerItem(i) : value->AsInteger(); break;
      case ptReal: e.rvalue = vector ? value->GetRealItem(i) : value->AsReal(); break;
      case ptComplex:
        if (vector) value->GetComplexItem(i, c);
        else value->AsComplex(c);
        e.cvalue = {c.Real, c.Imag};
        break;
      default:
        if (vector) value->GetStringItem(i, text);
        else value->AsString(text);
        // The element keeps a raw pointer to this copy, so ownership is recorded on the parameter
        // for FreeStrings, which the destructor and the next set both call.
        e.svalue = CopyPascalString(text);
        p.OwnsStrings = true;
    }
  }
  return rcOk;
}

int32_t TPellarDeviceModel::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  uint32_t flags = 0;
  if (!RowFlags(id, flags)) return rcBadParameter;
  const TCodeModelParam& p = param[static_cast<std::size_t>(id)];
  return AskElements(flags, p.element, p.size, value);
}

int32_t TPellarDeviceInstance::AskParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value,
                                        int32_t) {
  // Undoes the numbering of the constructor: with 5 parameters, id 7 is variable 2, while id 4
  // gives -1 and is refused as a model parameter.
  const int32_t index = id - static_cast<int32_t>(Descriptor.Params.size());
  if (index < 0 || index >= static_cast<int32_t>(instVar.size())) return rcBadParameter;
  const TCmInstanceVarInfo& row = Descriptor.InstVars[static_cast<std::size_t>(index)];
  // A private pointer means something to its model only.
  if (row.DataType == cmString) return rcBadParameter;
  const TCodeModelInstVar& var = instVar[static_cast<std::size_t>(index)];
  return AskElements(KindOf(row.DataType) | (row.IsArray ? uint32_t(ptVector) : 0u), var.element, var.size, value);
}
