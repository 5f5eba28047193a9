#pragma once
// The rows of a code-model device type's connection, parameter and instance
// variable tables, copied whole by the device type's getters. Only the fields
// the core and the card parser read are laid down here.
#include <cstdint>

struct TCmConnectionInfo {
  const char* Name = nullptr;
  const char* Description = nullptr;
  int32_t Direction = 0;  // 0 in, 1 out, 2 in-out
  int32_t DefaultPortType = 0;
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
  int32_t DataType = 0;
  int32_t HasDefault = 0;
  int32_t IsArray = 0;
  int32_t HasConnectionReference = 0;
  int32_t ConnectionReference = 0;
};

struct TCmInstanceVarInfo {
  const char* Name = nullptr;
  const char* Description = nullptr;
  int32_t DataType = 0;
  int32_t IsArray = 0;
};
