/*
 * Makes the extra circuit nodes that devices ask for at setup, each under a unique name. The
 * voltage and current makers differ only in the type number they hand to one shared routine, which
 * allocates the node, binds the name, fills in the fields and links it last. The series-resistance
 * helper builds on the voltage maker and keeps the node's number, with 0 standing for not yet
 * made.
 */
#include "DeviceNodes.h"

#include <string>

#include "ResultCodes.h"
#include "SymbolTable.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"

namespace {
// The node kind of the unique names: the name is bound to the node, or the
// node that already bears it comes back with code 2.
int32_t MakeNamedNode(TAbstractCircuit* circuit, TNode*& node, const char* baseName, const char* suffix, int32_t type) {
  TNode* made = circuit ? circuit->AllocNode() : nullptr;
  if (!made) return rcOutOfMemory;
  TSymbolTable* table = SymbolTables().Current;
  if (!table) {
    circuit->FreeNode(made);
    node = nullptr;
    return rcInternalFailure;
  }
  char* name = nullptr;
  // Goes in as the node to bind; on rcAlreadyExists it holds the name's present owner, so the
  // fresh node can be freed.
  TNode* bound = made;
  int32_t code = NewUniqueName(circuit, name, baseName ? baseName : "", &bound, 16, suffix);
  if (code != 0) {
    circuit->FreeNode(made);
    node = code == rcAlreadyExists ? bound : nullptr;
    return code;
  }
  made->Name = name;
  made->Type = type;
  node = made;
  return circuit->LinkNode(made);
}
}  // namespace

int32_t MakeVoltageNode(TAbstractCircuit* circuit, TNode*& node, const char* baseName, const char* suffix) {
  return MakeNamedNode(circuit, node, baseName, suffix, 0);
}

int32_t MakeCurrentNode(TAbstractCircuit* circuit, TNode*& node, const char* baseName, const char* suffix) {
  return MakeNamedNode(circuit, node, baseName, suffix, 1);
}

int32_t SeriesInternalNode(TAbstractCircuit* circuit, int32_t& inner, int32_t terminal, bool resistive,
                           const char* baseName, const char* suffix) {
  if (!resistive) {
    inner = terminal;
  } else if (inner == 0) {
    TNode* node = nullptr;
    // A taken name also ends here: its code is returned and inner stays 0.
    if (int32_t code = MakeVoltageNode(circuit, node, baseName, suffix)) return code;
    inner = node->Number;
  }
  return rcOk;
}
