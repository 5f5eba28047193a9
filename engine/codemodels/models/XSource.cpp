// The extended-digital file source: rows of state and strength indexes read
// from a text file, played onto "xd" outputs at their times or on clock edges.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CM.h"
#include "CMevt.h"
#include "CodeModelFunctions.h"
#include "EventNodeTypes.h"
#include "SimCodeDevice.h"
#include "TAbstractCircuit.h"
#include "TAbstractSimulation.h"
#include "TCodeModelRunInfo.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"

namespace {
// Events are queued this much before a row's time and the outputs get the same delay, so a row for
// 1 us is handled at 0.9999 us and appears at 1 us.
constexpr double kXSourceLead = 1e-10;
enum { data_in, data_out };
enum { pFile, pCycle, pState, pStrength, pRmin, pVth, pTtlh, pTthl, pClocked };

// Lives in the event state under tag 0. row is the next row to play, timeOffset the sum of the
// cycles completed, and a non-null error keeps later calls from driving anything.
struct TXsourceTable {
  int32_t row, numStates, numStrengths, numIn, numOut, numRows, wordsPerRow;
  char* error;
  uint16_t* words;
  double* times;
  double timeOffset, minState, maxState, threshold;
};

struct TRow {
  double Time;
  std::vector<int32_t> States, Strengths;
};

bool IsBreak(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n'; }
// A run of separators counts as one, so doubled commas do not make an empty field.
std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && IsBreak(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !IsBreak(line[at])) ++at;
    if (at > start) tokens.push_back(line.substr(start, at - start));
  }
  return tokens;
}

// Reads the rows; an empty text on success, else the reason (line counts from 1).
std::string ReadRows(std::istream& file, int32_t outputs, int32_t states, int32_t strengths, std::vector<TRow>& rows,
                     int32_t& line) {
  std::string text;
  // line is the caller's variable: on an early return it still holds the number of the failing
  // line, which goes into the message. Blank and comment lines are counted too.
  for (line = 1; std::getline(file, text); ++line) {
    const std::vector<std::string> tokens = Tokens(text);
    if (tokens.empty() || tokens[0].rfind("//", 0) == 0) continue;
    TRow row;
    row.Time = StrToFloatScaled(tokens[0]);
    // Times must rise strictly, because playback waits for one row at a time; the first may be 0.
    if (row.Time < 0 || (!rows.empty() && row.Time <= rows.back().Time))
      return "Time point less than or equal to previous Time.";
    std::size_t k = 1;
    // A token starting with // ends the row, so a trailing comment needs a separator before it.
    for (; k < tokens.size() && tokens[k].rfind("//", 0) != 0; ++k) {
      const std::string& t = tokens[k];
      std::size_t digits = 0;
      while (digits < t.size() && std::isdigit(static_cast<unsigned char>(t[digits]))) ++digits;
      if (digits == 0) return "State type in file must be a digit.";
      const int32_t state = std::atoi(t.substr(0, digits).c_str());
      // The state and strength indexes are checked here, since OutputRow uses them directly as
      // element numbers.
      if (state >= states) return "State type in file must be a digit.";
      // Without a letter, state 0 gets strength 0 and any other state strength 1.
      int32_t strength = state != 0 ? 1 : 0;
      if (digits < t.size()) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(t[digits])));
        if (digits + 1 != t.size() || !std::isalpha(static_cast<unsigned char>(c)))
          return "Strength type in file must be a character.";
        // H, L and Z are names for 1, 0 and 2; other letters count from A = 0, so "1Z" is state 1
        // with strength 2 and "0D" is state 0 with strength 3.
        strength = c == 'H' ? 1 : c == 'L' ? 0 : c == 'Z' ? 2 : c - 'A';
      }
      if (strength >= strengths) return "Strength type in file must be a character.";
      row.States.push_back(state);
      row.Strengths.push_back(strength);
    }
    // A row must give exactly one state for each output.
    if (static_cast<int32_t>(row.States.size()) != outputs) return "Invalid, incomplete or missing source data.";
    rows.push_back(row);
  }
  return rows.empty() ? "Invalid, incomplete or missing source data." : "";
}

