// The digital RAM: 2^n words as wide as the data bus, two bits per stored
// bit so that UNKNOWN data and addresses propagate into and out of it.
#include <cstdint>
#include <string>

#include "CM.h"
#include "CMevt.h"
#include "CodeModelFunctions.h"
#include "DigitalKit.h"

namespace {
using namespace dkit;
enum { data_in, data_out, address, write_en, chip_select };  // "select" in the table
enum { select_value, ic, read_delay, data_load, address_load, select_load, enable_load };
// Tag 3 is sized in int32 bytes: a larger memory cannot be held.
constexpr int64_t kMostMemoryBytes = INT32_MAX;

// Eight two-bit states share one 16-bit cell: index 22 is in cell 2 (22 / 8) at shift 12 (2 * 6).
int32_t Bit(const uint16_t* cells, int64_t index) { return (cells[index / 8] >> (2 * (index % 8))) & 3; }
// Clears the two-bit slot before merging in the new state, so the seven neighbours keep their
// values. The state must lie in 0..3; a larger one would spill into the next slot.
void SetBit(uint16_t* cells, int64_t index, int32_t state) {
  const int shift = static_cast<int>(2 * (index % 8));
  cells[index / 8] = static_cast<uint16_t>((cells[index / 8] & ~(3 << shift)) | (state << shift));
}

// The bytes of the memory, none when they cannot be counted in a tag.
int64_t MemoryBytes(int32_t addressLines, int32_t width) {
  if (addressLines >= 40) return -1;
  const int64_t bits = (int64_t{1} << addressLines) * width;
  // Rounds up to whole two-byte cells: 8 address lines at width 8 give 2048 bits, 256 cells and
  // 512 bytes.
  const int64_t bytes = 2 * ((bits + 7) / 8);
  return bytes > kMostMemoryBytes ? -1 : bytes;
}

struct TRam {
  int32_t *address = nullptr, *writeEnable = nullptr, *selection = nullptr, *selection0 = nullptr;
  uint16_t* memory = nullptr;
};

// Fills ram with pointers to this instance's tagged state, allocated at the first call and fetched
// afterwards. A false result, from an oversized memory or a null pointer, makes the caller return
// without touching the outputs.
bool Frame(TCodeModelPrivate* call, TRam& ram) {
  const int32_t n = Size(call, address), w = Size(call, data_in), selects = Size(call, chip_select);
  if (call->init) {
    const int64_t bytes = MemoryBytes(n, w);
    if (bytes < 0) {
      const std::string text = "ERROR: D_RAM memory of 2^" + std::to_string(n) + " words of " + std::to_string(w) +
                               " bits is too large to be allocated";
      cm_report_message(text.c_str());
      return false;
    }
    ram.address = static_cast<int32_t*>(cm_event_alloc(0, 4 * n));
    ram.writeEnable = static_cast<int32_t*>(cm_event_alloc(1, 4));
    // No earlier time point exists yet, so both pointers share one block and the selection cannot
    // appear changed.
    ram.selection = ram.selection0 = static_cast<int32_t*>(cm_event_alloc(2, 4 * selects));
    ram.memory = static_cast<uint16_t*>(cm_event_alloc(3, static_cast<int32_t>(bytes)));
    for (int32_t k = 0; k < w; ++k) Port(call, data_in, k).load = Real(call, data_load);
    for (int32_t k = 0; k < n; ++k) Port(call, address, k).load = Real(call, address_load);
    Port(call, write_en).load = Real(call, enable_load);
    for (int32_t k = 0; k < selects; ++k) Port(call, chip_select, k).load = Real(call, select_load);
  } else {
    ram.address = static_cast<int32_t*>(cm_event_get_ptr(0, 0));
    ram.writeEnable = static_cast<int32_t*>(cm_event_get_ptr(1, 0));
    ram.selection = static_cast<int32_t*>(cm_event_get_ptr(2, 0));
    ram.selection0 = static_cast<int32_t*>(cm_event_get_ptr(2, 1));
    ram.memory = static_cast<uint16_t*>(cm_event_get_ptr(3, 0));
  }
  return ram.address && ram.writeEnable && ram.selection && ram.selection0 && ram.memory;
}
}  // namespace

void cm_d_ram(TCodeModelPrivate* call) {
  TRam ram;
  if (!Frame(call, ram)) return;
  const int32_t n = Size(call, address), w = Size(call, data_in), selects = Size(call, chip_select);
  // Only the data outputs that exist are driven.
  const int32_t outputs = Size(call, data_out) < w ? Size(call, data_out) : w;
  *ram.writeEnable = State(call, write_en);
  bool unknownAddress = false;
  int64_t word = 0;
  for (int32_t i = 0; i < n; ++i) {
    ram.address[i] = State(call, address, i);
    if (ram.address[i] == kUnknown) unknownAddress = true;
    else if (ram.address[i] == kOne) word |= int64_t{1} << i;
  }
  bool selected = true;
  for (int32_t j = 0; j < selects; ++j) {
    const int32_t s = State(call, chip_select, j);
    if (s == kUnknown || s != ((Integer(call, select_value) >> j) & 1)) selected = false;
  }
  ram.selection[0] = selected ? kOne : kZero;
  const int64_t words = int64_t{1} << n;
  const int32_t writeEnable = *ram.writeEnable;

  // Each call at time zero refills the whole memory with ic and returns before a write is
  // considered, so earlier contents do not survive into a new operating point.
  if (call->time == 0.0) {
    const int32_t initial = Integer(call, ic);
    for (int64_t index = 0; index < words * w; ++index) SetBit(ram.memory, index, initial);
    const bool reads = selected && writeEnable == kZero;
    for (int32_t k = 0; k < outputs; ++k)
      Drive(Port(call, data_out, k), reads ? initial : kUnknown, reads ? kStrong : kHiImpedance);
    return;
  }
  const bool changed = ram.selection[0] != ram.selection0[0];
  bool write = false, read = false;
  if (selected) {
    // An UNKNOWN write_en counts as a write only at the time point where the RAM becomes selected;
    // while the selection is unchanged it reads.
    write = writeEnable == kOne || (changed && writeEnable == kUnknown);
    read = !write;
  }
  const double delay = Real(call, read_delay);
  if (write) {
    for (int32_t k = 0; k < w; ++k) {
      const int32_t bit = State(call, data_in, k);
      // Any word could be the one addressed, so bit k turns UNKNOWN in each of them and the input
      // bit is not stored.
      if (unknownAddress)
        for (int64_t a = 0; a < words; ++a) SetBit(ram.memory, a * w + k, kUnknown);
      else SetBit(ram.memory, word * w + k, bit);
    }
  }
  for (int32_t k = 0; k < outputs; ++k) {
    TCodeModelPort& y = Port(call, data_out, k);
    if (read) {
      const int32_t stored = unknownAddress ? kUnknown : Bit(ram.memory, word * w + k);
      Drive(y, stored > kUnknown ? kUnknown : stored, kStrong);
      y.delay = delay;
    } else if (write || (changed && writeEnable == kZero)) {
      // A bus let go: UNKNOWN at high impedance.
      Drive(y, kUnknown, kHiImpedance);
      y.delay = delay;
    } else {
      y.changed = 0;
    }
  }
  for (int32_t k = outputs; k < Size(call, data_out); ++k) Port(call, data_out, k).changed = 0;
}
