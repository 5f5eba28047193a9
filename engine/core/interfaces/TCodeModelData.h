#pragma once
// The records a code-model instance is made of: its connections and their
// ports, the model's parameters, the instance variables, and the call record
// a code-model function receives. The card parser fills the connections and
// the parameters; the code-model layer owns everything else. Field names are
// the ones the model functions are written with.
#include <cstdint>
#include <string>
#include <vector>

#include "TCodeModelInfo.h"
#include "TextCompare.h"

struct TMatrixElement;

// One value element; an event port's input and output use pvalue.
union TCodeModelValue {
  int32_t bvalue;
  int32_t ivalue;
  double rvalue;
  TCodeModelComplex cvalue;
  char* svalue;
  void* pvalue;
  TCodeModelValue() : cvalue() {}
};

// The four elements that couple one output port to one input port.
struct TCodeModelInputElements {
  TMatrixElement* e1 = nullptr;
  TMatrixElement* e2 = nullptr;
  TMatrixElement* e3 = nullptr;
  TMatrixElement* e4 = nullptr;
};

struct TCodeModelSmpData {
  int32_t posNode = 0;
  int32_t negNode = 0;
  int32_t branch = 0;
  int32_t ibranch = 0;
  TMatrixElement* posBranch = nullptr;
  TMatrixElement* negBranch = nullptr;
  TMatrixElement* branchPos = nullptr;
  TMatrixElement* branchNeg = nullptr;
  TMatrixElement* posIbranch = nullptr;
  TMatrixElement* negIbranch = nullptr;
  TMatrixElement* ibranchPos = nullptr;
  TMatrixElement* ibranchNeg = nullptr;
  // Per connection, one entry per port of it (output ports of analog instances).
  std::vector<std::vector<TCodeModelInputElements>> input;
};

struct TCodeModelEvtData {
  int32_t nodeIndex = 0;
  int32_t outputSubindex = 0;
  int32_t portIndex = 0;
  int32_t outputIndex = 0;
};

struct TCodeModelPort {
  int32_t type = cmPortV;
  std::string typeStr;
  std::string posNodeStr;
  std::string negNodeStr;
  std::string vsourceStr;
  int32_t isNull = 0;
  TCodeModelValue input;
  TCodeModelValue output;
  // Per connection, one entry per port: d(this output)/d(that input).
  std::vector<std::vector<double>> partial;
  std::vector<std::vector<TCodeModelComplex>> acGain;
  int32_t oldInput = 0;
  int32_t invert = 0;
  int32_t changed = 0;
  double load = 0.0;
  double totalLoad = 0.0;
  double delay = 0.0;
  std::string msg;
  TCodeModelSmpData smp;
  TCodeModelEvtData evt;
  double savedOutput = 0.0;
};

struct TCodeModelConnection {
  const char* name = nullptr;
  const char* description = nullptr;
  int32_t isNull = 1;
  int32_t isInput = 0;
  int32_t isOutput = 0;
  int32_t size = 0;
  std::vector<TCodeModelPort> port;
};

struct TCodeModelParam {
  int32_t isNull = 1;
  int32_t size = 0;
  std::vector<TCodeModelValue> element;
  bool OwnsStrings = false;  // the string elements are the model's engine strings
};

struct TCodeModelInstVar {
  int32_t size = 0;
  std::vector<TCodeModelValue> element;
};

// The argument of every code-model function.
struct TCodeModelPrivate {
  int32_t init = 0;
  int32_t analysisType = 0;  // 0 DC, 1 AC, 2 transient
  int32_t analysisInit = 0;
  int32_t callType = 0;  // 0 analog, 1 event
  double time = 0.0;
  double frequency = 0.0;
  double temperature = 0.0;
  double t[8] = {};
  int32_t numConn = 0;
  TCodeModelConnection* conn = nullptr;
  int32_t numParam = 0;
  TCodeModelParam* param = nullptr;
  int32_t numInstVar = 0;
  TCodeModelInstVar* instVar = nullptr;
  void* callback = nullptr;
};

// What the card parser reaches of a code-model model and instance.
class TAbstractCodeModelModel {
public:
  virtual ~TAbstractCodeModelModel() = default;
  virtual std::vector<TCodeModelParam>& GetParams() = 0;
  virtual void SetAnalog(int32_t analog) = 0;
  virtual void SetEventDriven(int32_t eventDriven) = 0;
};

class TAbstractCodeModelInstance {
public:
  virtual ~TAbstractCodeModelInstance() = default;
  virtual std::vector<TCodeModelConnection>& GetConnections() = 0;
  virtual std::vector<TCodeModelParam>& GetParams() = 0;
  virtual void SetAnalog(int32_t analog) = 0;
  virtual void SetEventDriven(int32_t eventDriven) = 0;
  virtual void SetEventIndex(int32_t index) = 0;
};

// The controlled-source kind a pair of ports forms: 0 voltage to voltage,
// 1 voltage to current, 2 current to voltage, 3 current to current, 4 none.
inline int32_t ControlledSourceKind(int32_t input, int32_t output) {
  bool voltageIn = input == cmPortV || input == cmPortVd || input == cmPortG || input == cmPortGd;
  bool currentIn =
      input == cmPortI || input == cmPortId || input == cmPortVnam || input == cmPortH || input == cmPortHd;
  bool voltageOut = output == cmPortV || output == cmPortVd || output == cmPortH || output == cmPortHd;
  bool currentOut = output == cmPortI || output == cmPortId || output == cmPortG || output == cmPortGd;
  if (voltageIn) return voltageOut ? 0 : currentOut ? 1 : 4;
  if (currentIn) return voltageOut ? 2 : currentOut ? 3 : 4;
  return 4;
}

// The event node types by name (ignoring case): 0 "d", 1 "real", 2 "int",
// 3 "xd"; -1 for any other name. Every one of them can be inverted.
constexpr const char* kEventNodeTypeNames[] = {"d", "real", "int", "xd"};
inline int32_t FindEventNodeType(std::string_view name) {
  for (int32_t i = 0; i < 4; ++i)
    if (CiEqual(name, kEventNodeTypeNames[i])) return i;
  return -1;
}
