// The extraction wizards' fits on large measured tables: a diode's forward
// curve and a transistor's forward Gummel plot of 10,000 rows each, as a
// user imports them. The label holds every fitted value in hexadecimal
// floating point, so runs before and after a change show the same results
// bit for bit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "BJTMeasuredData.h"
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

// The tests' measured transistor data with a Gummel plot of 10,000 rows
// over the same span of Vbe.
void BM_ForwardGummel10k(benchmark::State& state) {
  TMeasured data;
  data.gummel.Rows.clear();
  for (int k = 0; k < kRows; ++k)
    data.gummel.Rows.push_back(MeasuredGummelRow(0.40 + 0.45 * k / (kRows - 1), "%.9f", "%.9g"));
  std::string label;
  for (auto _ : state) {
    TBJTExtractDcParameters x;
    TDataGrid g = data.gummel, one = data.early1, two = data.early2, c = data.rc, r = data.re;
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
