#pragma once
// The one model builder of the six form wizards, driven by a wizard's table.
#include <map>
#include <string>
#include <vector>

#include "FormWizardTables.h"
#include "ModelTextHeader.h"

// Field texts by keyword as typed; a flag holds its list's text ("set").
using TFormFields = std::map<std::string, std::string>;

std::vector<std::string> BuildFormModel(const TFormWizard& wizard, const std::string& name,
                                        const std::string& description, const TFormFields& fields,
                                        const TModelClock& clock);
