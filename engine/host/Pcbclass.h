#pragma once
// The PCB object library: one class per kind of editor object, each holding
// the editor's object handle and a copy of the object's values, exchanged
// with the editor through its query exports; a factory makes the class of
// any editor object. The operations keep the editor's operation order; the
// class values are reached by the number of their operation.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "PCBProcs.h"
#include "Pcbtypes.h"

// Transfer modes: read fills the copy from the editor, the others send it.
inline constexpr uint8_t kPcbSend = 0;
inline constexpr uint8_t kPcbRead = 1;
inline constexpr uint8_t kPcbSendAll = 2;

struct TPcbPoint {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TPcbPoint&) const = default;
};

double DegreesToRadians(double degrees);
int32_t MilsToCoord(double mils);
// The four corners of a w x h box about a centre, turned by r degrees, each
// to the nearest integer (ties to even); a box without height lies on the
// line through its centre.
std::array<TPcbPoint, 4> PcbBoxCorners(double cx, double cy, double w, double h, double rotation);

class TPCBObject {
public:
  explicit TPCBObject(TPcbObjectHandle handle);
  virtual ~TPCBObject() = default;
  TPCBObject(const TPCBObject&) = delete;
  TPCBObject& operator=(const TPCBObject&) = delete;

  virtual int32_t Exchange(uint8_t mode);
  // The editor's rectangle; 0 in each value the editor did not write.
  int32_t QueryBoundingRectangle(int32_t& left, int32_t& bottom, int32_t& right, int32_t& top) const;
  virtual void MoveByXY(int32_t dx, int32_t dy);
  bool ImportFromUser() const;
  int32_t GraphicallyInvalidate() const;

  // The flag bits of operations 5 to 36 (Flags, BitField2, BitField3);
  // setters 14 and 16 send the object.
  bool GetFlagSlot(int slot) const;
  void SetFlagSlot(int slot, bool value);

  TPcbObjectHandle Handle() const { return Handle_; }
  uint8_t ObjectKind() const { return Kind_; }
  int32_t X() const { return X_; }
  int32_t Y() const { return Y_; }
  virtual int32_t SecondX() const { return X_; }
  virtual int32_t SecondY() const { return Y_; }
  uint16_t Flags() const { return Flags_; }
  uint8_t BitField2() const { return BitField2_; }
  uint8_t BitField3() const { return BitField3_; }
  uint16_t PrimitiveWord() const { return Word_; }
  uint8_t FixedLayerNumber() const { return ToFixedLayerNumber(Layer_); }
  uint8_t PrimitiveByte() const { return Byte_; }
  int32_t PrimitiveInt1() const { return Int1_; }
  int32_t PrimitiveInt2() const { return Int2_; }
  TPcbLayer Layer() const { return Layer_; }

  // Class values by operation number, looked up in the class's OpValues (0,
  // FALSE or empty where the class holds none; 67 and 68 give 66 unless the
  // class has both sizes). The setters take the getter's number and store
  // only.
  virtual int32_t GetInt(int op) const;       // 49 to 58, 64 to 68, 71, 74, 79
  virtual uint8_t GetByte(int op) const;      // 27, 29, 59 to 61, 69, 70, 80, 82, 83
  virtual double GetReal(int op) const;       // 63, 72, 73
  virtual std::string GetText(int op) const;  // 62, 81
  virtual void SetInt(int op, int32_t value);
  virtual void SetByte(int op, uint8_t value);
  virtual void SetReal(int op, double value);
  virtual void SetText(int op, const std::string& value);
  double Rotation() const { return GetReal(63); }

  // 75 to 78: one value of the editor's rectangle (0 left ... 3 top).
  int32_t BoundingValue(int which) const;
  // 84 to 91: corner 0 to 3 of the box from (X, Y) to the second point.
  virtual TPcbPoint Corner(int corner, int32_t margin) const;
  // 92 to 96 on a fixed layer: size, X size, Y size, shape, width; 0 off
  // the object's layer.
  virtual int32_t LayerValue(int op, uint8_t layer) const;
  // 97 to 104 and 105 to 108 on a fixed layer.
  virtual TPcbPoint LayerCorner(uint8_t layer, int corner, int32_t margin) const;
  virtual TPcbPoint LayerAxisEnd(uint8_t layer, int end) const;

