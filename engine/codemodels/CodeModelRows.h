#pragma once
// Builders of the rows of the code-model descriptor tables: a connection or a
// parameter starts from its common form and is narrowed by chained calls, so
// that every row of a type's table reads as one line.
#include <cstdint>

#include "TCodeModelInfo.h"

namespace cmrows {

// The port types a connection accepts, with their texts; the first one is the
// default unless the row names another.
struct TPortSet {
  const int32_t* Types;
  const char* const* Names;
  int32_t Count;
};

template <int32_t N>
struct TPortList {
  int32_t Types[N];
  const char* Names[N];
  constexpr TPortSet Set() const { return {Types, Names, N}; }
};

struct Conn {
  TCmConnectionInfo Row;
  constexpr Conn(const char* name, const char* description, int32_t direction, TPortSet ports, int32_t def = 0) {
    Row.Name = name;
    Row.Description = description;
    Row.Direction = direction;
    Row.DefaultPortType = ports.Types[def];
    Row.DefaultTypeName = ports.Names[def];
    Row.AllowedTypeCount = ports.Count;
    Row.AllowedTypes = ports.Types;
    Row.AllowedTypeNames = ports.Names;
  }
  // An array of ports; a bound of 0 is no bound.
  constexpr Conn Array(int32_t lower = 0, int32_t upper = 0) const {
    Conn c = *this;
    c.Row.IsArray = 1;
    c.Row.HasLowerBound = lower > 0;
    c.Row.LowerBound = lower;
    c.Row.HasUpperBound = upper > 0;
    c.Row.UpperBound = upper;
    return c;
  }
  constexpr Conn Null() const {
    Conn c = *this;
    c.Row.NullAllowed = 1;
    return c;
  }
  constexpr operator TCmConnectionInfo() const { return Row; }
};

// A parameter that has a default and may be left out, narrowed by the calls.
struct Param {
  TCmParameterInfo Row;
  constexpr Param(const char* name, const char* description, int32_t dataType) {
    Row.Name = name;
    Row.Description = description;
    Row.DataType = dataType;
    Row.HasDefault = 1;
    Row.NullAllowed = 1;
  }
  constexpr Param NoDefault() const {
    Param p = *this;
    p.Row.HasDefault = 0;
    return p;
  }
  constexpr Param NotNull() const {
    Param p = *this;
    p.Row.NullAllowed = 0;
    return p;
  }
  constexpr Param Lower(double limit) const {
    Param p = *this;
    p.Row.HasLowerLimit = 1;
    p.Row.LowerLimit.rvalue = limit;
    p.Row.LowerLimit.ivalue = static_cast<int32_t>(limit);
    return p;
  }
  constexpr Param Upper(double limit) const {
    Param p = *this;
    p.Row.HasUpperLimit = 1;
    p.Row.UpperLimit.rvalue = limit;
    p.Row.UpperLimit.ivalue = static_cast<int32_t>(limit);
    return p;
  }
  constexpr Param Limits(double lower, double upper) const { return Lower(lower).Upper(upper); }
  // An array sized by the ports of connection connRef.
  constexpr Param PerPort(int32_t connRef) const {
    Param p = *this;
    p.Row.IsArray = 1;
    p.Row.HasConnectionReference = 1;
    p.Row.ConnectionReference = connRef;
    return p;
  }
  // An array of its own size; a bound of 0 is no bound.
  constexpr Param Array(int32_t lower = 0, int32_t upper = 0) const {
    Param p = *this;
    p.Row.IsArray = 1;
    p.Row.HasLowerBound = lower > 0;
    p.Row.LowerBound = lower;
    p.Row.HasUpperBound = upper > 0;
    p.Row.UpperBound = upper;
    return p;
  }
  constexpr operator TCmParameterInfo() const { return Row; }
};

constexpr Param Real(const char* name, const char* description, double value) {
  Param p(name, description, cmReal);
  p.Row.DefaultValue.rvalue = value;
  return p;
}
constexpr Param Integer(const char* name, const char* description, int32_t value) {
  Param p(name, description, cmInteger);
  p.Row.DefaultValue.ivalue = value;
  return p;
}
constexpr Param Boolean(const char* name, const char* description, bool value) {
  Param p(name, description, cmBoolean);
  p.Row.DefaultValue.bvalue = value;
  return p;
}
constexpr Param String(const char* name, const char* description, const char* value) {
  Param p(name, description, cmString);
  p.Row.DefaultValue.svalue = value;
  return p;
}

}  // namespace cmrows
