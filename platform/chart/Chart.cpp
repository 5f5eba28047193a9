/*
 * Draws a chart of series over a left and a bottom axis, with a legend and footer lines below, and
 * registers its classes and properties for form streaming and scripts. Setters only store a value
 * and ask for a repaint; sizes are worked out in Paint, which ranges the axes, runs Layout, lets a
 * handler change things and runs Layout again before it draws. Layout leaves the plot, legend and
 * footer rectangles and the axes' pixel spans in members, and the drawing methods rely on them.
 * Series are held as plain pointers that the chart does not delete.
 */
#include "Chart.h"

#include <algorithm>
#include <cmath>

#include "FormStreams.h"
#include "PublishedFields.h"
#include "SysUtils.h"
#include "WinGdi.h"

namespace {
constexpr int kChartMargin = 8;
constexpr int kChartTickLength = 4;
// LegendHeight and DrawLegend both count with the symbol width and the gap, so that the reserved
// height fits the rows drawn.
constexpr int kChartLegendSymbol = 16;
constexpr int kChartLegendGap = 12;
}  // namespace

TChart::TChart(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 400, 250);
  SetColor(clBtnFace);
  footFont_.SetColor(clRed);
}

// The loop ends only because SetParentChart(nullptr) takes the series out of series_. Going by
// back() rather than by iterator keeps it valid while the vector shrinks.
TChart::~TChart() {
  // The series outlive the chart as components of the form.
  while (!series_.empty()) series_.back()->SetParentChart(nullptr);
}

// The order of adding is the order of drawing and of the legend, so a later series lies over an
// earlier one.
void TChart::AddSeries(TChartSeries* s) {
  series_.push_back(s);
  Changed();
}

// Erases every entry equal to s; a series that is not in the list changes nothing but still causes
// a repaint.
void TChart::RemoveSeries(TChartSeries* s) {
  std::erase(series_, s);
  Changed();
}

// A chart being destroyed asks for no more repaints.
void TChart::Changed() {
  if (!(ComponentState() & csDestroying)) Invalidate();
}

void TChart::SetLegendVisible(bool v) { legendVisible_ = v, Changed(); }
void TChart::SetFoot(const std::vector<std::string>& lines) { foot_ = lines, Changed(); }
void TChart::SetBackWallColor(TColor v) { backColor_ = v, Changed(); }

// The widest single line of all tick labels, in the font the canvas has now; 0 without ticks.
int TChart::LabelsWidth(TCanvas* canvas, const TChartAxis& axis) {
  int width = 0;
  for (double v : axis.TickValues())
    for (const std::string& line : axis.LabelLines(v)) width = std::max(width, canvas->TextWidth(line));
  return width;
}

// The tallest label sets the height for all: with lines of 13 pixels, one label of two lines makes
// it 26. It starts at one line, so an axis without ticks still keeps that room.
int TChart::LabelsHeight(TCanvas* canvas, const TChartAxis& axis) {
  size_t lines = 1;
  for (double v : axis.TickValues()) lines = std::max(lines, axis.LabelLines(v).size());
  return int(lines) * canvas->TextHeight("0");
}

// The legend's entries in rows that fit the width: symbol, gap, title.
int TChart::LegendHeight(TCanvas* canvas, int width) {
  // A height of 0 also tells Layout to leave out the gap above the legend.
  if (!legendVisible_ || series_.empty()) return 0;
  const int line = canvas->TextHeight("0");
  int rows = 1, x = 0;
  for (TChartSeries* s : series_) {
    const int w = kChartLegendSymbol + 4 + canvas->TextWidth(s->Title());
    // In a width of 384 the limit is 376: entries of 120 reach 120, then 252, and the third would
    // reach 384, so it opens a second row. Testing x > 0 lets an entry wider than the limit stand
    // alone instead of leaving an empty row before it.
    if (x > 0 && x + kChartLegendGap + w > width - 8) ++rows, x = 0;
    x += (x > 0 ? kChartLegendGap : 0) + w;
  }
  return rows * (line + 2) + 6;
}

