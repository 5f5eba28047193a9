/*
 * Gives expression trees a small circuit to be parsed and evaluated against, with values a test
 * sets directly. TFakeCircuit is both the context and the node factory: a tree asks it for nodes,
 * branches, variables and functions, and reads voltages from Rhs by equation number. Its
 * constructor puts its message sink and function list into the engine's global hooks and its
 * destructor clears them, so a test should keep one circuit alive at a time.
 */
#pragma once
// A stand-in circuit for expression tests: named nodes and branches with a
// solution vector, a few variables, the functions of a .func list, and a sink
// that keeps the engine's messages.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "EngineHooks.h"
#include "SymbolTable.h"
#include "TAbstractExpressionContext.h"
#include "TAbstractNodeFactory.h"
#include "UserFunctions.h"

struct TFakeNode {
  std::string Name;
  int Equation;
};

class TFakeVariable : public TAbstractVariable {
public:
  explicit TFakeVariable(double v = 0) : TAbstractVariable(vaReal, ""), Value(v) {}
  double GetReal() const override { return Value; }
  TComplex GetComplex() const override { return TComplex{Value, 0}; }
  double Value;
};

// The three lists grow together: entry i of each belongs to the same message.
class TKeptMessages : public TNullMessageSink {
public:
  void AddHostMessage(int kind, const std::string& text, int line) override {
    Texts.push_back(text);
    Kinds.push_back(kind);
    Lines.push_back(line);
  }
  std::vector<std::string> Texts;
  std::vector<int> Kinds;
  std::vector<int> Lines;
};

class TFakeCircuit : public TAbstractExpressionContext, public TAbstractNodeFactory {
public:
  TFakeCircuit() : Table(NewSymbolTable(16)), Rhs(32, 0.0) {
    EngineContext().Messages = &Messages;
    ParseTrees().Functions = &Functions;
  }
  ~TFakeCircuit() override {
    // The hooks point at members, so they are cleared before those members are destroyed.
    EngineContext().Messages = nullptr;
    ParseTrees().Functions = nullptr;
    FreeSymbolTable(Table);
  }
  int NewNode(TNode*& node, const char* name) override {
    // Equations count from 1, and Rhs has 32 entries, so at most 31 nodes fit. A name is not
    // looked up first: asking twice makes two nodes.
    Nodes.push_back({name, static_cast<int>(Nodes.size()) + 1});
    // The handle is really a TFakeNode, which GetNodeEquation casts back. Nodes is a deque because
    // its elements stay in place when more are added.
    node = reinterpret_cast<TNode*>(&Nodes.back());
    return 0;
  }
  // Ground gets an ordinary equation here, so it reads 0 just because Rhs starts at 0.
  int NewGroundNode(TNode*& node, const char* name) override { return NewNode(node, name); }
  TAbstractNodeFactory* GetNodeFactory() override { return this; }
  int GetNodeEquation(const TNode* node) const override { return reinterpret_cast<const TFakeNode*>(node)->Equation; }
  int FindBranch(const char* name) override {
    auto it = Branches.find(name);
    return it == Branches.end() ? 0 : it->second;
  }
  double GetRhsOld(int equation) const override { return Rhs[static_cast<std::size_t>(equation)]; }
  double GetGmin() const override { return 1e-12; }
  double GetTime() const override { return Time; }
  uint32_t GetMode() const override { return Mode; }
  double GetVariable(const char* name, bool& found, TAbstractVariable*& variable) override {
    found = true;
    variable = nullptr;
    std::string n = name;
    // The built-in names come before Params, so a parameter called "time" would not be reached.
    // They leave variable null; a parameter returns a pointer to its map entry.
    if (n == "time") return Time;
    if (n == "temp") return 27;
    if (n == "vt") return 0.025864186;
    if (n == "gmin") return 1e-12;
    auto it = Params.find(n);
    found = it != Params.end();
    if (!found) return 0;
    variable = &it->second;
    return it->second.Value;
  }
  void GetComplexVariableValue(const char* name, bool& found, TComplex& value) override {
    TAbstractVariable* v = nullptr;
    value = TComplex{GetVariable(name, found, v), 0};
  }
  TAbstractFunction* FindFunction(const char* name) override { return Functions.Find(name); }
  void NoteNodeExpression() override { ++NodeExpressions; }

  // The voltage of a node the trees have named.
  void SetNode(const std::string& name, double value) {
    // Sets every node of that name, and does nothing if there is none yet, so the tree has to be
    // parsed first.
    for (auto& n : Nodes)
      if (n.Name == name) Rhs[static_cast<std::size_t>(n.Equation)] = value;
  }

  TKeptMessages Messages;
  TSymbolTable* Table;
  std::deque<TFakeNode> Nodes;
  std::map<std::string, int> Branches;
  std::map<std::string, TFakeVariable> Params;
  std::vector<double> Rhs;
  TFunctionList Functions;
  double Time = 0;
  uint32_t Mode = 0;
  int NodeExpressions = 0;
};
