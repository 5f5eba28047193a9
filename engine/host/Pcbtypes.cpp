/*
 * Packs a PCB layer into 32 bits, takes it apart again, and keeps the digit count and scale of two
 * display units. The constructors give a fixed number where the numbering has one and otherwise
 * put a kind in the upper half. The kind tests read both forms, and the class, number and
 * conversion functions build on them without state. The precision functions share one record,
 * which LoadPcbUnitPrecision fills from the host's option store through SetPcbUnitPrecision.
 */
#include "Pcbtypes.h"

#include <algorithm>
#include <cmath>
#include "ClientHolder.h"
#include "EngineClientUnits.h"
#include "HostClient.h"

namespace {

uint32_t Upper(TPcbLayer l) { return l >> 16; }
uint32_t Lower(TPcbLayer l) { return l & 0xFFFF; }
// Callers keep the number within 16 bits, since a larger one would spill into the kind. Signal
// layer 40 becomes 0x01010028.
TPcbLayer Extended(uint32_t kind, uint64_t number) { return (kind << 16) | static_cast<uint32_t>(number); }

[[noreturn]] void Refuse(const char* constructor, uint64_t number) {
  throw ELayerException(std::string("Creating ") + constructor + "(" + std::to_string(number) + ")");
}

// A kind test: fixed numbers first..last or the extended kind.
bool IsOfKind(TPcbLayer l, uint32_t first, uint32_t last, uint32_t kind) {
  // An extended kind with number 0 belongs to no kind. Without this test 0x01010000 would count as
  // a signal layer.
  if (IsIncompleteLayer(l)) return false;
  if (Upper(l) == 0) return (l & 0xFF) >= first && (l & 0xFF) <= last;
  return Upper(l) == kind;
}

// The single fixed layers of classes 6 to 23, in order.
constexpr std::array<uint8_t, 18> kSingleLayers = {33, 34, 35, 36, 37, 38, 55, 56, 73,
                                                   74, 75, 76, 77, 78, 79, 80, 81, 82};

struct TUnitPrecision {
  int Digits;
  int64_t Scale;
};
// Scale is kept at 10 to the power of Digits, here 5 with 100000 and 3 with 1000; change both
// together.
struct TPrecisionState {
  std::array<TUnitPrecision, 2> Units{{{5, 100000}, {3, 1000}}};
};
TPrecisionState precision;

constexpr std::array<std::array<int, 2>, 2> kAllowedDigits = {{{3, 5}, {3, 4}}};
constexpr int kDefaultMetricDigits = 5;

// The editor's settings through the host's option store; the default when
// the store or the value is missing.
int ReadMetricDigits(IClient& client, int fallback) {
  TIntf<IOptionsManager> options;
  CheckHost(client.GetOptionsManager(options.Put()), "GetOptionsManager");
  if (!options) return fallback;
  TIntf<IOptionsReader> reader;
  CheckHost(options->GetOptionsReader(u"Vesker", Utf8ToWide(GetPcbSettingsFileName()), reader.Put()),
            "GetOptionsReader");
  if (!reader) return fallback;
  int32_t digits = fallback;
  CheckHost(reader->ReadInteger(u"SystemOptions", u"FractionalDigits_mm", fallback, digits), "ReadInteger");
  return digits;
}

}  // namespace

TPcbLayer SignalLayer(uint64_t number) {
  if (number > 0xFFFF) Refuse("SignalLayer", number);
  // 0xFFFF stands for the last signal layer, whose fixed number is 32, and LayerNumberOf turns 32
  // back into 0xFFFF. Number 32 itself is therefore an extended layer, 0x01010020.
  if (number == 0xFFFF) return 32;
  if (number >= 1 && number <= 31) return static_cast<TPcbLayer>(number);
  return Extended(kSignalLayerKind, number);
}

TPcbLayer SignalLayerByIndex(uint64_t index) { return SignalLayer(index + 1); }

TPcbLayer InternalPlaneLayer(uint64_t number) {
  if (number == 0 || number > 0xFFFF) Refuse("InternalPlaneLayer", number);
  return number <= 16 ? static_cast<TPcbLayer>(38 + number) : Extended(kInternalPlaneKind, number);
}

TPcbLayer MechanicalLayer(uint64_t number) {
  if (number == 0 || number > 0xFFFF) Refuse("MechanicalLayer", number);
  return number <= 16 ? static_cast<TPcbLayer>(56 + number) : Extended(kMechanicalLayerKind, number);
}

TPcbLayer LayerFromIndex(uint8_t n) { return n >= 1 && n <= kMaxFixedLayer ? n : NoLayer(); }