void TChart::Layout() {
  TCanvas* canvas = Canvas();
  // The measurements below depend on the canvas font, so it has to be set before the first of
  // them.
  canvas->Font()->Assign(Font());
  const TRect client = ClientRect();
  const int line = canvas->TextHeight("0");
  // For a client height of 250, lines of 13, one footer line, one legend row, a title and one-line
  // labels, bottom goes 246, 229 after the footer, 202 after the legend, 187 after the title and
  // 168 after the labels, which is the row of the bottom axis.
  int bottom = int(client.bottom) - kChartMargin / 2;
  // From the bottom up: footer, legend, the bottom axis' title and labels.
  const int footHeight = int(foot_.size()) * line;
  footArea_ = {client.left, bottom - footHeight, client.right, bottom};
  bottom -= footHeight + (footHeight ? 4 : 0);
  const int legendHeight = LegendHeight(canvas, int(client.right - client.left) - 2 * kChartMargin);
  legendArea_ = {client.left + kChartMargin, bottom - legendHeight, client.right - kChartMargin, bottom};
  bottom -= legendHeight + (legendHeight ? 6 : 0);
  if (!bottom_.Title().empty()) {
    bottomTitleTop_ = bottom - line;
    bottom -= line + 2;
  }
  bottom -= LabelsHeight(canvas, bottom_) + kChartTickLength + 2;
  int left = int(client.left) + kChartMargin;
  // The title is drawn turned, so it takes a line's height of the width.
  if (!left_.Title().empty()) {
    leftTitleX_ = left;
    left += line + 4;
  }
  // The vertical span first, so that the left labels are those shown.
  const int top = int(client.top) + kChartMargin + line / 2;
  left_.SetSpan(bottom, top);
  // The label width is known only now; the tick length and 2 pixels more are the distance DrawAxes
  // keeps between label and plot.
  left += LabelsWidth(canvas, left_) + kChartTickLength + 2;
  // Room for half of the last bottom label beyond the plot.
  int rightRoom = kChartMargin;
  // The last label is centred on its tick, so half of it can stick out: one 40 wide needs 20 + 2 =
  // 22 pixels instead of the margin's 8.
  const std::vector<double> ticks = bottom_.TickValues();
  if (!ticks.empty())
    for (const std::string& l : bottom_.LabelLines(ticks.back()))
      rightRoom = std::max(rightRoom, canvas->TextWidth(l) / 2 + 2);
  // Keeps the plot at least 10 pixels wide in a chart too narrow for its labels.
  const int right = std::max(left + 10, int(client.right) - rightRoom);
  // A rectangle's right edge is exclusive, so the axis ends on right - 1, the column where the
  // frame is drawn.
  bottom_.SetSpan(left, right - 1);
  plot_ = {left, top, right, std::max(top + 10, bottom + 1)};
  // Normally the same span as before: bottom 168 gives plot_.bottom 169 and 168 again. It differs
  // when the plot was held at its least height of 10, and the axis then has to follow the plot.
  left_.SetSpan(int(plot_.bottom) - 1, top);
}

void TChart::DrawTurnedText(TCanvas* canvas, int x, int y, const std::string& text) {
  // The canvas font, turned a quarter counter-clockwise: the text runs upwards from (x, y).
  LOGFONTA font{};
  // Copies the current font's description, so that the turned font differs from it only in its
  // angle.
  GetObjectA(canvas->Font()->Handle(), sizeof font, &font);
  // Angles are in tenths of a degree, so 900 is a quarter turn.
  font.lfEscapement = font.lfOrientation = 900;
  HFONT turned = CreateFontIndirectA(&font);
  HDC dc = canvas->Handle();
  HGDIOBJ old = SelectObject(dc, turned);
  SetTextColor(dc, ColorToRGB(canvas->Font()->Color()));
  SetBkMode(dc, TRANSPARENT);
  TextOutA(dc, x, y, text.c_str(), int(text.size()));
  // The old font goes back first, because a font must not be deleted while it is selected into a
  // device context.
  SelectObject(dc, old);
  DeleteObject(turned);
}

