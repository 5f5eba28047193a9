#pragma once
// Internal nodes and branch equations that device setups make: a node named
// base + "#" + suffix, linked into the circuit. Code 2 and the existing node
// when the name is taken; 8 when memory runs out.
#include <cstdint>

#include "TAbstractCircuit.h"

int32_t MakeVoltageNode(TAbstractCircuit* circuit, TNode*& node, const char* baseName, const char* suffix);
int32_t MakeCurrentNode(TAbstractCircuit* circuit, TNode*& node, const char* baseName, const char* suffix);
