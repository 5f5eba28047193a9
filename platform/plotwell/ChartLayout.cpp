/*
 * Turns a chart into a plain description of its picture, and holds the number formatting that goes
 * with it. For a waveform chart the axis is settled first, then the waveforms, then the panes,
 * because a pane's quantity depends on the units and complex flags of the chosen waveforms and on
 * whether X is logarithmic. Tables get rows of text instead, and other kinds just the heading. The
 * layout points into the chart's waveforms, so it is valid only while they stay in place.
 */
#include "ChartLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// "V^2/Hz" -> "V/sqrt(Hz)"; empty when the unit is no power density.
std::string DensityUnit(const std::string& powerUnit) {
  const std::string tail = "^2/Hz";
  return EndsWith(powerUnit, tail) ? powerUnit.substr(0, powerUnit.size() - tail.size()) + "/sqrt(Hz)" : "";
}

// The engine names a node's waveform by the node (digit names as "V(1)");
// currents, internal nodes and device values carry '#' or '['.
bool IsNodeVoltage(const TViewerChart& chart, const TWaveform& wave) {
  return wave.yUnit == "V" && wave.name.find_first_of("#[@") == std::string::npos && !chart.IsScale(wave);
}

// The titles of the drawn waveforms, each once; a bare unit that another
// title already carries says nothing more.
std::string JoinedTitles(const std::vector<std::string>& titles) {
  std::string joined;
  for (const std::string& t : titles) {
    // With "V" and "Output (V)" the bare "V" is found in brackets inside the other title and
    // dropped, leaving "Output (V)".
    const bool covered = std::any_of(titles.begin(), titles.end(), [&](const std::string& other) {
      return other != t && other.find("(" + t + ")") != std::string::npos;
    });
    if (!covered && !t.empty()) joined += (joined.empty() ? "" : ", ") + t;
  }
  return joined;
}

std::string FirstPaneTitle(const TViewerChart& chart, const TChartLayout& layout, TQuantity quantity) {
  std::vector<std::string> titles;
  for (const TWaveform* wave : layout.drawn) {
    auto given = chart.yAxisTitles.find(wave->name);
    std::string title = given == chart.yAxisTitles.end() ? "" : given->second;
    std::string unit = wave->yUnit;
    // The pane's quantity overrides the unit the engine sent: in decibels an untitled voltage
    // reads "Magnitude (dB)", and one titled "Gain" reads "Gain (dB)".
    if (quantity == TQuantity::MagnitudeDb || quantity == TQuantity::Magnitude) {
      if (title.empty()) title = "Magnitude";
      if (quantity == TQuantity::MagnitudeDb) unit = "dB";
    } else if (quantity == TQuantity::NoiseDensity) {
      if (title.empty()) title = "Noise density";
      unit = DensityUnit(wave->yUnit);
    }
    const std::string own = AxisTitle(title, unit);
    if (std::find(titles.begin(), titles.end(), own) == titles.end()) titles.push_back(own);
  }
  return JoinedTitles(titles);
}

void ChooseWaveforms(const TViewerChart& chart, TChartLayout& layout) {
  for (const TWaveform& wave : chart.waveforms)
    if (!wave.hidden && !chart.IsScale(wave)) layout.drawn.push_back(&wave);
  if (!layout.drawn.empty() || chart.waveforms.empty()) return;
  std::vector<const TWaveform*> nodes;
  for (const TWaveform& wave : chart.waveforms)
    if (IsNodeVoltage(chart, wave)) nodes.push_back(&wave);
  if (nodes.empty()) return;
  layout.subtitle = "The deck asks for no waveform of this analysis (*PLOT): its node voltages are shown";
  // Eleven node voltages give 3 left to the CSV and the first 8 drawn.
  layout.leftToCsv = nodes.size() > kMaxFallbackWaves ? nodes.size() - kMaxFallbackWaves : 0;
  nodes.resize(nodes.size() - layout.leftToCsv);
  layout.drawn = std::move(nodes);
}

void LayoutPanes(const TViewerChart& chart, TChartLayout& layout) {
  const auto any = [&](auto test) { return std::any_of(layout.drawn.begin(), layout.drawn.end(), test); };
  const bool complex = any([](const TWaveform* w) { return w->isComplex; });
  const bool noise = any([](const TWaveform* w) { return !DensityUnit(w->yUnit).empty(); });
  TQuantity first = TQuantity::Value;
  // Noise is tested first, so it wins over complex data, and logX is set here even when the
  // chart's own axis is linear.
  if (noise) {
    first = TQuantity::NoiseDensity;
    layout.logX = true;
  } else if (complex) {
    first = layout.logX ? TQuantity::MagnitudeDb : TQuantity::Magnitude;
  }
  layout.panes.push_back({first, FirstPaneTitle(chart, layout, first), noise});
  if (complex && !noise && !chart.fourier) layout.panes.push_back({TQuantity::PhaseDegrees, "Phase (deg)", false});
}

