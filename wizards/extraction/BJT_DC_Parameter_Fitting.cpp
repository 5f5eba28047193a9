// The extraction routes of the DC extractor: closed-form fits and brute-force
// one-dimensional scans over the model equations, each loop polling Escape.
#include <algorithm>
#include <cmath>

#include "BJT_DC_Parameter_Extraction.h"
#include "ExtractionMath.h"
#include "FloatChecks.h"
#include "SeriesResistanceScan.h"

namespace {

// A point counts for a prefix line only above rounding noise and within 1 %.
constexpr double kNoiseError = 1e-9;
// The first two steps are absolute, for scans that climb from zero; kSearchStep serves the search
// around a known resistance and the data-sheet scan of RE.
constexpr double kResistanceStep = 0.001, kKneeStep = 0.001, kSearchStep = 1e-4;
// The knee scan gives up where no roll-off can be (IKF stays 1e30).
constexpr double kKneeLimitFactor = 1000;
// The data-sheet loop goes on while the error is equal as well as smaller, so an error that has
// settled would repeat without this limit.
constexpr int kMaxDataSheetPasses = 10000;
// Outside these counts of candidates a search evaluates each exactly.
constexpr size_t kFewestScreened = 8, kMostScreened = size_t(1) << 22;

// Takes the resistive drops off the terminal voltage, the opposite of what the curve routine adds.
// Other is negative, hence the plus sign: V = 0.8, Ib = 1e-4, RB = 100, Other = -0.01 and RE = 1
// give 0.8 - 0.01 - 0.01 = 0.78.
double InternalVbe(const TGummelData& d, const TBJTParameters& p, size_t i) {
  return d.V[i] - d.Ib[i] * p.RB + d.Other[i] * p.RE;
}

// Returns a reference into p, so assigning to it changes the parameter set. A name that matches
// none of the tests lands on RE; callers with other names must check first.
double& Slot(TBJTParameters& p, const std::string& name) {
  if (name == "BF") return p.BF;
  if (name == "NE") return p.NE;
  if (name == "ISE") return p.ISE;
  if (name == "IKF") return p.IKF;
  if (name == "RB") return p.RB;
  return p.RE;
}

}  // namespace

// Fits ln I = ln(isat) + V / (n * Vt). A line is drawn through the first two points, the first
// three and so on, and each is scored by how many of the whole set's points it passes close to.
// The line with most points wins, and on a tie the shorter prefix stays. If none scores, isat =
// 1e-16 and n = 1 are returned.
void TBJTExtractDcParameters::FitIdealDiodeTerm(const std::vector<double>& x, const std::vector<double>& y,
                                                double& isat, double& n) {
  Completed = false;
  // Results are written only when the fit ends: a stopped fit sets nothing.
  double bestIsat = 1e-16, bestN = 1.0;
  int best = 0;
  TLineFit line;
  for (size_t d = 0; d < x.size(); ++d) {
    line.Add(x[d], y[d]);
    if (line.Count() < 2) continue;
    double s = line.Slope(), b = line.Intercept();
    // A poll lets the messages through, which costs more than a point: once a trial.
    if (CheckCancelled()) return;
    int count = 0;
    for (size_t i = 0; i < x.size(); ++i) {
      double e = PercentError(y[i], s * x[i] + b);
      // A line through two points meets both exactly, which proves nothing about the fit; the
      // lower bound keeps such points out of the count.
      if (e > kNoiseError && e <= 1) ++count;
    }
    if (count > best) {
      best = count;
      // The intercept gives isat = exp(b) and the slope n = 1 / (Vt * s), so a slope of 1 /
      // kVtLiteral means n = 1. A flat line has no such n and takes the defaults.
      bestIsat = s != 0 ? CheckedExp(b) : 1e-16;
      bestN = s != 0 ? 1 / (kVtLiteral * s) : 1.0;
    }
  }
  isat = bestIsat;
  n = bestN;
  Completed = true;
}

