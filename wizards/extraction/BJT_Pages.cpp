#include "BJT_Pages.h"

namespace {

const char* const kResults =
    "The results of the parameter extraction process are shown here. The plot compares the data provided with "
    "calculated values.";
const char* const kVendorResults =
    "The results of the parameter extraction process for the DC I-V characteristics of the BJT are shown here. The "
    "plot compares the data provided with calculated values.";
const char* const kGroupsCaption = "BJT Characterisitics To Be Modelled";
const char* const kGroupsInstruction =
    "The SPICE transistor model describes all aspects of transistor behaviour. Use the following options to choose "
    "which charactertistics of the transistor you wish to model.";

const TBJTPageText kPages[kBJTPageCount] = {
    {"", ""},
    {"SPICE Model Implementation",
     "Choose whether to add the SPICE model to a newly created schematic library component or to an already "
     "existing schematic library component."},
    {"BJT Name and Description", "Enter the name and a description of the transistor."},
    {"Data Used To Extract BJT Model Parameters",
     "Choose whether to extract the model parameters from your measured data or from data found in vendor data "
     "sheets. "},
    {kGroupsCaption, kGroupsInstruction},
    {kGroupsCaption, kGroupsInstruction},
    {"Parasitic Collector Resistance (RC)",
     "To extract the parasitic resistance, RC, data from the Base Current vs. Base-Emitter voltage characteristics "
     "of the transistor needs to be entered into the table below."},
    {"Parasitic Emitter Resistance (RE)",
     "To extract the parasitic resistance, RE, data from the Base Current vs. Collector-Emitter voltage "
     "characteristics of the transistor needs to be entered into the table below."},
    {"Forward DC Current-Voltage Characteristics",
     "To extract the the forward DC I-V characteristics of the BJT,  data from the Forward Gummel Plot needs to be "
     "entered into the table below."},
    {"Reverse DC Current-Voltage Characteristics",
     "To extract the the reverse DC I-V characteristics of the BJT,  data from the Reverse Gummel Plot needs to be "
     "entered into the table below."},
    {"Forward Early Voltage",
     "To extract the Forward Early Voltage parameter, VAF, data for the Base-Emitter Voltage vs Collector Current "
     "characteristics of the transistor need to be entered below."},
    {"Reverse Early Voltage",
     "To extract the Reverse Early Voltage parameter, VAR, data from the Base-Collector Voltage vs Emitter Current "
     "characteristics of the transistor needs to be entered below."},
    {"Forward Gummel Plot", kResults},
    {"Reverse Gummel Plot", kResults},
    {"Junction Voltage",
     "Data from the Base-Emitter Voltage vs Collector Current curve has to be entered into the table below. The "
     "data sheet usually has these curves in a \"forced beta\" or \"saturated\" condition."},
    {"Forward DC Beta (hFE)",
     "Data from the DC Current Gain (hFE) vs Collector Current curve has to be entered into the table below. Please "
     "enter values for low, medium and high current values."},
    {"Junction Voltage", kVendorResults},
    {"Forward DC Beta (hFE)", kVendorResults},
    {"Output Admittance",
     "In order to determine the forward early voltage, you will need to choose a point from the HOE vs Collector "
     "Current curve."},
    {"Base-Emitter Capacitance",
     "Data for the reverse-biased B-E junction capacitance vs. voltage characteristics of the BJT need to be entered "
     "below."},
    {"Base-Emitter Capacitance", kResults},
    {"Base-Collector Capacitance",
     "Data for the reverse-biased B-C junction capacitance vs. voltage characteristics of the BJT need to be entered "
     "below."},
    {"Base-Collector Capacitance", kResults},
    {"Collector-Substrate Capacitance",
     "Data for the reverse-biased C-S junction capacitance vs. voltage characteristics of the BJT need to be entered "
     "below."},
    {"Collector-Substrate Capacitance", kResults},
    {"Transit Times",
     "You need the BJT's unity gain frequency to determine the forward and reverse transit times. This is the "
     "frequency at which the gain of the transistor falls to unity."},
    {"The BJT Spice Model",
     "Below is the SPICE model generated from the data that you have provided. The model can be edited to further "
     "meet you requirements."},
    {"", ""},
};

const char* const kBECap = "Base-Emmiter Capacitance. (Parameters extracted: CJE, VJE, MJE)";
const char* const kBCCap = "Base-Collector Capacitance. (Parameters extracted: CJC, VJC, MJC)";
const char* const kCSCap = "Collector-Substrate Capacitance. (Parameters extracted: CJS, VJS, MJS)";
const char* const kTransit = "Transit Times. (Parameters extracted: TF, TR)";

}  // namespace

