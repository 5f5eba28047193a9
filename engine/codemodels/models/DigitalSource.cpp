// The digital signal source: time-stamped vectors read from a text file at
// the first call, each driven at its time through calls the source queues
// for itself.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CM.h"
#include "CMevt.h"
#include "CodeModelFunctions.h"
#include "EventNodeTypes.h"
#include "FileTokens.h"
#include "TAbstractCircuit.h"
#include "TAbstractSimulation.h"
#include "TCodeModelRunInfo.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"
#include "runtime/Stdio.h"

namespace {
// Subtracted from a row's time when the call is queued and given back as the port delay in
// OutputRow, so the outputs change at the row's own time.
constexpr double kLead = 1e-10;  // a row is posted this long before its time
const char* const kOpenFailure = "\n***ERROR***\nD_STATE: Unable to open the specified input_file\n";
const char* const kReadFailure = "\n***ERROR***\nD_SOURCE: source.in file was not read successfully.\n";

// Kept in tag 0 between calls. index is the next row to drive, so index == count means the table
// is played out.
struct THeader {
  int32_t index;
  int32_t width;
  int32_t count;
};

// The tags lie packed in one block, so the times may sit off 8-byte bounds.
double TimeAt(const char* times, int32_t row) {
  double t;
  std::memcpy(&t, times + 8 * row, sizeof t);
  return t;
}
void SetTime(char* times, int32_t row, double t) { std::memcpy(times + 8 * row, &t, sizeof t); }
int32_t GetCode(const uint16_t* cells, int32_t index) { return (cells[index / 4] >> (4 * (index % 4))) & 0xF; }
// Codes take four bits, four to a cell: index 6 is in cell 1 at shift 8. The old code is cleared
// first, and the new one must lie in 0..15.
void SetCode(uint16_t* cells, int32_t index, int32_t code) {
  const int shift = 4 * (index % 4);
  cells[index / 4] = static_cast<uint16_t>((cells[index / 4] & ~(0xF << shift)) | (code << shift));
}

// Reads the rows into the blocks; false on a bad row (the caller clears them).
bool ReadTable(TEngineFile* file, const THeader& h, uint16_t* cells, char* times) {
  char line[kFileLineBytes];
  int32_t row = 0;
  while (row < h.count && FileGets(line, kFileLineBytes, file)) {
    if (!IsDataLine(line)) continue;
    const std::vector<std::string> tokens = LineTokens(line);
    if (static_cast<int32_t>(tokens.size()) != h.width + 1) return false;
    double time = 0.0;
    ReadSpiceNumber(tokens[0].c_str(), &time);
    // Times must strictly rise, because rows are played by index alone. They are compared after
    // rounding to single precision, so two nearly equal times can collide and fail the table.
    if (row > 0 && time <= TimeAt(times, row - 1)) return false;
    SetTime(times, row, time);
    for (int32_t k = 0; k < h.width; ++k) {
      const int32_t code = ValueCode(tokens[static_cast<std::size_t>(k) + 1].c_str());
      if (code < 0) return false;
      SetCode(cells, row * h.width + k, code);
    }
    ++row;
  }
  return true;
}

// The first call: the table from the file, or none when it cannot be opened.
bool LoadTable(TCodeModelPrivate* call) {
  TCodeModelRunInfo& context = CodeModelRunInfo();
  TAbstractSimulation* simulation = context.Circuit ? context.Circuit->GetSimulation() : nullptr;
  const char* given = call->param[0].element[0].svalue;
  const std::string name = ResolveRelativePath(simulation ? simulation->GetName() : "", given ? given : "");
  TEngineFile* file = FileOpen(name.c_str(), "r");
  if (!file) {
    const std::string text = std::string(kOpenFailure) + ": " + name + "\r";
    cm_report_message(text.c_str());
    // The message outlasts this call: cm_d_source returns without driving anything while it is not
    // empty.
    context.ErrorMessage = text;
    return false;
  }
  const int32_t width = call->conn[0].size;
  // First of two passes over the file: the row count sizes the blocks, then the rewind lets
  // ReadTable fill them.
  const int32_t count = CountDataLines(file);
  auto* h = static_cast<THeader*>(cm_event_alloc(0, sizeof(THeader)));
  // The extra cell covers a partly filled last one and keeps an empty table from asking for zero
  // bytes: 3 rows of 2 outputs are 6 codes, and 6 / 4 + 1 = 2 cells.
  const int32_t cellCount = count * width / 4 + 1;
  auto* cells = static_cast<uint16_t*>(cm_event_alloc(1, cellCount * 2));
  auto* times = static_cast<char*>(cm_event_alloc(2, (count > 0 ? count : 1) * 8));
  bool ok = h && cells && times;
  if (ok) {
    *h = {0, width, count};
    std::memset(cells, 0, static_cast<std::size_t>(cellCount) * 2);
    std::memset(times, 0, static_cast<std::size_t>(count > 0 ? count : 1) * 8);
    FileRewind(file);
    if (!ReadTable(file, *h, cells, times)) {
      cm_report_message(kReadFailure);
      context.ErrorMessage = kReadFailure;
      std::memset(cells, 0, static_cast<std::size_t>(cellCount) * 2);
      std::memset(times, 0, static_cast<std::size_t>(count > 0 ? count : 1) * 8);
      ok = false;
    }
  }
  FileClose(file);
  return ok;
}

// Splits each code: 7 is "1z", state 7 % 3 = 1 and strength 7 / 3 = 2. A zero delay, as passed at
// time zero, leaves port.delay alone.
void OutputRow(TCodeModelPrivate* call, const THeader& h, const uint16_t* cells, double delay) {
  for (int32_t k = 0; k < h.width; ++k) {
    TCodeModelPort& port = call->conn[0].port[static_cast<std::size_t>(k)];
    const int32_t code = GetCode(cells, h.index * h.width + k);
    *static_cast<TDigitalValue*>(port.output.pvalue) = {code % 3, code / 3};
    if (delay > 0.0) port.delay = delay;
  }
}
void HoldOutputs(TCodeModelPrivate* call) {
  for (TCodeModelPort& port : call->conn[0].port) port.changed = 0;
}
// Nothing is queued once the last row is out, which ends the chain of calls.
void QueueNext(const THeader& h, const char* times) {
  if (h.index < h.count) cm_event_queue(TimeAt(times, h.index) - kLead);
}
}  // namespace

