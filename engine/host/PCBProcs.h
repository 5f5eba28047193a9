#pragma once
// The engine's binding of the PCB editor. The editor library is looked up
// among the loaded modules (never loaded, so its load count is unchanged) and
// its 278 exports are bound by name; each wrapper below looks the library up
// again, binds anew when it came or went, and answers its default while the
// editor or the export is missing. The wrappers carry the export's name in
// the namespace PCBProcs.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "VeskerApi.h"

inline constexpr int kPcbApiExportCount = 278;

// A text field of at most N characters in a buffer of 255: what the editor
// writes beyond the field is cut when it is read back.
template <int N>
struct TPcbShortString : TPcbShortText {
  static_assert(N >= 1 && N <= 255);
  std::string Get() const { return std::string(Chars, std::min<int>(Length, N)); }
  void Set(std::string_view text) {
    Length = static_cast<uint8_t>(std::min<std::size_t>(text.size(), N));
    std::copy_n(text.data(), Length, Chars);
  }
};

// A value address with the type the editor reads and writes there.
struct TPcbBlock {
  uint8_t* Data;  // kPcbEmbeddedSize bytes
};
struct TPcbValueRef {
  TPcbValueRef(uint8_t* p) : Type(pvByte), Address(p) {}
  TPcbValueRef(uint16_t* p) : Type(pvWord), Address(p) {}
  TPcbValueRef(int32_t* p) : Type(pvInt), Address(p) {}
  TPcbValueRef(uint32_t* p) : Type(pvInt), Address(p) {}
  TPcbValueRef(double* p) : Type(pvReal), Address(p) {}
  template <int N>
  TPcbValueRef(TPcbShortString<N>* p) : Type(pvText), Address(p), Capacity(N) {}
  TPcbValueRef(TPcbBlock b) : Type(pvBlock), Address(b.Data) {}
  TPcbValueType Type;
  void* Address;
  int Capacity = 0;
};
// Built in place from a braced list of addresses.
using TPcbValues = const std::vector<TPcbValueRef>&;

void BindPcbApi();
// Nil while the editor library is not loaded.
void* GetPcbApiProc(const char* name);
// Binds when the editor library came, or clears when it went.
void EnsurePcbApiBound();
bool PcbApiLoaded();
// How many of the 278 exports the binding holds.
int PcbApiBoundCount();

namespace PCBProcs {

// The kind queries: the addresses of the values in the order of the query's
// value list (a mismatch is a programming error, raised as logic_error).
// Unbound: 0, the manual from-to 1.
#define PCB_DECLARE_WRAPPER(name, list) int32_t name(uint8_t mode, TPcbObjectHandle handle, TPcbValues values);
PCB_KIND_QUERIES(PCB_DECLARE_WRAPPER)
#undef PCB_DECLARE_WRAPPER

int32_t PcbApi_GetObjectIdFromObjectHandle(TPcbObjectHandle handle);
void PcbApi_GetObjectBitField2(uint8_t mode, TPcbObjectHandle handle, uint8_t& value);
void PcbApi_GetObjectBitField3(uint8_t mode, TPcbObjectHandle handle, uint8_t& value);
int32_t PcbApi_QueryObjectBoundingRectangle(TPcbObjectHandle handle, int32_t& left, int32_t& bottom, int32_t& right,
                                            int32_t& top);
int32_t PcbApi_QueryObjectImport_FromUser(TPcbObjectHandle handle);
int32_t PcbApi_QueryObjectGraphicallyInvalidate(TPcbObjectHandle handle);

int32_t PcbApi_QueryPadStackMode(uint8_t mode, TPcbObjectHandle handle, uint8_t& stackMode);
int32_t PcbApi_QueryPadOrViaShapeOnLayer(TPcbObjectHandle handle, uint8_t layer, uint8_t& shape);
int32_t PcbApi_QueryPadOrViaSizeOnLayer(TPcbObjectHandle handle, uint8_t layer, int32_t& xSize, int32_t& ySize);
int32_t PcbApi_QueryPadCornerRadiusOnLayer(TPcbObjectHandle handle, uint8_t layer, int32_t& radius);
int32_t PcbApi_QueryPadCRPercentageOnLayer(TPcbObjectHandle handle, uint8_t layer, uint8_t& percentage);
int32_t PcbApi_SetPadShapeOnLayer(TPcbObjectHandle handle, uint8_t layer, uint8_t shape);
int32_t PcbApi_SetPadSizeOnLayer(TPcbObjectHandle handle, uint8_t layer, int32_t xSize, int32_t ySize);
int32_t PcbApi_SetCRPctOnLayer(TPcbObjectHandle handle, uint8_t layer, uint8_t percentage);

// Clears the text, then takes at most 254 characters of the editor's.
void PcbApi_GetDesignatorDisplayString(std::string& text, TPcbObjectHandle handle);
// Unbound: 1, which also ends an enumeration. Names are cut to 255.
int32_t PcbApi_GetMemberFromClassAt(TPcbObjectHandle handle, int32_t index, std::string& name);
int32_t PcbApi_AddMemberToClass(TPcbObjectHandle handle, const std::string& name);
int32_t PcbApi_RemoveAllMembersFromClass(TPcbObjectHandle handle);

int32_t PcbApi_References_Count(uint8_t mode, TPcbObjectHandle handle, int32_t& count);
int32_t PcbApi_References_At(uint8_t mode, TPcbObjectHandle handle, int32_t index, int32_t (&values)[4]);

}  // namespace PCBProcs
