/*
 * Turns the wizard's grids into measured data sets and evaluates the transistor's DC equations on
 * the parameters fitted to them. A loader tidies and checks its grid, gathers the rows in a local
 * table and hands that over only when the grid is accepted. The base and collector current
 * equations share the diode and leakage helpers; the curve routines step a junction voltage
 * through them and add the resistive drops to get terminal voltages. Reverse operation has no
 * equations of its own: parameters are exchanged and the forward code runs on them. The curve
 * routines clear Completed at the start and set it at the end, so a cancelled run leaves it false.
 */
#include "BJT_DC_Parameter_Extraction.h"

#include <cmath>
#include <functional>
#include <utility>

#include "ExtractionMath.h"
#include "FloatChecks.h"
#include "SysUtils.h"

namespace {

constexpr int kBlankRows = 17, kEarlyBlankRows = 14, kJunctionBlankRows = 15;
constexpr double kCurveStep = 0.001;

using TCheck = bool (*)(std::string&, TDataGrid&);
bool Positive(std::string& m, TDataGrid& g) { return CheckGridPositive(m, g); }

// Tidies and checks a grid, then reads rows while their first two cells are
// filled; each row goes to take(row).
bool ReadGrid(TDataGrid& grid, TCheck check, int blankRows, std::string& message,
              const std::function<void(int)>& take) {
  // The grid itself is changed here, even when a later check refuses it. The duplicate check and
  // the caller's check both run before the row count is looked at, so their messages come first.
  SortGridAndDropIncomplete(grid);
  if (!CheckGridDuplicates(message, grid) || !check(message, grid)) return false;
  if (grid.RowCount() < 2) {
    AddEmptyRows(grid, blankRows);
    message = "Enter two or more values into the grid.";
    return false;
  }
  // Reading ends at the first row with a blank in column 0 or 1. A third column, as in the Gummel
  // grids, is not tested here.
  for (int r = 0; r < grid.RowCount() && !grid.Cell(r, 0).empty() && !grid.Cell(r, 1).empty(); ++r) take(r);
  return true;
}

double Cell(const TDataGrid& g, int r, int c) { return StrToFloat(g.Cell(r, c)); }

// The three terminal currents sum to zero, so the remaining one is minus the sum of the other two:
// ib = 1e-5 and main = 1e-3 give -1.01e-3. Its negative sign is relied on when the fitting code
// subtracts the drop across RE.
void AddGummelRow(TGummelData& d, double v, double main, double ib) {
  d.V.push_back(v);
  d.Ib.push_back(ib);
  d.Main.push_back(main);
  d.Other.push_back(-(ib + main));
  d.LnIb.push_back(CheckedLn(ib));
  d.LnMain.push_back(CheckedLn(main));
}

}  // namespace

// Applying it twice gives back the original set, which is how the reverse routes return their
// results. IS and RB are not swapped, since both directions share them.
TBJTParameters Exchanged(const TBJTParameters& p) {
  TBJTParameters x = p;
  std::swap(x.NF, x.NR);
  std::swap(x.BF, x.BR);
  std::swap(x.ISE, x.ISC);
  std::swap(x.NE, x.NC);
  std::swap(x.IKF, x.IKR);
  std::swap(x.VAF, x.VAR);
  std::swap(x.RE, x.RC);
  return x;
}

namespace {

// The kGmin term adds a small linear conductance to the exponential; at vbe = 0 both parts are
// zero.
double ForwardDiodeCurrent(const TBJTParameters& p, double vbe) {
  return p.IS * (CheckedExp(vbe / (p.NF * kThermalVoltage)) - 1) + kGmin * vbe;
}
double ReverseDiodeCurrent(const TBJTParameters& p, double vbc) {
  return p.IS * (CheckedExp(vbc / (p.NR * kThermalVoltage)) - 1) + kGmin * vbc;
}
double LeakageCurrent(double is, double n, double v) { return is * (CheckedExp(v / (n * kThermalVoltage)) - 1); }

}  // namespace

// q1 carries the Early effect and q2 the high-current roll-off. With the four limits at 1e30, q1
// is 1 and q2 practically 0, so the factor is 1 and changes nothing. With q1 = 1 and q2 = 2 it is
// (1 + 3) / 2 = 2, which halves the transported current.
double BaseChargeFactor(const TBJTParameters& p, double vbe, double vbc) {
  double q1 = CheckedDivide(1, 1 - vbc / p.VAF - vbe / p.VAR);
  double q2 = CheckedDivide(ForwardDiodeCurrent(p, vbe), p.IKF) + CheckedDivide(ReverseDiodeCurrent(p, vbc), p.IKR);
  return q1 / 2 * (1 + CheckedSqrt(1 + 4 * q2));
}

