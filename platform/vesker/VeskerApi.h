/*
 * Describes the interface between engine and editor as tables: a value list names and types the
 * values of one query, and PCB_KIND_QUERIES pairs each kind query with its list. The pairing is
 * expanded here into declarations and can be expanded again by the defining side, which keeps
 * names, lists and signatures in step. The order of a list is the contract, because a caller's
 * address array carries neither a count nor types. Inserting, moving or retyping an entry
 * therefore changes the interface for both sides, although the C signature stays the same.
 */
#pragma once
// The PCB editor's exports that the engine's object library calls, declared
// once for both sides: the editor stand-in defines them, the engine binds
// them by name in the loaded library.
//
// Wire form: every export answers a 32-bit result (0 success). A transfer
// mode is one byte: 1 makes the editor fill the caller's variables from its
// object, 0 and 2 make it store them. Object handles are the editor's ids.
// The value addresses of a query travel as one array, one address per value
// in the order of the query's value list below; a layer argument is a fixed
// layer number 0 to 82. Texts are length-prefixed (TPcbShortText) in buffers the
// caller owns.
#include <cstddef>
#include <cstdint>

using TPcbObjectHandle = uint32_t;

// A length-prefixed text of at most 255 characters.
struct TPcbShortText {
  // Counts the characters in use; no zero ends the text. "R12" is Length 3 with Chars[0] to
  // Chars[2] set, and what lies behind them has no meaning.
  uint8_t Length = 0;
  char Chars[255] = {};
};
// Size in bytes of the buffer behind a pvBlock address. The caller must provide all of it, since a
// fill clears the whole block even for a short text.
inline constexpr std::size_t kPcbEmbeddedSize = 4096;
// One more than the highest layer number, so a valid layer is below it.
inline constexpr int kPcbLayerCount = 83;  // fixed layer numbers 0 to 82

// The type fixes what a value's address must point to: one byte, a 16-bit word, a 32-bit integer,
// a double, a TPcbShortText of 256 bytes, or a block of kPcbEmbeddedSize bytes.
enum TPcbValueType : uint8_t { pvByte, pvWord, pvInt, pvReal, pvText, pvBlock };
struct TPcbValueField {
  const char* Name;
  TPcbValueType Type;
};

// The values every placed primitive begins with (track, fill, arc, pad, text ...).
#define PCB_COMMON_VALUES                                                                                    \
  {"Flags", pvWord}, {"Word", pvWord}, {"Layer", pvInt}, {"Int1", pvInt}, {"Byte", pvByte}, {"Int2", pvInt}, \
      {"X", pvInt}, {                                                                                        \
    "Y", pvInt                                                                                               \
  }
// Via and component carry their layer as a fixed layer number.
#define PCB_FIXED_LAYER_VALUES                                                                                \
  {"Flags", pvWord}, {"Word", pvWord}, {"Layer", pvByte}, {"Int1", pvInt}, {"Byte", pvByte}, {"Int2", pvInt}, \
      {"X", pvInt}, {                                                                                         \
    "Y", pvInt                                                                                                \
  }

// Not simply the start of the common values: here Int2 comes before Byte, so the fifth address is
// an integer and the sixth a byte, the reverse of the track list.
inline constexpr TPcbValueField kPcbPrimitiveValues[] = {{"Flags", pvWord}, {"Word", pvWord}, {"Layer", pvInt},
                                                         {"Int1", pvInt},   {"Int2", pvInt},  {"Byte", pvByte}};
// The common values take addresses 0 to 7, so X2 is at 8 and V51 at 13, the last of 14.
inline constexpr TPcbValueField kPcbTrackValues[] = {PCB_COMMON_VALUES, {"X2", pvInt},  {"Y2", pvInt}, {"Width", pvInt},
                                                     {"V49", pvInt},    {"V50", pvInt}, {"V51", pvInt}};
// Rotation, at address 11, is the one double in this list; the other values are integers, words or
// a byte.
inline constexpr TPcbValueField kPcbFillValues[] = {
    PCB_COMMON_VALUES, {"X2", pvInt}, {"Y2", pvInt}, {"V49", pvInt}, {"Rotation", pvReal}};
