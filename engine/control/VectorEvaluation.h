#pragma once
// Evaluation of vector-expression trees into result vectors, and the
// operators' tables.
#include <string>

class TDataVector;

namespace vexpr {

struct TVectorParseNode;
struct TFunctionEntry;

using TOperatorRoutine = TDataVector* (*)(const TVectorParseNode* left, const TVectorParseNode* right);

struct TOperatorEntry {
  int Kind;
  const char* Name;
  int Arity;
  TOperatorRoutine Evaluate;
};

// The entry of the kind, or the table's empty end entry.
const TOperatorEntry* FindBinaryOperator(int kind);
const TOperatorEntry* FindUnaryOperator(int kind);

// An existing vector (a leaf's own) or a new temporary of the current plot;
// none after a message.
TDataVector* ft_evaluate(const TVectorParseNode* node);
TDataVector* apply_func(const TFunctionEntry* function, const TVectorParseNode* argument);
std::string MakeCompositeName(char kind, const std::string& first, const std::string& second);

}  // namespace vexpr
