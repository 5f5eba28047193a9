#pragma once
// Expression trees: the operator-precedence parser for brace expressions,
// .func bodies, .param expressions and arbitrary-source equations, the
// check pass, derivative trees per variable, and real and complex
// evaluation against the circuit's previous solution.
#include <memory>
#include <string>
#include <vector>

#include "TAbstractExpressionContext.h"
#include "TAbstractParseTree.h"
#include "TPellarObject.h"
#include "TValue.h"

struct TSymbolTable;
class TAbstractCircuit;
class TParseTree;

enum TParseNodeType : int {
  eParseNodeType_PlaceHolder,
  eParseNodeType_Plus,
  eParseNodeType_Minus,
  eParseNodeType_Times,
  eParseNodeType_Divide,
  eParseNodeType_Power,
  eParseNodeType_And,
  eParseNodeType_Or,
  eParseNodeType_Xor,
  eParseNodeType_Function,
  eParseNodeType_Constant,
  eParseNodeType_Var,
  eParseNodeType_Comma,
  eParseNodeType_Greater,
  eParseNodeType_Lesser,
  eParseNodeType_Greater_Eq,
  eParseNodeType_Lesser_Eq,
  eParseNodeType_Logic_And,
  eParseNodeType_Logic_Or,
};

enum TTokenKind : int {
  eTokenKind_End,
  eTokenKind_Plus,
  eTokenKind_Minus,
  eTokenKind_Times,
  eTokenKind_Divide,
  eTokenKind_Power,
  eTokenKind_And,
  eTokenKind_Or,
  eTokenKind_Xor,
  eTokenKind_UMinus,
  eTokenKind_UPlus,
  eTokenKind_Not,
  eTokenKind_LParen,
  eTokenKind_RParen,
  eTokenKind_Value,
  eTokenKind_Comma,
  eTokenKind_Greater,
  eTokenKind_Lesser,
  eTokenKind_Greater_Eq,
  eTokenKind_Lesser_Eq,
  eTokenKind_Logic_And,
  eTokenKind_Logic_Or,
  eTokenKind_Question,
  eTokenKind_Colon,
};

enum TParseNodeFunctionType : int {
  eParseNodeFunctionType_UserDefined,
  eParseNodeFunctionType_Abs,
  eParseNodeFunctionType_ACos,
  eParseNodeFunctionType_ACosh,
  eParseNodeFunctionType_ATan,
  eParseNodeFunctionType_ASin,
  eParseNodeFunctionType_ASinh,
  eParseNodeFunctionType_ATan2,
  eParseNodeFunctionType_ATanh,
  eParseNodeFunctionType_Cos,
  eParseNodeFunctionType_Cosh,
  eParseNodeFunctionType_DDT,
  eParseNodeFunctionType_If,
  eParseNodeFunctionType_Limit,
  eParseNodeFunctionType_Max,
  eParseNodeFunctionType_Min,
  eParseNodeFunctionType_Pwr,
  eParseNodeFunctionType_Pwrs,
  eParseNodeFunctionType_Exp,
  eParseNodeFunctionType_Ln,
  eParseNodeFunctionType_Log,
  eParseNodeFunctionType_Sgn,
  eParseNodeFunctionType_Sin,
  eParseNodeFunctionType_Sinh,
  eParseNodeFunctionType_Sqrt,
  eParseNodeFunctionType_Tan,
  eParseNodeFunctionType_Tanh,
  eParseNodeFunctionType_UStep,
  eParseNodeFunctionType_URamp,
  eParseNodeFunctionType_UMinus,
  eParseNodeFunctionType_Not,
  eParseNodeFunctionType_Schedule,
  eParseNodeFunctionType_Table,
};

const char* ParseNodeTypeName(int type);
const char* TokenKindName(int kind);
const char* FunctionTypeName(int type);

// The arguments of a ddt node at the latest and the previous time point.
class TArgHistory : public TAbstractArgHistory {
public:
  void Clear();
  void Store(double time, const double* args, int count);
  double CurrentTime = 0.0;
  double LatestTime = 0.0;
  std::vector<double> Latest;
  double PreviousTime = 0.0;
  std::vector<double> Previous;
};

