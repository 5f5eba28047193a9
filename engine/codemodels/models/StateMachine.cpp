// The digital state machine: a clocked Moore machine whose states, outputs
// and transitions come from a state file read at the first call. The table
// belongs to the instance; the event state carries the current state and
// the rows it owns.
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CM.h"
#include "CMevt.h"
#include "CodeModelFunctions.h"
#include "DevicePellar.h"
#include "DigitalKit.h"
#include "FileTokens.h"
#include "TAbstractCircuit.h"
#include "TAbstractSimulation.h"
#include "TCodeModelRunInfo.h"
#include "runtime/EngineUtils.h"
#include "runtime/Stdio.h"

namespace {
using namespace dkit;
enum { in, clk, reset, outPort };
enum { clk_delay, reset_delay, state_file, reset_state, input_load, clk_load, reset_load };
enum : int8_t { kMatchZero, kMatchOne, kMatchAny };

const char* const kOpenFailure = "\n***ERROR***\nD_STATE: Unable to open the specified state_file\n";
const char* const kReadFailure =
    "\n***ERROR***\nD_STATE: State.in file was not read successfully. \nThe most common cause of this problem is "
    "a\ntrailing blank line in the State.in file\n";
const char* const kNotContiguous =
    "\n***ERROR***\nD_STATE: An error exists Input the ordering of states values\n Input the states^.State[] array. "
    "This is usually caused \nby non-contiguous State definitions in the State.in file \n";

// One row per data line of the file: the state it belongs to, the state it
// leads to, the outputs of its state and its input pattern.
struct TStateTable : TCodeModelWorkData {
  int32_t outputs = 0, inputs = 0, rows = 0;
  std::vector<int32_t> rowState, nextState;
  std::vector<int8_t> outputCodes, inputCodes;  // row r, column j at r * width + j
  void Clear() {
    std::fill(rowState.begin(), rowState.end(), 0);
    std::fill(nextState.begin(), nextState.end(), 0);
    std::fill(outputCodes.begin(), outputCodes.end(), 0);
    std::fill(inputCodes.begin(), inputCodes.end(), 0);
  }
};

// Tag 0: the current state and its run of rows.
struct TMachine {
  int32_t current, first, last;
};

int32_t StateNumber(const std::string& token) {
  double value = 0.0;
  ReadSpiceNumber(token.c_str(), &value);
  if (!(value > INT32_MIN && value < INT32_MAX)) return value > 0 ? INT32_MAX : INT32_MIN;
  return static_cast<int32_t>(value);
}

int8_t InputCode(const std::string& token) {
  if (token == "0") return kMatchZero;
  if (token == "1") return kMatchOne;
  if (token.size() == 1 && std::tolower(static_cast<unsigned char>(token[0])) == 'x') return kMatchAny;
  return -1;
}

// A full line: state, outputs, inputs, separator, next state. A
// continuation line: inputs, separator, next state, for the state of the
// row before it (so it cannot come first).
bool ReadTable(TEngineFile* file, TStateTable& t) {
  char line[kFileLineBytes];
  const std::size_t full = static_cast<std::size_t>(t.outputs + t.inputs + 3);
  const std::size_t continuation = static_cast<std::size_t>(t.inputs + 2);
  int32_t row = 0;
  while (row < t.rows && FileGets(line, kFileLineBytes, file)) {
    if (!IsDataLine(line)) continue;
    const std::vector<std::string> tokens = LineTokens(line);
    const std::size_t r = static_cast<std::size_t>(row);
    std::size_t at = 0;
    if (tokens.size() == full) {
      t.rowState[r] = StateNumber(tokens[at++]);
      for (int32_t j = 0; j < t.outputs; ++j) {
        const int32_t code = ValueCode(tokens[at++].c_str());
        if (code < 0) return false;
        t.outputCodes[r * static_cast<std::size_t>(t.outputs) + static_cast<std::size_t>(j)] =
            static_cast<int8_t>(code);
      }
    } else if (tokens.size() == continuation && row > 0) {
      t.rowState[r] = t.rowState[r - 1];
    } else {
      return false;
    }
    for (int32_t j = 0; j < t.inputs; ++j) {
      const int8_t code = InputCode(tokens[at++]);
      if (code < 0) return false;
      t.inputCodes[r * static_cast<std::size_t>(t.inputs) + static_cast<std::size_t>(j)] = code;
    }
    t.nextState[r] = StateNumber(tokens[at + 1]);
    ++row;
  }
  return true;
}

void Fail(const std::string& text) {
  cm_report_message(text.c_str());
  CodeModelRunInfo().ErrorMessage = text;
}

// The first call: the table from the file and the event state; false when
// the file cannot be opened or read.
bool LoadTable(TCodeModelPrivate* call, TPellarDeviceInstance* instance) {
  TAbstractCircuit* circuit = CodeModelRunInfo().Circuit;
  TAbstractSimulation* simulation = circuit ? circuit->GetSimulation() : nullptr;
  const char* given = call->param[state_file].element[0].svalue;
  const std::string name = ResolveRelativePath(simulation ? simulation->GetName() : "", given ? given : "");
  TEngineFile* file = FileOpen(name.c_str(), "r");
  if (!file) {
    Fail(std::string(kOpenFailure) + ": " + name + "\n");
    return false;
  }
  auto table = std::make_unique<TStateTable>();
  TStateTable& t = *table;
  t.inputs = Size(call, in);
  t.outputs = Size(call, outPort);
  t.rows = CountDataLines(file);
  const std::size_t rows = static_cast<std::size_t>(t.rows);
  t.rowState.assign(rows, 0);
  t.nextState.assign(rows, 0);
  t.outputCodes.assign(rows * static_cast<std::size_t>(t.outputs), 0);
  t.inputCodes.assign(rows * static_cast<std::size_t>(t.inputs), 0);
  auto* machine = static_cast<TMachine*>(cm_event_alloc(0, sizeof(TMachine)));
  auto* clock = static_cast<int32_t*>(cm_event_alloc(1, sizeof(int32_t)));
  auto* resetLine = static_cast<int32_t*>(cm_event_alloc(2, sizeof(int32_t)));
  bool ok = machine && clock && resetLine;
  if (ok) {
    *machine = {0, 0, 0};
    *clock = *resetLine = kZero;
    FileRewind(file);
    ok = ReadTable(file, t);
    if (!ok) {
      Fail(kReadFailure);
      t.Clear();
    }
  }
  FileClose(file);
  instance->workData = std::move(table);
  if (!ok) return false;
  for (int32_t j = 0; j < Size(call, in); ++j) Port(call, in, j).load = Real(call, input_load);
  Port(call, clk).load = Real(call, clk_load);
  if (Connected(call, reset)) Port(call, reset).load = Real(call, reset_load);
  return true;
}

// The run of rows of the machine's current state; a state no row carries
// takes row 0. False when the state's rows do not stand together.
bool Locate(const TStateTable& t, TMachine& m) {
  bool found = false, contiguous = true;
  m.first = m.last = 0;
  for (int32_t r = 0; r < t.rows; ++r) {
    if (t.rowState[static_cast<std::size_t>(r)] != m.current) continue;
    if (!found) {
      found = true;
      m.first = m.last = r;
    } else if (r - m.last <= 1 && contiguous) {
      m.last = r;
    } else {
      contiguous = false;
    }
  }
  return contiguous;
}

// Enters the machine's current state and drives its outputs; a state whose
// rows are split writes nothing and posts nothing.
void Enter(TCodeModelPrivate* call, const TStateTable& t, TMachine& m, double delay) {
  if (!Locate(t, m)) {
    cm_report_message(kNotContiguous);
    return HoldAll(call, outPort);
  }
  for (int32_t j = 0; j < t.outputs && j < Size(call, outPort); ++j) {
    const int8_t code = t.outputCodes[static_cast<std::size_t>(m.first) * static_cast<std::size_t>(t.outputs) +
                                      static_cast<std::size_t>(j)];
    TCodeModelPort& y = Port(call, outPort, j);
    Drive(y, code % 3, code / 3);
    if (delay > 0.0) y.delay = delay;
  }
}

bool Matches(TCodeModelPrivate* call, const TStateTable& t, int32_t row) {
  for (int32_t j = 0; j < t.inputs; ++j) {
    const int8_t code =
        t.inputCodes[static_cast<std::size_t>(row) * static_cast<std::size_t>(t.inputs) + static_cast<std::size_t>(j)];
    const int32_t s = State(call, in, j);
    if (code != kMatchAny && !(s == kZero && code == kMatchZero) && !(s == kOne && code == kMatchOne)) return false;
  }
  return true;
}
}  // namespace