// The two angles are doubles at addresses 9 and 10, between the integers Radius and Width.
inline constexpr TPcbValueField kPcbArcValues[] = {PCB_COMMON_VALUES,    {"Radius", pvInt}, {"StartAngle", pvReal},
                                                   {"EndAngle", pvReal}, {"Width", pvInt},  {"V49", pvInt}};
// The third address points to a single byte here, while the lists with the common values have a
// 32-bit integer in that place. A caller can't reuse one layer variable for both.
inline constexpr TPcbValueField kPcbViaValues[] = {PCB_FIXED_LAYER_VALUES, {"Size", pvInt}, {"V58", pvInt},
                                                   {"B69", pvByte},        {"B70", pvByte}, {"B27", pvByte},
                                                   {"B29", pvByte}};
inline constexpr TPcbValueField kPcbPadValues[] = {
    PCB_COMMON_VALUES,     {"V52", pvInt},        {"V53", pvInt},       {"V54", pvInt},       {"V55", pvInt},
    {"V56", pvInt},        {"V57", pvInt},        {"V58", pvInt},       {"B59", pvByte},      {"B60", pvByte},
    {"B61", pvByte},       {"Name", pvText},      {"Rotation", pvReal}, {"B27", pvByte},      {"B29", pvByte},
    {"TopXSize", pvInt},   {"TopYSize", pvInt},   {"MidXSize", pvInt},  {"MidYSize", pvInt},  {"BotXSize", pvInt},
    {"BotYSize", pvInt},   {"HoleSize", pvInt},   {"TopShape", pvByte}, {"MidShape", pvByte}, {"BotShape", pvByte},
    {"HoleShape", pvByte}, {"DrillType", pvByte}, {"Plated", pvByte}};
// Text, at address 12, needs a whole TPcbShortText and holds at most 255 characters. Rotation
// before it, at address 10, is a double.
inline constexpr TPcbValueField kPcbTextValues[] = {PCB_COMMON_VALUES,    {"Size", pvInt}, {"V79", pvInt},
                                                    {"Rotation", pvReal}, {"B80", pvByte}, {"Text", pvText},
                                                    {"Width", pvInt},     {"V50", pvInt},  {"V51", pvInt}};
// Has no common values, so UseTrueType is at address 0. The query takes the same kind of handle
// array as the text query but exchanges only these six values.
inline constexpr TPcbValueField kPcbTrueTypeValues[] = {{"UseTrueType", pvByte}, {"FontName", pvText},
                                                        {"Bold", pvByte},        {"Italic", pvByte},
                                                        {"Inverted", pvByte},    {"InvertedBorder", pvInt}};
inline constexpr TPcbValueField kPcbBarCodeValues[] = {
    {"BarCode1", pvByte}, {"BarCode2", pvByte}, {"BarCode3", pvByte}, {"BarCode4", pvByte}};
// V1 to V5 follow the common values at addresses 8 to 12. Other lists use these names too; values
// of different objects stay apart because each handle has its own section.
inline constexpr TPcbValueField kPcbRegionValues[] = {PCB_COMMON_VALUES, {"V1", pvInt}, {"V2", pvInt},
                                                      {"V3", pvInt},     {"V4", pvInt}, {"V5", pvInt}};
// The layout equals that of the region list, but the query is tied to this list alone, so a change
// here leaves regions as they are.
inline constexpr TPcbValueField kPcbEmbeddedBoardValues[] = {PCB_COMMON_VALUES, {"V1", pvInt}, {"V2", pvInt},
                                                             {"V3", pvInt},     {"V4", pvInt}, {"V5", pvInt}};
// Has no common values and starts with Word. B82 stands between the two points, which puts X2 at
// address 4 and not directly behind Y.
inline constexpr TPcbValueField kPcbFromToValues[] = {{"Word", pvWord}, {"X", pvInt},   {"Y", pvInt},
                                                      {"B82", pvByte},  {"X2", pvInt},  {"Y2", pvInt},
                                                      {"B83", pvByte},  {"Int1", pvInt}};
