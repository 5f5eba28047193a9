/*
 * Provides the wording of the wizard pages: a table of the texts that differ by device, and
 * constants for those that are the same for all. FindFormWizardTexts picks a device's entry by
 * module name, and WelcomeText builds the opening page's paragraph from it. The same entry also
 * decides how the parameter table is split over pages, so its counts have to agree with the rows
 * in the parameter tables.
 */
#include "FormWizardTexts.h"

#include "SysUtils.h"

namespace {

// Shared by the five wizards with a single parameter page. Sallow has its own wording because it
// requires LEN and at least two of R, L, G and C.
constexpr const char* kOtherParameterInstruction =
    "Enter values for the SPICE model parameters you wish to be included in the SPICE model. Any parameters you "
    "don't fill in will be left at their default value.";

// The two closing numbers are the fields on the first parameter page and, of those, the leading
// ones where Enter moves on. Sallow has 15 parameters: 7 go on the first page (R to ABS), 8 remain
// for the second, and Enter works in the first 5 (R to LEN). For the other five form wizards the
// first number equals the size of the parameter table, so adding a parameter there means raising
// it. A non-null options instruction is also what makes the dialog count a second parameter page.
const TFormWizardTexts kFormWizardTexts[] = {
    {"Sallow", "Lossy Transmission Line", "Lossy Transmission Line", "Lossy Transmission Line",
     "What name should this Lossy Transmission Line model have?", "Examples: TL_Lossy or TLossy",
     "Enter a description of the Lossy Transmission Line:", "Examples: Lossy Transmission Line.",
     "Enter the name and a description of the Lossy Transmission Line model.",
     "Enter values for the SPICE model parameters below. You must enter a value for the LEN parameter and at least "
     "two of the R, L, G, C parameters.",
     "Enter values for the SPICE model parameters below. Any parameters you don't fill in will be left at their "
     "default value.",
     7, 5},
    {"Fennic", "Voltage-Controlled Switch", "Voltage-Controlled Switch", "Voltage-Controlled Switch",
     "What name should this Voltage-Controlled Switch model have?", "Examples: SW_01 or SW01",
     "Enter a description of the Voltage-Controlled Switch:", "Examples: Voltage-Controlled Switch.",
     "Enter the name and a description of the Voltage-Controlled Switch model.", kOtherParameterInstruction, nullptr, 4,
     4},
    {"Gorrel", "Current-Controlled Switch", "Current-Controlled Switch", "Current-Controlled Switch",
     "What name should this Current-Controlled Switch model have?", "Examples: SW_01 or SW01",
     "Enter a description of the Current-Controlled Switch:", "Examples: Current-Controlled Switch.",
     "Enter the name and a description of the Current-Controlled Switch model.", kOtherParameterInstruction, nullptr, 4,
     4},
    {"Kibble", "Semiconductor Capacitor", "Semiconductor Capacitor", "Capacitor",
     "What name should this capacitor model have?", "Examples: CAP_01 or C1",
     "Enter a description of the capacitor:", "Examples: Max capacitance is 10pF. Semiconductor capacitor.",
     "Enter the name and a description of the semiconductor capacitor.", kOtherParameterInstruction, nullptr, 4, 4},
    {"Lantry", "Semiconductor Resistor", "Semiconductor Resistor", "Resistor",
     "What name should this resistor model have?", "Examples: RES_01 or R1",
     "Enter a description of the resistor:", "Examples: Max resistance is 10 ohm. Semiconductor resistor.",
     "Enter the name and a description of the semiconductor resistor.", kOtherParameterInstruction, nullptr, 6, 6},
    {"Pobble", "Uniform Distributed RC", "Uniform Distributed RC Transmission Line", "Uniform Distributed RC",
     "What name should this Uniform Distributed RC model have?", "Examples: TL_URC or TUrc",
     "Enter a description of the Uniform Distributed RC:", "Examples: Uniform Distributed RC.",
     "Enter the name and a description of the Uniform Distributed RC model.", kOtherParameterInstruction, nullptr, 6,
     6},
    // The diode wizard: only its first pages come from here.
    {"Merrow", "Diode", "Diode", "Diode", "What name should this diode model have?", "Examples: D1 or D_1N4148",
     "Enter a description of the diode:", "Examples: Fast switching diode.",
     "Enter the name and a description of the diode model.", "", nullptr, 0, 0},
};

}  // namespace

// Constants at namespace scope are private to their source file by default; the extern
// declarations in the included header are what make these visible to the dialog.
const char* const kImplementationCaption = "SPICE Model Implementation";
const char* const kImplementationInstruction =
    "Choose whether to add the SPICE model to a newly created schematic library component or to an already "
    "existing schematic library component.";
const char* const kNewComponentNote =
    "If this option is selected, the Wizard will create a new component in the active schematic library and add "
    "the SPICE model to this component.";
const char* const kExistingComponentNote =
    "If this option is selected, the Wizard will add the SPICE model to the active component selected in the "
    "current schematic library.";
// The words "listed below" rely on the page showing the active component's name beneath this text.
const char* const kExistingComponentExplanation =
    "The SPICE model will be added to the schematic library component listed below. If you wish to add the model "
    "to a different component, then exit this wizard and select the correct component.";
const char* const kPreviewInstruction =
    "Below is the SPICE model generated from the data that you have provided. The model can be edited to further "
    "meet you requirements.";
const char* const kEndText =
    "The Wizard now has enough information to complete the task. Click on the finish button to complete the "
    "task.\n\nUpon clicking the Finish button, you will be prompted to save the SPICE model in a directory of your "
    "choice. ";

std::string WelcomeText(const TFormWizardTexts& texts) {
  // The leading std::string is needed because two character pointers cannot be added. The article
  // is fixed as "a", which suits the present devices, including "a Uniform Distributed RC
  // Transmission Line"; a device starting with a vowel sound would need other wording.
  // WelcomeDevice must not be null.
  return std::string("This wizard will help you extract the parameters required to create a ") + texts.WelcomeDevice +
         " SPICE model. \n\nYou will be lead through some simple steps that will aid in the creation of a model "
         "that performs according to manufacturer specifications.";
}

// Merrow is found here too, with an empty parameter instruction and both counts 0, so a result
// does not imply that a parameter table exists. The pointer refers to a static array and stays
// valid.
const TFormWizardTexts* FindFormWizardTexts(const std::string& module) {
  for (const TFormWizardTexts& t : kFormWizardTexts)
    if (SameText(t.Module, module)) return &t;
  return nullptr;
}
