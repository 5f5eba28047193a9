#pragma once
// The third short-channel type's parameter tables, spelt out once from
// compact lists: the 24 instance rows, the 376 model rows (the binned
// families made from one list), every plain default, and what kind of
// parameter each model id is.
#include <cstddef>
#include <cstdint>

#include "Device_BSIM3.h"
#include "TParameterDescriptor.h"

// A binned parameter: its base id, its l-id, and the record field that the
// four combine into.
struct TB3Binned {
  const char* Keyword;
  int32_t Id;
  int32_t LId;
  double TBsim3SizeDependParam::*Field;
};
extern const TB3Binned kB3Binned[77];

enum TB3idKind : uint8_t { b3kNone, b3kReal, b3kSelector, b3kVersion, b3kFlag, b3kPSpice };

struct TB3Tables {
  const TParameterDescriptor* ModelRows;
  std::size_t ModelRowCount;
  const TParameterDescriptor* InstanceRows;
  std::size_t InstanceRowCount;
  // The kind of a model id; b3kNone outside the table.
  TB3idKind Kind(int32_t id) const;
  // A real parameter's value at creation; false for the ones whose default
  // depends on others (setup installs them).
  bool PlainDefault(int32_t id, double& value) const;
  // The keyword of the last row with the id (the PSpice warnings name it).
  const char* ModelKeyword(int32_t id) const;
  const char* InstanceKeyword(int32_t id) const;
};
const TB3Tables& B3Tables();
