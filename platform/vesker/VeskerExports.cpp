// The PCB editor stand-in's exports: exactly the 49 that the engine's object
// library calls, over the fixture's object table.
#include <algorithm>
#include <iterator>
#include "SysUtils.h"
#include "VeskerBoard.h"

namespace {

// Wraps one value as a list of one entry, so it follows the same path and rules as the large
// queries. A null address is therefore skipped and the answer for a known handle is still 0.
int32_t ExchangeOne(uint8_t mode, TPcbObjectHandle handle, const char* name, TPcbValueType type, void* value) {
  const TPcbValueField field[] = {{name, type}};
  void* values[] = {value};
  return Board().Exchange(mode, handle, field, values);
}

// A caller's null output fails like an unknown pad.
int32_t PadLayerQuery(TPcbObjectHandle handle, uint8_t layer, bool outputsGiven, auto&& read) {
  TVeskerPadLayer l;
  // The outputs are checked before anything is read, which lets the callbacks write through their
  // pointers without a test of their own.
  if (!outputsGiven || !Board().PadLayer(handle, layer, l)) return 1;
  read(l);
  return 0;
}

// Reads the layer, lets the callback change its part and writes the whole back. With "1,60,60,0,0"
// stored, a new shape 2 gives "2,60,60,0,0"; a layer not stored yet starts from zeros.
int32_t PadLayerUpdate(TPcbObjectHandle handle, uint8_t layer, auto&& change) {
  TVeskerPadLayer l;
  if (!Board().PadLayer(handle, layer, l)) return 1;
  change(l);
  return Board().SetPadLayer(handle, layer, l) ? 0 : 1;
}

}  // namespace

