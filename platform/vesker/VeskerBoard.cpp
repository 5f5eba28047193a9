/*
 * Keeps the object table as an ini file in memory and translates between its texts and the typed
 * variables of callers. Exchange walks a value list and, for each address given, either parses the
 * stored text into the variable or writes the variable back as text. Pad layers and class members
 * are comma lists under a single key and are rewritten whole. All callers share the one table
 * behind Board, and LoadFixture must come first: before it no handle is known, reads give empty
 * text and stores are dropped.
 */
#include "VeskerBoard.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include "SysUtils.h"

namespace {

std::string Section(TPcbObjectHandle handle) { return std::to_string(handle); }

// Writes the number without leading zeros, so layer 5 has the key L5.
std::string LayerKey(uint8_t layer) {
  std::string key(1, 'L');
  key += std::to_string(layer);
  return key;
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::stringstream in(text);
  // Empty items between commas are kept, so "1,,3" gives three items and the positions stay right.
  // An empty text gives none.
  for (std::string item; std::getline(in, item, ',');) items.push_back(Trim(item));
  return items;
}

std::string JoinList(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}

void Fill(const TPcbValueField& field, const std::string& text, void* p) {
  switch (field.Type) {
    // A missing or unreadable number becomes 0. The cast keeps the low bits, so 300 fills a byte
    // with 44.
    case pvByte: *static_cast<uint8_t*>(p) = static_cast<uint8_t>(StrToIntDef(text, 0)); break;
    case pvWord: *static_cast<uint16_t*>(p) = static_cast<uint16_t>(StrToIntDef(text, 0)); break;
    case pvInt: *static_cast<int32_t*>(p) = static_cast<int32_t>(StrToIntDef(text, 0)); break;
    case pvReal: *static_cast<double*>(p) = StrToFloatDef(text, 0); break;
    case pvText: ToPcbText(text, *static_cast<TPcbShortText*>(p)); break;
    case pvBlock: {
      auto* block = static_cast<char*>(p);
      std::memset(block, 0, kPcbEmbeddedSize);
      // One byte fewer than the block, so the last cleared byte remains as the closing zero.
      std::memcpy(block, text.data(), std::min(text.size(), kPcbEmbeddedSize - 1));
      break;
    }
  }
}

std::string Read(const TPcbValueField& field, const void* p) {
  switch (field.Type) {
    case pvByte: return std::to_string(*static_cast<const uint8_t*>(p));
    case pvWord: return std::to_string(*static_cast<const uint16_t*>(p));
    case pvInt: return std::to_string(*static_cast<const int32_t*>(p));
    case pvReal: return FloatToStr(*static_cast<const double*>(p));
    case pvText: return FromPcbText(*static_cast<const TPcbShortText*>(p));
    case pvBlock: {
      auto* block = static_cast<const char*>(p);
      // Stops at the first zero, or at the block's end if there is none.
      return std::string(block, strnlen(block, kPcbEmbeddedSize));
    }
  }
  return {};
}

}  // namespace

std::string FromPcbText(const TPcbShortText& text) { return std::string(text.Chars, text.Length); }

void ToPcbText(const std::string& value, TPcbShortText& text) {
  // The limit is applied before the cast; without it a text of 256 characters would get the length
  // 0.
  text.Length = static_cast<uint8_t>(std::min<std::size_t>(value.size(), sizeof text.Chars));
  std::memcpy(text.Chars, value.data(), text.Length);
}

TVeskerBoard& Board() {
  static TVeskerBoard board;
  return board;
}

bool TVeskerBoard::LoadFixture(const std::string& path) {
  // The old table is replaced before the file is checked, so a failed load also discards the
  // previous fixture.
  ini_ = std::make_unique<TMemIniFile>(path);
  return FileExists(path);
}

bool TVeskerBoard::Known(TPcbObjectHandle handle) const {
  // Handle 0 stands for no object, even if the fixture had a section of that name.
  return handle != 0 && ini_ && ini_->SectionExists(Section(handle));
}

std::string TVeskerBoard::Value(TPcbObjectHandle handle, const std::string& name) const {
  // An unknown handle and a missing key both read as empty text; callers that need the difference
  // ask Known.
  return Known(handle) ? ini_->ReadString(Section(handle), name, "") : std::string();
}

void TVeskerBoard::SetValue(TPcbObjectHandle handle, const std::string& name, const std::string& value) {
  if (Known(handle)) ini_->WriteString(Section(handle), name, value);
}

int32_t TVeskerBoard::IntValue(TPcbObjectHandle handle, const std::string& name) const {
  return StrToIntDef(Value(handle, name), 0);
}

int32_t TVeskerBoard::Exchange(uint8_t mode, TPcbObjectHandle handle, std::span<const TPcbValueField> list,
                               void* const* values) {
  if (!Known(handle) || !values) return 1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // A null address skips its value, so a caller can exchange a selection and leave the other
    // stored values untouched.
    if (!values[i]) continue;
    if (mode == 1) Fill(list[i], Value(handle, list[i].Name), values[i]);
    else SetValue(handle, list[i].Name, Read(list[i], values[i]));
  }
  return 0;
}

bool TVeskerBoard::PadLayer(TPcbObjectHandle handle, uint8_t layer, TVeskerPadLayer& value) const {
  if (!Known(handle) || layer >= kPcbLayerCount) return false;
  std::vector<std::string> f = SplitList(Value(handle, LayerKey(layer)));
  // Fills up missing parts: "2,100" reads as shape 2, width 100 and zeros. A layer without a key
  // reads as all zeros and still succeeds.
  f.resize(5);
  value = {static_cast<uint8_t>(StrToIntDef(f[0], 0)), StrToIntDef(f[1], 0), StrToIntDef(f[2], 0), StrToIntDef(f[3], 0),
           static_cast<uint8_t>(StrToIntDef(f[4], 0))};
  return true;
}

bool TVeskerBoard::SetPadLayer(TPcbObjectHandle handle, uint8_t layer, const TVeskerPadLayer& v) {
  if (!Known(handle) || layer >= kPcbLayerCount) return false;
  // Writes all five parts, so a caller that changes one has to read the layer first.
  SetValue(handle, LayerKey(layer),
           JoinList({std::to_string(v.Shape), std::to_string(v.XSize), std::to_string(v.YSize),
                     std::to_string(v.Radius), std::to_string(v.Percentage)}));
  return true;
}

std::vector<std::string> TVeskerBoard::Members(TPcbObjectHandle handle) const {
  std::string text = Value(handle, "Members");
  return text.empty() ? std::vector<std::string>{} : SplitList(text);
}

void TVeskerBoard::SetMembers(TPcbObjectHandle handle, const std::vector<std::string>& members) {
  SetValue(handle, "Members", JoinList(members));
}