// Needs the spans, plot_ and title positions of a finished Layout, and the font it left on the
// canvas.
void TChart::DrawAxes(TCanvas* canvas) {
  const int line = canvas->TextHeight("0");
  canvas->Brush()->SetStyle(TBrushStyle::bsClear);
  canvas->Font()->SetColor(Font()->Color());
  // Grid lines at the ticks, then the frame over them.
  canvas->Pen()->SetColor(clSilver);
  canvas->Pen()->SetStyle(TPenStyle::psDot);
  for (double v : left_.TickValues()) {
    double y;
    // A tick the axis cannot place is skipped, here and in the loops below; the position is read
    // only after CalcPosValue has returned true.
    if (!left_.CalcPosValue(v, y)) continue;
    const int py = int(std::lround(y));
    // LineTo leaves out its end point, so the line covers left + 1 to right - 2 and stays inside
    // the frame.
    canvas->MoveTo(int(plot_.left) + 1, py);
    canvas->LineTo(int(plot_.right) - 1, py);
  }
  for (double v : bottom_.TickValues()) {
    double x;
    if (!bottom_.CalcPosValue(v, x)) continue;
    const int px = int(std::lround(x));
    canvas->MoveTo(px, int(plot_.top) + 1);
    canvas->LineTo(px, int(plot_.bottom) - 1);
  }
  canvas->Pen()->SetStyle(TPenStyle::psSolid);
  canvas->Pen()->SetColor(clBlack);
  // With a filled brush, Rectangle would paint over the grid lines just drawn.
  canvas->Brush()->SetStyle(TBrushStyle::bsClear);
  canvas->Rectangle(plot_);
  // Left labels, right-aligned beside their ticks.
  for (double v : left_.TickValues()) {
    double y;
    if (!left_.CalcPosValue(v, y)) continue;
    const int py = int(std::lround(y));
    canvas->MoveTo(int(plot_.left) - kChartTickLength, py);
    canvas->LineTo(int(plot_.left), py);
    const std::vector<std::string> lines = left_.LabelLines(v);
    // Centres the whole label on its tick: two lines of 13 start 13 pixels above it.
    int ty = py - int(lines.size()) * line / 2;
    for (const std::string& l : lines) {
      canvas->TextOut(int(plot_.left) - kChartTickLength - 2 - canvas->TextWidth(l), ty, l);
      ty += line;
    }
  }
  // Bottom labels, centred under their ticks.
  for (double v : bottom_.TickValues()) {
    double x;
    if (!bottom_.CalcPosValue(v, x)) continue;
    const int px = int(std::lround(x));
    canvas->MoveTo(px, int(plot_.bottom) - 1);
    canvas->LineTo(px, int(plot_.bottom) + kChartTickLength);
    // With the axis on row 168, plot_.bottom is 169 and the label starts at 174, just past the 4 +
    // 2 pixels that Layout set aside below the axis.
    int ty = int(plot_.bottom) + kChartTickLength + 1;
    for (const std::string& l : bottom_.LabelLines(v)) {
      canvas->TextOut(px - canvas->TextWidth(l) / 2, ty, l);
      ty += line;
    }
  }
  if (!bottom_.Title().empty())
    canvas->TextOut((int(plot_.left) + int(plot_.right) - canvas->TextWidth(bottom_.Title())) / 2, bottomTitleTop_,
                    bottom_.Title());
  // The text runs upwards, so it starts half its width below the plot's middle: for a plot from 14
  // to 169 and a title 80 wide, at 131, ending near 51.
  if (!left_.Title().empty())
    DrawTurnedText(canvas, leftTitleX_, (int(plot_.top) + int(plot_.bottom) + canvas->TextWidth(left_.Title())) / 2,
                   left_.Title());
}

void TChart::DrawLegend(TCanvas* canvas, const TRect& area) {
  if (!legendVisible_ || series_.empty() || area.bottom <= area.top) return;
  const int line = canvas->TextHeight("0");
  // Rows of entries, each row centred.
  std::vector<std::vector<TChartSeries*>> rows(1);
  std::vector<int> widths(1, 0);
  for (TChartSeries* s : series_) {
    const int w = kChartLegendSymbol + 4 + canvas->TextWidth(s->Title());
    // The same wrapping rule as in LegendHeight; change both together, or the rows no longer fit
    // the area.
    if (widths.back() > 0 && widths.back() + kChartLegendGap + w > int(area.right - area.left) - 8)
      rows.emplace_back(), widths.push_back(0);
    widths.back() += (widths.back() > 0 ? kChartLegendGap : 0) + w;
    rows.back().push_back(s);
  }
  const int widest = *std::max_element(widths.begin(), widths.end());
  const int centre = (int(area.left) + int(area.right)) / 2;
  // Rounding up on the right keeps an odd width whole: 101 is split into 50 and 51, with 6 pixels
  // of padding on each side.
  const TRect box{centre - widest / 2 - 6, area.top, centre + (widest + 1) / 2 + 6, area.bottom};
  canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
  canvas->Brush()->SetColor(clWhite);
  canvas->Pen()->SetColor(clBlack);
  canvas->Pen()->SetStyle(TPenStyle::psSolid);
  canvas->Rectangle(box);
  canvas->Brush()->SetStyle(TBrushStyle::bsClear);
  int y = int(area.top) + 3;
  for (size_t r = 0; r < rows.size(); ++r) {
    int x = centre - widths[r] / 2;
    for (TChartSeries* s : rows[r]) {
      canvas->Pen()->SetColor(s->SeriesColor());
      // Two lines one pixel apart make the symbol two pixels thick.
      for (int t = 0; t < 2; ++t) {
        canvas->MoveTo(x, y + line / 2 + t);
        canvas->LineTo(x + kChartLegendSymbol, y + line / 2 + t);
      }
      canvas->TextOut(x + kChartLegendSymbol + 4, y, s->Title());
      x += kChartLegendSymbol + 4 + canvas->TextWidth(s->Title()) + kChartLegendGap;
    }
    y += line + 2;
  }
}