// Node voltages, then currents, then the devices' values, as a reader looks
// them up; anything else (transfer function values) after them.
void LayoutTable(const TViewerChart& chart, TChartLayout& layout) {
  layout.table = {{"Node voltages", {}}, {"Currents", {}}, {"Device values", {}}, {"Values", {}}};
  for (const TWaveform& wave : chart.waveforms) {
    if (chart.IsScale(wave)) continue;
    const bool device = wave.name.find('[') != std::string::npos;
    // A device value's unit is named only for currents, powers and
    // impedances; any other comes as the voltage default and is not shown.
    const std::string unit = device && wave.yUnit == "V" ? "" : wave.yUnit;
    std::string value = "(no value)";
    // A table shows the last point of each waveform. Real part 3, imaginary part -4 and unit V
    // give "3 V - j 4 V": the sign goes before the j, so the number after it is formatted without
    // one.
    if (const size_t n = wave.Size()) {
      const double re = wave.Re(n - 1), im = wave.Im(n - 1);
      value = FormatQuantity(re, unit);
      if (wave.isComplex) value += (im < 0 ? " - j " : " + j ") + FormatQuantity(std::abs(im), unit);
    }
    const size_t section = device ? 2 : wave.yUnit == "V" ? 0 : wave.yUnit == "A" ? 1 : 3;
    layout.table[section].rows.push_back({wave.name, value});
  }
  // Sections are picked by index above, so the empty ones can go only once all rows are placed.
  std::erase_if(layout.table, [](const TTableSection& s) { return s.rows.empty(); });
}

}  // namespace

TChartLayout LayoutChart(const TViewerChart& chart) {
  TChartLayout layout;
  layout.heading = chart.plotTitle.empty() ? chart.title : chart.plotTitle;
  if (chart.kind == TChartKind::Table) {
    LayoutTable(chart, layout);
    return layout;
  }
  if (chart.kind != TChartKind::Waveform) return layout;
  layout.xTitle = AxisTitle(chart.xAxis.title, chart.xAxis.unit);
  layout.logX = chart.xAxis.scale != TAxisScale::Linear;
  ChooseWaveforms(chart, layout);
  LayoutPanes(chart, layout);
  return layout;
}

TPointSample TPointSample::Of(size_t size, size_t points) {
  // The stride is rounded up: 10000 points with a limit of 3000 give 12999 / 3000 = 4, and Count
  // is then 2500 strided points plus the last one, 2501. A limit of 0 keeps every point.
  return {size, points == 0 || size <= points ? 1 : (size + points - 1) / points};
}

std::vector<double> QuantityValues(TQuantity quantity, const TWaveform& wave, TPointSample sample) {
  std::vector<double> values;
  values.reserve(sample.Count());
  double previous = NAN, turns = 0;
  for (size_t j = 0; j < sample.Count(); ++j) {
    const TDataPoint p = wave.Point(sample.At(j));
    switch (quantity) {
      case TQuantity::Value: values.push_back(p.yRe); break;
      case TQuantity::Magnitude: values.push_back(std::hypot(p.yRe, p.yIm)); break;
      case TQuantity::MagnitudeDb: {
        const double magnitude = std::hypot(p.yRe, p.yIm);
        // A magnitude of zero has no finite decibel value; the NaN becomes a gap in the drawn
        // line.
        values.push_back(magnitude > 0 ? 20 * std::log10(magnitude) : NAN);
        break;
      }
      case TQuantity::NoiseDensity: values.push_back(p.yRe >= 0 ? std::sqrt(p.yRe) : NAN); break;
      case TQuantity::PhaseDegrees: {
        double phase = std::atan2(p.yIm, p.yRe) * 180 / std::numbers::pi;
        // Unwrapped: a phase that passes -180 goes on falling instead of
        // jumping to +180.
        if (std::isfinite(previous)) {
          // Phases of -170 and then 170 differ by 340, so turns becomes -360 and the second is
          // returned as -190. Raw phases lie between -180 and 180, so one turn per point is
          // enough. Points without a finite phase leave previous alone, and the comparison resumes
          // from the last finite one.
          const double step = phase + turns - previous;
          if (step > 180) turns -= 360;
          else if (step < -180) turns += 360;
        }
        phase += turns;
        if (std::isfinite(phase)) previous = phase;
        values.push_back(phase);
        break;
      }
    }
  }
  return values;
}

std::string AxisTitle(const std::string& title, const std::string& unit) {
  if (unit.empty()) return title;
  return title.empty() ? unit : title + " (" + unit + ")";
}

std::string FormatQuantity(double value, const std::string& unit) {
  char text[64];
  // Units that are notes (" : Input resistance") follow the plain number.
  if (unit.empty() || unit.front() == ' ' || value == 0 || !std::isfinite(value)) {
    auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    const std::string number(text, r.ptr);
    return unit.empty() || unit.front() == ' ' ? number + unit : number + " " + unit;
  }
  static const char* const Letters[] = {"f", "p", "n", "u", "m", "", "k", "M", "G", "T"};
  // For -0.00025 A the logarithm is about -3.6, and a third of it rounds down to group -2, so the
  // value is divided by 1e-6 and reads "-250 uA". The clamp keeps the index inside Letters: 2e16
  // Hz becomes "20000 THz".
  const int group = std::clamp(static_cast<int>(std::floor(std::log10(std::abs(value)) / 3)), -5, 4);
  const double scaled = value / std::pow(1000.0, group);
  auto r = std::to_chars(text, text + sizeof text, scaled, std::chars_format::general, 6);
  return std::string(text, r.ptr) + " " + Letters[group + 5] + unit;
}
