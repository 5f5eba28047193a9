/*
 * Supplies the parameter tables that drive both the wizard pages and the model text. Each wizard
 * entry gives its module, builder name and .MODEL type word, followed by its parameters, whose
 * rows carry the texts shown beside a field as well as the line written when that field is filled.
 * The table is built once, on first use, and is read-only from then on. Callers normally go
 * through FindFormWizard, which picks an entry by module name, and combine it with the page split
 * kept in the wizard texts.
 */
#include "FormWizardTables.h"

#include "SysUtils.h"

// The texts are 8-bit in the Windows code page: 0x92 is the apostrophe and
// 0xB0 the degree sign.
const std::vector<TFormWizard>& FormWizards() {
  // A parameter row reads keyword, description, units, default, example, prefix, legend, flag.
  // Default and Example are display texts such as 1/GMIN or No default, so they cannot be read as
  // numbers. The value is put straight after Prefix: VT with 0.5 gives "+         VT = 0.5", so
  // the blanks in Prefix are part of the output. A flag's Prefix has no equals sign because
  // nothing follows it. The degree sign is split from a following C because a hex escape takes in
  // every hex digit after it, and C is one; the t after 0x92 is not, so those literals stay whole.
  static const std::vector<TFormWizard> wizards = {
      {"Sallow",
       "CreateTransLineLossyModel",
       " LTRA",
       true,
       {
           {"R", "Resistance/length", "Ohms/unit", "0.0", "0.2",
            "+               R = ", "*               R: Resistance/length  (Unit: Ohm/unit)"},
           {"L", "Inductance/length", "Henrys/unit", "0.0", "9.13e-9",
            "+               L = ", "*               L: Inductance/length  (Unit: Henrys/unit)"},
           {"G", "Conductance/length", "Mhos/unit", "0.0", "0.0",
            "+               G = ", "*               G: Conductance/length (Unit: Mhos/unit)"},
           {"C", "Capacitance/length", "Farads/unit", "0.0", "3.65e-12",
            "+               C = ", "*               C: Capacitance/length (Unit: Farads/unit)"},
           {"LEN", "Length of line", "-", "No default", "1.0",
            "+             LEN = ", "*             LEN: Length of line"},
           {"REL", "Breakpoint control", "Arbitrary unit", "1", "0.5",
            "+             REL = ", "*             REL: Breakpoint control (Unit: Arbitrary unit)"},
           {"ABS", "Breakpoint control", "Arbitrary unit", "1", "0.5",
            "+             ABS = ", "*             ABS: Breakpoint control (Unit: Arbitrary unit)"},
           {"NOSTEPLIMIT", "Don\x92t limit timestep to less than line delay", "flag", "not set", "set",
            "+     NOSTEPLIMIT", "*     NOSTEPLIMIT: Don\x92t limit timestep to less than line delay (Unit: flag)",
            true},
           {"NOCONTROL", "Don\x92t do complex timestep control", "flag", "not set", "set", "+       NOCONTROL",
            "*       NOCONTROL: Don\x92t do complex timestep control (Unit: flag)", true},
           {"LININTERP", "Use linear interpolation", "flag", "not set", "set", "+       LININTERP",
            "*       LININTERP: Use linear interpolation (Unit: flag)", true},
           {"MIXEDINTERP", "Use linear when quadratic seems bad", "flag", "not set", "set", "+     MIXEDINTERP",
            "*     MIXEDINTERP: Use linear when quadratic seems bad (Unit: flag)", true},
           {"COMPACTREL", "Special reltol for history compaction", "-", "RELTOL", "1.00E-03",
            "+      COMPACTREL = ", "*      COMPACTREL: Special reltol for history compaction (Unit: flag)"},
           {"COMPACTABS", "Special abstol for history compaction", "-", "ABSTOL", "1.00E-09",
            "+      COMPACTABS = ", "*      COMPACTABS: Special abstol for history compaction (Unit: flag)"},
           {"TRUNCNR", "Use Newton-Raphson method for timestep control", "flag", "not set", "set", "+         TRUNCNR",
            "*         TRUNCNR: Use Newton-Raphson method for timestep control (Unit: flag)", true},
           {"TRUNCDONTCUT", "Don\x92t limit timestep to keep impulse-response errors low", "flag", "not set", "set",
            "+    TRUNCDONTCUT",
            "*    TRUNCDONTCUT: Don\x92t limit timestep to keep impulse-response errors low (Unit: flag)", true},
       }},
      {"Fennic",
       "CreateVoltageSwitchModel",
       " SW",
       false,
       {
           {"VT", "Threshold voltage.", "Volts", "0.0", "0.125",
            "+         VT = ", "*         VT: Threshold voltage....(Unit: Volts)"},
           {"VH", "Hysteresis voltage.", "Volts", "0.0", "0.025",
            "+         VH = ", "*         VH: Hysteresis voltage...(Unit: Volts)"},
           {"RON", "On resistance.", "Ohms", "1.0", "0.9",
            "+        RON = ", "*        RON: On resistance........(Unit: Ohms)"},
           {"ROFF", "Off resistance.", "Ohms", "1/GMIN", "1000G",
            "+       ROFF = ", "*       ROFF: Off resistance.......(Unit: Ohms)"},
       }},
      {"Gorrel",
       "CreateCurrentSwitchModel",
       " CSW",
       false,
       {
           {"IT", "Threshold current.", "Amps", "0.0", "0.125",
            "+         IT = ", "*         IT: Threshold current....(Unit: Amps)"},
           {"IH", "Hysteresis current.", "Amps", "0.0", "0.025",
            "+         IH = ", "*         IH: Hysteresis current...(Unit: Amps)"},
           {"RON", "On resistance.", "Ohms", "1.0", "0.9",
            "+        RON = ", "*        RON: On resistance........(Unit: Ohms)"},
           {"ROFF", "Off resistance.", "Ohms", "1/GMIN", "1000G",
            "+       ROFF = ", "*       ROFF: Off resistance.......(Unit: Ohms)"},
       }},
      {"Kibble",
       "CreateCapacitorModel",
       " C",
       false,
       {
           {"CJ", "Junction bottom capacitance", "F/meter/meter", "-", "5e-5",
            "+          CJ = ", "*         CJ: Junction bottom capacitance......(Unit: F/meter/meter)"},
           {"CJSW", "Junction sidewall capacitance", "F/meter", "-", "2e-11",
            "+        CJSW = ", "*       CJSW: Junction sidewall capacitance....(Unit: F/meter)"},
           {"DEFW", "Default device width", "meters", "1e-6", "2e-6",
            "+        DEFW = ", "*       DEFW: Default device width.............(Unit: meters)"},
           {"NARROW", "Narrowing due to side etching", "meters", "0.0", "1e-7",
            "+      NARROW = ", "*     NARROW: Narrowing due to side etching....(Unit: meters)"},
       }},
      {"Lantry",
       "CreateResistorModel",
       " R",
       false,
       {
           {"TC1", "First order temperature coefficient.",
            "Ohm/\xB0"
            "C",
            "0.0", "-", "+         TC1 = ",
            "*        TC1: First order temperature coefficient...(Unit: Ohm/\xB0"
            "C)"},
           {"TC2", "Second order temperature coefficient.",
            "Ohm/\xB0"
            "C/\xB0"
            "C",
            "0.0", "-", "+         TC2 = ",
            "*        TC2: Second order temperature coefficient..(Unit: Ohm/\xB0"
            "C/\xB0"
            "C)"},
           {"RSH", "Sheet resistance.", "Ohm/q", "-", "50",
            "+         RSH = ", "*        RSH: Sheet resistance......................(Unit: Ohm/q)"},
           {"DEFW", "Default width.", "meters", "1e-6", "2e-6",
            "+        DEFW = ", "*       DEFW: Default width.........................(Unit: meters)"},
           {"NARROW", "Narrowing due to side etching.", "meters", "0.0", "1e-7",
            "+      NARROW = ", "*     NARROW: Narrowing due to side etching.........(Unit: meters)"},
           {"TNOM", "Parameter measurement temperature.",
            "\xB0"
            "C",
            "27", "50", "+        TNOM = ",
            "*       TNOM: Parameter measurement temperature.....(Unit: \xB0"
            "C)"},
       }},
      {"Pobble",
       "CreateUrcModel",
       " URC",
       false,
       {
           {"K", "Propagation constant", "-", "2.0", "1.2", "+         K = ", "*         K: Propagation Constant"},
           {"FMAX", "Maximum frequency of interest", "Hz", "1.0G", "6.5Meg",
            "+      FMAX = ", "*      FMAX: Maximum Frequency of interest.......(Unit: Hz)"},
           {"RPERL", "Resistance per unit length", "Ohm/meter", "1000", "10",
            "+     RPERL = ", "*     RPERL: Resistance per unit length..........(Unit: Ohm/meter)"},
           {"CPERL", "Capacitance per unit length", "Farad/meter", "1.0e-15", "1pF",
            "+     CPERL = ", "*     CPERL: Capacitance per unit length.........(Unit: Farads/meter)"},
           {"ISPERL", "Saturation current per unit length", "Amp/meter", "0", "-",
            "+    ISPERL = ", "*    ISPERL: Saturation Current per unit length..(Unit: Amp/meter"},
           {"RSPERL", "Diode resistance per unit length", "Ohm/meter", "0", "-",
            "+    RSPERL = ", "*    RSPERL: Diode Resistance per unit length....(Unit: Ohm/meter)"},
       }},
  };
  // Handing out a reference avoids copying the nested vectors and lets callers hold on to an
  // entry, as the dialog does with its wizard_ member. Row order matters to them: it is the page
  // order, and the first-page and Enter counts in the wizard texts are counted from the top.
  // Inserting a row near the top of Sallow's table, for example, would push ABS, its seventh
  // parameter, on to the second parameter page unless the count of 7 were raised too.
  return wizards;
}

// The diode wizard's module, Merrow, has a symbol and texts but no entry here, so the lookup gives
// nullptr for it. Code that dereferences the result at once therefore relies on the module being
// one of the six in the table.
const TFormWizard* FindFormWizard(const std::string& module) {
  // SameText ignores letter case, so "pobble" finds Pobble. The first match wins, which means that
  // a second entry with the same module name in any letter case would never be reached. The type
  // word of the entry found starts with a blank because it is joined directly to the model name:
  // "SW01" and " SW" make "SW01 SW".
  for (const TFormWizard& w : FormWizards())
    if (SameText(w.Module, module)) return &w;
  // An unknown name is an ordinary result and raises nothing; the caller has to test for it.
  return nullptr;
}
