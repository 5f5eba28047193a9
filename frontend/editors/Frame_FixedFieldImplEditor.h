#pragma once
// What every fixed-field editor frame shares: a table of its fields (the
// parameter each keeps, its default and flag for a new implementation, the
// row PlaceRow gives it and the form's control that shows it), and the one
// piece of code that keeps the parameter set, lays the rows out, shows and
// stores the values and checks an edit when the user leaves it. A frame is
// its table, its template and what its Part adds.
#include <string>
#include <vector>
#include "Frame_SimImplEditor.h"

class TCustomXPSpinEdit;

enum TFixedFieldFlag : unsigned {
  ffNoValueCheck = 1u << 0,  // the edit's text is not checked on exit
  ffNoCheckBox = 1u << 1,    // shown and stored without touching ComponentLevel
  ffNarrow = 1u << 2,        // PlaceRow's narrow rows
};

struct TFixedField {
  std::string Parameter;
  std::string Default;
  bool ComponentLevel = false;
  // PlaceRow's row and column; row 0: the form places it (group boxes).
  int Row = 0;
  // The form's control: an edit, a list-only combo box, a spin edit or a
  // two-column table of pairs (a row each, stored one blank apart). Its
  // label and check box are named after it: Edit_X, ComboBox_X, TreeList_X
  // or XEdit have Label_X and CheckBox_X.
  std::string Control;
  unsigned Flags = 0;
  int Column = 1;
  // The row's caption when it is not the parameter's name.
  std::string Caption = {};
  // A combo box's items, one a line, set by ArrangeControls.
  std::string Items = {};
};

// The fields of one frame and their controls on the frame's form.
class TFixedFieldSet {
public:
  explicit TFixedFieldSet(TSimImplEditor* frame) : frame_(frame) {}
  // Reads the frame's form (the resource named after its class) and finds
  // each field's controls; value-checked edits get their exit check.
  void Read(std::vector<TFixedField> fields);
  void Define();
  void Arrange();
  void Load();
  void Save();
  const std::vector<TFixedField>& Fields() const { return fields_; }
  // A control of the form by name; raises when the form has none.
  TControl* Control(const std::string& name) const;
  // The field's value control, label and check box (nil when it has none).
  TControl* ValueControl(const std::string& parameter) const;
  TCheckBox* CheckBoxOf(const std::string& parameter) const;
  // Shows and stores one field: the frames that store a field their own way
  // (the SIMetrix frames' USEIC) call these for the others.
  void LoadField(size_t i);
  void SaveField(size_t i);
  size_t IndexOf(const std::string& parameter) const;

private:
  struct TControls {
    TControl* Value = nullptr;
    TLabel* Label = nullptr;
    TCheckBox* CheckBox = nullptr;
  };
  TLabel* HeaderLabel(int column) const;
  TSimImplEditor* frame_;
  std::vector<TFixedField> fields_;
  std::vector<TControls> controls_;
};

// A fixed-field frame on one of the bases. The frame's constructor calls
// ReadForm with its table, so the form read is the frame class's own.
template <class TBase>
class TFixedFieldFrame : public TBase {
public:
  explicit TFixedFieldFrame(TComponent* owner) : TBase(owner), fields_(this) {}
  void ArrangeControls() override { fields_.Arrange(); }
  void DefineParameters() override { fields_.Define(); }
  void LoadControls() override { fields_.Load(); }
  void SaveControls() override { fields_.Save(); }
  bool ValidateParameters() override { return true; }

protected:
  void ReadForm(std::vector<TFixedField> fields) { fields_.Read(std::move(fields)); }
  TFixedFieldSet fields_;
};

// A check box that carries its own caption beside its row keeps PlaceRow's
// width at least and widens until its whole caption shows in its font.
void FitCheckBoxCaption(TCheckBox* checkBox);

// The model pins a frame names, in order.
void SetModelPins(TStringList& list, std::initializer_list<const char*> pins);
// A position on a track: the text (its first 255 characters) read as a SPICE
// number lies in 0 .. 1; an empty text or an expression reads as 0.
bool IsUnitRangeText(const std::string& text);