// The largest difference of logarithms is the logarithm of the largest ratio I2 / I1; a difference
// of 4.605 gives a ratio of about 100. lnI2 needs at least as many entries as lnI1.
double TBJTExtractDcParameters::MaxLogRatio(const std::vector<double>& lnI1, const std::vector<double>& lnI2) {
  Completed = false;
  double best = -1e308;
  if (CheckCancelled()) return 100;
  for (size_t i = 0; i < lnI1.size(); ++i) {
    best = std::max(best, lnI2[i] - lnI1[i]);
  }
  Completed = true;
  return CheckedExp(best);
}

// Walks up from the lowest voltage while the error of ln Ib against the ideal line ln(is / beta) +
// V / (n * Vt) keeps shrinking. The point where it first grows is included: errors 0.3, 0.1, 0.05,
// 0.06 return 4. A first error of 1 or more returns 1.
int TBJTExtractDcParameters::CountIdealRegion(const TGummelData& d, double is, double n, double beta) {
  Completed = false;
  int i = 0;
  double current = 0, previous = 1.0;
  double offset = CheckedLn(is / beta);
  while (i < d.Count() && current < previous) {
    if (CheckCancelled()) return i;
    if (i > 0) previous = current;
    double c = offset + d.V[size_t(i)] * kElectronCharge / (kBoltzmann * n * kTemperature);
    current = std::fabs(RelativeError(d.LnIb[size_t(i)], c));
    ++i;
  }
  Completed = true;
  return i;
}

// Sums the squared relative errors of the modelled base current over the first m points. Main =
// 1e-3, beta = 100 and Ib = 1.25e-5 without leakage give 0.8 - 1 = -0.2, adding 0.04. It is a sum,
// not a mean, so its size grows with m.
double TBJTExtractDcParameters::BaseCurrentError(int m, const TGummelData& d, double n, double is, double nl,
                                                 double isl, double beta) {
  Completed = false;
  double sum = 0;
  if (CheckCancelled()) return 0;
  for (size_t i = 0; i < size_t(m); ++i) {
    // The junction voltage is recovered from the measured current by inverting the diode equation,
    // so the series resistances, still unknown at this stage, do not enter.
    double v = n * kVtLiteral * CheckedLn(d.Main[i] / is + 1);
    double r = d.Main[i] / (beta * d.Ib[i]) + isl * CheckedExp(v / (nl * kVtLiteral)) / d.Ib[i] - 1;
    sum += r * r;
  }
  Completed = true;
  return CheckedResult(sum);
}

double TBJTExtractDcParameters::BaseCurrentErrorKeeping(int m, const TGummelData& d, const TBJTParameters& t,
                                                        std::vector<double>& junction, std::vector<double>* leakage) {
  // BaseCurrentError's sum term for term; the junction voltages, and the
  // leakage exponentials while NE stays, made on the first trial, where a
  // fault in them arose before.
  Completed = false;
  double sum = 0;
  if (CheckCancelled()) return 0;
  // Short storage marks the first trial. The kept values hold only while m, the data, IS and NF
  // stay the same, and the leakage ones only while NE does too; a search must start with empty
  // vectors.
  const bool first = junction.size() < size_t(std::max(m, 0));
  if (first) {
    junction.clear();
    if (leakage) leakage->clear();
  }
  for (size_t i = 0; i < size_t(m); ++i) {
    double v = first ? t.NF * kVtLiteral * CheckedLn(d.Main[i] / t.IS + 1) : junction[i];
    if (first) junction.push_back(v);
    double x = leakage && !first ? (*leakage)[i] : CheckedExp(v / (t.NE * kVtLiteral));
    if (leakage && first) leakage->push_back(x);
    double r = d.Main[i] / (t.BF * d.Ib[i]) + t.ISE * x / d.Ib[i] - 1;
    sum += r * r;
  }
  Completed = true;
  return CheckedResult(sum);
}

