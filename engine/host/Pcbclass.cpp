/*
 * Keeps local copies of the editor's objects and moves their values in both directions.
 * CreatePcbObject asks the editor for a handle's kind, builds the matching class and calls
 * Exchange to read it. Each Exchange lists the addresses of the object's fields in the order its
 * query expects, so one list serves reading and sending. Setters change the copy alone until
 * Exchange runs in a sending mode, apart from the flag slots marked to send at once. Generic
 * access goes by operation number, which OpValues maps to a field. InitPcbObjectLibrary must run
 * before the two prototypes are used.
 */
#include "Pcbclass.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>

namespace api = PCBProcs;

namespace {

// Selects the member a slot's bit lives in: Flags_, BitField2_ or BitField3_.
enum TFlagWord : uint8_t { fwFlags, fwBitField2, fwBitField3 };
// One boolean property seen through two operation numbers. Keeping these as data lets GetFlagSlot
// and SetFlagSlot share the bit arithmetic.
struct TFlagSlot {
  int Get;  // operation number of the getter
  int Set;  // of the setter, 0 for none
  TFlagWord Word;
  int Bit;
  bool Inverse;  // the slot reads the bit inverted
  bool Send;     // the setter sends the object (mode 0)
};
// The first row makes operation 5 read bit 4 of Flags_ and operation 12 write it. The row for 15
// and 16 is inverted and sends at once: setting it to true clears bit 8 and then exchanges the
// object. Operations 17 and 18 are absent because they combine two rows and are handled in the
// methods.
constexpr TFlagSlot kFlagSlots[] = {{5, 12, fwFlags, 4, false, false},      {6, 0, fwBitField2, 4, false, false},
                                    {7, 0, fwBitField2, 0, false, false},   {8, 0, fwBitField2, 1, false, false},
                                    {9, 0, fwBitField2, 3, false, false},   {10, 0, fwBitField2, 5, false, false},
                                    {11, 0, fwBitField2, 6, false, false},  {13, 14, fwFlags, 3, false, true},
                                    {15, 16, fwFlags, 8, true, true},       {19, 20, fwBitField3, 1, false, false},
                                    {21, 22, fwBitField3, 2, false, false}, {23, 24, fwFlags, 11, false, false},
                                    {25, 26, fwFlags, 13, false, false},    {31, 32, fwFlags, 12, false, false},
                                    {33, 34, fwFlags, 14, false, false},    {35, 36, fwFlags, 15, false, false}};

// The rounded value must fit 32 bits, since the cast does not check the range.
int32_t RoundToInt(double v) { return static_cast<int32_t>(Round(v)); }

// Appends addresses and not values, so the row must stay in place until the query has run.
void AppendRow(std::vector<TPcbValueRef>& values, int32_t* row, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) values.emplace_back(&row[i]);
}

struct TLibraryState {
  std::unique_ptr<TPCBObject> Track, Component;
};
// Both pointers are null before InitPcbObjectLibrary and again after FinalizePcbObjectLibrary.
TLibraryState library;

}  // namespace

double DegreesToRadians(double degrees) { return degrees * std::numbers::pi / 180; }
// One mil is 10000 units, so 20 mils give 200000. The 32-bit result limits the input to about
// 214748 mils either way.
int32_t MilsToCoord(double mils) { return RoundToInt(mils * 10000); }

// Returns the corners of a box turned counterclockwise about its centre, with y pointing up. At
// rotation 0 the order is lower left, lower right, upper left, upper right, so 0 and 3 are
// opposite and the array does not follow the outline. For a box of 6 by 8 at the origin corner 0
// is (-3, -4); at 90 degrees it becomes (4, -3).
std::array<TPcbPoint, 4> PcbBoxCorners(double cx, double cy, double w, double h, double rotation) {
  auto at = [](double x, double y) { return TPcbPoint{RoundToInt(x), RoundToInt(y)}; };
  // A box without height skips the division below, where a width of 0 as well would give NaN. The
  // upper corners repeat the lower ones, and the rotation is not applied.
  if (h == 0) {
    TPcbPoint left = at(cx - w / 2, cy), right = at(cx + w / 2, cy);
    return {left, right, left, right};
  }
  // Half the diagonal, the distance from the centre to each corner: 5 for a box of 6 by 8.
  double radius = std::sqrt(w / 2 * (w / 2) + h / 2 * (h / 2));
  // The angle between the box's height axis and its diagonal. Taking the rotation from it gives a
  // for corners 0 and 3, and b does the same from the width axis for corners 1 and 2.
  double t = std::atan(w / h);
  double a = t - DegreesToRadians(rotation);
  double b = DegreesToRadians(90 - rotation) - t;
  return {at(cx - radius * std::sin(a), cy - radius * std::cos(a)),
          at(cx + radius * std::cos(b), cy - radius * std::sin(b)),
          at(cx - radius * std::cos(b), cy + radius * std::sin(b)),
          at(cx + radius * std::sin(a), cy + radius * std::cos(a))};
}

// ---- TPCBObject

TPCBObject::TPCBObject(TPcbObjectHandle handle) : Handle_(handle) {}

// The two bit fields have exports of their own and are not in the query lists, so each Exchange
// calls this first with its mode.
void TPCBObject::ExchangeBitFields(uint8_t mode) {
  api::PcbApi_GetObjectBitField2(mode, Handle_, BitField2_);
  api::PcbApi_GetObjectBitField3(mode, Handle_, BitField3_);
}

// The order is the contract: the query matches values by position. The references point into this
// object and are good only while it exists.
std::vector<TPcbValueRef> TPCBObject::CommonValues() {
  return {&Flags_, &Word_, &Layer_, &Int1_, &Byte_, &Int2_, &X_, &Y_};
}

