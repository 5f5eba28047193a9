#pragma once
// The rows of a code-model device type's connection, parameter and instance
// variable tables, copied whole by the device type's getters.
#include <cstdint>

// Port type ids: 0..8 analog, 9 digital, 10 a user-defined event node type.
enum TCmPortType : int32_t {
  cmPortV = 0,
  cmPortVd,
  cmPortI,
  cmPortId,
  cmPortVnam,
  cmPortG,
  cmPortGd,
  cmPortH,
  cmPortHd,
  cmPortD,
  cmPortUser,
};
inline bool IsEventPortType(int32_t type) { return type == cmPortD || type == cmPortUser; }
inline bool IsDifferentialPortType(int32_t type) {
  return type == cmPortVd || type == cmPortId || type == cmPortGd || type == cmPortHd;
}

// Data types of parameters and instance variables.
enum TCmDataType : int32_t { cmBoolean = 0, cmInteger, cmReal, cmComplex, cmString };
enum TCmDirection : int32_t { cmIn = 0, cmOut, cmInOut };

struct TCodeModelComplex {
  double real = 0.0;
  double imag = 0.0;
};

// A default or limit, one field per data type (not overlaid).
struct TCodeModelParseValue {
  int32_t bvalue = 0;
  int32_t ivalue = 0;
  double rvalue = 0.0;
  TCodeModelComplex cvalue;
  const char* svalue = nullptr;
};

struct TCmConnectionInfo {
  const char* Name = nullptr;
  const char* Description = nullptr;
  int32_t Direction = cmIn;
  int32_t DefaultPortType = cmPortV;
  const char* DefaultTypeName = nullptr;
  int32_t AllowedTypeCount = 0;
  const int32_t* AllowedTypes = nullptr;
  const char* const* AllowedTypeNames = nullptr;
  int32_t IsArray = 0;
  int32_t HasLowerBound = 0;
  int32_t LowerBound = 0;
  int32_t HasUpperBound = 0;
  int32_t UpperBound = 0;
  int32_t NullAllowed = 0;
};

struct TCmParameterInfo {
  const char* Name = nullptr;
  const char* Description = nullptr;
  int32_t DataType = cmReal;
  int32_t HasDefault = 0;
  TCodeModelParseValue DefaultValue;
  int32_t HasLowerLimit = 0;
  TCodeModelParseValue LowerLimit;
  int32_t HasUpperLimit = 0;
  TCodeModelParseValue UpperLimit;
  int32_t IsArray = 0;
  int32_t HasConnectionReference = 0;
  int32_t ConnectionReference = 0;
  int32_t HasLowerBound = 0;
  int32_t LowerBound = 0;
  int32_t HasUpperBound = 0;
  int32_t UpperBound = 0;
  int32_t NullAllowed = 0;
};

struct TCmInstanceVarInfo {
  const char* Name = nullptr;
  const char* Description = nullptr;
  int32_t DataType = cmReal;
  int32_t IsArray = 0;
};