// Draws lines through growing prefixes of ln Ib against V, where leakage dominates at low voltage,
// and reads ISE from the intercept and NE from the slope. Each pair is judged by the complete base
// current over the m points, ideal part included, and the smallest rms percent error wins.
void TBJTExtractDcParameters::FitLeakageTerm(int m, const TGummelData& d, const TBJTParameters& p, double& isl,
                                             double& nl) {
  Completed = false;
  // ExtractBeta passes fields of the same p as the outputs, so p is copied for the trials and isl
  // and nl are written only at the end. A stopped fit thus leaves them as they were.
  double best = 1e30, bestIsl = isl, bestNl = nl;
  TLineFit line;
  TBJTParameters model = p;
  // The Vbc terms are zero at Vbc = 0 for these values, whatever the caller's reverse parameters
  // are.
  model.BR = model.NR = 1;
  model.NC = 2;
  model.ISC = 0;
  std::vector<double> forward;
  for (size_t k = 0; k < size_t(std::max(m, 0)); ++k) {
    line.Add(d.V[k], d.LnIb[k]);
    if (line.Count() < 2) continue;
    double s = line.Slope(), b = line.Intercept();
    model.ISE = CheckedExp(b);
    model.NE = CheckedDivide(1, kVtLiteral * s);
    double sum = 0;
    if (CheckCancelled()) return;
    // The forward term does not change with the leakage: the first fit's serves all.
    const TBaseCurrentAtVbe current(model);
    bool first = forward.empty();
    for (size_t i = 0; i < size_t(m); ++i) {
      double ib;
      if (current.Whole()) {
        ib = current(d.V[i]);
      } else {
        if (first) forward.push_back(current.Forward(d.V[i]));
        ib = current.Sum(forward[i], d.V[i]);
      }
      double e = PercentError(d.LnIb[i], CheckedLn(ib));
      sum += e * e;
    }
    double rms = std::sqrt(sum / m);
    if (rms < best) {
      best = rms;
      bestIsl = model.ISE;
      bestNl = model.NE;
    }
  }
  isl = bestIsl;
  nl = bestNl;
  Completed = true;
}

// Tries values from 80 to 120 % of the present one in about a thousand steps: BF = 100 runs from
// 80 to 120 by 0.04. Of equal errors the first, lowest value is kept. The search cannot move a
// parameter away from zero.
double TBJTExtractDcParameters::GridSearchParameter(int m, const std::string& name, const TGummelData& d,
                                                    const TBJTParameters& p) {
  Completed = false;
  TBJTParameters trial = p;
  // x refers into trial, so each assignment below changes the model being evaluated.
  double& x = Slot(trial, name);
  double low = 0.8 * x, high = 1.2 * x, step = (high - low) / 1000;
  double best = 1e30, bestValue = low;
  std::vector<double> junction, leakage;
  // The test against low is false for a NaN, which would otherwise have no ordered end.
  for (double c = low; c >= low && c <= high; c += step) {
    x = c;
    // BF and ISE do not enter the leakage exponential, so it is kept over their trials; for NE it
    // changes with each candidate and is not.
    double e = BaseCurrentErrorKeeping(m, d, trial, junction, name == "NE" ? nullptr : &leakage);
    if (!Completed) return name == "NE" ? 1.5 : name == "ISE" ? 0 : 100;
    if (e < best) {
      best = e;
      bestValue = c;
    }
    if (step == 0) break;  // a zero value: its one candidate
  }
  Completed = true;
  return bestValue;
}

// Takes the peak current ratio as BF, then tests how well it explains the base current. Only a
// summed squared error above 0.1 brings in leakage: a line fit for starting values, then searches
// of BF, NE and ISE in turn, each using the values just found. IS and NF must already be set.
void TBJTExtractDcParameters::ExtractBeta(const TGummelData& d, TBJTParameters& p) {
  p.BF = MaxLogRatio(d.LnIb, d.LnMain);
  if (!Completed) return;
  int m = CountIdealRegion(d, p.IS, p.NF, p.BF);
  if (!Completed) return;
  double e = BaseCurrentError(m, d, p.NF, p.IS, p.NE, p.ISE, p.BF);
  if (!Completed || e <= 0.1) return;
  if (m >= 2) FitLeakageTerm(m, d, p, p.ISE, p.NE);
  if (!Completed) return;
  e = BaseCurrentError(m, d, p.NF, p.IS, p.NE, p.ISE, p.BF);
  // These starting values only let the first pass in. Passes end when the error stops falling or
  // improves by 1 % or less; the last pass's values stay in either case.
  double previous = e + 1, improvement = 10;
  while (Completed && e < previous && improvement > 1) {
    for (const char* name : {"BF", "NE", "ISE"}) {
      double value = GridSearchParameter(m, name, d, p);
      if (!Completed) return;
      Slot(p, name) = value;
    }
    previous = e;
    e = BaseCurrentError(m, d, p.NF, p.IS, p.NE, p.ISE, p.BF);
    improvement = PercentError(previous, e);
  }
}