// The same list with the layer as a plain number in the caller's variable. That variable must
// outlive the query, and the caller converts it back into Layer_ afterwards.
std::vector<TPcbValueRef> TPCBObject::FixedLayerValues(uint8_t& layerNumber) {
  return {&Flags_, &Word_, &layerNumber, &Int1_, &Byte_, &Int2_, &X_, &Y_};
}

// The list for the plain primitive query differs from CommonValues: Int2_ comes before Byte_ and
// there is no position. The two lists are not interchangeable.
int32_t TPCBObject::Exchange(uint8_t mode) {
  ExchangeBitFields(mode);
  return api::PcbApi_QueryPrimitive(mode, Handle_, {&Flags_, &Word_, &Layer_, &Int1_, &Int2_, &Byte_});
}

int32_t TPCBObject::QueryBoundingRectangle(int32_t& left, int32_t& bottom, int32_t& right, int32_t& top) const {
  // The wrapper leaves these alone when the export is missing, so zeroing them gives an empty
  // rectangle in that case.
  left = bottom = right = top = 0;
  return api::PcbApi_QueryObjectBoundingRectangle(Handle_, left, bottom, right, top);
}

// Moves only the local copy; the editor sees it after an Exchange in a sending mode.
void TPCBObject::MoveByXY(int32_t dx, int32_t dy) {
  X_ += dx;
  Y_ += dy;
}

bool TPCBObject::ImportFromUser() const { return api::PcbApi_QueryObjectImport_FromUser(Handle_) == 0; }
int32_t TPCBObject::GraphicallyInvalidate() const { return api::PcbApi_QueryObjectGraphicallyInvalidate(Handle_); }

// Finds the row by its getter number and returns false for a number without one.
bool TPCBObject::GetFlagSlot(int slot) const {
  // True when either bit 1 or bit 2 of BitField3_ is set.
  if (slot == 17) return GetFlagSlot(19) || GetFlagSlot(21);
  for (const TFlagSlot& s : kFlagSlots)
    if (s.Get == slot) {
      unsigned word = s.Word == fwFlags ? Flags_ : s.Word == fwBitField2 ? BitField2_ : BitField3_;
      // Comparing with Inverse flips the bit where the row asks for it: with bit 8 of Flags_
      // clear, operation 15 reads true.
      return ((word >> s.Bit) & 1) != s.Inverse;
    }
  return false;
}

void TPCBObject::SetFlagSlot(int slot, bool value) {
  // The setter that pairs with 17 writes both bits alike. Neither of its rows sends, so the change
  // stays local.
  if (slot == 18) {
    SetFlagSlot(20, value);
    SetFlagSlot(22, value);
    return;
  }
  for (const TFlagSlot& s : kFlagSlots)
    if (s.Set == slot) {
      // Turns the property's value into the stored bit: true for an inverted row means that the
      // bit is cleared.
      bool bit = value != s.Inverse;
      // The lambda is generic so that it works on each word in its own type.
      auto apply = [&](auto& word) {
        using W = std::remove_reference_t<decltype(word)>;
        // The arithmetic runs in a wider unsigned type and is cast back to the word's type; the
        // other bits are kept.
        word = static_cast<W>(bit ? word | (1u << s.Bit) : word & ~(1u << s.Bit));
      };
      if (s.Word == fwFlags) apply(Flags_);
      else if (s.Word == fwBitField2) apply(BitField2_);
      else apply(BitField3_);
      // Exchange sends the object's values and not just this flag, so earlier unsent edits go with
      // it.
      if (s.Send) Exchange(kPcbSend);
      return;
    }
}

// Finds a field by operation number and type together, so asking for a number with the wrong type
// finds nothing. The reference it returns points into this object.
std::optional<TPcbValueRef> TPCBObject::OpValue(int op, TPcbValueType type) const {
  // The list is built anew on each call; the getters only read through it.
  for (const TOpValue& v : const_cast<TPCBObject*>(this)->OpValues())
    if (v.Op == op && v.Ref.Type == type) return v.Ref;
  return std::nullopt;
}

// The null pointer only selects the TPcbValueRef constructor that knows the type tag for T, and it
// is not followed. An operation the class lacks gives T(), which is 0 for numbers.
template <class T>
T TPCBObject::OpGet(int op) const {
  std::optional<TPcbValueRef> v = OpValue(op, TPcbValueRef(static_cast<T*>(nullptr)).Type);
  return v ? *static_cast<const T*>(v->Address) : T();
}

// An operation that the class lacks, or has with another type, is ignored without a sign to the
// caller.
template <class T>
void TPCBObject::OpSet(int op, T value) {
  if (std::optional<TPcbValueRef> v = OpValue(op, TPcbValueRef(static_cast<T*>(nullptr)).Type))
    *static_cast<T*>(v->Address) = value;
}

int32_t TPCBObject::GetInt(int op) const {
  // Operations 67 and 68 fall back to 66 where the class has no such value. A via lists only 66,
  // so all three return its Size_.
  if ((op == 67 || op == 68) && !OpValue(op, pvInt)) return GetInt(66);
  return OpGet<int32_t>(op);
}
uint8_t TPCBObject::GetByte(int op) const { return OpGet<uint8_t>(op); }
double TPCBObject::GetReal(int op) const { return OpGet<double>(op); }
// The setter's type must match the field's: SetReal with 49 on a track does nothing, because that
// field is an integer.
void TPCBObject::SetInt(int op, int32_t value) { OpSet(op, value); }
void TPCBObject::SetByte(int op, uint8_t value) { OpSet(op, value); }
void TPCBObject::SetReal(int op, double value) { OpSet(op, value); }

