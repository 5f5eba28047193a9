#pragma once
// Measured transistor data drawn from the model, shared by the extractor's
// tests and the wizard's whole-road test.
#include <string>
#include <vector>

#include "BJT_DC_Parameter_Extraction.h"
#include "SysUtils.h"

inline TDataGrid BjtGrid(std::vector<std::string> captions) {
  TDataGrid g;
  g.Captions = std::move(captions);
  return g;
}

// The transistor the measured Gummel plot is drawn from.
inline TBJTParameters MeasuredTransistor() {
  TBJTParameters p;
  p.IS = 1e-15;
  p.BF = 150;
  p.IKF = 0.05;
  p.ISE = 2e-13;
  p.NE = 1.8;
  return p;
}

// Its Gummel row at vbe, with RB 5 and RE 0.5 in the terminal voltage; the
// voltage and the currents written with the two formats.
inline std::vector<std::string> MeasuredGummelRow(double vbe, const char* voltage, const char* current) {
  const TBJTParameters p = MeasuredTransistor();
  double ic = ModelCollectorCurrent(p, vbe, 0), ib = ModelBaseCurrent(p, vbe, 0);
  return {Format(voltage, vbe + 5 * ib + 0.5 * (ib + ic)), Format(current, ic), Format(current, ib)};
}

// Measured data drawn from the model: a Gummel plot with RB 5 and RE 0.5 in
// the terminal voltage, two Early tables of VAF 60 and straight RC, RE rows.
struct TMeasured {
  TDataGrid gummel = BjtGrid({"Vbe (V)", "Ic (A)", "Ib (A)"});
  TDataGrid early1 = BjtGrid({"Vbe (V)", "Ic (A)"}), early2 = BjtGrid({"Vbe (V)", "Ic (A)"});
  TDataGrid rc = BjtGrid({"Ib (A)", "Vbe (V)"}), re = BjtGrid({"Ib (A)", "Vce (V)"});

  TMeasured() {
    for (int k = 0; k < 10; ++k) gummel.Rows.push_back(MeasuredGummelRow(0.40 + 0.05 * k, "%.6f", "%.4g"));
    TBJTParameters e;
    e.IS = 1e-15;
    e.VAF = 60;
    for (int k = 0; k < 4; ++k) {
      double vbe = 0.55 + 0.05 * k;
      early1.Rows.push_back({Format("%.2f", vbe), Format("%.6g", ModelCollectorCurrent(e, vbe, -1))});
      early2.Rows.push_back({Format("%.2f", vbe), Format("%.6g", ModelCollectorCurrent(e, vbe, -5))});
    }
    for (double ib : {1e-4, 2e-4, 5e-4, 1e-3, 2e-3, 5e-3}) {
      rc.Rows.push_back({FloatToStr(ib), FloatToStr(0.7 + 2 * ib)});
      re.Rows.push_back({FloatToStr(ib), FloatToStr(0.05 + 0.5 * ib)});
    }
  }
};

// A data sheet's junction-voltage curve at forced beta 10 and its hFE curve.
inline const std::vector<std::vector<std::string>> kDataSheetJunction = {
    {"1e-5", "0.5958"}, {"1e-4", "0.6555"}, {"1e-3", "0.716"}, {"1e-2", "0.7847"}, {"0.1", "0.9175"}};
inline const std::vector<std::vector<std::string>> kDataSheetHfe = {
    {"1e-5", "72.2"}, {"1e-4", "107.9"}, {"1e-3", "129.2"}, {"1e-2", "119.5"}, {"0.03", "91.5"}, {"0.1", "49.5"}};
// Reverse-bias junction capacitances of CJ0 2 pF, VJ 0.75 V, M 0.33.
inline const std::vector<std::vector<std::string>> kSixCapacitanceRows = {{"0", "2.000e-12"}, {"0.5", "1.690e-12"},
                                                                          {"1", "1.512e-12"}, {"2", "1.303e-12"},
                                                                          {"5", "1.021e-12"}, {"10", "8.307e-13"}};
