#pragma once
// A control-language variable record. Shared here because the reader reads
// list variables ("sourcepath") through the control hooks.
#include <cstdint>

enum : int {
  VT_BOOL = 1,
  VT_NUM = 2,
  VT_REAL = 3,
  VT_STRING = 4,
  VT_LIST = 5,
};

struct TShellVariable {
  std::int16_t Kind = 0;
  char* Name = nullptr;            // engine string; none for list elements
  TShellVariable* Next = nullptr;  // next variable of the same list
  union {
    int Boolean;  // true is all bits set
    int Integer;
    double Real;
    char* String;          // engine string, owned
    TShellVariable* List;  // first element, owned
  } Value{};
};