using TRealFunction = double (*)(TAbstractExpressionContext* circuit, int count, const double* args,
                                 TArgHistory* history, bool& error);
using TComplexFunction = void (*)(TAbstractExpressionContext* circuit, int count, const TComplex* args,
                                  TComplex& result);
using TOperatorRealFunction = double (*)(double a, double b, double divideGuard, bool& error);
using TOperatorComplexFunction = void (*)(const TComplex& a, const TComplex& b, TComplex& result);

class TParseNode : public TAbstractParseNode {
public:
  TParseNode() = default;
  explicit TParseNode(TParseNodeType type) : NodeType(type) {}
  TParseNode(const TParseNode&) = delete;
  TParseNode& operator=(const TParseNode&) = delete;
  // Frees the subtree without recursion, however deep it is.
  ~TParseNode() override;
  // Every field and child; a ddt node gets a new, empty history.
  std::unique_ptr<TParseNode> DeepCopy() const;
  bool IsConstant() const { return NodeType == eParseNodeType_Constant; }

  TParseNodeType NodeType = eParseNodeType_PlaceHolder;
  double Constant = 0.0;
  int VarIndex = -1;
  std::string Name;
  int FunctionType = 1;
  int MinArgs = 0;
  int MaxArgs = 0;
  int Parity = 0;  // 0 any, 1 even, 2 odd
  bool NeedsHistory = false;
  std::unique_ptr<TArgHistory> History;
  TParseTree* Owner = nullptr;
  std::vector<std::unique_ptr<TParseNode>> Children;
  TRealFunction RealFunction = nullptr;
  TComplexFunction ComplexFunction = nullptr;
  TOperatorRealFunction OperatorReal = nullptr;
  TOperatorComplexFunction OperatorComplex = nullptr;
  TAbstractFunction* UserFunction = nullptr;  // not owned
};

class TNumberNode : public TParseNode {
public:
  TNumberNode(double value, const std::string& text);
};

// A name as an operand, resolved as the tree's rules say.
class TStringNode : public TParseNode {
public:
  TStringNode(TParseTree& tree, const std::string& name);
};

class TBinOperatorNode : public TParseNode {
public:
  // None when the token kind has no operator row.
  static std::unique_ptr<TParseNode> Make(int tokenKind, std::unique_ptr<TParseNode> left,
                                          std::unique_ptr<TParseNode> right);
};

struct TParserStackElement {
  int Kind = eTokenKind_End;
  int Form = 0;  // 0 number, 1 name, 2 reduced node
  std::string Name;
  double Number = 0.0;
  std::unique_ptr<TParseNode> Node;
};

// A v() variable: the node and the name it was written with.
class TExpressionNodeValue : public TNodeValue {
public:
  TExpressionNodeValue(TNode* node, const std::string& name) : TNodeValue(node), NodeName(name) {}
  const char* ClassName() const override { return "TExpressionNodeValue"; }
  std::unique_ptr<TAbstractValue> Clone() const override;
  std::string NodeName;
};

class TParseTree : public TPellarObject, public TAbstractParseTree {
public:
  // Deeper trees are refused at the check: evaluation and derivatives recurse.
  static constexpr int MaxDepth = 1000;
  const char* ClassName() const override { return "TParseTree"; }
  TParseTree(TAbstractExpressionContext* circuit, bool clamp, int lineNumber, TSymbolTable* table);

  int GetLineNumber() const override { return LineNumber; }
  TAbstractValueList* Variables() override { return &VariableList; }
  TAbstractParseNode* Root() override { return RootNode.get(); }
  void GetErrorText(std::string& text) const override { text = ErrorText; }
  bool Parse(const char*& cursor) override;
  bool ParseScoped(std::string& text, const std::vector<std::string>& localNames, const std::string& scope,
                   const std::vector<std::string>& localFunctionNames) override;
  int EvalWithDerivatives(double& value, const double* values, double* derivatives, double divideGuard) override;
  int EvalWithDerivativesComplex(TComplex& value, const TComplex* values, TComplex* derivatives,
                                 double divideGuard) override;
  int Evaluate(double& value) override;
  int EvaluateComplex(TComplex& value) override;
  std::unique_ptr<TAbstractParseTree> Clone() const override;