const TBJTPageText& BJTPageText(int page) { return kPages[page]; }

const std::vector<TBJTGroupText>& BJTVendorGroups() {
  static const std::vector<TBJTGroupText> groups = {
      {"Vendor_Model_Forward_DC", "Forward-bias parameters.  (Parameters extracted: IS, BF, NF, ISE, NE, RE, IKF)"},
      {"Vendor_Model_VAF", "Forward Early Voltage. (Parameters extracted: VAF)"},
      {"Vendor_Model_BE_Cap", kBECap},
      {"Vendor_Model_BC_Cap", kBCCap},
      {"Vendor_Model_CS_Cap", kCSCap},
      {"Vendor_Model_TransitTime", kTransit}};
  return groups;
}

const std::vector<TBJTGroupText>& BJTMeasuredGroups() {
  static const std::vector<TBJTGroupText> groups = {
      {"Model_Forward_DC",
       "Forward-bias parameters. (Parameters extracted: IS, BF, NF, RB, RC, RE, IKF, ISE, NE, VAF)"},
      {"Model_Reverse_DC",
       "Reverse-bias parameters. (Parameters extracted: IS, BR, NR, RB, RC, RE, IKR, ISC, NC, VAR)"},
      {"Measure_Model_BE_Cap", kBECap},
      {"Measure_Model_BC_Cap", kBCCap},
      {"Measure_Model_CS_Cap", kCSCap},
      {"Measure_Model_TransitTime", kTransit}};
  return groups;
}

const std::vector<TBJTGridText>& BJTGrids() {
  static const std::vector<TBJTGridText> grids = {{6, "RC_TreeList", {"Ib (A)", "Vbe (V)"}, 17},
                                                  {7, "RE_TreeList", {"Ib (A)", "Vce (V)"}, 17},
                                                  {8, "Fwd_TreeList", {"Vbe (V)", "Ic (A)", "Ib(A)"}, 17},
                                                  {9, "Reverse_TreeList", {"Vce (V)", "Ie (A)", "Ib(A)"}, 17},
                                                  {10, "VAF1_TreeList", {"Vbe (V)", "Ic (A)"}, 14},
                                                  {10, "VAF2_TreeList", {"Vbe (V)", "Ic (A)"}, 14},
                                                  {11, "VAR1_TreeList", {"Vbc (V)", "Ie (A)"}, 14},
                                                  {11, "VAR2_TreeList", {"Vbc (V)", "Ie (A)"}, 14},
                                                  {14, "JuncVolt_TreeList", {"Ic (A)", "Vbe (V)"}, 15},
                                                  {15, "BETA_TreeList", {"Ic (A)", "hFE"}, 17},
                                                  {19, "BE_Cap_TreeList", {"Vbe (V)", "Cj (F)"}, 17},
                                                  {21, "BC_Cap_TreeList", {"Vbc (V)", "Cj (F)"}, 17},
                                                  {23, "CS_Cap_TreeList", {"Vcs (V)", "Cj (F)"}, 17}};
  return grids;
}

