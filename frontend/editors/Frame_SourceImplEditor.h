#pragma once
// The base of the source frames. One class serves the voltage and the current
// source: the qualifier it was registered with ("Voltage" or "Current") gives
// the SPICE letter. The independent sources' templates share their head, the
// DC part and the AC tail, composed here.
#include <string>
#include <vector>
#include "Frame_FixedFieldImplEditor.h"

// One argument of a waveform: written as the parameter's value, or the
// fallback when it is empty; an optional argument vanishes when empty, and
// an argument without either must have a value.
struct TWaveformArgument {
  std::string Parameter;
  std::string Fallback = {};
  bool Optional = false;
};

class TSourceImplEditor : public TSimImplEditor {
public:
  using TSimImplEditor::TSimImplEditor;
  void GetSpicePrefix(std::string& prefix) override;
  void GetModelPins(TStringList& list) override;
  // The DC value, written only when "DC Magnitude" has one.
  static std::string DcTemplatePart();
  // The AC magnitude and phase; without an "AC Magnitude" nothing from here on is
  // written, so it always ends a template.
  static std::string AcTemplatePart();
  // "KEYWORD(arguments)", the arguments separated by blanks.
  static std::string Waveform(const std::string& keyword, const std::vector<TWaveformArgument>& arguments);
  // The pins, the DC part, the waveform (when there is one) and the AC part.
  std::string SourceTemplate(const std::string& dcPart, const std::string& waveform);
};

// A fixed-field source frame.
using TSourceFrame = TFixedFieldFrame<TSourceImplEditor>;

// A linear controlled source: a gain from the controlling pair (model pins 1
// and 2) to the output pair (3 and 4). Its letter is the first of its two
// for a qualifier beginning with a capital V, else the second.
class TControlledSourceFrame : public TSourceFrame {
public:
  TControlledSourceFrame(TComponent* owner, const char* voltageLetter, const char* currentLetter)
      : TSourceFrame(owner), voltageLetter_(voltageLetter), currentLetter_(currentLetter) {}
  void GetSpicePrefix(std::string& prefix) override;
  void GetModelPins(TStringList& list) override;

protected:
  // The one row; the form's check box carries its own caption.
  static std::vector<TFixedField> GainField() { return {{"Gain", "", true, 1, "Edit_Gain"}}; }

private:
  const char *voltageLetter_, *currentLetter_;
};

// The DC and AC rows that head every waveform source, on rows 1 to 3, then
// the waveform's own rows. New sinusoidal and FM sources start at DC 0, AC 1
// and phase 0.
std::vector<TFixedField> DcAcFields(const std::string& dcControl, bool withDefaults, std::vector<TFixedField> rest);

// Enters a source frame under "Voltage Source" and then "Current Source".
template <class TFrameClass>
void RegisterSourceImplEditor(const std::string& subKind) {
  RegisterImplEditor("Voltage Source", subKind, ImplEditorClass<TFrameClass>(), "Voltage");
  RegisterImplEditor("Current Source", subKind, ImplEditorClass<TFrameClass>(), "Current");
}
