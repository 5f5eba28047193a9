#pragma once
// The port map of a SIM implementation: which schematic pin is wired to
// which model pin, "(S:M)" pairs joined by ",".
#include <memory>
#include <string>
#include <vector>
#include "Classes.h"

class TSchPinList;

class TPortMapping {
public:
  // With pins, every pin the text leaves out is added: to "NC" when the text
  // had entries, else to the model pin of its own designator.
  TPortMapping(const std::string& text, const TSchPinList* pins);
  std::string ModelPinOf(const std::string& schematicPin) const;
  int ModelPinIndex(const std::string& schematicPin) const;
  std::unique_ptr<TStringList> SchPinsOf(const std::string& modelPin) const;
  void SetModelPin(const std::string& schematicPin, const std::string& modelPin);
  std::string AsText() const;
  // False when a model pin the template refers to is used more than maxUses times.
  bool Validate(const std::string& netlistTemplate, int maxUses, std::string& error) const;
  int Count() const { return int(modelPins_.size()); }
  const std::string Text;

private:
  int IndexOf(const std::string& schematicPin) const;
  std::vector<std::string> modelPins_, schematicPins_;
};

// The template holds "%" + the pin's id, not followed by another id character.
bool TemplateRefersToPin(const std::string& netlistTemplate, const std::string& pin);