// The text is kept in the table and in the run info; cm_xsource tests both before it plays
// anything.
void Fail(TXsourceTable& table, const std::string& text) {
  table.error = CopyPascalString(text);
  PrintTextLines(text);
  cm_report_message(text.c_str());
  CodeModelRunInfo().ErrorMessage = text;
}

// Runs on the first call. Counts come before the file is read because they bound its indexes; the
// level limits and the strength floor are set only once the rows have been accepted.
void LoadTable(TCodeModelPrivate* call, TXsourceTable& table) {
  table.numStates = call->param[pState].size;
  table.numStrengths = call->param[pStrength].size;
  table.numIn = call->conn[data_in].isNull ? 0 : call->conn[data_in].size;
  table.numOut = call->conn[data_out].size;
  // Two outputs share a word, rounded up: 3 outputs need 2 words.
  table.wordsPerRow = (table.numOut + 1) / 2;
  TAbstractCircuit* circuit = CodeModelRunInfo().Circuit;
  TAbstractSimulation* simulation = circuit ? circuit->GetSimulation() : nullptr;
  const char* given = call->param[pFile].element[0].svalue;
  const std::string name = ResolveRelativePath(simulation ? simulation->GetName() : "", given ? given : "");
  const std::string head = "\r***ERROR***\rXSOURCE: ";
  std::ifstream file(name);
  if (!file) return Fail(table, head + "Unable to open the specified source_file" + ": " + (given ? given : "") + "\r");
  std::vector<TRow> rows;
  int32_t line = 0;
  const std::string reason = ReadRows(file, table.numOut, table.numStates, table.numStrengths, rows, line);
  if (!reason.empty())
    return Fail(table, head + reason + "\r on line " + std::to_string(line) + "\rin file " + name + "\r");
  table.numRows = static_cast<int32_t>(rows.size());
  table.words = static_cast<uint16_t*>(EngineAlloc(sizeof(uint16_t) * rows.size() * (table.wordsPerRow + 1)));
  table.times = static_cast<double*>(EngineAlloc(sizeof(double) * rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    table.times[r] = rows[r].Time;
    for (int32_t j = 0; j < table.numOut; ++j) {
      // Even outputs take the high byte and odd ones the low byte, each with the state in the
      // upper four bits and the strength in the lower, so indexes 0 to 15 fit. State 1 with
      // strength 2 is 0x12, stored as 0x1200 for output 0. OutputRow must unpack the same way.
      const int shift = j % 2 ? 0 : 8;
      const uint16_t code = static_cast<uint16_t>(((rows[r].States[j] & 0xF) << 4) | (rows[r].Strengths[j] & 0xF));
      table.words[r * table.wordsPerRow + j / 2] |= static_cast<uint16_t>(code << shift);
    }
  }
  const TCodeModelParam& states = call->param[pState];
  table.minState = table.maxState = states.element[0].rvalue;
  for (const TCodeModelValue& v : states.element) {
    table.minState = std::min(table.minState, v.rvalue);
    table.maxState = std::max(table.maxState, v.rvalue);
  }
  // Halfway between the lowest and highest state level: levels 0 and 5 give 2.5.
  table.threshold = (table.minState + table.maxState) / 2;
  // Raises the strength parameters themselves, so OutputRow reads resistances that already respect
  // the minimum.
  for (TCodeModelValue& v : call->param[pStrength].element)
    v.rvalue = std::max(v.rvalue, call->param[pRmin].element[0].rvalue);
}

void OutputRow(TCodeModelPrivate* call, const TXsourceTable& table, int32_t row, double delay) {
  for (int32_t j = 0; j < table.numOut; ++j) {
    TCodeModelPort& port = call->conn[data_out].port[static_cast<std::size_t>(j)];
    const uint16_t word = table.words[row * table.wordsPerRow + j / 2];
    const int32_t code = (j % 2 ? word : word >> 8) & 0xFF;
    auto* v = static_cast<TXdValue*>(port.output.pvalue);
    if (!v) continue;
    // The whole record is written: in transient the value is a recycled one.
    *v = TXdValue();
    v->voltage = call->param[pState].element[static_cast<std::size_t>(code >> 4)].rvalue;
    v->resistance = call->param[pStrength].element[static_cast<std::size_t>(code & 0xF)].rvalue;
    v->v0 = table.minState;
    v->v1 = table.maxState;
    v->r0 = v->r1 = v->resistance;
    v->vth = table.threshold;
    v->ttlh = call->param[pTtlh].element[0].rvalue;
    v->tthl = call->param[pTthl].element[0].rvalue;
    // The row at time 0 comes with delay 0 and leaves the port's delay as it is.
    if (delay > 0) port.delay = delay;
  }
}

// Marks the outputs unchanged, so that a call with no row due posts no new value.
void Hold(TCodeModelPrivate* call) {
  for (TCodeModelPort& port : call->conn[data_out].port) port.changed = 0;
}
}  // namespace