// With is1 = 1e-16 at U1 = 0 and is2 = 1.1e-16 at U2 = -5, this gives -5e-16 / -1e-17 = 50. A
// cancel returns 1e30, which means no Early effect.
double TBJTExtractDcParameters::EarlyVoltage(const TEarlyData& d) {
  double is1, is2, n;
  FitIdealDiodeTerm(d.One.V, d.One.LnI, is1, n);
  if (!Completed) return 1e30;
  FitIdealDiodeTerm(d.Two.V, d.Two.LnI, is2, n);
  if (!Completed) return 1e30;
  // Ic scales as 1 - U/VAF: the two saturation currents meet at U = VAF.
  return std::fabs(CheckedDivide(is1 * d.U2 - is2 * d.U1, is1 - is2));
}

// Takes the slope between neighbouring rows as a resistance and averages from the last row
// backwards for as long as the slopes agree. A rise of 0.01 V over 0.001 A is a slope of 10. Two
// rows give one slope, returned directly because the threshold divides by n - 2.
double TBJTExtractDcParameters::ResistanceFromSlopes(const TResistanceData& d) {
  Completed = false;
  size_t n = d.V.size();
  if (n < 2) throw EZeroDivide("Floating point division by zero");
  std::vector<double> s(n - 1);
  for (size_t j = 0; j + 1 < n; ++j) s[j] = CheckedDivide(d.V[j + 1] - d.V[j], d.Ib[j + 1] - d.Ib[j]);
  if (n == 2) {
    Completed = true;
    return s[0];
  }
  double total = 0;
  for (double x : s) total += x;
  double threshold = 0.01 * total / double(n - 2);
  int k = 1;
  double sum = s.back(), squares = s.back() * s.back();
  // k slopes from the end are already in the sum, so the next one is s[n - 2 - k]; with n = 5 and
  // k = 1 that is s[2], just before the last. The slope that pushes the spread over the threshold
  // still counts in the average, and the bound on k stops at s[0].
  while (SampleSpread(k, sum, squares) < threshold && size_t(k) < n - 1) {
    if (CheckCancelled()) return 0;
    double next = s[n - 2 - size_t(k)];
    sum += next;
    squares += next * next;
    ++k;
  }
  Completed = true;
  return sum / k;
}

// Compares ln Ib at the internal voltage, so RB and RE both affect it, while IKF and the Early
// voltages do not enter the base current. The mean squared error is squared again: the order of
// candidates is unchanged, but halving the mean cuts the result to a quarter, which the percentage
// stop in RefineResistances sees.
double TBJTExtractDcParameters::BaseCurrentLogError(const TGummelData& d, const TBJTParameters& p) {
  Completed = false;
  double sum = 0;
  if (CheckCancelled()) return 0;
  const TBaseCurrentAtVbe current(p);
  for (size_t i = 0; i < size_t(d.Count()); ++i) {
    double e = RelativeError(d.LnIb[i], CheckedLn(current(InternalVbe(d, p, i))));
    sum += e * e;
  }
  Completed = true;
  double mean = sum / d.Count();
  return mean * mean;
}

double TBJTExtractDcParameters::CollectorCurrentLogError(const TGummelData& d, const TBJTParameters& p) {
  Completed = false;
  double sum = 0;
  if (CheckCancelled()) return 0;
  for (size_t i = 0; i < size_t(d.Count()); ++i) {
    double e = RelativeError(d.LnMain[i], CheckedLn(ModelCollectorCurrent(p, InternalVbe(d, p, i), 0)));
    sum += e * e;
  }
  Completed = true;
  double mean = sum / d.Count();
  return mean * mean;
}