// Only the transport current, forward minus reverse, is divided by the base charge; the
// base-collector junction's own currents are subtracted undivided. At vbc = 0 those vanish and the
// result is the forward diode current over the factor.
double ModelCollectorCurrent(const TBJTParameters& p, double vbe, double vbc) {
  double ir = ReverseDiodeCurrent(p, vbc);
  return CheckedDivide(ForwardDiodeCurrent(p, vbe) - ir, BaseChargeFactor(p, vbe, vbc)) - ir / p.BR -
         LeakageCurrent(p.ISC, p.NC, vbc);
}

double ModelBaseCurrent(const TBJTParameters& p, double vbe, double vbc) {
  return CheckedResult(ForwardDiodeCurrent(p, vbe) / p.BF + ReverseDiodeCurrent(p, vbc) / p.BR +
                       LeakageCurrent(p.ISE, p.NE, vbe) + LeakageCurrent(p.ISC, p.NC, vbc));
}

TBaseCurrentAtVbe::TBaseCurrentAtVbe(const TBJTParameters& p)
    : p_(p), forwardVt_(p.NF * kThermalVoltage), leakageVt_(p.NE * kThermalVoltage) {
  // The equation's Vbc terms at Vbc = 0, unchecked: a term that is not finite
  // sends every point through the equation itself.
  const double vbc = 0;
  // With ordinary parameters exp(0) - 1 is 0 and both terms are zero. An NR, NC or BR of 0 gives
  // 0/0 instead, a NaN that sets whole_.
  reverse_ = (p.IS * (std::exp(vbc / (p.NR * kThermalVoltage)) - 1) + kGmin * vbc) / p.BR;
  collectorLeakage_ = p.ISC * (std::exp(vbc / (p.NC * kThermalVoltage)) - 1);
  whole_ = !std::isfinite(std::exp(vbc / (p.NR * kThermalVoltage))) || !std::isfinite(reverse_) ||
           !std::isfinite(std::exp(vbc / (p.NC * kThermalVoltage))) || !std::isfinite(collectorLeakage_);
}

bool TBJTExtractDcParameters::EditHoldsNumber(const std::string& text) {
  double v;
  return TryStrToFloat(text, v);
}

// Rows go into a local table first, so a refused grid replaces nothing; only the Accepted flag of
// the old table drops to false.
bool TBJTExtractDcParameters::LoadResistance(TDataGrid& grid, TResistanceData& into, std::string& message) {
  TResistanceData d;
  d.Accepted = ReadGrid(grid, CheckGridNegative, kBlankRows, message, [&](int r) {
    d.Ib.push_back(Cell(grid, r, 0));
    d.V.push_back(Cell(grid, r, 1));
  });
  if (d.Accepted) into = d;
  return into.Accepted = d.Accepted;
}

bool TBJTExtractDcParameters::LoadGummel(TDataGrid& grid, TGummelData& into, std::string& message) {
  TGummelData d;
  d.Accepted = ReadGrid(grid, Positive, kBlankRows, message,
                        [&](int r) { AddGummelRow(d, Cell(grid, r, 0), Cell(grid, r, 1), Cell(grid, r, 2)); });
  if (d.Accepted) into = d;
  return into.Accepted = d.Accepted;
}

bool TBJTExtractDcParameters::LoadRcData(TDataGrid& grid, std::string& message) {
  return LoadResistance(grid, RcData, message);
}

bool TBJTExtractDcParameters::LoadReData(TDataGrid& grid, std::string& message) {
  return LoadResistance(grid, ReData, message);
}

bool TBJTExtractDcParameters::LoadForwardGummelData(TDataGrid& grid, std::string& message) {
  return LoadGummel(grid, ForwardData, message);
}

bool TBJTExtractDcParameters::LoadReverseGummelData(TDataGrid& grid, std::string& message) {
  return LoadGummel(grid, ReverseData, message);
}

// Both tables must be accepted before either is stored, so a refused second grid also discards the
// rows just read from the first. Accepted is cleared at the top so that every early return leaves
// the set marked unusable.
bool TBJTExtractDcParameters::LoadEarly(TDataGrid& one, TDataGrid& two, const std::string& u1, const std::string& u2,
                                        const char* name, TEarlyData& into, std::string& message) {
  into.Accepted = false;
  if (!EditHoldsNumber(u1) || !EditHoldsNumber(u2)) {
    message = "Enter a value.";
    return false;
  }
  TEarlyData d;
  d.U1 = StrToFloat(u1);
  d.U2 = StrToFloat(u2);
  // EarlyVoltage finds the bias where two saturation currents meet, which needs two different bias
  // values.
  if (d.U1 == d.U2) {
    message = std::string(name) + " values cannot be equal. Please enter another value.";
    return false;
  }
  // A pair, not a structured binding: clang before 16 (the fuzz build's)
  // cannot capture a binding in the lambda.
  for (const auto& tableOfGrid : {std::pair{&one, &d.One}, std::pair{&two, &d.Two}}) {
    TDataGrid* grid = tableOfGrid.first;
    auto* table = tableOfGrid.second;
    bool ok = ReadGrid(*grid, Positive, kEarlyBlankRows, message, [&](int r) {
      table->V.push_back(Cell(*grid, r, 0));
      table->LnI.push_back(CheckedLn(Cell(*grid, r, 1)));
    });
    if (!ok) return false;
  }
  into = d;
  return into.Accepted = true;
}

