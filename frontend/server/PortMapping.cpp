/*
 * Splits port map text into two parallel vectors, where one index names one schematic pin and its
 * model pin, and answers lookups in both directions with letter case ignored. The constructor does
 * all the parsing and adds the pins the text lacks; SetModelPin then changes pairs in place.
 * AsText writes the pairs as they stand now, while Text keeps the string first given. Validate
 * checks the pairs against a netlist template through TemplateRefersToPin.
 */
#include "PortMapping.h"
#include <cctype>
#include <map>
#include "SchPinList.h"
#include "SysUtils.h"

// Each turn cuts out one pair: "(1:A),(2:B)" yields 1 and A, leaves ",(2:B)", then loses the
// comma. Text whose first "(", ":" and ")" are out of order ends the loop, and the pairs read so
// far stay.
TPortMapping::TPortMapping(const std::string& text, const TSchPinList* pins) : Text(text) {
  std::string rest = text;
  while (rest.find(':') != std::string::npos) {
    size_t open = rest.find('('), colon = rest.find(':'), close = rest.find(')');
    if (open == std::string::npos || close == std::string::npos || open > colon || colon > close) break;
    schematicPins_.push_back(rest.substr(open + 1, colon - open - 1));
    modelPins_.push_back(rest.substr(colon + 1, close - colon - 1));
    rest.erase(open, close - open + 1);
    if (!rest.empty() && rest[0] == ',') rest.erase(0, 1);
  }
  if (!pins) return;
  // Must be read before the loop, which itself appends to modelPins_.
  const bool parsed = !modelPins_.empty();
  for (int i = 0; i < pins->Count(); ++i) {
    const std::string& designator = pins->Items(i)->Designator;
    if (IndexOf(designator) >= 0) continue;
    schematicPins_.push_back(designator);
    modelPins_.push_back(parsed ? "NC" : designator);
  }
}

int TPortMapping::IndexOf(const std::string& schematicPin) const {
  for (size_t i = 0; i < schematicPins_.size(); ++i)
    if (SameText(schematicPins_[i], schematicPin)) return int(i);
  return -1;
}

std::string TPortMapping::ModelPinOf(const std::string& schematicPin) const {
  int i = IndexOf(schematicPin);
  return i < 0 ? std::string() : modelPins_[size_t(i)];
}

// Unmapped pins, "NC", zero and negative numbers all give -1, so a result above 0 is a usable pin
// number.
int TPortMapping::ModelPinIndex(const std::string& schematicPin) const {
  int value = StrToIntDef(ModelPinOf(schematicPin), -1);
  return value > 0 ? value : -1;
}

std::unique_ptr<TStringList> TPortMapping::SchPinsOf(const std::string& modelPin) const {
  auto list = std::make_unique<TStringList>();
  for (size_t i = 0; i < modelPins_.size(); ++i)
    if (SameText(modelPins_[i], modelPin)) list->Add(schematicPins_[i]);
  return list;
}

void TPortMapping::SetModelPin(const std::string& schematicPin, const std::string& modelPin) {
  int i = IndexOf(schematicPin);
  if (i >= 0) modelPins_[size_t(i)] = modelPin;
}

std::string TPortMapping::AsText() const {
  std::string text;
  // Every pair gets a comma in front; the first one is cut off on return.
  for (size_t i = 0; i < modelPins_.size(); ++i) text += ",(" + schematicPins_[i] + ":" + modelPins_[i] + ")";
  return text.empty() ? text : text.substr(1);
}

bool TemplateRefersToPin(const std::string& netlistTemplate, const std::string& pin) {
  for (size_t i = 0; i < netlistTemplate.size(); ++i) {
    if (netlistTemplate[i] != '%') continue;
    if (i + 1 < netlistTemplate.size() && netlistTemplate[i + 1] == '%') {
      ++i;  // a literal percent sign
      continue;
    }
    size_t end = i + 1;
    // The template's pin ids: letters, digits and '_'.
    while (end < netlistTemplate.size() &&
           (std::isalnum((unsigned char)netlistTemplate[end]) || netlistTemplate[end] == '_'))
      ++end;
    // The id is compared whole, so "%10" does not count as a use of pin "1".
    if (end > i + 1 && SameText(netlistTemplate.substr(i + 1, end - i - 1), pin)) return true;
  }
  return false;
}

bool TPortMapping::Validate(const std::string& netlistTemplate, int maxUses, std::string& error) const {
  std::map<std::string, int> uses;
  for (const auto& schematicPin : schematicPins_) {
    std::string modelPin = ModelPinOf(schematicPin);
    if (SameText(modelPin, "NC")) continue;
    // Counted by upper-case name, so "in" and "IN" are one pin. With maxUses 1, the second pair on
    // a pin fails only if the template names that pin; other repeats pass.
    if (++uses[UpperCase(modelPin)] > maxUses && TemplateRefersToPin(netlistTemplate, modelPin)) {
      error = "model pin mapped twice (" + modelPin + ")";
      return false;
    }
  }
  error.clear();
  return true;
}
