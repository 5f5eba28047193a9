#pragma once
// The vector-expression parser: words of a command become a list of trees
// over result vectors, one tree per expression, each with its source text.
#include <string>

struct wordlist;
class TDataVector;

namespace vexpr {

struct TFunctionEntry;
struct TOperatorEntry;

struct TVectorParseNode {
  std::string SourceText;  // top-level trees only
  TDataVector* Value = nullptr;
  const TFunctionEntry* Function = nullptr;  // argument is Left
  const TOperatorEntry* Operator = nullptr;
  TVectorParseNode* Left = nullptr;
  TVectorParseNode* Right = nullptr;
  TVectorParseNode* Next = nullptr;
};

// Token kinds of the lexer; they index the precedence table.
enum TExprTokenKind : int {
  tkEnd,
  tkPlus,
  tkMinus,
  tkTimes,
  tkMod,
  tkDivide,
  tkPower,
  tkUnaryMinus,
  tkOpen,
  tkClose,
  tkComma,
  tkValue,
  tkEqual,
  tkGreater,
  tkLess,
  tkGreaterEqual,
  tkLessEqual,
  tkNotEqual,
  tkAnd,
  tkOr,
  tkNot,
  tkIndex,
  tkRange,
  tkKindCount
};

// None after a message to the error file; with check set every leaf must name
// an existing vector.
TVectorParseNode* ParseExpressionList(const wordlist* words, bool check);
bool CheckValid(const TVectorParseNode* list);
// Frees the node, its operands and its Next chain; the vectors stay.
void FreeParseTree(TVectorParseNode* node);

TVectorParseNode* MakeNumberNode(double number);
TVectorParseNode* MakeNameNode(const char* name);
TVectorParseNode* MakeUnaryNode(int kind, TVectorParseNode* operand);
TVectorParseNode* MakeBinaryNode(int kind, TVectorParseNode* left, TVectorParseNode* right);
TVectorParseNode* MakeFunctionNode(const char* name, TVectorParseNode* argument);

// A new simulation: the lexer forgets its previous token.
void ResetVectorParser();

}  // namespace vexpr