std::string TPCBObject::GetText(int op) const {
  std::optional<TPcbValueRef> v = OpValue(op, pvText);
  if (!v) return {};
  auto* text = static_cast<const TPcbShortText*>(v->Address);
  // The characters carry no terminating zero, so the length decides where the text ends, limited
  // to the field's capacity.
  return std::string(text->Chars, std::min<int>(text->Length, v->Capacity));
}

void TPCBObject::SetText(int op, const std::string& value) {
  std::optional<TPcbValueRef> v = OpValue(op, pvText);
  if (!v) return;
  auto* text = static_cast<TPcbShortText*>(v->Address);
  // A longer value is cut to the capacity. The cast fits because a capacity is at most 255.
  text->Length = static_cast<uint8_t>(std::min<std::size_t>(value.size(), std::size_t(v->Capacity)));
  std::copy_n(value.data(), text->Length, text->Chars);
}

// Picks one side: 0 left, 1 bottom, 2 right, 3 top, and 0 for any other number. Each call asks the
// editor again, so reading all four sides costs four queries.
int32_t TPCBObject::BoundingValue(int which) const {
  std::array<int32_t, 4> r{};
  QueryBoundingRectangle(r[0], r[1], r[2], r[3]);
  return which >= 0 && which < 4 ? r[std::size_t(which)] : 0;
}

// Corners of the box spanned by the object's two points, widened by margin on each side and turned
// by its rotation. A corner outside 0 to 3 gives the origin.
TPcbPoint TPCBObject::Corner(int corner, int32_t margin) const {
  if (corner < 0 || corner > 3) return {};
  // Computed in double because the difference of two 32-bit coordinates can overflow an int.
  // Points 0 and 100 with a margin of 5 give a width of 110.
  double w = std::abs(double(SecondX()) - X_) + 2.0 * margin;
  double h = std::abs(double(SecondY()) - Y_) + 2.0 * margin;
  // Each half divided toward zero, as the editor's integer centre.
  double cx = X_ / 2 + SecondX() / 2, cy = Y_ / 2 + SecondY() / 2;
  // With X_ 3 and a second x of 4 the centre is 1 + 2 = 3 and not 3.5. The check at the top keeps
  // the index within the four corners.
  return PcbBoxCorners(cx, cy, w, h, Rotation())[std::size_t(corner)];
}

// Layer_ holds a converted value, so the number must go through LayerFromIndex before the
// comparison. The range test comes first and keeps larger numbers out of the conversion.
bool TPCBObject::OnLayer(uint8_t layer) const { return layer <= kMaxFixedLayer && LayerFromIndex(layer) == Layer_; }

// Maps a per-layer operation to the object's plain one, for an object that lies on a single layer.
// Operation 94 takes kOps[2], which is 68, and GetInt falls back to 66 if needed. On another layer
// the answer is 0.
int32_t TPCBObject::LayerValue(int op, uint8_t layer) const {
  static constexpr int kOps[] = {66, 67, 68, 65, 64};  // for 92 to 96
  if (op < 92 || op > 96 || !OnLayer(layer)) return 0;
  return GetInt(kOps[op - 92]);
}

TPcbPoint TPCBObject::LayerCorner(uint8_t layer, int corner, int32_t margin) const {
  // The origin stands for "not on this layer", which a caller cannot tell from a corner that lies
  // there.
  return OnLayer(layer) ? Corner(corner, margin) : TPcbPoint{};
}

TPcbPoint TPCBObject::LayerAxisEnd(uint8_t layer, int end) const {
  if (!OnLayer(layer)) return {};
  // End 0 is the first point, and any other number gives the second.
  return end == 0 ? TPcbPoint{X_, Y_} : TPcbPoint{SecondX(), SecondY()};
}

// ---- TPcbTwoPointObject, TPcbTrack, TPcbFill

void TPcbTwoPointObject::MoveByXY(int32_t dx, int32_t dy) {
  // The base moves the first point; the second must follow by the same offset to keep length and
  // direction.
  TPCBObject::MoveByXY(dx, dy);
  X2_ += dx;
  Y2_ += dy;
}

// The second point comes directly after the common values in both the track and the fill query, so
// each class adds its own values behind this list.
std::vector<TPcbValueRef> TPcbTwoPointObject::TwoPointValues() {
  std::vector<TPcbValueRef> v = CommonValues();
  v.insert(v.end(), {&X2_, &Y2_});
  return v;
}

// Kind_ equals this class's index in kMakers. The other constructors keep the same rule, so a new
// class needs both entries to agree.
TPcbTrack::TPcbTrack(TPcbObjectHandle handle) : TPcbTwoPointObject(handle) { Kind_ = 4; }

int32_t TPcbTrack::Exchange(uint8_t mode) {
  ExchangeBitFields(mode);
  std::vector<TPcbValueRef> v = TwoPointValues();
  v.emplace_back(&Width_);
  // The row goes last, after the width, as one address per element.
  AppendRow(v, Values_.data(), Values_.size());
  return api::PcbApi_QueryTrack(mode, Handle_, v);
}

std::vector<TPCBObject::TOpValue> TPcbTrack::OpValues() {
  // Binds operation numbers to fields. A field without an entry takes part in Exchange but cannot
  // be reached through GetInt and its siblings.
  return {{49, &Values_[0]}, {50, &Values_[1]}, {51, &Values_[2]}, {64, &Width_}};
}