// One word, then four text buffers of 256 bytes each.
inline constexpr TPcbValueField kPcbManualFromToValues[] = {
    {"Word", pvWord}, {"Text1", pvText}, {"Text2", pvText}, {"Text3", pvText}, {"Text4", pvText}};
// Nets and classes have the same four values in a different order: Name is at address 1 here and
// at 3 for a class. An array built for one would make the other write a text into a byte.
inline constexpr TPcbValueField kPcbNetValues[] = {{"Word", pvWord}, {"Name", pvText}, {"B1", pvByte}, {"B2", pvByte}};
// The members of a class are not among these values; they are reached one at a time through the
// member exports.
inline constexpr TPcbValueField kPcbClassValues[] = {
    {"Word", pvWord}, {"B1", pvByte}, {"B2", pvByte}, {"Name", pvText}};
inline constexpr TPcbValueField kPcbCoordinateValues[] = {
    PCB_COMMON_VALUES, {"V1", pvInt}, {"V2", pvInt}, {"V3", pvInt}, {"V4", pvInt}};
// The references of a dimension are not part of this list; PcbApi_References_Count and
// PcbApi_References_At carry them.
inline constexpr TPcbValueField kPcbDimensionValues[] = {PCB_COMMON_VALUES, {"V1", pvInt}, {"V2", pvInt}, {"V3", pvInt},
                                                         {"V4", pvInt},     {"V5", pvInt}, {"V6", pvInt}};
inline constexpr TPcbValueField kPcbReferenceValues[] = {{"A", pvInt}, {"B", pvInt}, {"C", pvInt}, {"D", pvInt}};
// Starts directly with E1 at address 0, so entry En is at address n - 1, up to E19 at 18.
inline constexpr TPcbValueField kPcbExtDimensionValues[] = {
    {"E1", pvInt},  {"E2", pvInt},  {"E3", pvInt},  {"E4", pvInt},  {"E5", pvInt},  {"E6", pvInt},  {"E7", pvInt},
    {"E8", pvInt},  {"E9", pvInt},  {"E10", pvInt}, {"E11", pvInt}, {"E12", pvInt}, {"E13", pvInt}, {"E14", pvInt},
    {"E15", pvInt}, {"E16", pvInt}, {"E17", pvInt}, {"E18", pvInt}, {"E19", pvInt}};
inline constexpr TPcbValueField kPcbPolygonValues[] = {PCB_COMMON_VALUES, {"V1", pvInt}, {"V2", pvInt},
                                                       {"V3", pvInt},     {"V4", pvInt}, {"V5", pvInt},
                                                       {"V6", pvInt},     {"V7", pvInt}, {"V8", pvInt}};
// Only the eight common values, so a split plane is exchanged like the start of a track.
inline constexpr TPcbValueField kPcbSplitPlaneValues[] = {PCB_COMMON_VALUES};
// Uses the fixed-layer form, so Layer is a byte. NameHandle and CommentHandle, at addresses 9 and
// 10, are ids of other objects and travel as signed 32-bit integers.
inline constexpr TPcbValueField kPcbComponentValues[] = {
    PCB_FIXED_LAYER_VALUES, {"Rotation", pvReal}, {"NameHandle", pvInt}, {"CommentHandle", pvInt},
    {"Height", pvInt},      {"V1", pvInt},        {"V2", pvInt}};
inline constexpr TPcbValueField kPcbComponentExValues[] = {
    {"Ex1", pvInt}, {"Ex2", pvInt}, {"Ex3", pvInt}, {"Ex4", pvInt}};
// Eight text buffers, together 2048 bytes when a caller asks for all of them.
inline constexpr TPcbValueField kPcbSourceLinkValues[] = {{"Source1", pvText}, {"Source2", pvText}, {"Source3", pvText},
                                                          {"Source4", pvText}, {"Source5", pvText}, {"Source6", pvText},
                                                          {"Source7", pvText}, {"Source8", pvText}};
