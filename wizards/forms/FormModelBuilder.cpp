/*
 * Turns a wizard's parameter table and the typed field texts into the lines of a SPICE model,
 * followed by a commented legend. Both passes use the same test in table order, so each written
 * parameter has its legend line.
 */
#include "FormModelBuilder.h"

#include "StringFunctions.h"

namespace {

// The text a parameter writes: empty when its field is empty (a flag: when
// it is not "set").
bool Given(const TFormParameter& p, const TFormFields& fields, std::string& value) {
  auto it = fields.find(p.Keyword);
  value = it == fields.end() ? "" : it->second;
  return p.Flag ? value == "set" : !value.empty();
}

}  // namespace

std::vector<std::string> BuildFormModel(const TFormWizard& wizard, const std::string& name,
                                        const std::string& description, const TFormFields& fields,
                                        const TModelClock& clock) {
  std::vector<std::string> lines = ModelTextHeader(name, description, clock);
  if (!name.empty()) lines.push_back(".MODEL " + name + wizard.TypeWord);
  lines.push_back("+(");
  bool any = false;
  std::string value;
  for (const TFormParameter& p : wizard.Parameters)
    if (Given(p, fields, value)) {
      any = true;
      // A flag writes its prefix alone. A typed 1,5 is written after the prefix as 1.5.
      lines.push_back(p.Flag ? std::string(p.Prefix) : p.Prefix + ReplaceCommaWithPoint(value));
    }
  lines.push_back("+)");
  // With nothing given, the text ends at the closing bracket unless the wizard asks for the legend
  // regardless.
  if (!wizard.AlwaysLegendBlock && !any) return lines;
  lines.insert(lines.end(), {"*", "* Spice model " + name + " has been assigned the following parameters:", "*"});
  for (const TFormParameter& p : wizard.Parameters)
    if (Given(p, fields, value)) lines.push_back(p.Legend);
  return lines;
}
