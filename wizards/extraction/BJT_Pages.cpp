/*
 * Ties the wizard's page numbers to the names of the controls on its form, so that binding,
 * filling and recalculation can loop over tables instead of naming controls one by one. The tables
 * are function-local statics, built on the first call and then handed out by const reference.
 * Their names must match the form's definition: BindPageControls and BindGrids look them up there,
 * with the class they expect, when the dialog is built.
 */
#include "BJT_Pages.h"

const std::vector<const char*>& BJTVendorGroups() {
  static const std::vector<const char*> groups = {"Vendor_Model_Forward_DC", "Vendor_Model_VAF",
                                                  "Vendor_Model_BE_Cap",     "Vendor_Model_BC_Cap",
                                                  "Vendor_Model_CS_Cap",     "Vendor_Model_TransitTime"};
  return groups;
}

// Lines up with the vendor list except in second place, where it has the reverse DC group instead
// of VAF. The results code also tests Model_Forward_DC and Model_Reverse_DC by literal name, so a
// rename must reach there too.
const std::vector<const char*>& BJTMeasuredGroups() {
  static const std::vector<const char*> groups = {"Model_Forward_DC",     "Model_Reverse_DC",
                                                  "Measure_Model_BE_Cap", "Measure_Model_BC_Cap",
                                                  "Measure_Model_CS_Cap", "Measure_Model_TransitTime"};
  return groups;
}

const std::vector<TBJTGrid>& BJTGrids() {
  // Entries with the same page share one Clear and one Load button: BindGrids binds them at the
  // first entry and skips the second, whose button already has its OnClick.
  static const std::vector<TBJTGrid> grids = {
      {6, "RC_TreeList", 17},      {7, "RE_TreeList", 17},      {8, "Fwd_TreeList", 17},
      {9, "Reverse_TreeList", 17}, {10, "VAF1_TreeList", 14},   {10, "VAF2_TreeList", 14},
      {11, "VAR1_TreeList", 14},   {11, "VAR2_TreeList", 14},   {14, "JuncVolt_TreeList", 15},
      {15, "BETA_TreeList", 17},   {19, "BE_Cap_TreeList", 17}, {21, "BC_Cap_TreeList", 17},
      {23, "CS_Cap_TreeList", 17}};
  return grids;
}

const std::vector<TBJTBox>& BJTResultBoxes() {
  // A parameter may have several boxes, as IKF has on pages 12, 16 and 17. On those pages and 13,
  // Parameter must also be a name that BJTParameterMember knows.
  static const std::vector<TBJTBox> boxes = {{12, "BF", "Edit_BF"},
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

// A new results page needs a case here and its number in the loops of BindPageControls and
// BindResultBoxes.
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

const std::vector<TBJTChart>& BJTCharts() {
  // Chart numbers don't follow page order (page 16 has Chart6, page 20 Chart3), so a chart is
  // found by its page and not by counting.
  static const std::vector<TBJTChart> charts = {{12, "Chart1"}, {13, "Chart2"}, {16, "Chart6"}, {17, "Chart7"},
                                                {20, "Chart3"}, {22, "Chart4"}, {24, "Chart5"}};
  return charts;
}