// A list of one value still takes an array with one address, not the address of the value itself.
// The same holds for the channel offset and the component kind.
inline constexpr TPcbValueField kPcbDefault3DModelValues[] = {{"Model3D", pvInt}};
inline constexpr TPcbValueField kPcbChannelOffsetValues[] = {{"ChannelOffset", pvInt}};
inline constexpr TPcbValueField kPcbComponentKindValues[] = {{"ComponentKind", pvInt}};
inline constexpr TPcbValueField kPcbEmbeddedValues[] = {{"Value", pvInt}, {"Data", pvBlock}};
// Entry Rn is at address n - 1, so R23 is the last at 22.
inline constexpr TPcbValueField kPcbRuleValues[] = {
    {"R1", pvInt},  {"R2", pvInt},  {"R3", pvInt},  {"R4", pvInt},  {"R5", pvInt},  {"R6", pvInt},
    {"R7", pvInt},  {"R8", pvInt},  {"R9", pvInt},  {"R10", pvInt}, {"R11", pvInt}, {"R12", pvInt},
    {"R13", pvInt}, {"R14", pvInt}, {"R15", pvInt}, {"R16", pvInt}, {"R17", pvInt}, {"R18", pvInt},
    {"R19", pvInt}, {"R20", pvInt}, {"R21", pvInt}, {"R22", pvInt}, {"R23", pvInt}};
// The two texts come first, so the integers start at address 2.
inline constexpr TPcbValueField kPcbViolationValues[] = {
    {"Name", pvText}, {"Description", pvText}, {"V1", pvInt}, {"V2", pvInt}, {"V3", pvInt}};

#undef PCB_COMMON_VALUES
#undef PCB_FIXED_LAYER_VALUES

// The kind queries, each taking the values of its list: its name, its list.
#define PCB_KIND_QUERIES(X)                                      \
  X(PcbApi_QueryPrimitive, kPcbPrimitiveValues)                  \
  X(PcbApi_QueryArc, kPcbArcValues)                              \
  X(PcbApi_QueryPad, kPcbPadValues)                              \
  X(PcbApi_QueryVia, kPcbViaValues)                              \
  X(PcbApi_QueryTrack, kPcbTrackValues)                          \
  X(PcbApi_QueryText, kPcbTextValues)                            \
  X(PcbApi_QueryTrueTypeTextInfo, kPcbTrueTypeValues)            \
  X(PcbApi_QueryBarCodeTextInfo, kPcbBarCodeValues)              \
  X(PcbApi_QueryFill, kPcbFillValues)                            \
  X(PcbApi_QueryRegion, kPcbRegionValues)                        \
  X(PcbApi_QueryEmbeddedBoard, kPcbEmbeddedBoardValues)          \
  X(PcbApi_QueryFromTo, kPcbFromToValues)                        \
  X(PcbApi_QueryManualFromTo, kPcbManualFromToValues)            \
  X(PcbApi_QueryNet, kPcbNetValues)                              \
  X(PcbApi_QueryClass, kPcbClassValues)                          \
  X(PcbApi_QueryCoordinate, kPcbCoordinateValues)                \
  X(PcbApi_QueryDimension, kPcbDimensionValues)                  \
  X(PcbApi_QueryExtDimension, kPcbExtDimensionValues)            \
  X(PcbApi_QueryPolygon, kPcbPolygonValues)                      \
  X(PcbApi_QuerySplitPlane, kPcbSplitPlaneValues)                \
  X(PcbApi_QueryComponent, kPcbComponentValues)                  \
  X(PcbApi_QueryComponentEx, kPcbComponentExValues)              \
  X(PcbApi_QueryComponentSourceLinks, kPcbSourceLinkValues)      \
  X(PcbApi_QueryDefaultPCB3DModel, kPcbDefault3DModelValues)     \
  X(PcbApi_QueryComponentChannelOffset, kPcbChannelOffsetValues) \
  X(PcbApi_QueryComponentKind, kPcbComponentKindValues)          \
  X(PcbApi_QueryEmbedded, kPcbEmbeddedValues)                    \
  X(PcbApi_QueryRule, kPcbRuleValues)                            \
  X(PcbApi_QueryViolation, kPcbViolationValues)