// Uses the current itself rather than its logarithm, which would hide the roll-off: a 10 % loss at
// 0.01 A changes the logarithm by only about 2.3 %.
double TBJTExtractDcParameters::KneeCurrentError(const TGummelData& d, const TBJTParameters& p) {
  Completed = false;
  double sum = 0;
  if (CheckCancelled()) return 0;
  for (size_t i = 0; i < size_t(d.Count()); ++i) {
    double e = PercentError(d.Main[i], ModelCollectorCurrent(p, InternalVbe(d, p, i), 0));
    sum += e * e;
  }
  Completed = true;
  double mean = sum / d.Count();
  return mean * mean;
}

// Raises RB from 0.001 until the error no longer falls and returns the value at which that
// happened, one step beyond the smallest error seen.
double TBJTExtractDcParameters::ScanBaseResistance(const TGummelData& d, TBJTParameters p) {
  double error = 0, previous = 1e30;
  for (p.RB = 0; error < previous;) {
    // On the first pass error is still its initial 0; copying that to previous would end the scan
    // after one step.
    if (p.RB != 0) previous = error;
    p.RB += kResistanceStep;
    error = BaseCurrentLogError(d, p);
    if (!Completed) return 0;
  }
  return p.RB;
}

// Climbs like the base resistance scan, but up to a thousand times the largest measured current: a
// maximum of 0.05 A sets the limit at 50. Passing it returns 1e30, no roll-off. The data must hold
// at least one row.
double TBJTExtractDcParameters::ScanKneeCurrent(const TGummelData& d, TBJTParameters p) {
  double limit = kKneeLimitFactor * *std::max_element(d.Main.begin(), d.Main.end());
  double error = 0, previous = 1e30;
  for (p.IKF = 0; error < previous;) {
    if (p.IKF != 0) previous = error;
    p.IKF += kKneeStep;
    if (p.IKF > limit) return 1e30;
    error = KneeCurrentError(d, p);
    if (!Completed) return 1e30;
  }
  return p.IKF;
}

// Looks within 10 % either side of the present value in steps of 1e-4: from 1 it covers 0.9 to
// 1.1, about 2000 candidates. A value of 0 has the single candidate 0 and stays 0.
double TBJTExtractDcParameters::SearchSeriesResistance(const std::string& name, const TGummelData& d,
                                                       TBJTParameters p) {
  Completed = false;
  double& x = Slot(p, name);
  double low = 0.9 * x, high = 1.1 * x, best = 1e30, bestValue = low;
  // Counted up to the most screened only: a range too wide for the step
  // never ends, and the plain scan at least polls.
  size_t count = 0;
  for (double c = low; c >= low && c <= high && count <= kMostScreened; c += kSearchStep) ++count;
  const TSeriesResistanceScan scan(d, p, name == "RB");
  if (count < kFewestScreened || count > kMostScreened || !scan.Bounded(low, high)) {
    for (double c = low; c >= low && c <= high; c += kSearchStep) {
      x = c;
      double e = BaseCurrentLogError(d, p);
      if (!Completed) return 0;
      if (e < best) {
        best = e;
        bestValue = c;
      }
    }
    Completed = true;
    return bestValue;
  }
  // The same winner as the scan above, the first candidate of the smallest
  // error below 1e30, found with a few exact errors near the minimum. No
  // candidate can fault here.
  std::vector<double> candidates;
  candidates.reserve(count);
  // Candidates are built by the same repeated addition as the plain scan, so rounding gives the
  // same values and the same number of them.
  for (double c = low; c >= low && c <= high; c += kSearchStep) candidates.push_back(c);
  size_t index;
  if (!scan.Search(candidates, [this] { return CheckCancelled(); }, index, best)) return 0;
  Completed = true;
  // When no error is below 1e30, the plain scan would keep its initial low, and so does this.
  return best < 1e30 ? candidates[index] : low;
}

// Searches RE and then RB with the new RE, since both lower the same internal voltage and each
// optimum depends on the other. The window is centred anew on each pass, so a value can move
// further than 10 %: two passes can take 1 to 1.21. It stops at an improvement of 1 % or less.
void TBJTExtractDcParameters::RefineResistances(const TGummelData& d, TBJTParameters& p, bool searchBase) {
  double e = BaseCurrentLogError(d, p);
  double previous = e + 1, improvement = 10;
  while (Completed && e < previous && improvement > 1) {
    p.RE = SearchSeriesResistance("RE", d, p);
    if (!Completed) return;
    if (searchBase) {
      p.RB = SearchSeriesResistance("RB", d, p);
      if (!Completed) return;
    }
    previous = e;
    e = BaseCurrentLogError(d, p);
    improvement = PercentError(previous, e);
  }
}