// Plays at most one row per call. After time zero only a call landing exactly on the row's posting
// time advances index; an earlier call holds the outputs and queues that time again.
void cm_d_source(TCodeModelPrivate* call) {
  if (call->init && !LoadTable(call)) return;
  auto* h = static_cast<THeader*>(cm_event_get_ptr(0, 0));
  auto* cells = static_cast<uint16_t*>(cm_event_get_ptr(1, 0));
  auto* times = static_cast<char*>(cm_event_get_ptr(2, 0));
  if (!h || !cells || !times || !CodeModelRunInfo().ErrorMessage.empty()) return;
  if (call->time == 0.0) {
    // Each operating point and sweep run plays the file from its start.
    h->index = 0;
    // A row stamped 0 has no room for the lead, so it is driven at once without a delay.
    if (h->count > 0 && TimeAt(times, 0) == 0.0) {
      OutputRow(call, *h, cells, 0.0);
      ++h->index;
    }
    return QueueNext(*h, times);
  }
  if (h->index >= h->count) return HoldOutputs(call);
  // Must stay the same expression as in QueueNext: the equality test below relies on both
  // subtractions giving the identical double.
  const double t = TimeAt(times, h->index) - kLead;
  if (call->time < t) {
    HoldOutputs(call);
    QueueNext(*h, times);
  } else if (call->time == t) {
    OutputRow(call, *h, cells, kLead);
    ++h->index;
    QueueNext(*h, times);
  } else {
    HoldOutputs(call);
  }
}