TPcbFill::TPcbFill(TPcbObjectHandle handle) : TPcbTwoPointObject(handle) { Kind_ = 6; }

int32_t TPcbFill::Exchange(uint8_t mode) {
  ExchangeBitFields(mode);
  std::vector<TPcbValueRef> v = TwoPointValues();
  // Value49_ precedes the rotation in the query's list; swapping them would put an integer address
  // where another value belongs.
  v.insert(v.end(), {&Value49_, &Rotation_});
  return api::PcbApi_QueryFill(mode, Handle_, v);
}

std::vector<TPCBObject::TOpValue> TPcbFill::OpValues() { return {{49, &Value49_}, {63, &Rotation_}}; }

// ---- TPcbArc

TPcbArc::TPcbArc(TPcbObjectHandle handle) : TPCBObject(handle) { Kind_ = 1; }

int32_t TPcbArc::Exchange(uint8_t mode) {
  ExchangeBitFields(mode);
  std::vector<TPcbValueRef> v = CommonValues();
  // The radius, both angles and the width follow the common values, with Value49_ last.
  v.insert(v.end(), {&Radius_, &StartAngle_, &EndAngle_, &Width_, &Value49_});
  return api::PcbApi_QueryArc(mode, Handle_, v);
}

std::vector<TPCBObject::TOpValue> TPcbArc::OpValues() {
  // The arc's width answers to 74, while a track's answers to 64.
  return {{71, &Radius_}, {72, &StartAngle_}, {73, &EndAngle_}, {74, &Width_}, {49, &Value49_}};
}

// ---- TPcbVia

TPcbVia::TPcbVia(TPcbObjectHandle handle) : TPCBObject(handle) { Kind_ = 3; }

int32_t TPcbVia::Exchange(uint8_t mode) {
  ExchangeBitFields(mode);
  // Must be taken before the list is built, because a send passes this number to the editor in
  // place of Layer_.
  uint8_t layer = FixedLayerNumber();
  std::vector<TPcbValueRef> v = FixedLayerValues(layer);
  v.insert(v.end(), {&Size_, &Value58_, &Byte69_, &Byte70_, &Byte27_, &Byte29_});
  int32_t result = api::PcbApi_QueryVia(mode, Handle_, v);
  // Only after the query does the variable hold the editor's layer. In a send, or with no editor,
  // it converts the object's own number back.
  Layer_ = LayerFromIndex(layer);
  return result;
}

std::vector<TPCBObject::TOpValue> TPcbVia::OpValues() {
  return {{66, &Size_}, {58, &Value58_}, {69, &Byte69_}, {70, &Byte70_}, {27, &Byte27_}, {29, &Byte29_}};
}

// Asks the editor for the size and shape on the given layer and does not use stored copies, so the
// answer can be newer than the last Exchange. Other operations use the base rule: 93 on the via's
// own layer returns Size_ by the fallback in GetInt.
int32_t TPcbVia::LayerValue(int op, uint8_t layer) const {
  // The editor may leave the variables unwritten: they start at 0.
  if (op == 92) {
    int32_t x = 0, y = 0;
    return api::PcbApi_QueryPadOrViaSizeOnLayer(Handle_, layer, x, y) == 0 ? x : 0;
  }
  if (op == 95) {
    uint8_t shape = 0;
    return api::PcbApi_QueryPadOrViaShapeOnLayer(Handle_, layer, shape) == 0 ? shape : 0;
  }
  return TPCBObject::LayerValue(op, layer);
}

// ---- TPcbPad

TPcbPad::TPcbPad(TPcbObjectHandle handle) : TPCBObject(handle) { Kind_ = 2; }

// Exchanges the pad in three steps: the main query, the stack mode, then the values of each layer.
// Only the main query's result is returned; those of the later calls are dropped.
int32_t TPcbPad::Exchange(uint8_t mode) {
  ExchangeBitFields(mode);
  std::vector<TPcbValueRef> v = CommonValues();
  AppendRow(v, Values_.data(), Values_.size());
  for (uint8_t& f : Flags59_) v.emplace_back(&f);
  v.insert(v.end(), {&Name_, &Rotation_, &Byte27_, &Byte29_});
  AppendRow(v, Sizes_.data(), Sizes_.size());
  for (uint8_t& s : Shapes_) v.emplace_back(&s);
  int32_t result = api::PcbApi_QueryPad(mode, Handle_, v);
  // Must come before the loop, whose sending branch depends on StackMode_.
  api::PcbApi_QueryPadStackMode(mode, Handle_, StackMode_);
  // Goes through all layers in both directions. Without the per-layer exports the arrays keep
  // their earlier contents.
  for (uint8_t i = 0; i < kPcbLayerCount; ++i) {
    if (mode == kPcbRead) {
      api::PcbApi_QueryPadOrViaShapeOnLayer(Handle_, i, LayerShape_[i]);
      api::PcbApi_QueryPadOrViaSizeOnLayer(Handle_, i, LayerXSize_[i], LayerYSize_[i]);
      // The radius is only read; the sending branches pass on shape, sizes and percentage.
      api::PcbApi_QueryPadCornerRadiusOnLayer(Handle_, i, LayerRadius_[i]);
      api::PcbApi_QueryPadCRPercentageOnLayer(Handle_, i, LayerPercentage_[i]);
      // Keeps one percentage for layer 1, one for 2 to 31 and one for 32. Each pass from 2 to 31
      // overwrites MidPercentage_, so the value of layer 31 remains.
      if (i == 1) TopPercentage_ = LayerPercentage_[i];
      if (i >= 2 && i <= 31) MidPercentage_ = LayerPercentage_[i];
      if (i == 32) BottomPercentage_ = LayerPercentage_[i];
    } else if (StackMode_ == 2) {
      // In stack mode 2 the layers differ from each other, so each one is sent with its own
      // values.
      api::PcbApi_SetPadShapeOnLayer(Handle_, i, LayerShape_[i]);
      api::PcbApi_SetPadSizeOnLayer(Handle_, i, LayerXSize_[i], LayerYSize_[i]);
      api::PcbApi_SetCRPctOnLayer(Handle_, i, LayerPercentage_[i]);
    } else if (LayerShape_[i] == 9) {
      // In the other stack modes only the three grouped percentages are sent, through layers 1, 32
      // and 2. A second layer with shape 9 sends the same values again, which changes nothing.
      api::PcbApi_SetCRPctOnLayer(Handle_, 1, TopPercentage_);
      api::PcbApi_SetCRPctOnLayer(Handle_, 32, BottomPercentage_);
      api::PcbApi_SetCRPctOnLayer(Handle_, 2, MidPercentage_);
    }
  }
  return result;
}

