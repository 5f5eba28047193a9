#pragma once
// One node of the circuit: a voltage node or a branch-current equation.
// Plain data; the circuit links and numbers them.
#include <cstdint>

struct TMatrixElement;

// Node parameter ids (the simulator's node parameter table).
enum : int32_t { npNodeset = 1, npIC = 2, npType = 3 };

class TNode {
public:
  const char* Name = nullptr;  // interned; nil for an unnamed ground
  int32_t Type = 0;            // 0 voltage, 1 current (branch)
  int32_t Number = 0;          // equation number; 0 = ground
  double IC = 0.0;
  double Nodeset = 0.0;
  TMatrixElement* Diagonal = nullptr;  // fetched when a nodeset or IC is applied
  TNode* Next = nullptr;
  int32_t ICGiven = 0;       // -1 = given
  int32_t NodesetGiven = 0;  // -1 = given
};
