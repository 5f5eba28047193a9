#pragma once
// The circuit operations the symbol table needs to make a terminal's node.
// The circuit implements it.
class TNode;

class TAbstractNodeFactory {
public:
  virtual ~TAbstractNodeFactory() = default;
  // Both answer the circuit's result code (0 on success).
  virtual int NewNode(TNode*& node, const char* name) = 0;
  virtual int NewGroundNode(TNode*& node, const char* name) = 0;
};
