#pragma once
// The code-model device types: one descriptor row per type (name, info
// class, description, connection, parameter and instance-variable tables, the
// model function and, for a few types, model or auxiliary parameter tables of
// their own) and the generic descriptor made from a row.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "TAbstractDeviceInfo.h"
#include "TCodeModelData.h"
#include "TParameterDescriptor.h"

using TCodeModelFunction = void (*)(TCodeModelPrivate* call);

struct TCodeModelDescriptor {
  const char* Name;
  const char* InfoClass;
  const char* Description;
  std::span<const TCmConnectionInfo> Connections;
  std::span<const TCmParameterInfo> Params;
  std::span<const TCmInstanceVarInfo> InstVars;
  TCodeModelFunction Function;  // none: the type's model is not part of this build
  // A model parameter table of the type's own; empty: one row per parameter.
  std::span<const TParameterDescriptor> ModelParams = {};
  std::span<const TParameterDescriptor> AuxParams = {};
};

// Every code-model type in registry order.
std::span<const TCodeModelDescriptor> CodeModelDescriptors();
// The descriptor of the named type, none for a name that is no code model.
const TCodeModelDescriptor* FindCodeModelDescriptor(std::string_view name);
// The device type descriptor of the named code model, none for any other name.
std::unique_ptr<TAbstractDeviceInfo> NewCodeModelInfo(std::string_view name);
