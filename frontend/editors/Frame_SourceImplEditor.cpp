/*
 * Composes the netlist templates of the sources from pieces: designator and pins, DC part,
 * waveform, AC part. The frames choose the waveform's arguments and pass the pieces to
 * SourceTemplate, while DcAcFields supplies the form rows whose names the DC and AC parts refer
 * to.
 */
#include "Frame_SourceImplEditor.h"

void TSourceImplEditor::GetSpicePrefix(std::string& prefix) {
  // A qualifier other than these two gives an empty prefix.
  prefix = Qualifier == "Voltage" ? "V" : Qualifier == "Current" ? "I" : "";
}

void TSourceImplEditor::GetModelPins(TStringList& list) { SetModelPins(list, {"POS", "NEG"}); }

std::string TSourceImplEditor::DcTemplatePart() {
  std::string reference;
  ParameterReference("DC Magnitude", false, reference);
  return "?" + QuoteParameterName("DC Magnitude") + "|DC " + reference + "|";
}

std::string TSourceImplEditor::AcTemplatePart() {
  std::string magnitude, phase;
  ParameterReference("AC Magnitude", false, magnitude);
  ParameterReference("AC Phase", false, phase);
  // Unlike the DC part, this has no closing bar, which is why it has to come last.
  return "#" + QuoteParameterName("AC Magnitude") + "|AC " + magnitude + "| " + phase;
}

std::string TSourceImplEditor::Waveform(const std::string& keyword, const std::vector<TWaveformArgument>& arguments) {
  std::string text = keyword + "(";
  for (size_t i = 0; i < arguments.size(); ++i) {
    const TWaveformArgument& a = arguments[i];
    std::string argument;
    // A fallback takes precedence over Optional, which is looked at only when Fallback is empty.
    if (!a.Fallback.empty()) ParameterOrDefault(a.Parameter, a.Fallback, argument);
    else ParameterReference(a.Parameter, a.Optional, argument);
    text += (i ? " " : "") + argument;
  }
  return text + ")";
}

std::string TSourceImplEditor::SourceTemplate(const std::string& dcPart, const std::string& waveform) {
  std::string text;
  DesignatorAndPins(text);
  text += " " + dcPart + " ";
  if (!waveform.empty()) text += waveform + " ";
  return text + AcTemplatePart();
}

std::vector<TFixedField> DcAcFields(const std::string& dcControl, bool withDefaults, std::vector<TFixedField> rest) {
  std::vector<TFixedField> fields = {
      {"DC Magnitude", withDefaults ? "0" : "", false, 1, dcControl},
      {"AC Magnitude", withDefaults ? "1" : "", false, 2, "Edit_ACMagnitude"},
      {"AC Phase", withDefaults ? "0" : "", false, 3, "Edit_ACPhase"},
  };
  fields.insert(fields.end(), rest.begin(), rest.end());
  return fields;
}

void TControlledSourceFrame::GetSpicePrefix(std::string& prefix) {
  // Only the first character counts, and an empty qualifier takes the current letter.
  prefix = !Qualifier.empty() && Qualifier[0] == 'V' ? voltageLetter_ : currentLetter_;
}

void TControlledSourceFrame::GetModelPins(TStringList& list) { SetModelPins(list, {"POS_CTRL", "NEG_CTRL", "POS", "NEG"}); }