std::vector<TPCBObject::TOpValue> TPcbPad::OpValues() {
  std::vector<TOpValue> v = {{62, &Name_}, {63, &Rotation_}, {27, &Byte27_}, {29, &Byte29_}};
  // Consecutive operation numbers follow the arrays: Values_[i] answers to 52 + i, and the byte
  // Flags59_[i] to 59 + i.
  for (std::size_t i = 0; i < Values_.size(); ++i) v.push_back({int(52 + i), &Values_[i]});
  for (std::size_t i = 0; i < Flags59_.size(); ++i) v.push_back({int(59 + i), &Flags59_[i]});
  return v;
}

// Changes the local arrays only. They reach the editor through an Exchange in a sending mode, and
// only when StackMode_ is 2. A layer beyond the arrays is ignored.
void TPcbPad::SetLayerShape(uint8_t layer, uint8_t shape, int32_t xSize, int32_t ySize) {
  if (layer >= kPcbLayerCount) return;
  LayerShape_[layer] = shape;
  LayerXSize_[layer] = xSize;
  LayerYSize_[layer] = ySize;
}

// Answers from the arrays filled by the last read, where a via asks the editor each time.
int32_t TPcbPad::LayerValue(int op, uint8_t layer) const {
  // Operation 92 follows the base rule, which also requires the pad to lie on that layer; the
  // cases below do not.
  if (op == 92) return TPCBObject::LayerValue(op, layer);
  if (layer >= kPcbLayerCount) return 0;
  switch (op) {
    case 93: return LayerXSize_[layer];
    case 94: return LayerYSize_[layer];
    case 95: return LayerShape_[layer];
    // The smaller dimension: 60 for a pad of 100 by 60.
    case 96: return std::min(LayerXSize_[layer], LayerYSize_[layer]);
    case 152: return LayerRadius_[layer];
    default: return 0;
  }
}

TPcbPoint TPcbPad::LayerCorner(uint8_t layer, int corner, int32_t margin) const {
  if (layer >= kPcbLayerCount || corner < 0 || corner > 3) return {};
  // The margin counts on both sides, hence twice; the sum is formed in double to avoid integer
  // overflow.
  double w = double(LayerXSize_[layer]) + 2.0 * margin, h = double(LayerYSize_[layer]) + 2.0 * margin;
  return PcbBoxCorners(X_, Y_, w, h, Rotation_)[std::size_t(corner)];
}

// End points of the centre line of a pad seen as a stroke with round ends. The line runs along the
// longer dimension and reaches half the difference of the two sizes from the centre.
TPcbPoint TPcbPad::LayerAxisEnd(uint8_t layer, int end) const {
  if (layer >= kPcbLayerCount) return {};
  int32_t hx = LayerXSize_[layer] / 2, hy = LayerYSize_[layer] / 2;
  // A pad with equal halves has no long axis, so both ends are the centre. The halves are whole
  // numbers, so 61 and 60 also count as equal.
  if (hx == hy) return {X_, Y_};
  double sign = end == 0 ? -1 : 1;
  // For 100 by 60 the halves are 50 and 30, so d is 20. At rotation 0 end 0 lies at X_ - 20 and
  // end 1 at X_ + 20.
  if (hy < hx) {
    double d = hx - hy, r = DegreesToRadians(Rotation_);
    return {RoundToInt(X_ + sign * d * std::cos(r)), RoundToInt(Y_ + sign * d * std::sin(r))};
  }
  // A tall pad measures from the height axis. For 60 by 100 at rotation 0 the cosine is 0 and the
  // sine 1, so end 0 is the upper end at Y_ + 20 and end 1 the lower at Y_ - 20.
  double d = hy - hx, q = DegreesToRadians(90 - Rotation_);
  return {RoundToInt(X_ + sign * d * std::cos(q)), RoundToInt(Y_ - sign * d * std::sin(q))};
}

// ---- TPcbText

TPcbText::TPcbText(TPcbObjectHandle handle) : TPCBObject(handle), TrueTypeValue_(MilsToCoord(20)) {
  Kind_ = 5;
  // A default that remains if the editor does not fill in the name.
  FontName_.Set("Arial");
}