  void SetHandle(TPcbObjectHandle handle) { Handle_ = handle; }
  void SetObjectKind(uint8_t kind) { Kind_ = kind; }
  void SetX(int32_t x) { X_ = x; }
  void SetY(int32_t y) { Y_ = y; }
  virtual void SetSecondX(int32_t) {}
  virtual void SetSecondY(int32_t) {}
  void SetFlags(uint16_t flags) { Flags_ = flags; }
  void SetPrimitiveWord(uint16_t word) { Word_ = word; }
  void SetLayerFromIndex(uint8_t n) { Layer_ = LayerFromIndex(n); }
  void SetPrimitiveByte(uint8_t value) { Byte_ = value; }
  void SetPrimitiveInt1(int32_t value) { Int1_ = value; }
  void SetPrimitiveInt2(int32_t value) { Int2_ = value; }

protected:
  // A class value at its place in the object, by its operation number.
  struct TOpValue {
    int Op;
    TPcbValueRef Ref;
  };
  // The values the class holds, each with the type its getter answers.
  virtual std::vector<TOpValue> OpValues() { return {}; }

  bool OnLayer(uint8_t layer) const;
  void ExchangeBitFields(uint8_t mode);
  // The values every placed primitive begins with; the second form carries
  // the layer as a fixed layer number.
  std::vector<TPcbValueRef> CommonValues();
  std::vector<TPcbValueRef> FixedLayerValues(uint8_t& layerNumber);

  TPcbObjectHandle Handle_;
  uint8_t Kind_ = 0;
  int32_t X_ = 0, Y_ = 0;
  uint16_t Flags_ = 0;
  uint8_t BitField2_ = 0, BitField3_ = 0;
  uint16_t Word_ = 0;
  uint8_t Byte_ = 0;
  int32_t Int1_ = 0, Int2_ = 0;
  TPcbLayer Layer_ = 0;

private:
  // The value of operation op with that type, if the class holds one.
  std::optional<TPcbValueRef> OpValue(int op, TPcbValueType type) const;
  template <class T>
  T OpGet(int op) const;
  template <class T>
  void OpSet(int op, T value);
};

class TPcbGroupObject : public TPCBObject {
  using TPCBObject::TPCBObject;
};

// An object from (X, Y) to a second point; a move takes both points along
// (a from-to overrides that).
class TPcbTwoPointObject : public TPCBObject {
public:
  void MoveByXY(int32_t dx, int32_t dy) override;
  int32_t SecondX() const override { return X2_; }
  int32_t SecondY() const override { return Y2_; }
  void SetSecondX(int32_t x) override { X2_ = x; }
  void SetSecondY(int32_t y) override { Y2_ = y; }

protected:
  using TPCBObject::TPCBObject;
  // The common values followed by the second point.
  std::vector<TPcbValueRef> TwoPointValues();

  int32_t X2_ = 0, Y2_ = 0;
};

// A line from (X, Y) to the second point.
class TPcbTrack : public TPcbTwoPointObject {
public:
  explicit TPcbTrack(TPcbObjectHandle handle);
  int32_t Exchange(uint8_t mode) override;

private:
  std::vector<TOpValue> OpValues() override;
  int32_t Width_ = 0;
  std::array<int32_t, 3> Values_{};  // operations 49 to 51
};

class TPcbFill : public TPcbTwoPointObject {
public:
  explicit TPcbFill(TPcbObjectHandle handle);
  int32_t Exchange(uint8_t mode) override;

private:
  std::vector<TOpValue> OpValues() override;
  int32_t Value49_ = 0;
  double Rotation_ = 0;
};

class TPcbArc : public TPCBObject {
public:
  explicit TPcbArc(TPcbObjectHandle handle);
  int32_t Exchange(uint8_t mode) override;

private:
  std::vector<TOpValue> OpValues() override;
  int32_t Radius_ = 0, Width_ = 0, Value49_ = 0;
  double StartAngle_ = 0, EndAngle_ = 0;
};

class TPcbVia : public TPCBObject {
public:
  explicit TPcbVia(TPcbObjectHandle handle);
  int32_t Exchange(uint8_t mode) override;
  // 92 and 95 ask the editor for the layer's size and shape.
  int32_t LayerValue(int op, uint8_t layer) const override;

private:
  std::vector<TOpValue> OpValues() override;
  int32_t Size_ = 0, Value58_ = 0;
  uint8_t Byte69_ = 0, Byte70_ = 0, Byte27_ = 0, Byte29_ = 0;
};

