#pragma once
// The PCB object library's value types: the 32-bit layer identifier with its
// constructors and kind tests, the editor's fixed numbering of 82 layers,
// the coordinate precision of the two display units and the name tables.
#include <array>
#include <cstdint>
#include <string>
#include "SysUtils.h"

// Fixed layers are the numbers 0 to 82; layers beyond them carry a kind in
// the upper 16 bits and their number within the kind in the lower 16.
using TPcbLayer = uint32_t;

inline constexpr uint32_t kSignalLayerKind = 0x0101;
inline constexpr uint32_t kInternalPlaneKind = 0x0104;
inline constexpr uint32_t kMechanicalLayerKind = 0x0400;
inline constexpr int kMaxFixedLayer = 82;

class ELayerException : public Exception {
  using Exception::Exception;
};

// Raise ELayerException for numbers they cannot represent.
TPcbLayer SignalLayer(uint64_t number);
TPcbLayer SignalLayerByIndex(uint64_t index);
TPcbLayer InternalPlaneLayer(uint64_t number);
TPcbLayer MechanicalLayer(uint64_t number);
constexpr TPcbLayer NoLayer() { return 0; }
// Fixed layer n for 1 to 82, else no layer.
TPcbLayer LayerFromIndex(uint8_t n);

bool LayersEqual(TPcbLayer a, TPcbLayer b);
bool IsNoLayer(TPcbLayer l);
bool IsFirstSignalLayer(TPcbLayer l);
bool IsLastSignalLayer(TPcbLayer l);
bool IsFixedLayer(TPcbLayer l);
bool IsIncompleteLayer(TPcbLayer l);
bool IsSignalLayer(TPcbLayer l);
bool IsInternalPlaneLayer(TPcbLayer l);
bool IsMechanicalLayer(TPcbLayer l);
// 0 none; 1 first, 2 other, 3 last signal layer; 4 plane; 5 mechanical;
// 6 to 23 the single fixed layers in order.
uint8_t LayerClassOf(TPcbLayer l);
uint32_t LayerNumberOf(TPcbLayer l);
uint8_t ToFixedLayerNumber(TPcbLayer l);

// Unit 0 is the metric unit (3 to 5 digits), unit 1 the other (3 to 4).
// Answers the unit's previous digit count; another unit changes nothing, 0.
int SetPcbUnitPrecision(int unit, int digits);
int PcbUnitDigits(int unit);
int64_t PcbUnitScale(int unit);
// The defaults: 5 and 3 digits.
void ResetPcbUnitPrecision();
// The metric digits from the editor's settings through the host's option
// store ("FractionalDigits_mm" in "SystemOptions"), 5 without a host client;
// a failing store keeps the current digits.
void LoadPcbUnitPrecision();
std::string GetPcbSettingsFileName();

inline constexpr std::array<const char*, 3> kPcbHoleShapeNames = {"Round", "Square", "Slot"};
inline constexpr std::array<const char*, 4> kPcbDrillTypeNames = {"Drilled", "Punched", "Laser Drilled",
                                                                  "Plasma Drilled"};
inline constexpr std::array<const char*, 4> kPcb3DModelKindNames = {"Extruded", "Generic Step Model", "Cylinder",
                                                                    "Sphere"};
inline constexpr std::array<const char*, 5> kPcb3DBodyDisplayModeNames = {"Solid", "Transparent", "Wireframe", "Hidden",
                                                                          "Not Assigned"};
inline constexpr std::array<const char*, 19> kPcbBoardNotificationNames = {"Null",
                                                                           "Begin Modify",
                                                                           "Board Registration",
                                                                           "End Modify",
                                                                           "Cancel Modify",
                                                                           "Create",
                                                                           "Destroy",
                                                                           "Process Start",
                                                                           "Process End",
                                                                           "Process Cancel",
                                                                           "Yield To Robots",
                                                                           "Cycle End",
                                                                           "Cycle Start",
                                                                           "System InValid",
                                                                           "System Valid",
                                                                           "View Update",
                                                                           "Undo Register",
                                                                           "Store Robot State",
                                                                           "Recall Robot State"};
inline constexpr std::array<const char*, 4> kPcbComponentSideClassNames = {
    "Top Side Components", "Bottom Side Components", "Inside Board Components", "Outside Board Components"};