int32_t TPcbText::Exchange(uint8_t mode) {
  ExchangeBitFields(mode);
  std::vector<TPcbValueRef> v = CommonValues();
  v.insert(v.end(), {&Size_, &Value79_, &Rotation_, &Byte80_, &Text_, &Width_, &Value50_, &Value51_});
  // This query's result is dropped; the caller gets the one from the TrueType query.
  api::PcbApi_QueryText(mode, Handle_, v);
  int32_t result = api::PcbApi_QueryTrueTypeTextInfo(
      mode, Handle_,
      {&UseTrueType_, &FontName_, &TrueTypeBytes_[0], &TrueTypeBytes_[1], &TrueTypeBytes_[2], &TrueTypeValue_});
  // Fetched in each mode, even when sending, because the display string can only be read.
  api::PcbApi_GetDesignatorDisplayString(Designator_, Handle_);
  // An answer of 1 from the bar code query replaces the TrueType result; any other answer leaves
  // that result as it is.
  if (api::PcbApi_QueryBarCodeTextInfo(mode, Handle_, {&BarCode_[0], &BarCode_[1], &BarCode_[2], &BarCode_[3]}) == 1)
    result = 1;
  return result;
}

// Operations 64 and 74 share the width.
std::vector<TPCBObject::TOpValue> TPcbText::OpValues() {
  return {{66, &Size_},  {79, &Value79_}, {63, &Rotation_}, {80, &Byte80_}, {81, &Text_},
          {64, &Width_}, {74, &Width_},   {50, &Value50_},  {51, &Value51_}};
}

// ---- TPcbFromTo, TPcbManualFromTo, TPcbNet, TPCBObjectClass

TPcbFromTo::TPcbFromTo(TPcbObjectHandle handle) : TPcbTwoPointObject(handle) { Kind_ = 7; }

// Calls the base directly and so bypasses the two-point version: X2_ and Y2_ stay where they are.
void TPcbFromTo::MoveByXY(int32_t dx, int32_t dy) { TPCBObject::MoveByXY(dx, dy); }

int32_t TPcbFromTo::Exchange(uint8_t mode) {
  ExchangeBitFields(mode);
  // Does not start with CommonValues: this query has its own order, with each byte after its point
  // and Int1_ last.
  return api::PcbApi_QueryFromTo(mode, Handle_, {&Word_, &X_, &Y_, &Byte82_, &X2_, &Y2_, &Byte83_, &Int1_});
}

std::vector<TPCBObject::TOpValue> TPcbFromTo::OpValues() { return {{82, &Byte82_}, {83, &Byte83_}}; }

TPcbManualFromTo::TPcbManualFromTo(TPcbObjectHandle handle) : TPCBObject(handle) { Kind_ = 17; }

int32_t TPcbManualFromTo::Exchange(uint8_t mode) {
  ExchangeBitFields(mode);
  // Here a missing export answers 1, unlike the other kind queries.
  return api::PcbApi_QueryManualFromTo(mode, Handle_, {&Word_, &Texts_[0], &Texts_[1], &Texts_[2], &Texts_[3]});
}

TPcbNet::TPcbNet(TPcbObjectHandle handle) : TPcbGroupObject(handle) { Kind_ = 8; }

int32_t TPcbNet::Exchange(uint8_t mode) {
  ExchangeBitFields(mode);
  // The name comes second here but last in the class query, so the two lists cannot be swapped.
  return api::PcbApi_QueryNet(mode, Handle_, {&Word_, &Name_, &Byte1_, &Byte2_});
}

std::vector<TPCBObject::TOpValue> TPcbNet::OpValues() { return {{62, &Name_}}; }

namespace {
// The most members a class read from the editor holds.
constexpr int32_t kMaxClassMembers = 65536;
}  // namespace

TPCBObjectClass::TPCBObjectClass(TPcbObjectHandle handle) : TPCBObject(handle) { Kind_ = 15; }

int32_t TPCBObjectClass::Exchange(uint8_t mode) {
  ExchangeBitFields(mode);
  int32_t result = api::PcbApi_QueryClass(mode, Handle_, {&Word_, &Byte1_, &Byte2_, &Name_});
  if (mode == kPcbSend || mode == kPcbSendAll) {
    // Emptying the editor's list first makes it match Members_ exactly, with no leftovers or
    // repeated names. The result is the last call's answer: the removal's if there are no members,
    // otherwise that of the last name added.
    result = api::PcbApi_RemoveAllMembersFromClass(Handle_);
    for (const std::string& name : Members_) result = api::PcbApi_AddMemberToClass(Handle_, name);
    return result;
  }
  // Any answer but 0 ends the list: an error code too. An editor that never
  // ends it fails, as the end of the list does, after the most members read.
  Members_.clear();
  // Reads by index from 0 until the editor refuses one, since no count is available. A missing
  // export refuses the first index and leaves the list empty.
  for (int32_t i = 0; i < kMaxClassMembers; ++i) {
    std::string name;
    result = api::PcbApi_GetMemberFromClassAt(Handle_, i, name);
    // An ordinary read also ends here with a nonzero result, so that does not mean failure. The
    // names collected so far are kept.
    if (result != 0) return result;
    Members_.push_back(name);
  }
  return 1;
}

std::vector<TPCBObject::TOpValue> TPCBObjectClass::OpValues() { return {{62, &Name_}}; }

// ---- TPcbComponent

TPcbComponent::TPcbComponent(TPcbObjectHandle handle) : TPcbGroupObject(handle) { Kind_ = 9; }

