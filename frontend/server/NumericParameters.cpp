/*
 * Decides whether a parameter holds a number by looking up its model kind, subkind and name in a
 * fixed table. The generic and subcircuit editors bypass the table and follow a rule of exclusion
 * instead. Comparisons ignore case, and a combination that the table does not list is not numeric.
 */
#include "NumericParameters.h"
#include <initializer_list>
#include "SysUtils.h"

namespace {
// Kinds and subkinds separated by "|"; a row serves every pair of them.
struct TNumericRow {
  const char *kinds, *subKinds;
  // A list of this type only refers to its elements. They live as long as the static table; a row
  // built inside a function and returned would leave it dangling.
  std::initializer_list<const char*> names;
};
// Names must be spelled as the parameters are, since whole names are compared. The order of rows
// does not matter: if one row matches the kinds but lacks the name, the search goes on to the
// next.
const TNumericRow kRows[] = {
    {"General", "Capacitor", {"Value", "Initial Voltage"}},
    {"General", "Coupled Inductors", {"Inductance A", "Inductance B", "Coupling Factor"}},
    {"General", "Diode", {"Area Factor", "Initial Voltage", "Temperature"}},
    {"General", "Inductor", {"Value", "Initial Current"}},
    {"General", "Potentiometer|Resistor(Variable)", {"Value", "Set Position"}},
    {"General", "Capacitor(Semiconductor)", {"Value", "Length", "Width", "Initial Voltage"}},
    {"General", "Resistor(Semiconductor)", {"Value", "Length", "Width", "Temperature"}},
    {"General", "Resistor", {"Value"}},
    {"Transistor", "BJT", {"Initial B-E Voltage", "Initial C-E Voltage", "Temperature", "Area Factor"}},
    {"Transistor", "JFET", {"Initial D-S Voltage", "Initial G-S Voltage", "Temperature", "Area Factor"}},
    {"Transistor", "MESFET", {"Initial D-S Voltage", "Initial G-S Voltage", "Area Factor"}},
    {"Transistor",
     "MOSFET",
     {"Length", "Width", "Drain Area", "Source Area", "Drain Perimeter", "Source Perimeter", "NRD", "NRS",
      "Initial D-S Voltage", "Initial G-S Voltage", "Initial B-S Voltage", "Temperature"}},
    {"Voltage Source|Current Source", "Current-Controlled|Voltage-Controlled", {"Gain"}},
    {"Voltage Source|Current Source", "DC Source", {"Value", "AC Magnitude", "AC Phase"}},
    {"Voltage Source|Current Source", "Piecewise Linear", {"DC Magnitude", "AC Magnitude", "AC Phase"}},
    {"Voltage Source|Current Source",
     "Exponential",
     {"DC Magnitude", "AC Magnitude", "AC Phase", "Initial Value", "Pulsed Value", "Rise Delay Time",
      "Rise Time Constant", "Fall Delay Time", "Fall Time Constant"}},
    {"Voltage Source|Current Source",
     "Pulse",
     {"DC Magnitude", "AC Magnitude", "AC Phase", "Initial Value", "Pulsed Value", "Time Delay", "Rise Time",
      "Fall Time", "Pulse Width", "Period", "Phase"}},
    {"Voltage Source|Current Source",
     "Sinusoidal",
     {"DC Magnitude", "AC Magnitude", "AC Phase", "Offset", "Amplitude", "Frequency", "Delay", "Damping Factor",
      "Phase"}},
    {"Voltage Source|Current Source",
     "Single-Frequency FM",
     {"DC Magnitude", "AC Magnitude", "AC Phase", "Offset", "Amplitude", "Carrier Frequency", "Modulation Index",
      "Signal Frequency"}},
    {"Initial Condition", "Set Initial Condition|Initial Node Voltage Guess", {"Initial Voltage"}},
    {"Transmission Line",
     "Lossless",
     {"Char. Impedance", "Transmission Delay", "Frequency", "Normalised Length", "Initial Voltage 1",
      "Initial Current 1", "Initial Voltage 2", "Initial Current 2"}},
    {"Transmission Line", "Uniform Distributed RC", {"Length", "No. Segments"}},
};

// Compares whole alternatives, so "Source" does not match "Voltage Source|Current Source". For
// "Current Source" the first bar is at 14 and "Voltage Source" fails; start becomes 15, no further
// bar is found, and the rest of the string matches.
bool Listed(const std::string& alternatives, const std::string& text) {
  size_t start = 0;
  for (;;) {
    size_t bar = alternatives.find('|', start);
    // For the last alternative bar is npos, and substr cuts the oversized length at the end of the
    // string.
    if (SameText(alternatives.substr(start, bar - start), text)) return true;
    if (bar == std::string::npos) return false;
    start = bar + 1;
  }
}
}  // namespace

bool IsNumericParameter(const std::string& name, const std::string& kind, const std::string& subKind,
                        bool hasPinReference) {
  // This branch returns without consulting the table, and it alone looks at hasPinReference. For a
  // "Spice Subcircuit", a name such as "Gain" counts when there is no pin reference, while "Model"
  // does not.
  if (SameText(kind, "General") && (SameText(subKind, "Generic Editor") || SameText(subKind, "Spice Subcircuit")))
    return !hasPinReference && !SameText(name, "Model") && !SameText(name, "Designator") &&
           !SameText(name, "ModelLocation");
  for (const auto& row : kRows)
    if (Listed(row.kinds, kind) && Listed(row.subKinds, subKind))
      for (const char* n : row.names)
        if (SameText(n, name)) return true;
  return false;
}