// The order matters: IS and NF feed the beta step, the beta and leakage values feed the resistance
// errors, and the knee scan needs the resistances to find the internal voltage. Results go
// straight into Parameters, so a cancelled run keeps the steps already finished.
void TBJTExtractDcParameters::ExtractForward() {
  TBJTParameters& p = Parameters;
  p.VAF = EarlyVoltage(VafData);
  if (Completed) FitIdealDiodeTerm(ForwardData.V, ForwardData.LnMain, p.IS, p.NF);
  if (Completed) ExtractBeta(ForwardData, p);
  if (Completed) p.RC = ResistanceFromSlopes(RcData);
  if (Completed) p.RE = ResistanceFromSlopes(ReData);
  if (Completed) p.RB = ScanBaseResistance(ForwardData, p);
  if (Completed) RefineResistances(ForwardData, p, true);
  if (Completed) p.IKF = ScanKneeCurrent(ForwardData, p);
}

void TBJTExtractDcParameters::ExtractReverse() {
  TBJTParameters x = Exchanged(Parameters);
  x.VAF = EarlyVoltage(VarData);
  if (Completed) FitIdealDiodeTerm(ReverseData.V, ReverseData.LnMain, x.IS, x.NF);
  if (Completed) ExtractBeta(ReverseData, x);
  // In the exchanged set RE holds the real RC, so the RC measurement goes here and the RE
  // measurement into x.RC.
  if (Completed) x.RE = ResistanceFromSlopes(RcData);
  if (Completed) x.RC = ResistanceFromSlopes(ReData);
  if (Completed) x.RB = ScanBaseResistance(ReverseData, x);
  if (Completed) RefineResistances(ReverseData, x, true);
  if (Completed) x.IKF = ScanKneeCurrent(ReverseData, x);
  // Runs after a cancel too, so completed reverse steps are stored; the second exchange puts them
  // back under their own names.
  Parameters = Exchanged(x);
}

void TBJTExtractDcParameters::ExtractForwardAndReverse() {
  TBJTParameters& p = Parameters;
  p.VAF = EarlyVoltage(VafData);
  if (Completed) p.VAR = EarlyVoltage(VarData);
  double isForward = p.IS, isReverse = p.IS;
  if (Completed) FitIdealDiodeTerm(ForwardData.V, ForwardData.LnMain, isForward, p.NF);
  if (Completed) FitIdealDiodeTerm(ReverseData.V, ReverseData.LnMain, isReverse, p.NR);
  if (!Completed) return;
  // The model has one IS for both directions, so the two fits are averaged: 1e-16 and 3e-16 give
  // 2e-16. This must come before the beta steps, which both use it.
  p.IS = (isForward + isReverse) / 2;
  ExtractBeta(ForwardData, p);
  // Exchanges back after each step, so forward and reverse steps can alternate on p and each sees
  // the other's latest results.
  auto reverse = [&](auto step) {
    TBJTParameters x = Exchanged(p);
    step(x);
    p = Exchanged(x);
  };
  if (Completed) reverse([&](TBJTParameters& x) { ExtractBeta(ReverseData, x); });
  if (Completed) p.RC = ResistanceFromSlopes(RcData);
  if (Completed) p.RE = ResistanceFromSlopes(ReData);
  if (Completed) reverse([&](TBJTParameters& x) { x.RB = ScanBaseResistance(ReverseData, x); });
  if (Completed) reverse([&](TBJTParameters& x) { RefineResistances(ReverseData, x, true); });
  // RB is shared and has been settled on the reverse data, so the forward pass adjusts RE alone.
  if (Completed) RefineResistances(ForwardData, p, false);
  if (Completed) p.IKF = ScanKneeCurrent(ForwardData, p);
  if (Completed) reverse([&](TBJTParameters& x) { x.IKF = ScanKneeCurrent(ReverseData, x); });
}

