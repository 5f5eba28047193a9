// The extraction wizards' fits on large measured tables: a diode's forward
// curve and a transistor's forward Gummel plot of 10,000 rows each, as a
// user imports them. The label holds every fitted value in hexadecimal
// floating point, so runs before and after a change show the same results
// bit for bit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "BJT_DC_Parameter_Extraction.h"
#include "Diode_DC_Parameter_Extraction.h"
#include "SysUtils.h"

namespace {
constexpr int kRows = 10000;

std::string Hex(std::initializer_list<double> values) {
  std::string text;
  for (double v : values) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%s%a", text.empty() ? "" : " ", v);
    text += buffer;
  }
  return text;
}

// IS 1e-14, N 1.5, RS 0.8 from 1 nA to 100 mA, evenly in the logarithm.
TDataGrid DiodeTable() {
  TDataGrid g;
  g.Captions = {"Vd (V)", "Id (A)"};
  for (int k = 0; k < kRows; ++k) {
    const double id = 1e-9 * std::pow(1e8, double(k) / (kRows - 1));
    g.Rows.push_back({Format("%.9f", 1.5 * 0.025875 * std::log(id / 1e-14 + 1) + 0.8 * id), Format("%.9g", id)});
  }
  return g;
}

void BM_DiodeForward10k(benchmark::State& state) {
  const TDataGrid table = DiodeTable();
  std::string label;
  for (auto _ : state) {
    TDiodeDcParamExtraction d;
    TDataGrid g = table;
    std::string message;
    if (!d.LoadForwardData(g, message)) state.SkipWithError(message.c_str());
    d.ExtractDiodeParameters();
    d.ComputeDiodeCurve();
    label = Hex({d.IS, d.N, d.RS, d.Error});
  }
  state.SetLabel(label);
}
BENCHMARK(BM_DiodeForward10k)->Unit(benchmark::kMillisecond)->Iterations(1);

// A Gummel plot of IS 1e-15, BF 150, IKF 50 mA, ISE 2e-13, NE 1.8 with RB 5
// and RE 0.5 in the terminal voltage, and the small Early, RC and RE tables.
void BM_ForwardGummel10k(benchmark::State& state) {
  TBJTParameters p;
  p.IS = 1e-15;
  p.BF = 150;
  p.IKF = 0.05;
  p.ISE = 2e-13;
  p.NE = 1.8;
  TDataGrid gummel{{"Vbe (V)", "Ic (A)", "Ib (A)"}, {}};
  for (int k = 0; k < kRows; ++k) {
    const double vbe = 0.40 + 0.45 * k / (kRows - 1);
    const double ic = ModelCollectorCurrent(p, vbe, 0), ib = ModelBaseCurrent(p, vbe, 0);
    gummel.Rows.push_back({Format("%.9f", vbe + 5 * ib + 0.5 * (ib + ic)), Format("%.9g", ic), Format("%.9g", ib)});
  }
  TBJTParameters e;
  e.IS = 1e-15;
  e.VAF = 60;
  TDataGrid early1{{"Vbe (V)", "Ic (A)"}, {}}, early2 = early1, rc{{"Ib (A)", "Vbe (V)"}, {}},
                                               re{{"Ib (A)", "Vce (V)"}, {}};
  for (int k = 0; k < 4; ++k) {
    const double vbe = 0.55 + 0.05 * k;
    early1.Rows.push_back({Format("%.2f", vbe), Format("%.6g", ModelCollectorCurrent(e, vbe, -1))});
    early2.Rows.push_back({Format("%.2f", vbe), Format("%.6g", ModelCollectorCurrent(e, vbe, -5))});
  }
  for (double ib : {1e-4, 2e-4, 5e-4, 1e-3, 2e-3, 5e-3}) {
    rc.Rows.push_back({FloatToStr(ib), FloatToStr(0.7 + 2 * ib)});
    re.Rows.push_back({FloatToStr(ib), FloatToStr(0.05 + 0.5 * ib)});
  }
  std::string label;
  for (auto _ : state) {
    TBJTExtractDcParameters x;
    TDataGrid g = gummel, one = early1, two = early2, c = rc, r = re;
    std::string m;
    if (!x.LoadForwardGummelData(g, m) || !x.LoadVafData(one, two, "-1", "-5", m) || !x.LoadRcData(c, m) ||
        !x.LoadReData(r, m))
      state.SkipWithError(m.c_str());
    x.ResetParameters();
    x.ExtractForward();
    x.ComputeForwardGummelCurve();
    const TBJTParameters& f = x.Parameters;
    label = Hex({f.IS, f.NF, f.BF, f.ISE, f.NE, f.VAF, f.RC, f.RE, f.RB, f.IKF});
  }
  state.SetLabel(label);
}
BENCHMARK(BM_ForwardGummel10k)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

BENCHMARK_MAIN();
