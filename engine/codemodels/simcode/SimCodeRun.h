#pragma once
// One run of a compiled SimCode program for one "xsimcode" instance at one
// time point. The program may come from a library file, so it is untrusted:
// every word, variable, pin and list entry is fetched through a checked
// accessor, and a bad one stops the run with its error number.
#include <cstdint>
#include <string>
#include <vector>

#include "EventNodeTypes.h"
#include "SimCodeDevice.h"
#include "SimCodeProgram.h"
#include "TCodeModelData.h"

struct TSimCodeRunArgs {
  int32_t Mode = 1;  // bit 1: the supply changed since the previous run
  TCodeModelPrivate* Call = nullptr;
  int32_t* OutOld = nullptr;
  int32_t* OutCur = nullptr;
  int32_t* InOld = nullptr;
  int32_t* InCur = nullptr;
  TXdValue* Outputs = nullptr;  // the instance's own output records, one per output
  TSimCodeProgram* Program = nullptr;
  std::string InstanceName, Func, File;
  std::string DataFile;  // "data" resolved against the deck's folder; empty: none
};

// 0 after EXIT, else the error number; errorText then names it, the
// instruction and its address.
int RunSimCode(TSimCodeRunArgs& args, std::string& errorText);
// The trace name of an opcode.
const char* SimCodeOpcodeName(int32_t opcode);
// The transition test of CHANGED and the TRAN_ operands.
bool SimCodeTransition(int32_t prev, int32_t cur, int32_t code, double limit, double elapsed, int32_t mode);
// x POW y as both evaluators compute it.
double SimCodePow(double base, double exponent);

// A run-time fault: its error number.
struct TSimCodeFault {
  int Number;
};

// The run state; the statements and the evaluators are its members.
class TSimCodeRun {
public:
  explicit TSimCodeRun(TSimCodeRunArgs& args) : a_(args), p_(*args.Program) {}
  int Execute(std::string& errorText);

  // Checked fetches: a word of the code (23), a short (15), a real (16).
  int32_t Word(int32_t at) const;
  int16_t& Short(int32_t n);
  double& Real(int32_t n);
  int32_t NIn() const { return p_.n_in; }
  int32_t NOut() const { return p_.n_out; }
  double PresentTime() { return Real(0); }

  // Expressions: the header at pc; pc is left after the end word.
  double Evaluate(int32_t& pc, bool& isReal);
  double EvaluateReal(int32_t& pc) {
    bool isReal = false;
    return Evaluate(pc, isReal);
  }

private:
  // Statements.
  void Step(int32_t opcode);
  // An output pin list at at (n, then the pins), at is left after it.
  std::vector<int32_t> Pins(int32_t& at, bool viaShorts);
  // An output pin word, or (viaShorts) the short that holds the pin's number.
  int32_t OutputPin(int32_t word, bool viaShorts);
  int16_t& CodeWord(int32_t at);
  bool PinChanged(int32_t pin) const;
  void SetState(int32_t pin, int32_t strength, int32_t state);
  void SetLevel(int32_t pin, const double* voltage, int32_t level);
  void SetStrength(int32_t pin, const double* resistance, int32_t strength);
  void SetLoad(int32_t pin, bool pair, int32_t code, int32_t block);
  void DoLoad(int32_t op);
  void DoDrive(int32_t op);
  void DoDelay(int32_t op);
  void DoCaseDelay(int32_t op);
  // The words after a TABLE or EXT_TABLE opcode: end, row variable, the
  // counts, and where the inputs, outputs and rows start.
  struct TTableHeader {
    int32_t End, RowVar, NIn, NOut, Inputs, Outputs, Rows;
  };
  TTableHeader TableHeader();
  void DoTable(int32_t op);
  void DoExtTable();
  void DoText(int32_t op);
  void Trace(int32_t opcode);
  void Check(int32_t op);
  void ClearChanged(int32_t pin);
  TCodeModelPort& OutPort(int32_t pin);
  TCodeModelPort& InPort(int32_t pin);
  int32_t InState(int32_t pin) {
    InPort(pin);
    return a_.InCur[pin];
  }
  int32_t OutState(int32_t pin) {
    OutPort(pin);
    return a_.OutCur[pin];
  }

  // Operands.
  double Operand(int32_t word, int32_t& pc, bool& isReal);
  double PinVoltage(int32_t pin);
  double ListOperand(int32_t number, int32_t kind, bool& isReal);
  double MinTypMax(int32_t& pc);
  double ReadData(int32_t& pc);
  std::string FormatText(int32_t& pc);
  std::string PackedText(int32_t& at) const;
  int32_t InputNumber(int32_t number, int32_t kind);
  double Slot(int32_t at, bool& present);
  std::string Violation(const std::string& detail, bool withUnit, int32_t message);
  bool SetupCheck(int32_t op, int32_t at);
  bool HoldCheck(int32_t op, int32_t at);
  bool WidthCheck(int32_t op, int32_t at);
  bool FrequencyCheck(int32_t op, int32_t at);

  TSimCodeRunArgs& a_;
  TSimCodeProgram& p_;
  int32_t pc_ = 0;
  int32_t returns_[256] = {};
  int32_t depth_ = 0;
  int32_t stepping_ = 0;
  int32_t stepOnAt_ = -1;
};

// "%s (%s)" of the instance and the model, upper case, as the messages name it.
std::string SimCodeDeviceName(const TSimCodeRunArgs& args);
