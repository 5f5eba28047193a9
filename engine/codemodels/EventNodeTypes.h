#pragma once
// The event node types: each is a row of callbacks through which the event
// machinery makes, initialises, inverts, copies, resolves and compares the
// values on its nodes without looking inside them. Rows are addressed by the
// node's udn index: 0 "d", 1 "real", 2 "int", 3 "xd".
#include <cstdint>
#include <string_view>

struct TUdnInfo {
  const char* name;
  const char* description;
  void (*create)(void** value);    // a zeroed value on the engine heap
  void (*dismantle)(void* value);  // what a value owns besides its memory
  void (*initialize)(void* value);
  void (*invert)(void* value);
  void (*copy)(const void* from, void* to);
  void (*resolve)(int32_t count, void* const* outputs, void* value);  // none: not built for the type
  void (*compare)(const void* a, const void* b, int32_t* equal);
  void (*plotValue)(const void* value);
  void (*printValue)(const void* value);
  void (*ipcValue)(const void* value);
};

// The digital value: state 0 zero, 1 one, 2 unknown; strength 0 strong,
// 1 resistive, 2 high impedance, 3 undetermined. Code = state + 3 * strength.
struct TDigitalValue {
  int32_t state = 0;
  int32_t strength = 0;
};

// The extended digital value: a drive level with its source resistance, or
// the two-level drive, with threshold and transition times.
struct TXdValue {
  double voltage = 0.0;
  double resistance = 0.0;
  int16_t twoLevel = 0;
  double v0 = 0.0, v1 = 0.0;
  double r0 = 0.0, r1 = 0.0;
  double vth = 0.0;
  double ttlh = 0.0, tthl = 0.0;
};

extern const TUdnInfo kUdnDigital;
extern const TUdnInfo kUdnReal;
extern const TUdnInfo kUdnInt;
extern const TUdnInfo kUdnXd;

// The row of the udn index; none outside 0 to 3.
const TUdnInfo* EventNodeType(int32_t udnIndex);
// The udn index of a node type name (ignoring case); -1 for none.
int32_t EventNodeTypeIndex(std::string_view name);
// Dismantles the value and returns its memory to the engine heap.
void FreeEventNodeValue(const TUdnInfo& type, void* value);