void TChart::Paint() {
  TCanvas* canvas = Canvas();
  const TRect client = ClientRect();
  canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
  canvas->Brush()->SetColor(Color());
  canvas->FillRect(client);
  // The automatic ranges, a first layout for the handler's questions, then
  // the layout of what it left.
  left_.AdjustMaxMin();
  bottom_.AdjustMaxMin();
  Layout();
  if (OnBeforeDrawAxes) OnBeforeDrawAxes(this);
  // The handler may have changed ranges or titles, and with them label widths and spans, so the
  // first layout can't be drawn from.
  Layout();
  canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
  canvas->Brush()->SetColor(backColor_);
  canvas->FillRect(plot_);
  DrawAxes(canvas);
  // Leaves out the one-pixel frame, so the series get only the area within it.
  const TRect inside{plot_.left + 1, plot_.top + 1, plot_.right - 1, plot_.bottom - 1};
  for (TChartSeries* s : series_) s->Draw(canvas, bottom_, left_, inside);
  DrawLegend(canvas, legendArea_);
  // From here the canvas has the footer's font, so the line height is measured again; the chart's
  // own font is put back at the end.
  canvas->Font()->Assign(&footFont_);
  canvas->Brush()->SetStyle(TBrushStyle::bsClear);
  const int line = canvas->TextHeight("0");
  int y = int(footArea_.top);
  for (const std::string& l : foot_) {
    canvas->TextOut((int(client.left) + int(client.right) - canvas->TextWidth(l)) / 2, y, l);
    y += line;
  }
  canvas->Font()->Assign(Font());
}

namespace {
// The cast is unchecked: it holds because the tables that use it are registered for instances of
// TChart only.
TChart* ChartOf(TPersistent* p) { return static_cast<TChart*>(p); }
}  // namespace

// Later calls return at once, so the table is registered a single time.
void RegisterChartScriptProperties() {
  static bool done = false;
  if (done) return;
  done = true;
  using P = TPersistent*;
  RegisterPropertyTable(
      {IsInstanceOf<TChart>,
       {},
       {{"Foot",
         [](P p) {
           std::string text;
           const std::vector<std::string>& lines = ChartOf(p)->Foot();
           // The break goes before each line but the first: "a" and "b" give "a\r\nb", and no
           // footer gives an empty text.
           for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
           return text;
         }},
        {"SeriesCount", [](P p) { return IntToStr(ChartOf(p)->SeriesCount()); }},
        {"LeftAxis.Maximum", [](P p) { return FloatToStr(ChartOf(p)->LeftAxis()->Maximum()); }},
        {"BottomAxis.Maximum", [](P p) { return FloatToStr(ChartOf(p)->BottomAxis()->Maximum()); }}}});
}

void RegisterChartFormClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterComponentClass("TChart", [](TComponent* owner) -> TComponent* { return new TChart(owner); });
  RegisterComponentClass("TLineSeries", [](TComponent* owner) -> TComponent* { return new TLineSeries(owner); });
  using P = TPersistent*;
  // The axes and the footer font are reached as objects within the chart; the table for TChartAxis
  // below then serves both axes.
  RegisterPropertyTable(PublishedFieldTable(IsInstanceOf<TChart>, {},
                                            {{"BottomAxis", nullptr, [](P p) -> P { return ChartOf(p)->BottomAxis(); }},
                                             {"LeftAxis", nullptr, [](P p) -> P { return ChartOf(p)->LeftAxis(); }},
                                             {"FootFont", nullptr, [](P p) -> P { return ChartOf(p)->FootFont(); }}}));
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TChartAxis>,
      {StringField<&TChartAxis::Title, &TChartAxis::SetTitle>("Title"),
       StringField<&TChartAxis::AxisValuesFormat, &TChartAxis::SetAxisValuesFormat>("AxisValuesFormat"),
       BoolField<&TChartAxis::Logarithmic, &TChartAxis::SetLogarithmic>("Logarithmic"),
       BoolField<&TChartAxis::LabelsMultiLine, &TChartAxis::SetLabelsMultiLine>("LabelsMultiLine")}));
  RegisterPropertyTable(
      PublishedFieldTable(IsInstanceOf<TChartSeries>,
                          {StringField<&TChartSeries::Title, &TChartSeries::SetTitle>("Title"),
                           ColorField<&TChartSeries::SeriesColor, &TChartSeries::SetSeriesColor>("SeriesColor")}));
}