bool LayersEqual(TPcbLayer a, TPcbLayer b) { return a == b; }
bool IsNoLayer(TPcbLayer l) { return l == 0; }
bool IsFirstSignalLayer(TPcbLayer l) { return l == 1; }
bool IsLastSignalLayer(TPcbLayer l) { return l == 32; }
bool IsFixedLayer(TPcbLayer l) { return (l >> 24) == 0; }
bool IsIncompleteLayer(TPcbLayer l) { return Lower(l) == 0 && l != 0; }
bool IsSignalLayer(TPcbLayer l) { return IsOfKind(l, 1, 32, kSignalLayerKind); }
bool IsInternalPlaneLayer(TPcbLayer l) { return IsOfKind(l, 39, 54, kInternalPlaneKind); }
bool IsMechanicalLayer(TPcbLayer l) { return IsOfKind(l, 57, 72, kMechanicalLayerKind); }

uint8_t LayerClassOf(TPcbLayer l) {
  if (IsSignalLayer(l)) return IsFirstSignalLayer(l) ? 1 : IsLastSignalLayer(l) ? 3 : 2;
  if (IsInternalPlaneLayer(l)) return 4;
  if (IsMechanicalLayer(l)) return 5;
  // Position gives the class: layer 74 stands at index 9 and so has class 15. ToFixedLayerNumber
  // reverses this by subtracting 6, so both depend on the table's order.
  for (std::size_t i = 0; i < kSingleLayers.size(); ++i)
    if (l == kSingleLayers[i]) return static_cast<uint8_t>(6 + i);
  return 0;
}

uint32_t LayerNumberOf(TPcbLayer l) {
  // An extended layer carries its number directly, while the fixed ranges below are shifted back,
  // so that 59 gives mechanical number 3. Single layers have no number and answer their class
  // instead.
  if (Upper(l) != 0) return Lower(l);
  if (IsMechanicalLayer(l)) return l - 56;
  if (IsSignalLayer(l)) return IsLastSignalLayer(l) ? 0xFFFF : l;
  if (IsInternalPlaneLayer(l)) return l - 38;
  return LayerClassOf(l);
}

uint8_t ToFixedLayerNumber(TPcbLayer l) {
  uint8_t c = LayerClassOf(l);
  uint32_t n = LayerNumberOf(l);
  switch (c) {
    case 0: return 0;
    case 1: return 1;
    // Extended layers have no fixed number of their own and fall on the last ordinary one of their
    // kind: signal layer 40 gives 31, plane 20 gives 54.
    case 2: return static_cast<uint8_t>(std::min<uint32_t>(n, 31));
    case 3: return 32;
    case 4: return static_cast<uint8_t>(n <= 16 ? 38 + n : 54);
    case 5: return static_cast<uint8_t>(n <= 16 ? 56 + n : 72);
    default: return kSingleLayers[c - 6];
  }
}

int SetPcbUnitPrecision(int unit, int digits) {
  if (unit != 0 && unit != 1) return 0;
  TUnitPrecision& u = precision.Units[unit];
  int previous = u.Digits;
  // Digits out of range are pulled to the nearer limit, not refused: 7 for unit 0 becomes 5, with
  // a scale of 100000.
  u.Digits = std::clamp(digits, kAllowedDigits[unit][0], kAllowedDigits[unit][1]);
  // 10^digits counted out: the digits are 3 to 5, and the engine's load has
  // no other use for the maths library's power routine.
  u.Scale = 1;
  for (int i = 0; i < u.Digits; ++i) u.Scale *= 10;
  return previous;
}

int PcbUnitDigits(int unit) { return unit == 0 || unit == 1 ? precision.Units[unit].Digits : 0; }
int64_t PcbUnitScale(int unit) { return unit == 0 || unit == 1 ? precision.Units[unit].Scale : 0; }
void ResetPcbUnitPrecision() { precision = TPrecisionState{}; }

std::string GetPcbSettingsFileName() { return IncludeTrailingPathDelimiter(GetUserAppDataFolderEx()) + "VESKER.INI"; }

void LoadPcbUnitPrecision() {
  int metric = kDefaultMetricDigits;
  if (TIntf<IClient> client = GetClient()) {
    // With a client the current digits, not 5, are the fallback, so a missing store or value
    // changes nothing.
    metric = precision.Units[0].Digits;
    try {
      metric = ReadMetricDigits(*client.Get(), metric);
    } catch (const std::exception&) {
      // The editor's settings are optional: the current digits stay.
    }
  }
  SetPcbUnitPrecision(1, 3);
  SetPcbUnitPrecision(0, metric);
}