void cm_d_state(TCodeModelPrivate* call) {
  auto* instance = dynamic_cast<TPellarDeviceInstance*>(CodeModelRunInfo().Instance);
  if (!instance) return;
  if (call->init && !LoadTable(call, instance)) return;
  auto* m = static_cast<TMachine*>(cm_event_get_ptr(0, 0));
  auto* clock = static_cast<int32_t*>(cm_event_get_ptr(1, 0));
  auto* resetLine = static_cast<int32_t*>(cm_event_get_ptr(2, 0));
  const auto* table = dynamic_cast<const TStateTable*>(instance->workData.get());
  if (!m || !clock || !resetLine || !table || !CodeModelRunInfo().ErrorMessage.empty()) return;
  // A file without rows gives the machine nothing to drive.
  if (table->rows == 0) return HoldAll(call, outPort);
  if (call->time == 0.0) {
    m->current = Integer(call, reset_state);
    return Enter(call, *table, *m, 0.0);
  }
  int32_t* clock0 = static_cast<int32_t*>(cm_event_get_ptr(1, 1));
  int32_t* reset0 = static_cast<int32_t*>(cm_event_get_ptr(2, 1));
  if (!clock0 || !reset0) return;
  *clock = State(call, clk);
  if (Connected(call, reset)) *resetLine = State(call, reset);
  else *resetLine = *reset0 = kZero;
  if (*resetLine != *reset0) {
    if (*resetLine != kOne) return HoldAll(call, outPort);
    m->current = Integer(call, reset_state);
    return Enter(call, *table, *m, Real(call, reset_delay));
  }
  if (*resetLine == kOne || *clock == *clock0 || *clock != kOne) return HoldAll(call, outPort);
  for (int32_t r = m->first; r <= m->last; ++r)
    if (Matches(call, *table, r)) {
      m->current = table->nextState[static_cast<std::size_t>(r)];
      return Enter(call, *table, *m, Real(call, clk_delay));
    }
  HoldAll(call, outPort);
}