double TBJTExtractDcParameters::MaxBeta() {
  Completed = false;
  double best = 0;
  for (double h : BetaData.HFE) {
    if (CheckCancelled()) return 100;
    best = std::max(best, h);
  }
  Completed = true;
  return best;
}

// Sums the squared relative errors of the calculated beta: 90 against a data-sheet 100 adds 0.01.
// The base current must be formed as in ComputeBetaCurve, or the plotted curve would not be the
// one fitted.
double TBJTExtractDcParameters::DataSheetBetaError(const TBJTParameters& p) {
  Completed = false;
  double sum = 0;
  for (size_t i = 0; i < BetaData.Ic.size(); ++i) {
    if (CheckCancelled()) return 0;
    double ic = BetaData.Ic[i], a = 1 + ic / p.IKF;
    double ib = ic / p.BF * a + p.ISE * CheckedPower(ic / p.IS * a, p.NF / p.NE);
    double r = CheckedDivide(ic, ib * BetaData.HFE[i]) - 1;
    sum += r * r;
  }
  Completed = true;
  return sum;
}

// Lifts the parameter by 10 %, then lowers it by a factor of 1.001 while the error falls. About 95
// steps bring it back to where it began, so a call can end above or below the old value. It ends
// on the first value that did not improve, and DataSheetError belongs to that value.
void TBJTExtractDcParameters::OptimizeDataSheetParameter(const std::string& name) {
  bool known = name == "BF" || name == "NE" || name == "ISE" || name == "IKF";
  double scratch = 0;
  // An unknown name works on a scratch value, since Slot would otherwise hand out RE.
  double& x = known ? Slot(Parameters, name) : scratch;
  x *= 1.1;
  double error = DataSheetError = DataSheetBetaError(Parameters);
  if (!Completed) return;
  // Twice the first error lets the first step run; an error of exactly 0 ends the loop at once.
  double limit = 2 * error;
  while (error < limit) {
    x /= 1.001;
    limit = error;
    error = DataSheetError = DataSheetBetaError(Parameters);
    if (!Completed) return;
  }
}

// Matches ln Ic of the forward data by raising RE in steps of 1e-4. The last value tried is the
// one that failed to improve, so one step is taken off; if 0.0002 is no better than 0.0001, the
// result is 0.0001.
double TBJTExtractDcParameters::ScanEmitterResistance() {
  TBJTParameters p = Parameters;
  double error = 0, previous = 1e30;
  for (p.RE = 0; error < previous;) {
    if (p.RE != 0) previous = error;
    p.RE += kSearchStep;
    error = CollectorCurrentLogError(ForwardData, p);
    if (!Completed) return 0;
  }
  return p.RE - kSearchStep;
}

// Needs the data-sheet voltage table in ForwardData and the beta table in BetaData. IS and NF come
// from the first and are then held, while BF starts at the highest listed beta. IKF, NE and ISE
// get fixed starting values and are tuned one after another.
void TBJTExtractDcParameters::ExtractFromDataSheet() {
  TBJTParameters& p = Parameters;
  FitIdealDiodeTerm(ForwardData.V, ForwardData.LnMain, p.IS, p.NF);
  if (Completed) p.BF = MaxBeta();
  struct Start {
    const char* name;
    double value;
  };
  for (Start s : {Start{"IKF", 10}, Start{"NE", 2.0}, Start{"ISE", 1e-8}}) {
    if (!Completed) return;
    Slot(p, s.name) = s.value;
    OptimizeDataSheetParameter(s.name);
  }
  if (!Completed) return;
  DataSheetError = DataSheetBetaError(p);
  double before;
  int passes = 0;
  // Each pass tunes the four in turn, because a change in one shifts the best value of the others.
  // A pass that raises the error ends the loop, and its values are kept.
  do {
    before = DataSheetError;
    for (const char* name : {"IKF", "BF", "NE", "ISE"}) {
      OptimizeDataSheetParameter(name);
      if (!Completed) return;
    }
  } while (DataSheetError <= before && ++passes < kMaxDataSheetPasses);
  // Comes last because the collector current it fits depends on IKF.
  p.RE = ScanEmitterResistance();
}