bool TBJTExtractDcParameters::LoadVafData(TDataGrid& one, TDataGrid& two, const std::string& u1, const std::string& u2,
                                          std::string& message) {
  return LoadEarly(one, two, u1, u2, "Vbc", VafData, message);
}

bool TBJTExtractDcParameters::LoadVarData(TDataGrid& one, TDataGrid& two, const std::string& u1, const std::string& u2,
                                          std::string& message) {
  return LoadEarly(one, two, u1, u2, "Vbe", VarData, message);
}

bool TBJTExtractDcParameters::LoadBetaData(TDataGrid& grid, std::string& message) {
  TBetaData d;
  d.Accepted = ReadGrid(grid, Positive, kBlankRows, message, [&](int r) {
    d.Ic.push_back(Cell(grid, r, 0));
    d.HFE.push_back(Cell(grid, r, 1));
  });
  if (d.Accepted) BetaData = d;
  return BetaData.Accepted = d.Accepted;
}

// Fills the same ForwardData as the Gummel loader and so replaces what that held. The columns are
// in the other order, current first and voltage second. Base current is not measured but derived:
// ic = 1e-3 at a forced beta of 10 gives ib = 1e-4.
bool TBJTExtractDcParameters::LoadJunctionVoltageData(TDataGrid& grid, const std::string& forcedBeta,
                                                      std::string& message) {
  if (!EditHoldsNumber(forcedBeta)) {
    message = "Enter a value.";
    return ForwardData.Accepted = false;
  }
  double beta = StrToFloat(forcedBeta);
  TGummelData d;
  d.Accepted = ReadGrid(grid, Positive, kJunctionBlankRows, message, [&](int r) {
    double ic = Cell(grid, r, 0);
    AddGummelRow(d, Cell(grid, r, 1), ic, CheckedDivide(ic, beta));
  });
  if (d.Accepted) ForwardData = d;
  return ForwardData.Accepted = d.Accepted;
}

// Steps the internal junction voltage v, not the terminal voltage, because the currents follow
// from v directly; the drops over RB and RE are then added. Plotted points therefore lie further
// apart as the current grows. Relies on the voltages rising from first to last row.
void TBJTExtractDcParameters::ComputeGummelCurve(const TGummelData& d, const TBJTParameters& p, TGummelCurve& curve) {
  Completed = false;
  curve = {};
  if (d.Count() == 0) return;
  double first = d.V.front(), last = d.V.back();
  // A sweep from 0.4 to 0.8 V makes 400 steps. The curve starts one step above the first voltage,
  // and the last step ends the loop without a point, so at most 399 are stored.
  int64_t count = Round((last - first) / kCurveStep);
  double v = first;
  for (int64_t i = 0; i < count; ++i) {
    if (CheckCancelled()) return;
    v += kCurveStep;
    double ib = ModelBaseCurrent(p, v, 0), ic = ModelCollectorCurrent(p, v, 0);
    double terminal = v + ib * p.RB + (ib + ic) * p.RE;
    if (terminal >= last || i == count - 1) break;
    curve.V.push_back(terminal);
    curve.LnIb.push_back(CheckedLn(ib));
    curve.LnMain.push_back(CheckedLn(ic));
  }
  Completed = true;
}

void TBJTExtractDcParameters::ComputeForwardGummelCurve() { ComputeGummelCurve(ForwardData, Parameters, ForwardCurve); }

void TBJTExtractDcParameters::ComputeReverseGummelCurve() {
  // The reverse sweep in forward terms: Vbc is the swept junction and -Ic - Ib
  // the emitter current, the terminal voltage adding Ib·RB and Ie·RC alike.
  ComputeGummelCurve(ReverseData, Exchanged(Parameters), ReverseCurve);
}

// Works from Ic alone, without a junction voltage: ic * a / IS stands for the forward exponential,
// and the power NF / NE turns it into the leakage exponential. With BF = 100, ISE = 0 and ic equal
// to IKF, a is 2 and the calculated beta is 50. DataSheetBetaError uses the same expression, so
// the two must change together.
void TBJTExtractDcParameters::ComputeBetaCurve() {
  Completed = false;
  const TBJTParameters& p = Parameters;
  // Zero-filled to the length of Ic, so after a cancel the points not reached read 0.
  BetaData.Calculated.assign(BetaData.Ic.size(), 0.0);
  for (size_t i = 0; i < BetaData.Ic.size(); ++i) {
    if (CheckCancelled()) return;
    double ic = BetaData.Ic[i], a = 1 + ic / p.IKF;
    double ib = ic / p.BF * a + p.ISE * CheckedPower(ic / p.IS * a, p.NF / p.NE);
    BetaData.Calculated[i] = CheckedDivide(ic, ib);
  }
  Completed = true;
}