// The first call loads the table; later calls find it in the event state. In timed mode each call
// queues the event for the next row, while in clocked mode edges on the inputs step through the
// rows and their times are not waited for.
void cm_xsource(TCodeModelPrivate* call) {
  TXsourceTable* table = nullptr;
  int32_t *clock = nullptr, *oldClock = nullptr;
  if (call->init) {
    table = static_cast<TXsourceTable*>(cm_event_alloc(0, sizeof(TXsourceTable)));
    const int32_t numIn = call->conn[data_in].isNull ? 0 : call->conn[data_in].size;
    // The count is taken from the connection because the table is not filled yet. Current and old
    // levels share one block on this call, so no edge can be seen.
    clock = oldClock = static_cast<int32_t*>(cm_event_alloc(1, 8 + 4 * numIn));
    if (!table || !clock) return;
    LoadTable(call, *table);
  } else {
    table = static_cast<TXsourceTable*>(cm_event_get_ptr(0, 0));
    clock = static_cast<int32_t*>(cm_event_get_ptr(1, 0));
    oldClock = static_cast<int32_t*>(cm_event_get_ptr(1, 1));
  }
  if (!table || !clock || !oldClock || table->error || !table->times || !CodeModelRunInfo().ErrorMessage.empty())
    return;
  for (int32_t k = 0; k < table->numIn; ++k) {
    const auto* v = static_cast<const TXdValue*>(call->conn[data_in].port[static_cast<std::size_t>(k)].input.pvalue);
    // Levels are stored on every call that gets this far, so the next one has something to compare
    // with. An input without a value reads as 0.
    clock[k] = v && v->voltage >= call->param[pVth].element[0].rvalue ? 1 : 0;
  }
  const bool clocked = call->param[pClocked].element[0].ivalue == 1;
  const double cycle = call->param[pCycle].element[0].rvalue;
  const double time = call->time;
  bool schedule = true;
  if (time == 0.0) {
    // Starting again at time 0 rewinds the playback. A first row at time 0 is driven at once, as
    // there is no earlier moment to queue it for.
    table->row = 0;
    table->timeOffset = 0;
    if (table->numRows > 0 && table->times[0] == 0.0) OutputRow(call, *table, table->row++, 0.0);
  } else {
    bool due = false;
    if (clocked) {
      // A rising edge on input 0 or a falling edge on input 1 plays a row.
      due = (table->numIn > 0 && clock[0] == 1 && oldClock[0] != 1) ||
            (table->numIn > 1 && clock[1] == 0 && oldClock[1] != 0);
      // Past the end, further edges repeat the last row; the cycle time plays no part in clocked
      // mode.
      if (due && table->row >= table->numRows) table->row = table->numRows - 1;
    } else if (table->row < table->numRows) {
      // Must stay the same expression, in the same order, as the queued times below: the test for
      // equality relies on identical rounding.
      const double f = table->times[table->row] + table->timeOffset - kXSourceLead;
      due = time == f;
      // A call before the row's event holds the outputs and queues the same time again; a call
      // after it queues nothing.
      schedule = time <= f;
    }
    if (!due) Hold(call);
    else OutputRow(call, *table, table->row++, kXSourceLead);
  }
  if (!schedule || clocked) return;
  if (table->row < table->numRows) cm_event_queue(table->times[table->row] + table->timeOffset - kXSourceLead);
  else if (cycle > 0) {
    table->row = 0;
    // With rows at 0 and 1 us and a cycle of 2 us, the second pass plays at 2 and 3 us. The cycle
    // must be longer than the span from first to last row, or the queued time would not lie ahead.
    // At 0 or below, the last row simply stays.
    table->timeOffset += cycle;
    cm_event_queue(table->times[0] + table->timeOffset - kXSourceLead);
  }
}