class TPcbPad : public TPCBObject {
public:
  explicit TPcbPad(TPcbObjectHandle handle);
  int32_t Exchange(uint8_t mode) override;
  // 93 to 96 from the per-layer tables, 152 the layer's corner radius; 0
  // above layer 82.
  int32_t LayerValue(int op, uint8_t layer) const override;
  TPcbPoint LayerCorner(uint8_t layer, int corner, int32_t margin) const override;
  TPcbPoint LayerAxisEnd(uint8_t layer, int end) const override;
  int32_t LayerCornerRadius(uint8_t layer) const { return LayerValue(152, layer); }
  uint8_t StackMode() const { return StackMode_; }
  // The per-layer tables, for the owner to fill before sending.
  void SetLayerShape(uint8_t layer, uint8_t shape, int32_t xSize, int32_t ySize);

private:
  std::vector<TOpValue> OpValues() override;
  std::array<int32_t, 7> Values_{};   // operations 52 to 58
  std::array<uint8_t, 3> Flags59_{};  // operations 59 to 61
  TPcbShortString<20> Name_;
  double Rotation_ = 0;
  uint8_t Byte27_ = 0, Byte29_ = 0, StackMode_ = 0;
  std::array<int32_t, 7> Sizes_{};   // top, middle, bottom sizes and the hole
  std::array<uint8_t, 6> Shapes_{};  // top, middle, bottom, hole shape, drill type, plating
  std::array<uint8_t, kPcbLayerCount> LayerShape_{};
  std::array<int32_t, kPcbLayerCount> LayerXSize_{}, LayerYSize_{}, LayerRadius_{};
  std::array<uint8_t, kPcbLayerCount> LayerPercentage_{};
  uint8_t TopPercentage_ = 0, MidPercentage_ = 0, BottomPercentage_ = 0;
};

class TPcbText : public TPCBObject {
public:
  explicit TPcbText(TPcbObjectHandle handle);
  int32_t Exchange(uint8_t mode) override;
  bool UseTrueTypeFont() const { return UseTrueType_ != 0; }
  std::string FontName() const { return FontName_.Get(); }
  int32_t TrueTypeValue() const { return TrueTypeValue_; }
  const std::string& DesignatorText() const { return Designator_; }
  const std::array<uint8_t, 4>& BarCode() const { return BarCode_; }

private:
  std::vector<TOpValue> OpValues() override;
  int32_t Size_ = 0, Value79_ = 0, Width_ = 0, Value50_ = 0, Value51_ = 0;
  double Rotation_ = 0;
  uint8_t Byte80_ = 0;
  TPcbShortString<254> Text_;
  uint8_t UseTrueType_ = 0;
  TPcbShortString<255> FontName_;
  std::array<uint8_t, 3> TrueTypeBytes_{};
  int32_t TrueTypeValue_ = 0;
  std::string Designator_;
  std::array<uint8_t, 4> BarCode_{};
};

class TPcbFromTo : public TPcbTwoPointObject {
public:
  explicit TPcbFromTo(TPcbObjectHandle handle);
  int32_t Exchange(uint8_t mode) override;
  // A from-to moves its first point only; tracks and fills take their second along.
  void MoveByXY(int32_t dx, int32_t dy) override;

private:
  std::vector<TOpValue> OpValues() override;
  uint8_t Byte82_ = 0, Byte83_ = 0;
};

class TPcbManualFromTo : public TPCBObject {
public:
  explicit TPcbManualFromTo(TPcbObjectHandle handle);
  int32_t Exchange(uint8_t mode) override;
  std::string Text(int index) const { return Texts_.at(std::size_t(index)).Get(); }

private:
  std::array<TPcbShortString<255>, 4> Texts_{};
};

class TPcbNet : public TPcbGroupObject {
public:
  explicit TPcbNet(TPcbObjectHandle handle);
  int32_t Exchange(uint8_t mode) override;

private:
  std::vector<TOpValue> OpValues() override;
  TPcbShortString<255> Name_;
  uint8_t Byte1_ = 0, Byte2_ = 0;
};

class TPCBObjectClass : public TPCBObject {
public:
  explicit TPCBObjectClass(TPcbObjectHandle handle);
  int32_t Exchange(uint8_t mode) override;
  std::vector<std::string>& Members() { return Members_; }

private:
  std::vector<TOpValue> OpValues() override;
  TPcbShortString<255> Name_;
  uint8_t Byte1_ = 0, Byte2_ = 0;
  std::vector<std::string> Members_;
};