// Runs the component's queries one after another and returns only the result of the main one.
int32_t TPcbComponent::Exchange(uint8_t mode) {
  ExchangeBitFields(mode);
  api::PcbApi_QueryComponentChannelOffset(mode, Handle_, {&ChannelOffset_});
  api::PcbApi_QueryComponentKind(mode, Handle_, {&ComponentKind_});
  uint8_t layer = FixedLayerNumber();
  std::vector<TPcbValueRef> v = FixedLayerValues(layer);
  v.insert(v.end(), {&Rotation_, &NameHandle_, &CommentHandle_, &Height_, &Values_[0], &Values_[1]});
  int32_t result = api::PcbApi_QueryComponent(mode, Handle_, v);
  // Converts the number back once the editor has had its chance to change it.
  Layer_ = LayerFromIndex(layer);
  api::PcbApi_QueryComponentEx(mode, Handle_, {&ExValues_[0], &ExValues_[1], &ExValues_[2], &ExValues_[3]});
  // The links go in the order of SourceLinks_, one text field each.
  std::vector<TPcbValueRef> links;
  for (auto& link : SourceLinks_) links.emplace_back(&link);
  api::PcbApi_QueryComponentSourceLinks(mode, Handle_, links);
  // This query does not bind the library itself. The calls before it have done so, which is why it
  // must not move to the top.
  api::PcbApi_QueryDefaultPCB3DModel(mode, Handle_, {&Model3D_});
  return result;
}

std::vector<TPCBObject::TOpValue> TPcbComponent::OpValues() { return {{63, &Rotation_}}; }

// The component stores a handle to its name and not the text, so operation 62 reads the text
// object from the editor on each call. Other operations give an empty string.
std::string TPcbComponent::GetText(int op) const { return op == 62 ? GetPcbObjectText(NameHandle_) : std::string(); }

// ---- TPcbDimension

TPcbDimension::TPcbDimension(TPcbObjectHandle handle) : TPcbGroupObject(handle) {
  Kind_ = 13;
  Extended_[0] = 8;
}

int32_t TPcbDimension::Exchange(uint8_t mode) {
  ExchangeBitFields(mode);
  std::vector<TPcbValueRef> v = CommonValues();
  AppendRow(v, Values_.data(), Values_.size());
  int32_t result = api::PcbApi_QueryDimension(mode, Handle_, v);
  // Must precede the loop, which takes its limit from the count just exchanged.
  api::PcbApi_References_Count(mode, Handle_, ReferenceCount_);
  // The object has room for 200 references, whatever the editor counts.
  int32_t count = std::clamp(ReferenceCount_, 0, kMaxReferences);
  for (int32_t i = 0; i < count; ++i) {
    // Starting from the stored values serves both directions: a send passes them on, and a read
    // that writes nothing leaves the reference as it was.
    int32_t record[4] = {References_[std::size_t(i)][0], References_[std::size_t(i)][1], References_[std::size_t(i)][2],
                         References_[std::size_t(i)][3]};
    api::PcbApi_References_At(mode, Handle_, i, record);
    std::copy(std::begin(record), std::end(record), References_[std::size_t(i)].begin());
  }
  std::vector<TPcbValueRef> ext;
  AppendRow(ext, Extended_.data(), Extended_.size());
  // The extended query runs whatever the first result was, since & does not short-circuit. An
  // answer of 1 needs 1 from both: 1 & 0 gives 0.
  return result & api::PcbApi_QueryExtDimension(mode, Handle_, ext);
}

// ---- the classes of one query over the common values and a row

namespace {
// Takes the leading values by copy, so a temporary list can be passed and extended, and the row by
// reference, so the editor writes straight into the object.
template <class Query, std::size_t N>
int32_t ExchangeRow(Query query, uint8_t mode, TPcbObjectHandle handle, std::vector<TPcbValueRef> v,
                    std::array<int32_t, N>& row) {
  AppendRow(v, row.data(), N);
  return query(mode, handle, v);
}
}  // namespace

TPcbCoordinate::TPcbCoordinate(TPcbObjectHandle handle) : TPcbGroupObject(handle) { Kind_ = 14; }
int32_t TPcbCoordinate::Exchange(uint8_t mode) {
  ExchangeBitFields(mode);
  return ExchangeRow(api::PcbApi_QueryCoordinate, mode, Handle_, CommonValues(), Row_);
}

TPcbPolygon::TPcbPolygon(TPcbObjectHandle handle) : TPcbGroupObject(handle) { Kind_ = 10; }
int32_t TPcbPolygon::Exchange(uint8_t mode) {
  ExchangeBitFields(mode);
  return ExchangeRow(api::PcbApi_QueryPolygon, mode, Handle_, CommonValues(), Row_);
}

// Uses the polygon's constructor and then replaces its kind 10 by 26.
TPcbBoardOutline::TPcbBoardOutline(TPcbObjectHandle handle) : TPcbPolygon(handle) { Kind_ = 26; }

TPcbSplitPlane::TPcbSplitPlane(TPcbObjectHandle handle) : TPcbGroupObject(handle) { Kind_ = 22; }
int32_t TPcbSplitPlane::Exchange(uint8_t mode) {
  ExchangeBitFields(mode);
  // The only class in this group whose query takes the common values without a row.
  return api::PcbApi_QuerySplitPlane(mode, Handle_, CommonValues());
}

TPCBRegion::TPCBRegion(TPcbObjectHandle handle) : TPCBObject(handle) { Kind_ = 11; }
int32_t TPCBRegion::Exchange(uint8_t mode) {
  ExchangeBitFields(mode);
  return ExchangeRow(api::PcbApi_QueryRegion, mode, Handle_, CommonValues(), Row_);
}

TPcbEmbeddedBoard::TPcbEmbeddedBoard(TPcbObjectHandle handle) : TPCBObject(handle) {
  Kind_ = 21;
  // Gives the object a layer before the first read, which may then replace it.
  Layer_ = LayerFromIndex(1);
}
int32_t TPcbEmbeddedBoard::Exchange(uint8_t mode) {
  ExchangeBitFields(mode);
  return ExchangeRow(api::PcbApi_QueryEmbeddedBoard, mode, Handle_, CommonValues(), Row_);
}