extern "C" {

// Default visibility keeps the functions in the library's symbol table, where the engine looks
// them up by name. The list is fixed at this point, so a caller passes only addresses.
#define PCB_DEFINE_QUERY(name, list)                                                                                \
  __attribute__((visibility("default"))) int32_t name(uint8_t mode, TPcbObjectHandle handle, void* const* values) { \
    return Board().Exchange(mode, handle, list, values);                                                            \
  }
PCB_KIND_QUERIES(PCB_DEFINE_QUERY)
#undef PCB_DEFINE_QUERY

#define PCB_EXPORT __attribute__((visibility("default")))

PCB_EXPORT int32_t PcbApi_GetObjectIdFromObjectHandle(TPcbObjectHandle handle) {
  // The result is the id itself and not a success code; an unknown handle or a missing id gives 0.
  return Board().IntValue(handle, "Id");
}

PCB_EXPORT int32_t PcbApi_GetObjectBitField2(uint8_t mode, TPcbObjectHandle handle, uint8_t* value) {
  return ExchangeOne(mode, handle, "BitField2", pvByte, value);
}

PCB_EXPORT int32_t PcbApi_GetObjectBitField3(uint8_t mode, TPcbObjectHandle handle, uint8_t* value) {
  return ExchangeOne(mode, handle, "BitField3", pvByte, value);
}

PCB_EXPORT int32_t PcbApi_QueryObjectBoundingRectangle(TPcbObjectHandle handle, int32_t* left, int32_t* bottom,
                                                       int32_t* right, int32_t* top) {
  // The entries and the addresses below are matched by position, so the order left, bottom, right,
  // top has to be the same in both.
  static constexpr TPcbValueField kRect[] = {{"Left", pvInt}, {"Bottom", pvInt}, {"Right", pvInt}, {"Top", pvInt}};
  void* values[] = {left, bottom, right, top};
  // The fixed mode 1 makes this a read; the stored rectangle can't be changed through it.
  return Board().Exchange(1, handle, kRect, values);
}

PCB_EXPORT int32_t PcbApi_QueryObjectImport_FromUser(TPcbObjectHandle handle) { return Board().Known(handle) ? 0 : 1; }

PCB_EXPORT int32_t PcbApi_QueryObjectGraphicallyInvalidate(TPcbObjectHandle handle) {
  return Board().Known(handle) ? 0 : 1;
}

PCB_EXPORT int32_t PcbApi_QueryPadStackMode(uint8_t mode, TPcbObjectHandle handle, uint8_t* stackMode) {
  return ExchangeOne(mode, handle, "StackMode", pvByte, stackMode);
}

PCB_EXPORT int32_t PcbApi_QueryPadOrViaShapeOnLayer(TPcbObjectHandle handle, uint8_t layer, uint8_t* shape) {
  return PadLayerQuery(handle, layer, shape != nullptr, [&](const TVeskerPadLayer& l) { *shape = l.Shape; });
}

PCB_EXPORT int32_t PcbApi_QueryPadOrViaSizeOnLayer(TPcbObjectHandle handle, uint8_t layer, int32_t* xSize,
                                                   int32_t* ySize) {
  // Both outputs are required: if one is null, the other is not written either.
  return PadLayerQuery(handle, layer, xSize && ySize, [&](const TVeskerPadLayer& l) {
    *xSize = l.XSize;
    *ySize = l.YSize;
  });
}

PCB_EXPORT int32_t PcbApi_QueryPadCornerRadiusOnLayer(TPcbObjectHandle handle, uint8_t layer, int32_t* radius) {
  return PadLayerQuery(handle, layer, radius != nullptr, [&](const TVeskerPadLayer& l) { *radius = l.Radius; });
}

PCB_EXPORT int32_t PcbApi_QueryPadCRPercentageOnLayer(TPcbObjectHandle handle, uint8_t layer, uint8_t* percentage) {
  return PadLayerQuery(handle, layer, percentage != nullptr,
                       [&](const TVeskerPadLayer& l) { *percentage = l.Percentage; });
}

PCB_EXPORT int32_t PcbApi_SetPadShapeOnLayer(TPcbObjectHandle handle, uint8_t layer, uint8_t shape) {
  // The shape number is stored as given, without a check of its range.
  return PadLayerUpdate(handle, layer, [&](TVeskerPadLayer& l) { l.Shape = shape; });
}

PCB_EXPORT int32_t PcbApi_SetPadSizeOnLayer(TPcbObjectHandle handle, uint8_t layer, int32_t xSize, int32_t ySize) {
  return PadLayerUpdate(handle, layer, [&](TVeskerPadLayer& l) {
    l.XSize = xSize;
    l.YSize = ySize;
  });
}

PCB_EXPORT int32_t PcbApi_SetCRPctOnLayer(TPcbObjectHandle handle, uint8_t layer, uint8_t percentage) {
  // The corner radius of the layer is not worked out again from the new percentage; it keeps its
  // stored value.
  return PadLayerUpdate(handle, layer, [&](TVeskerPadLayer& l) { l.Percentage = percentage; });
}

PCB_EXPORT int32_t PcbApi_GetDesignatorDisplayString(TPcbShortText* buffer, TPcbObjectHandle handle) {
  if (!Board().Known(handle) || !buffer) return 1;
  // Designator is a key of its own, so a new Text stored through PcbApi_QueryText does not change
  // what is returned here. Texts over 255 characters are cut.
  ToPcbText(Board().Value(handle, "Designator"), *buffer);
  return 0;
}

PCB_EXPORT int32_t PcbApi_GetMemberFromClassAt(TPcbObjectHandle handle, int32_t index, TPcbShortText* name) {
  std::vector<std::string> members = Board().Members(handle);
  // An unknown handle has no members, so it answers 1 at index 0, like an empty class. A caller
  // can count up from 0 until it gets 1.
  if (!name || index < 0 || index >= int32_t(members.size())) return 1;
  ToPcbText(members[std::size_t(index)], *name);
  return 0;
}

PCB_EXPORT int32_t PcbApi_AddMemberToClass(TPcbObjectHandle handle, const TPcbShortText* name) {
  if (!Board().Known(handle) || !name) return 1;
  std::vector<std::string> members = Board().Members(handle);
  members.push_back(FromPcbText(*name));
  Board().SetMembers(handle, members);
  return 0;
}

PCB_EXPORT int32_t PcbApi_RemoveAllMembersFromClass(TPcbObjectHandle handle) {
  if (!Board().Known(handle)) return 1;
  // The key stays with an empty text, which Members reads as no members.
  Board().SetMembers(handle, {});
  return 0;
}

PCB_EXPORT int32_t PcbApi_References_Count(uint8_t mode, TPcbObjectHandle handle, int32_t* count) {
  // Only the number is stored. A smaller count puts the later Ref values out of reach but does not
  // delete them.
  return ExchangeOne(mode, handle, "References", pvInt, count);
}

PCB_EXPORT int32_t PcbApi_References_At(uint8_t mode, TPcbObjectHandle handle, int32_t index, int32_t* a, int32_t* b,
                                        int32_t* c, int32_t* d) {
  // Needs no separate test for an unknown handle, whose count reads as 0. With a count of 2 the
  // indexes 0 and 1 pass.
  if (index < 0 || index >= Board().IntValue(handle, "References")) return 1;
  // One reference is one value "Ref<n>=a,b,c,d".
  std::string name = "Ref";
  name += std::to_string(index);
  int32_t* parts[] = {a, b, c, d};
  if (mode == 1) {
    std::string text = Board().Value(handle, name);
    for (int32_t*& p : parts) {
      // Takes one number off the front per pass. From "10,20" the first pass gives 10 and leaves
      // "20"; the second finds no comma, takes the rest and leaves an empty text, so the last two
      // become 0.
      std::size_t comma = text.find(',');
      // A null output is skipped, but the text still moves on, so the following outputs get their
      // own numbers.
      if (p) *p = StrToIntDef(Trim(text.substr(0, comma)), 0);
      text = comma == std::string::npos ? std::string() : text.substr(comma + 1);
    }
    return 0;
  }
  std::string text;
  for (int32_t* p : parts) {
    if (!text.empty()) text += ',';
    // Unlike in Exchange, a null address stores 0 here and replaces the old part, because the four
    // numbers are written as one text.
    text += std::to_string(p ? *p : 0);
  }
  Board().SetValue(handle, name, text);
  return 0;
}

// A null path answers 1 before the table is touched, so the loaded fixture stays.
PCB_EXPORT int32_t VeskerHost_LoadFixture(const char* path) { return path && Board().LoadFixture(path) ? 0 : 1; }

PCB_EXPORT int32_t VeskerHost_GetValue(TPcbObjectHandle handle, const char* name, char* buffer, int32_t size) {
  // Rejecting sizes below 1 guarantees room for the closing zero and keeps size - 1 from going
  // negative.
  if (!name || !buffer || size <= 0 || !Board().Known(handle)) return 1;
  std::string value = Board().Value(handle, name);
  // With size 4 the text "12345" is cut to "123" and its closing zero.
  std::size_t n = std::min(value.size(), std::size_t(size - 1));
  value.copy(buffer, n);
  // std::string::copy does not end the text, so the zero is set here.
  buffer[n] = 0;
  return 0;
}

}  // extern "C"