extern "C" {
// The list plays no part in the signature: a caller that binds by name can't notice from the
// declaration that a list has changed.
#define PCB_DECLARE_QUERY(name, list) int32_t name(uint8_t mode, TPcbObjectHandle handle, void* const* values);
PCB_KIND_QUERIES(PCB_DECLARE_QUERY)
#undef PCB_DECLARE_QUERY

int32_t PcbApi_GetObjectIdFromObjectHandle(TPcbObjectHandle handle);
// Exports for a single value take its address directly instead of an array of addresses.
int32_t PcbApi_GetObjectBitField2(uint8_t mode, TPcbObjectHandle handle, uint8_t* value);
int32_t PcbApi_GetObjectBitField3(uint8_t mode, TPcbObjectHandle handle, uint8_t* value);
int32_t PcbApi_QueryObjectBoundingRectangle(TPcbObjectHandle handle, int32_t* left, int32_t* bottom, int32_t* right,
                                            int32_t* top);
int32_t PcbApi_QueryObjectImport_FromUser(TPcbObjectHandle handle);
int32_t PcbApi_QueryObjectGraphicallyInvalidate(TPcbObjectHandle handle);

int32_t PcbApi_QueryPadStackMode(uint8_t mode, TPcbObjectHandle handle, uint8_t* stackMode);
// An unknown handle, a layer above 82 or a null output answers 1 and leaves the outputs as they
// were.
int32_t PcbApi_QueryPadOrViaShapeOnLayer(TPcbObjectHandle handle, uint8_t layer, uint8_t* shape);
int32_t PcbApi_QueryPadOrViaSizeOnLayer(TPcbObjectHandle handle, uint8_t layer, int32_t* xSize, int32_t* ySize);
int32_t PcbApi_QueryPadCornerRadiusOnLayer(TPcbObjectHandle handle, uint8_t layer, int32_t* radius);
int32_t PcbApi_QueryPadCRPercentageOnLayer(TPcbObjectHandle handle, uint8_t layer, uint8_t* percentage);
// The setters have no mode byte. Each replaces its own part of the layer's values and keeps the
// others.
int32_t PcbApi_SetPadShapeOnLayer(TPcbObjectHandle handle, uint8_t layer, uint8_t shape);
int32_t PcbApi_SetPadSizeOnLayer(TPcbObjectHandle handle, uint8_t layer, int32_t xSize, int32_t ySize);
int32_t PcbApi_SetCRPctOnLayer(TPcbObjectHandle handle, uint8_t layer, uint8_t percentage);

// The designator text of a component's name text object, into a buffer of
// 255 characters.
int32_t PcbApi_GetDesignatorDisplayString(TPcbShortText* buffer, TPcbObjectHandle handle);

// Members of an object class: 0 and the name, or 1 past the last member.
int32_t PcbApi_GetMemberFromClassAt(TPcbObjectHandle handle, int32_t index, TPcbShortText* name);
// Appends at the end and does not look for a member of the same name, so a caller that replaces a
// list removes the old members first.
int32_t PcbApi_AddMemberToClass(TPcbObjectHandle handle, const TPcbShortText* name);
int32_t PcbApi_RemoveAllMembersFromClass(TPcbObjectHandle handle);

// A dimension's references: the count, then four values per reference.
int32_t PcbApi_References_Count(uint8_t mode, TPcbObjectHandle handle, int32_t* count);
// The index must be below the stored count for reading and storing alike, so the count has to be
// stored before the references themselves.
int32_t PcbApi_References_At(uint8_t mode, TPcbObjectHandle handle, int32_t index, int32_t* a, int32_t* b, int32_t* c,
                             int32_t* d);

// The stand-in's own side for tests and the host: a fixture (an ini file,
// one section per object handle) replaces the object table; a value reads
// back as text. Both answer 0 on success.
int32_t VeskerHost_LoadFixture(const char* path);
// size counts the closing zero too. A text that does not fit is cut and still answers 0.
int32_t VeskerHost_GetValue(TPcbObjectHandle handle, const char* name, char* buffer, int32_t size);
}
