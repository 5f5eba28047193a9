#pragma once
// Internal nodes and branch equations that device setups make: a node named
// base + "#" + suffix, linked into the circuit. Code 2 and the existing node
// when the name is taken; 8 when memory runs out.
#include <cstdint>

#include "TAbstractCircuit.h"

int32_t MakeVoltageNode(TAbstractCircuit* circuit, TNode*& node, const char* baseName, const char* suffix);
int32_t MakeCurrentNode(TAbstractCircuit* circuit, TNode*& node, const char* baseName, const char* suffix);

// The inner node of a terminal behind a series resistance: the terminal's
// own node without the resistance, else a voltage node made at the first
// setup and kept by the later ones.
int32_t SeriesInternalNode(TAbstractCircuit* circuit, int32_t& inner, int32_t terminal, bool resistive,
                           const char* baseName, const char* suffix);
