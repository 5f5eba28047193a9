#pragma once
// What the operators and built-in functions of expressions compute, in real
// and complex arithmetic, and the logic levels the logic operators give.
#include "ParseTree.h"

struct TOperatorRow {
  int TokenKind;
  const char* Text;
  int NodeType;
  TOperatorRealFunction Real;
  TOperatorComplexFunction Complex;
};

struct TFunctionRow {
  const char* Name;
  int Type;
  int MinArgs;
  int MaxArgs;  // -1 unlimited
  int Parity;   // 0 any, 1 even, 2 odd
  bool NeedsHistory;
  TRealFunction Real;
  TComplexFunction Complex;
};

struct TConstant {
  const char* Name;
  double Value;
};

// Rows searched in table order; none when there is no such row.
const TOperatorRow* FindOperatorByToken(int tokenKind);
const TOperatorRow* FindOperatorByNodeType(int nodeType);
const TFunctionRow* FindFunctionByName(const char* name);  // ignoring case
const TFunctionRow* FindFunctionByType(int type);
const TConstant* FindConstant(const char* name);  // ignoring case
// Token kinds 1-8 and 15-21 and their node types.
int NodeTypeOfToken(int tokenKind);
int TokenOfNodeType(int nodeType);

// The power rule shared by "^", "**", "pwr" and "pwrs".
double ExpressionPower(double x, double a);

// ddt keeps its arguments only in the transient analysis, its operating
// point and its first step.
bool KeepsArgumentHistory(TAbstractExpressionContext* circuit);

// The logic threshold and the true and false values ("boolt", "boolh",
// "booll"), set from the options after the deck is read; 0 until then.
struct ParseFunctionsState {
  double LogicThreshold = 0.0;
  double LogicTrue = 0.0;
  double LogicFalse = 0.0;
};
ParseFunctionsState& ParseFunctions();
void SetLogicLevels(double threshold, double trueValue, double falseValue);
void ResetParseFunctions();