TPcbRule::TPcbRule(TPcbObjectHandle handle) : TPCBObject(handle) { Kind_ = 16; }
int32_t TPcbRule::Exchange(uint8_t mode) {
  ExchangeBitFields(mode);
  // The empty list means that the row alone is exchanged.
  return ExchangeRow(api::PcbApi_QueryRule, mode, Handle_, {}, Row_);
}

TPcbViolation::TPcbViolation(TPcbObjectHandle handle) : TPCBObject(handle) { Kind_ = 19; }
int32_t TPcbViolation::Exchange(uint8_t mode) {
  ExchangeBitFields(mode);
  // The two texts precede the row and take the place of the common values.
  return ExchangeRow(api::PcbApi_QueryViolation, mode, Handle_, {&Name_, &Description_}, Row_);
}

// The block lives on the heap and starts zeroed. The object owns it and frees it when destroyed.
TPcbEmbedded::TPcbEmbedded(TPcbObjectHandle handle)
    : TPCBObject(handle), Data_(std::make_unique<uint8_t[]>(kPcbEmbeddedSize)) {
  Kind_ = 20;
}
int32_t TPcbEmbedded::Exchange(uint8_t mode) {
  ExchangeBitFields(mode);
  // The editor gets the block's address but not its size, so the allocation must remain
  // kPcbEmbeddedSize bytes.
  return api::PcbApi_QueryEmbedded(mode, Handle_, {&Value_, TPcbBlock{Data_.get()}});
}

TPcbComponentBody::TPcbComponentBody(TPcbObjectHandle handle) : TPCBObject(handle) { Kind_ = 12; }
TPcbDifferentialPair::TPcbDifferentialPair(TPcbObjectHandle handle) : TPCBObject(handle) { Kind_ = 18; }

// ---- factory and library

namespace {
// Gives each constructor the same function type, so that one table of plain pointers can hold them
// all.
template <class T>
std::unique_ptr<TPCBObject> Make(TPcbObjectHandle handle) {
  return std::make_unique<T>(handle);
}
using TMaker = std::unique_ptr<TPCBObject> (*)(TPcbObjectHandle);
// By the editor's kind; 0 and 23 to 25 have no class.
constexpr std::array<TMaker, 27> kMakers = {nullptr,
                                            Make<TPcbArc>,
                                            Make<TPcbPad>,
                                            Make<TPcbVia>,
                                            Make<TPcbTrack>,
                                            Make<TPcbText>,
                                            Make<TPcbFill>,
                                            Make<TPcbFromTo>,
                                            Make<TPcbNet>,
                                            Make<TPcbComponent>,
                                            Make<TPcbPolygon>,
                                            Make<TPCBRegion>,
                                            Make<TPcbComponentBody>,
                                            Make<TPcbDimension>,
                                            Make<TPcbCoordinate>,
                                            Make<TPCBObjectClass>,
                                            Make<TPcbRule>,
                                            Make<TPcbManualFromTo>,
                                            Make<TPcbDifferentialPair>,
                                            Make<TPcbViolation>,
                                            Make<TPcbEmbedded>,
                                            Make<TPcbEmbeddedBoard>,
                                            Make<TPcbSplitPlane>,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            Make<TPcbBoardOutline>};
}  // namespace

// Builds and fills the object for a handle, or returns null for a kind without a class. The caller
// owns the result.
std::unique_ptr<TPCBObject> CreatePcbObject(TPcbObjectHandle handle) {
  // Only the low seven bits select the class, so an id of 0x84 still means kind 4, a track.
  std::size_t kind = std::size_t(api::PcbApi_GetObjectIdFromObjectHandle(handle) & 0x7F);
  // The range test must come first, since a masked value can reach 127 while the table ends at 26.
  if (kind >= kMakers.size() || !kMakers[kind]) return nullptr;
  std::unique_ptr<TPCBObject> object = kMakers[kind](handle);
  // The answer is not tested, because a class object returns nonzero after an ordinary read.
  // Fields the editor did not fill keep their constructor values.
  object->Exchange(kPcbRead);
  return object;
}

// Creates and reads a complete object only to fetch its text, so repeated calls are costly. Handle
// 0 and kinds without operation 81 give an empty string.
std::string GetPcbObjectText(TPcbObjectHandle handle) {
  if (handle == 0) return {};
  std::unique_ptr<TPCBObject> object = CreatePcbObject(handle);
  return object ? object->GetText(81) : std::string();
}

void InitPcbObjectLibrary() {
  ResetPcbUnitPrecision();
  LoadPcbUnitPrecision();
  // Handle 0 stands for no editor object, and the prototypes are not read from the editor. Calling
  // this again replaces them and ends the life of the earlier ones.
  library.Track = std::make_unique<TPcbTrack>(0);
  library.Component = std::make_unique<TPcbComponent>(0);
  // Binds in any case, even if the handle is unchanged; a missing editor leaves an empty table
  // that later calls can fill.
  BindPcbApi();
}

// Assigning a fresh state destroys both prototypes, so pointers obtained earlier must no longer be
// used. The binding is left in place.
void FinalizePcbObjectLibrary() { library = TLibraryState{}; }

// The library keeps ownership, so the caller must not delete the result and must expect null
// outside the span between initialising and finalising.
const TPCBObject* PcbTrackPrototype() { return library.Track.get(); }
const TPCBObject* PcbComponentPrototype() { return library.Component.get(); }
