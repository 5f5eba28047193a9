/*
 * Binds the shared schematic-library helpers to a diode: one wizard symbol and one table of pin
 * roles feed them. Linking to a current component first turns its pins into a port map, then
 * passes that map on to the function that adds the model. Creating a component makes no port map
 * here and hands over the symbol instead.
 */
#include "AddDiodeToSchLib.h"

#include "AddModelToSchLib.h"
#include "FormWizardSymbols.h"
#include "LinkModelToCurrentComponent.h"

namespace {
const TWizardSymbol& DiodeSymbol() { return *FindWizardSymbol("Merrow"); }

const std::vector<TPinRole>& DiodePinRoles() {
  // Built once, on the first call, and kept for the whole run, so the returned reference stays
  // valid.
  static const std::vector<TPinRole> roles = {
      {1, {"anode", "a"}, {"*Anode*", "A*"}},
      {2, {"cathode", "kathode", "k", "c"}, {"*cathode*", "*kathode*", "c*", "k*"}}};
  return roles;
}
}  // namespace

std::string BuildDiodePinMap(const std::vector<TComponentPin>& pins) {
  return BuildPinMap(pins, DiodePinRoles(), "NC");
}

std::string BuildDiodePinMap(ISch_Component& component) { return BuildDiodePinMap(ComponentPins(component)); }

TIntf<ISch_Implementation> AddDiodeSimModel(const std::string& portMap, const std::string& modelName,
                                            const std::string& description, const std::string& filePath) {
  return AddModelImplementation(DiodeSymbol(), portMap, modelName, description, filePath);
}

bool CreateDiodeComponent(const std::string& modelName, const std::string& description, const std::string& filePath) {
  return CreateComponentWithModel(DiodeSymbol(), "Custom Diode", modelName, description, filePath);
}

bool LinkDiodeModelToCurrentComponent(const std::string& modelName, const std::string& description,
                                      const std::string& filePath) {
  // The second callback holds references to the arguments, so it must not be kept beyond this
  // call.
  return LinkModelToCurrentComponent(
      [](ISch_Component& component) { return BuildDiodePinMap(component); },
      [&](const std::string& portMap) { return AddDiodeSimModel(portMap, modelName, description, filePath); });
}