  const TParseNode* RootNodePtr() const { return RootNode.get(); }
  const TParseNode* DerivativeTree(int i) const { return DerivativeTrees[static_cast<std::size_t>(i)].get(); }
  int VariableCount() const { return VariableList.Count(); }
  TAbstractExpressionContext* GetCircuit() const { return Circuit; }
  const std::string& ErrorTextRef() const { return ErrorText; }

  // Evaluation of any node of this tree or one built on its variables.
  int EvalNode(const TParseNode& node, const double* values, double divideGuard, double& result);
  int EvalNodeComplex(const TParseNode& node, const TComplex* values, double divideGuard, TComplex& result);
  // Values of the variables from the circuit. Names listed in argNames take
  // the matching argument (a user function's body); false after reporting an
  // unknown name.
  bool GatherValues(const std::vector<std::string>* argNames, const double* args, std::vector<double>& values);
  bool GatherComplexValues(const std::vector<std::string>* argNames, const TComplex* args,
                           std::vector<TComplex>& values);

  // Derivative construction and the folding node builders.
  std::unique_ptr<TParseNode> Derivative(const TParseNode& node, int index);
  std::unique_ptr<TParseNode> MakeBinary(int nodeType, const TParseNode& a, const TParseNode& b);
  std::unique_ptr<TParseNode> MakeFunction(int functionType, const TParseNode& x);
  std::unique_ptr<TParseNode> MakeConstant(double value);

  // The printed form (messages, scoped texts).
  std::string Print(const TParseNode& node) const;
  void AddError(const std::string& message);
  int FindOrAddStringVariable(const std::string& name);

private:
  friend class TStringNode;
  int NextToken(TParserStackElement& token);
  bool RunParser();
  bool Reduce(std::vector<TParserStackElement>& stack, int inputKind);
  std::unique_ptr<TParseNode> NodeOf(TParserStackElement& element);
  std::unique_ptr<TParseNode> MakeCall(const std::string& name, std::unique_ptr<TParseNode> argument);
  std::unique_ptr<TParseNode> MakeNodeVoltage(const TParseNode& argument);
  std::unique_ptr<TParseNode> MakeBranchCurrent(const TParseNode& argument);
  bool Check(TParseNode& node, int depth);
  void SetOwner(TParseNode& node);
  void Report(const std::string& message) const;

  std::string Text;
  std::size_t Cursor = 0;
  std::unique_ptr<TParseNode> RootNode;
  TValueList VariableList;
  std::vector<std::unique_ptr<TParseNode>> DerivativeTrees;
  bool Clamp;
  std::string ErrorText;
  int LineNumber;
  TAbstractExpressionContext* Circuit;
  TSymbolTable* SymbolTable;
  int PreviousKind = eTokenKind_End;
  bool PreviousWasName = false;
  const std::vector<std::string>* LocalFunctionNames = nullptr;
  std::string Scope;
  bool FunctionScoped = false;
  // Names of i() uids when the tree has no symbol table to intern them in.
  std::vector<std::unique_ptr<std::string>> OwnNames;
};

// The function list the trees search when they have no circuit (the
// simulation's), and how the number reader's circuit becomes a context.
class TFunctionList;
using TExpressionContextResolver = TAbstractExpressionContext* (*)(TAbstractCircuit* circuit);
struct ParseTreeState {
  TFunctionList* Functions = nullptr;  // not owned
  TExpressionContextResolver Resolver = nullptr;
};
ParseTreeState& ParseTrees();
void ResetParseTrees();
// Installs the number reader's brace-expression hook (and the resolver).
void InstallExpressionEngine(TExpressionContextResolver resolver);
// The hook itself: parse text on the circuit, derivative trees included.
std::unique_ptr<TParseTree> ParseExpression(const std::string& text, TAbstractExpressionContext* circuit,
                                            int lineNumber, TSymbolTable* table, bool markNodeExpressions,
                                            std::string& errorText);
