#pragma once
// The six form wizards' parameter fields, one table each: what the page shows
// and what the model text writes for a filled field.
#include <string>
#include <vector>

struct TFormParameter {
  const char* Keyword;  // also the field's name + "_Edit" (flags: + "_ComboBox")
  const char* Description;
  const char* Units;
  const char* Default;
  const char* Example;
  const char* Prefix;  // the model line before the value; a flag's whole line
  const char* Legend;
  bool Flag = false;  // a "not set" / "set" list rather than an edit
};

struct TFormWizard {
  const char* Module;
  const char* Builder;
  const char* TypeWord;  // follows the model name on the .MODEL line
  bool AlwaysLegendBlock;
  std::vector<TFormParameter> Parameters;  // in page order
};

const std::vector<TFormWizard>& FormWizards();
// The table of a deliverable by module name (letter case ignored); nullptr
// for none.
const TFormWizard* FindFormWizard(const std::string& module);