class TPcbComponent : public TPcbGroupObject {
public:
  explicit TPcbComponent(TPcbObjectHandle handle);
  int32_t Exchange(uint8_t mode) override;
  // 62: the designator text of the component's name text object.
  std::string GetText(int op) const override;
  int32_t ChannelOffset() const { return ChannelOffset_; }
  int32_t ComponentKind() const { return ComponentKind_; }
  std::string SourceLink(int index) const { return SourceLinks_.at(std::size_t(index)).Get(); }

private:
  std::vector<TOpValue> OpValues() override;
  int32_t ChannelOffset_ = 0, ComponentKind_ = 0;
  double Rotation_ = 0;
  uint32_t NameHandle_ = 0, CommentHandle_ = 0;
  int32_t Height_ = 0;
  std::array<int32_t, 2> Values_{};
  std::array<int32_t, 4> ExValues_{};
  std::array<TPcbShortString<255>, 8> SourceLinks_{};
  int32_t Model3D_ = 0;
};

class TPcbDimension : public TPcbGroupObject {
public:
  static constexpr int kMaxReferences = 200;
  explicit TPcbDimension(TPcbObjectHandle handle);
  int32_t Exchange(uint8_t mode) override;
  int32_t ReferenceCount() const { return ReferenceCount_; }
  const std::array<int32_t, 4>& Reference(int index) const { return References_.at(std::size_t(index)); }
  int32_t ExtendedValue(int index) const { return Extended_.at(std::size_t(index)); }

private:
  std::array<int32_t, 6> Values_{};
  int32_t ReferenceCount_ = 0;
  std::array<std::array<int32_t, 4>, kMaxReferences> References_{};
  std::array<int32_t, 19> Extended_{};
};

// Classes whose query carries the common values and a row of integers.
template <std::size_t N>
class TPcbValueRow {
public:
  int32_t Value(int index) const { return Row_.at(std::size_t(index)); }

protected:
  std::array<int32_t, N> Row_{};
};

class TPcbCoordinate : public TPcbGroupObject, public TPcbValueRow<4> {
public:
  explicit TPcbCoordinate(TPcbObjectHandle handle);
  int32_t Exchange(uint8_t mode) override;
};

class TPcbPolygon : public TPcbGroupObject, public TPcbValueRow<8> {
public:
  explicit TPcbPolygon(TPcbObjectHandle handle);
  int32_t Exchange(uint8_t mode) override;
};

class TPcbBoardOutline : public TPcbPolygon {
public:
  explicit TPcbBoardOutline(TPcbObjectHandle handle);
};

class TPcbSplitPlane : public TPcbGroupObject {
public:
  explicit TPcbSplitPlane(TPcbObjectHandle handle);
  int32_t Exchange(uint8_t mode) override;
};

class TPCBRegion : public TPCBObject, public TPcbValueRow<5> {
public:
  explicit TPCBRegion(TPcbObjectHandle handle);
  int32_t Exchange(uint8_t mode) override;
};

class TPcbEmbeddedBoard : public TPCBObject, public TPcbValueRow<5> {
public:
  explicit TPcbEmbeddedBoard(TPcbObjectHandle handle);
  int32_t Exchange(uint8_t mode) override;
};

class TPcbRule : public TPCBObject, public TPcbValueRow<23> {
public:
  explicit TPcbRule(TPcbObjectHandle handle);
  int32_t Exchange(uint8_t mode) override;
};

class TPcbViolation : public TPCBObject, public TPcbValueRow<3> {
public:
  explicit TPcbViolation(TPcbObjectHandle handle);
  int32_t Exchange(uint8_t mode) override;
  std::string Name() const { return Name_.Get(); }
  std::string Description() const { return Description_.Get(); }

private:
  TPcbShortString<255> Name_, Description_;
};

class TPcbEmbedded : public TPCBObject {
public:
  explicit TPcbEmbedded(TPcbObjectHandle handle);
  int32_t Exchange(uint8_t mode) override;
  int32_t Value() const { return Value_; }
  const uint8_t* Data() const { return Data_.get(); }

private:
  int32_t Value_ = 0;
  std::unique_ptr<uint8_t[]> Data_;
};

class TPcbComponentBody : public TPCBObject {
public:
  explicit TPcbComponentBody(TPcbObjectHandle handle);
};

class TPcbDifferentialPair : public TPCBObject {
public:
  explicit TPcbDifferentialPair(TPcbObjectHandle handle);
};

// The class of the editor object's kind, filled by one read; nil for a kind
// the library does not know.
std::unique_ptr<TPCBObject> CreatePcbObject(TPcbObjectHandle handle);
// The text of an editor text object; empty for handle 0 or no object.
std::string GetPcbObjectText(TPcbObjectHandle handle);

// The library's load: precision defaults and the editor's settings, the two
// prototypes, the binding. Never raises.
void InitPcbObjectLibrary();
void FinalizePcbObjectLibrary();
const TPCBObject* PcbTrackPrototype();
const TPCBObject* PcbComponentPrototype();