const std::vector<TBJTBoxText>& BJTResultBoxes() {
  static const std::vector<TBJTBoxText> boxes = {{12, "BF", "Edit_BF"},
                                                 {12, "IS", "Edit_IS1"},
                                                 {12, "NF", "Edit_NF"},
                                                 {12, "RB", "Edit_RB1"},
                                                 {12, "RC", "Edit_RC1"},
                                                 {12, "RE", "Edit_RE1"},
                                                 {12, "IKF", "Edit_IKF"},
                                                 {12, "ISE", "Edit_ISE"},
                                                 {12, "NE", "Edit_NE"},
                                                 {12, "VAF", "Edit_VAF"},
                                                 {13, "BR", "Edit_BR"},
                                                 {13, "IS", "Edit_IS2"},
                                                 {13, "NR", "Edit_NR"},
                                                 {13, "RB", "Edit_RB2"},
                                                 {13, "RC", "Edit_RC2"},
                                                 {13, "RE", "Edit_RE2"},
                                                 {13, "IKR", "Edit_IKR"},
                                                 {13, "ISC", "Edit_ISC"},
                                                 {13, "NC", "Edit_NC"},
                                                 {13, "VAR", "Edit_VAR"},
                                                 {16, "IS", "Manufacturer_Edit_IS"},
                                                 {16, "NF", "Manufacturer_Edit_NF"},
                                                 {16, "RE", "Manufacturer_Edit_RE"},
                                                 {16, "IKF", "Manufacturer_Edit_IKF_1"},
                                                 {17, "BF", "Manufacturer_Edit_BF"},
                                                 {17, "NE", "Manufacturer_Edit_NE"},
                                                 {17, "ISE", "Manufacturer_Edit_ISE"},
                                                 {17, "IKF", "Manufacturer_Edit_IKF_2"},
                                                 {20, "CJE", "Edit_CJE"},
                                                 {20, "VJE", "Edit_VJE"},
                                                 {20, "MJE", "Edit_MJE"},
                                                 {22, "CJC", "Edit_CJC"},
                                                 {22, "VJC", "Edit_VJC"},
                                                 {22, "MJC", "Edit_MJC"},
                                                 {24, "CJS", "Edit_CJS"},
                                                 {24, "VJS", "Edit_VJS"},
                                                 {24, "MJS", "Edit_MJS"}};
  return boxes;
}

const char* BJTRestoreButton(int page) {
  switch (page) {
    case 12: return "btn_P12_RestoreFwd";
    case 13: return "btn_P13_RestoreRvse";
    case 16: return "btn_P16_RestoreMftr";
    case 17: return "btn_P17_RestoreBeta";
    case 20: return "btn_P20_RestoreBECap";
    case 22: return "btn_P22_RestoreBCCap";
    case 24: return "btn_P24_RestoreCSCap";
  }
  return "";
}

const std::vector<TBJTChartText>& BJTCharts() {
  constexpr unsigned kMaroon = 0x000080, kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x008000;
  static const std::vector<TBJTChartText> charts = {
      {12,
       "Chart1",
       "Vbe (V)",
       "LN(I)  (A)",
       "",
       false,
       {{"LN(Ic) - Data sheet values", kMaroon},
        {"LN(Ic) - Calculated values", kRed},
        {"LN(Ib) - Data sheet values", kBlue},
        {"LN(Ib) - Calculated values", kGreen}}},
      {13,
       "Chart2",
       "Vbe (V)",
       "LN(I)  (A)",
       "",
       false,
       {{"LN(Ie) - Data sheet values", kMaroon},
        {"LN(Ie) - Calculated values", kRed},
        {"LN(Ib) - Data sheet values", kBlue},
        {"LN(Ib) - Calculated values", kGreen}}},
      {16, "Chart6", "LN(Ic) (A)", "Vbe (V)", "", false, {{"Data sheet values", kMaroon}, {"Calculated values", kRed}}},
      {17, "Chart7", "Ic (A)", "hFE - Gain", "", true, {{"Data sheet values", kMaroon}, {"Calculated values", kRed}}},
      {20,
       "Chart3",
       "Vbe (V)",
       "Capacitance (F)",
       "0.00E+00",
       false,
       {{"Datasheet values", kRed}, {"Calculated values", kGreen}}},
      {22,
       "Chart4",
       "Vbc (V)",
       "Capacitance (F)",
       "0.00E+00",
       false,
       {{"Datasheet values", kRed}, {"Calculated values", kGreen}}},
      {24,
       "Chart5",
       "Vcs (V)",
       "Capacitance (F)",
       "0.00E+00",
       false,
       {{"Datasheet values", kRed}, {"Calculated values", kGreen}}}};
  return charts;
}
