/*
 * Searches the complex plane for the points where the determinant supplied by the host vanishes.
 * Run repeats one cycle: Strategy judges three trials, Left, Middle and Right, and picks a step;
 * MoveSet slides the set along the sorted trial list, or MakeTrial computes a new point. Evaluate
 * asks the host for the value there and divides out the roots already found, so that the search is
 * not drawn back to them. Insert then puts an ordinary trial into the set, while FoundRoot divides
 * the new root out of the older trials and rebuilds the set. Mode, LastGuess and Aberration carry
 * decisions from one cycle to the next.
 */
#include "PzRootSearch.h"
#include "ResultCodes.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
constexpr uint32_t kRootFlag = 0x2;
// Marks a real trial at which the search leaves the real axis for a complex pair. Neighbour walks
// skip it as they skip roots.
constexpr uint32_t kAliasFlag = 0x10;

// What the set encloses: nothing yet, a sign change between Left and Middle, one between Middle
// and Right, or a minimum of the magnitude. Run slides the set only in mdFree; in the other modes
// each step is a trial.
enum : int32_t { mdFree = 0, mdBracketLeft = 1, mdBracketRight = 2, mdExtremum = 3 };

// Step codes of the strategy: set moves below 7, trials from 7 on.
enum : int32_t {
  stShiftLeft = 2,
  stShiftRight = 3,
  stWidenLeft = 4,
  stWidenRight = 5,
  stFill = 6,
  stGuess = 7,
  stSplitLeft = 8,
  stSplitRight = 9,
  stMuller = 10,
  stExtremum = 11,
  stBracket = 12,
  stComplexStart = 13,
  stComplexGuess = 14,
};

// Where an evaluated trial went into the working set.
enum : int32_t {
  // Near: the trial replaced Left or Right and Middle stayed. Middle: it became Middle, coming
  // from that side of the old one. Far: it fell outside the set, which shifted towards it.
  inPlaced = 0,
  inNearLeft = 4,
  inMiddleLeft = 5,
  inFarLeft = 6,
  inNearRight = 7,
  inFarRight = 8,
  inMiddleRight = 9,
};

// Counts trials since the last root, not trials in all, because FoundRoot sets SinceRoot back to
// 0.
constexpr int32_t kIterationLimit = 200;
constexpr double kGuessSpan = 1e35;
constexpr double kSetSpan = 1e22;

// Amounts to |x - y| < reltol * |y| + abstol. With the root tolerances 1e-6 and 1e-5, a point
// within 0.00101 of a root at 1000 is near it, and so is one within 1e-5 of a root at 0.
bool NearTo(double x, double y, double abstol, double reltol) {
  return std::fabs(x - y) / (std::fabs(y) + abstol / reltol) < reltol;
}
}  // namespace

// One point tried. Raw is the determinant as the host gave it, Deflated the same value divided by
// the factors of the known roots; the search compares Deflated. Prev and Next do not own: the
// trials belong to Owned.
struct TPzTrial {
  TComplex S;
  TPzScaled Raw;
  TPzScaled Deflated;
  int32_t Number = 0;
  uint32_t Flags = 0;
  int32_t Multiplicity = 0;
  // How often a new point has been moved away from this trial. From 3 on, Evaluate accepts the
  // coincidence as a match instead of moving again.
  int32_t MoveCount = 0;
  TPzTrial* Prev = nullptr;
  TPzTrial* Next = nullptr;

  bool IsRoot() const { return Flags & kRootFlag; }
  bool IsAlias() const { return Flags & kAliasFlag; }
  bool IsComplex() const { return S.Imag != 0.0; }
  double Re() const { return S.Real; }
  // The sign of a real trial's deflated determinant.
  int32_t Sign() const { return PzSign(Deflated.M.Real); }
};

TPzRootSearch::TPzRootSearch(TPzSearchHost& host) : Host(host) {}
// Defined here, where TPzTrial is a complete type, because Owned deletes the trials.
TPzRootSearch::~TPzRootSearch() = default;

void TPzRootSearch::Reset() {
  Owned.clear();
  Head = Anchor = Left = Middle = Right = nullptr;
  Mode = mdFree;
  LastInsertion = RepeatCount = 0;
  LastGuess = 0.0;
  // Highest below lowest means that no guess has been made yet; Guess then starts at 0.
  HighestGuess = -1.0;
  LowestGuess = 1.0;
  Roots = SinceRoot = 0;
  Aberration = {};
  NextNumber = 1;
  StrategyErrorShown = false;
}

int32_t TPzRootSearch::Fail(const char* text) {
  Host.Report(TPzSearchHost::TReport::Failure, text);
  return rcInternalFailure;
}

int32_t TPzRootSearch::Run(int32_t maxRoots, std::vector<TPzRoot>& roots) {
  Reset();
  roots.clear();
  MaxRoots = maxRoots;
  do {
    int32_t step = Strategy();
    // Set moves cost no determinant, so they repeat until a trial is due. When a move runs off the
    // list, the walk has left its direction in LastGuess, and the guess that follows extends the
    // range on that side.
    while (step < stGuess && Mode == mdFree) {
      if (!MoveSet(step)) {
        step = stGuess;
        break;
      }
      step = Strategy();
    }
    ++SinceRoot;
    TComplex s;
    if (int32_t code = MakeTrial(step, s)) return code;
    TPzTrial* trial = nullptr;
    int32_t code = 0;
    switch (Evaluate(s, trial, code)) {
      case TOutcome::Failed: return code;
      case TOutcome::NewRoot: FoundRoot(trial, true); break;
      case TOutcome::RootAgain: FoundRoot(trial, false); break;
      case TOutcome::Alias:
        // With the alias alone in the set, the next Strategy answers stComplexStart and the search
        // leaves the axis above it.
        Left = Right = nullptr;
        Middle = trial;
        break;
      case TOutcome::Evaluated: Insert(trial); break;
    }
    if (Host.StopRequested()) {
      Host.Report(TPzSearchHost::TReport::Interrupted, "Pole-Zero analysis interrupted; " +
                                                           std::to_string(TrialCount()) + " trials, " +
                                                           std::to_string(Roots) + " roots");
      return rcPauseRequested;
    }
  } while (GoOn());

  // A determinant that vanishes wherever it is tried turns each trial into a root, so the count of
  // roots catches up with the trials. That is reported as a short instead of as a list of roots.
  if (Roots >= TrialCount()) {
    Host.Report(TPzSearchHost::TReport::Failure, "The input signal is shorted on the way to the output");
    return rcInputOutputShorted;
  }
  // The list is sorted by real part, and so are the results. A complex pair gives one entry, the
  // member with the positive imaginary part.
  for (const TPzTrial* p = Head; p; p = p->Next)
    if (p->IsRoot()) roots.push_back({p->S.Real, p->S.Imag, p->Multiplicity});
  // Reaching the limit is not an error: the roots found so far are still returned with rcOk.
  if (SinceRoot >= kIterationLimit)
    Host.Report(TPzSearchHost::TReport::IterationLimit,
                "Pole-zero iteration limit reached; giving up after " + std::to_string(TrialCount()) + " trials");
  return rcOk;
}

bool TPzRootSearch::GoOn() const {
  // The comparison is negated so that a range that is not a number also ends the search.
  if (!(HighestGuess - LowestGuess < kGuessSpan) || Roots >= MaxRoots || SinceRoot >= kIterationLimit) return false;
  return !(Mode == mdFree && Left && Right && !(std::fabs(Right->Re() - Left->Re()) < kSetSpan));
}

// --- neighbours and the working set

TPzTrial* TPzRootSearch::FromAnchor() {
  // Zero sends the next guess to the negative side, once a first guess has been made.
  LastGuess = 0.0;
  TPzTrial* p = Anchor;
  while (p && (p->IsRoot() || p->IsAlias())) p = p->Next;
  return p;
}

// The nearest usable trial to the left, or null. LastGuess is set even when one is found; it
// matters when the walk fails and Guess must go below the lowest point.
TPzTrial* TPzRootSearch::Before(const TPzTrial* trial) {
  LastGuess = -1.0;
  TPzTrial* p = trial->Prev;
  while (p && (p->IsRoot() || p->IsAlias())) p = p->Prev;
  return p;
}

TPzTrial* TPzRootSearch::After(const TPzTrial* trial) {
  LastGuess = 1.0;
  TPzTrial* p = trial->Next;
  while (p && (p->IsRoot() || p->IsAlias())) p = p->Next;
  return p;
}

// True when the slot that was to be filled got a trial. On false that slot stays null, and Insert
// can put the coming guess there.
bool TPzRootSearch::MoveSet(int32_t step) {
  switch (step) {
    case stShiftLeft:
      Right = Middle;
      Middle = Left;
      Left = Middle ? Before(Middle) : nullptr;
      return Left;
    case stShiftRight: {
      TPzTrial* oldRight = Right;
      Left = Middle;
      Middle = Right;
      Right = oldRight ? After(oldRight) : nullptr;
      return Right;
    }
    // Middle stays and the outer trial moves one further out, whereas a shift moves all three
    // slots.
    case stWidenLeft: Left = Left ? Before(Left) : nullptr; return Left;
    case stWidenRight: Right = Right ? After(Right) : nullptr; return Right;
    case stFill:
      // Fills one slot a call, Middle first because the other two are found from it; Strategy asks
      // again until the set is full.
      if (!Middle) return (Middle = FromAnchor());
      if (!Right) return (Right = After(Middle));
      return (Left = Before(Middle));
    default: return false;
  }
}

// After a root the deflated values have changed, so an earlier bracket or minimum no longer holds.
// The set starts afresh at the anchor.
void TPzRootSearch::RebuildSet() {
  Mode = mdFree;
  RepeatCount = 0;
  Middle = FromAnchor();
  Left = Middle ? Before(Middle) : nullptr;
  Right = Middle ? After(Middle) : nullptr;
}

int32_t TPzRootSearch::Strategy() {
  // The off-axis cases come first: the sign and slope tests below make sense for real trials
  // alone.
  if (Middle && Middle->IsAlias()) {
    Mode = mdFree;
    return stComplexStart;
  }
  if (Left && Left->IsComplex()) {
    Mode = mdFree;
    return Middle && Right ? stMuller : stComplexGuess;
  }
  if (!Left || !Middle || !Right) {
    Mode = mdFree;
    return stFill;
  }
  int32_t mode = mdFree, step = 0;
  // A sign change beats any slope. If both halves have one, the left is taken.
  if (Left->Sign() != Middle->Sign()) {
    mode = mdBracketLeft;
    step = stBracket;
  } else if (Middle->Sign() != Right->Sign()) {
    mode = mdBracketRight;
    step = stBracket;
  } else {
    const TPzScaled d0 = PzSub(Middle->Deflated, Left->Deflated);
    const TPzScaled d1 = PzSub(Right->Deflated, Middle->Deflated);
    const int32_t s0 = PzSign(d0.M.Real), s1 = PzSign(d1.M.Real), sm = Middle->Sign();
    // A minimum is being closed in on. If the slopes no longer differ in sign, the side with the
    // larger change is split.
    if (Mode != mdFree) {
      mode = mdExtremum;
      if (s0 != s1) step = stExtremum;
      else if (d1.E < d0.E || (d1.E == d0.E && std::fabs(d1.M.Real) < std::fabs(d0.M.Real))) step = stSplitLeft;
      else step = stSplitRight;
    } else {
      const int32_t widen = Middle->Re() - Left->Re() <= Right->Re() - Middle->Re() ? stWidenLeft : stWidenRight;
      // Both differences lie more than ten binary orders below the values they come from, under
      // about a thousandth, so their signs say little and the set is widened.
      const bool flat = d0.E + 10 < Left->Deflated.E && d0.E + 10 < Middle->Deflated.E &&
                        d1.E + 10 < Middle->Deflated.E && d1.E + 10 < Right->Deflated.E;
      if (flat) {
        step = widen;
      } else if (s0 == -s1) {  // opposite slopes, or both flat: an extremum
        // Values 3, 1, 2 fall and then rise above the axis: a minimum of the magnitude, worth
        // closing in on. Values 1, 3, 2 have a maximum there, so the set widens past it.
        if (s0 == -sm && s0 != 0) {
          mode = mdExtremum;  // |f| has a minimum near the middle
          step = stExtremum;
        } else {
          step = widen;
        }
      } else if (s0 == 0) {
        step = stWidenLeft;
      } else if (s1 == 0) {
        step = stWidenRight;
      } else {
        // Moves towards the smaller magnitude: for 1, 2, 3 the slope has the sign of the value, so
        // the set shifts left.
        step = s0 == sm ? stShiftLeft : stShiftRight;
      }
    }
    // The same insertion over and over: the estimates creep up on one side,
    // so split the interval instead.
    if (RepeatCount >= 3 && mode == Mode && mode != mdFree) {
      // Both insertions leave Left in place while the set closes in from the right, so a trial
      // between Left and Middle is what can move the stale end.
      if (LastInsertion == inMiddleLeft || LastInsertion == inNearRight) {
        step = stSplitLeft;
      } else if (LastInsertion == inMiddleRight || LastInsertion == inNearLeft) {
        step = stSplitRight;
      } else if (!StrategyErrorShown) {
        StrategyErrorShown = true;
        Host.ShowStrategyError("Error in function CKTpzStrat, old version would have called abort()!");
      }
      RepeatCount = 0;
    }
  }
  // Stored last, since the tests above compare the new mode with the old one.
  Mode = mode;
  return step;
}

void TPzRootSearch::Insert(TPzTrial* t) {
  int32_t code = inPlaced;
  const double x = t->Re();
  // Complex trials have no order along the axis. The set becomes a history instead, with the
  // newest in Left and the oldest in Right, as MullerStep expects.
  if (t->IsComplex()) {
    Right = Middle;
    Middle = Left;
    Left = t;
  } else if (!Middle) {
    Middle = t;
  } else if (!Right && x > Middle->Re()) {
    Right = t;
  } else if (!Left) {
    Left = t;
  } else if (t->IsAlias()) {
    Middle = t;
  } else if (x < Left->Re()) {
    Right = Middle;
    Middle = Left;
    Left = t;
    code = inFarLeft;
  } else if (Right && x >= Right->Re()) {
    Left = Middle;
    Middle = Right;
    Right = t;
    code = inFarRight;
  } else {
    const bool smaller =
        t->Deflated.E < Middle->Deflated.E ||
        (t->Deflated.E == Middle->Deflated.E && std::fabs(t->Deflated.M.Real) < std::fabs(Middle->Deflated.M.Real));
    // While closing in, Middle keeps the smallest magnitude of the inner trials; a larger one only
    // pulls in the end on its side. In free mode the new trial takes the middle regardless.
    const bool takesMiddle = Mode == mdFree || smaller;
    if (x >= Middle->Re()) {
      if (takesMiddle) {
        Left = Middle;
        Middle = t;
        code = inMiddleRight;
      } else {
        Right = t;
        code = inNearRight;
      }
    } else if (takesMiddle) {
      Right = Middle;
      Middle = t;
      code = inMiddleLeft;
    } else {
      Left = t;
      code = inNearLeft;
    }
  }
  // The count reaches 3 at the earliest with the fourth insertion of one kind in a row, and
  // Strategy then splits the interval.
  if (Mode != mdFree && code == LastInsertion) ++RepeatCount;
  else RepeatCount = 0;
  LastInsertion = code;
}

// --- trials

int32_t TPzRootSearch::MakeTrial(int32_t step, TComplex& s) {
  switch (step) {
    case stGuess: s = {Guess(), 0.0}; return rcOk;
    // A third of the way from Middle towards Left: with Left at 0 and Middle at 3 the trial is at
    // 2.
    case stSplitLeft: s = {(2.0 * Middle->Re() + Left->Re()) / 3.0, 0.0}; return rcOk;
    case stSplitRight: s = {(2.0 * Middle->Re() + Right->Re()) / 3.0, 0.0}; return rcOk;
    case stMuller: s = MullerStep(); return rcOk;
    case stExtremum:
    case stBracket: {
      double x = 0.0;
      if (int32_t code = ParabolaStep(x)) return code;
      s = {x, 0.0};
      return rcOk;
    }
    case stComplexStart: {
      // The height above the axis is the distance ParabolaStep estimated, unless there is none or
      // it is tiny; then 10000 serves.
      const bool offset = !Aberration.IsZero() && Aberration.E >= -9;
      s = {Middle->Re(), offset ? Aberration.RealValue() : 10000.0};
      return rcOk;
    }
    // After stComplexStart the alias stands in Right, so the second complex trial goes to 1e12.
    // Insert then pushes the alias out, Right is empty and the third goes to 1e8. With three
    // complex trials, stMuller takes over.
    case stComplexGuess: s = {Left->Re(), Right ? 1e12 : 1e8}; return rcOk;
    default: return Fail("Step type unkown");
  }
}

// Starts at 0, then steps outwards by decades on the side LastGuess names: 1, 10, 100 to the right
// or -1, -10, -100 to the left.
double TPzRootSearch::Guess() {
  double x;
  if (HighestGuess < LowestGuess) x = 0.0;
  else if (LastGuess > 0.0) x = HighestGuess > 0.0 ? 10.0 * HighestGuess : 1.0;
  else x = LowestGuess < 0.0 ? 10.0 * LowestGuess : -1.0;
  LastGuess = x;
  HighestGuess = std::max(HighestGuess, x);
  LowestGuess = std::min(LowestGuess, x);
  return x;
}

// Fits a complex parabola through the three trials and steps from Left, the newest, to the nearer
// of its roots.
TComplex TPzRootSearch::MullerStep() const {
  const TPzTrial* set[3] = {Left, Middle, Right};
  // One common exponent for the three values, kept near the largest so that
  // the largest keeps its digits.
  int32_t sum = 0, count = 0, largest = INT_MIN;
  for (const TPzTrial* t : set)
    if (!t->Deflated.IsZero()) {
      sum += t->Deflated.E;
      ++count;
      largest = std::max(largest, t->Deflated.E);
    }
  int32_t base = count ? sum / count : 0;
  // Exponents 100, 0 and 0 average 33; the base is raised to 50, so the values are scaled by 50,
  // -50 and -50 and the largest stays within range of a double.
  if (count && base < largest - 50) base = largest - 50;
  TComplex f[3];
  for (int i = 0; i < 3; ++i) {
    const TPzScaled& d = set[i]->Deflated;
    const int32_t shift = d.E - base;
    if (!d.IsZero() && shift >= -90) f[i] = {std::ldexp(d.M.Real, shift), std::ldexp(d.M.Imag, shift)};
  }
  auto add = [](TComplex a, TComplex b) { return TComplex{a.Real + b.Real, a.Imag + b.Imag}; };
  auto sub = [](TComplex a, TComplex b) { return TComplex{a.Real - b.Real, a.Imag - b.Imag}; };
  const TComplex l = Left->S, m = Middle->S, r = Right->S, one{1.0, 0.0};
  const TComplex lm = sub(l, m), mr = sub(m, r);
  const TComplex fallback = add(l, lm);  // a step on when the parabola says nothing
  // Middle and Right coincide, and the ratio below would divide by zero.
  if (mr.Real == 0.0 && mr.Imag == 0.0) return fallback;
  const TComplex q = PzDivC(lm, mr), q1 = add(q, one), qq = PzMulC(q, q);
  TComplex alpha = add(sub(PzMulC(q, f[0]), PzMulC(PzMulC(q, q1), f[1])), PzMulC(qq, f[2]));
  TComplex beta = add(sub(PzMulC(add(q, q1), f[0]), PzMulC(PzMulC(q1, q1), f[1])), PzMulC(qq, f[2]));
  TComplex gamma = PzMulC(q1, f[0]);
  const double biggest = std::max({std::fabs(alpha.Real), std::fabs(alpha.Imag), std::fabs(beta.Real),
                                   std::fabs(beta.Imag), std::fabs(gamma.Real), std::fabs(gamma.Imag)});
  // The step is a ratio in which a common factor of the three coefficients cancels, so scaling
  // them down does not move the result and keeps the squares below from overflowing.
  if (biggest > 1.0 && std::isfinite(biggest)) {
    int32_t shift = 0;
    std::frexp(biggest, &shift);
    for (TComplex* z : {&alpha, &beta, &gamma}) *z = {std::ldexp(z->Real, -shift), std::ldexp(z->Imag, -shift)};
  }
  const TComplex four{4.0, 0.0};
  const TComplex d = PzSqrt(sub(PzMulC(beta, beta), PzMulC(four, PzMulC(alpha, gamma))));
  // Of the two signs this one gives the larger denominator, hence the shorter step, and avoids
  // cancellation between beta and the root.
  const TComplex denominator = beta.Real * d.Real + beta.Imag * d.Imag > 0.0 ? add(beta, d) : sub(beta, d);
  if (denominator.Real == 0.0 && denominator.Imag == 0.0) return fallback;
  const TComplex s = add(l, PzMulC(lm, PzDivC({-2.0 * gamma.Real, -2.0 * gamma.Imag}, denominator)));
  return std::isfinite(s.Real) && std::isfinite(s.Imag) ? s : fallback;
}

// Zero of the parabola through three real trials in ascending order. For x*x - 1 at 0, 2 and 4 the
// slopes are 2 and 6 and k is 2; then b = 2, c = 3 and root = 3, which gives x1 = 1 and x2 = -1.
// Only 1 lies in the interval and is taken.
int32_t TPzRootSearch::ParabolaStep(double& x) {
  const double l = Left->Re(), m = Middle->Re(), r = Right->Re();
  auto real = [](const TPzScaled& v) { return TPzScaled{{v.M.Real, 0.0}, v.E}; };
  const TPzScaled fl = real(Left->Deflated), fm = real(Middle->Deflated), fr = real(Right->Deflated);
  const TPzScaled s1 = PzDiv(PzSub(fm, fl), PzScaledReal(m - l));
  const TPzScaled s2 = PzDiv(PzSub(fr, fm), PzScaledReal(r - m));
  const TPzScaled k = PzDiv(PzSub(s2, s1), PzScaledReal((r - l) / 2.0));
  // A curvature more than 40 binary orders below both slopes is lost in them, and the curve is
  // treated as a straight line.
  const bool curved = !k.IsZero() && ((!s1.IsZero() && k.E >= s1.E - 40) || (!s2.IsZero() && k.E >= s2.E - 40));
  if (curved) {
    const double b = PzDiv(s1, k).RealValue() + (m - l) / 2.0;
    const double c = 2.0 * PzDiv(fm, k).RealValue();  // 2 f(M) / k
    double disc = b * b - c;
    // For x*x + 4 with Middle at 0, b is 0 and c is 4, so Aberration becomes 2, the height of the
    // pair at 2i. The first estimate stands until a root is found.
    if (disc < 0.0) {
      // The parabola stays clear of the axis: the minimum may hide a
      // complex pair that far off the axis.
      if (Aberration.IsZero()) Aberration = PzScaledReal(std::sqrt(-disc));
      disc = 0.0;
    }
    // Adding the square root with the sign of b avoids cancellation; the other zero follows from
    // the product of the two, which is c.
    const double root = b + PzSign(b) * std::sqrt(disc);
    const double x1 = root == 0.0 ? m : m - c / root;
    const double x2 = m - root;
    const bool in1 = l <= x1 && x1 <= r, in2 = l <= x2 && x2 <= r;
    if (!in1 && !in2) {
      if (Mode == mdBracketLeft) x = (l + m) / 2.0;
      else if (Mode == mdBracketRight) x = (m + r) / 2.0;
      else if (Mode == mdExtremum) x = (m + (std::fabs(x1 - m) <= std::fabs(x2 - m) ? x1 : x2)) / 2.0;
      else return Fail("Lost numerical stability");
    } else if (in1 && in2) {
      // Either branch picks the right-hand one of the two zeros.
      x = b > 0.0 ? x1 : x2;
    } else {
      x = in1 ? x1 : x2;
    }
  } else {
    const TPzScaled& slope = s1.IsZero() ? s2 : s1;
    x = slope.IsZero() ? m : m - PzDiv(fm, slope).RealValue();
  }
  switch (Mode) {
    case mdBracketLeft:
      // Keeps the trial inside the half with the sign change. The negated test also catches a
      // value that is not a number.
      if (!(l <= x && x <= m)) x = (l + m) / 2.0;
      break;
    case mdBracketRight:
      if (!(m <= x && x <= r)) x = (m + r) / 2.0;
      break;
    case mdExtremum:
      // A trial on Middle itself would bring nothing new. With the set at 0, 2 and 4 the centre is
      // Middle too, so the trial goes to 1 or 3, depending on the last insertion.
      if (!(l < x && x < r && x != m)) {
        const double middle = (l + r) / 2.0;
        if (middle != m) x = middle;
        else if (LastInsertion == inMiddleLeft || LastInsertion == inNearRight) x = (l + m) / 2.0;
        else x = (m + r) / 2.0;
      }
      break;
    default: break;
  }
  return rcOk;
}

// --- evaluation

TPzTrial* TPzRootSearch::NewTrial(const TComplex& s) {
  // Trials live here until Reset, even after Drop has unlinked them, so pointers to them stay
  // valid during a run.
  Owned.push_back(std::make_unique<TPzTrial>());
  TPzTrial* t = Owned.back().get();
  t->S = s;
  return t;
}

// Keeps the list in the order that Evaluate determined; a null predecessor puts the trial at the
// head.
void TPzRootSearch::Link(TPzTrial* trial, TPzTrial* after) {
  trial->Number = NextNumber++;
  if (!Head) {
    Head = Anchor = trial;
    return;
  }
  if (!after) {
    trial->Next = Head;
    Head->Prev = trial;
    Head = trial;
    return;
  }
  trial->Prev = after;
  trial->Next = after->Next;
  if (after->Next) after->Next->Prev = trial;
  after->Next = trial;
}

void TPzRootSearch::Drop(TPzTrial* trial) {
  // The anchor must stay on a linked trial, because RebuildSet starts its walk there.
  if (trial == Anchor) Anchor = trial->Next ? trial->Next : trial->Prev;
  if (trial->Prev) trial->Prev->Next = trial->Next;
  else Head = trial->Next;
  if (trial->Next) trial->Next->Prev = trial->Prev;
  trial->Prev = trial->Next = nullptr;
  for (TPzTrial** slot : {&Left, &Middle, &Right})
    if (*slot == trial) *slot = nullptr;
}

// Proposes another real part for a point that fell on a known trial. False means that a gap beside
// it is too narrow to move into, and the caller then treats the point as a match.
bool TPzRootSearch::MoveAside(TComplex& s, const TPzTrial* near, double abstol, double reltol) const {
  // Moved to the middle of a gap beside the working set's middle trial (or
  // beside the trial it fell on when the set has none).
  const TPzTrial* m = Middle ? Middle : near;
  double left = m->Re(), right = m->Re();
  const double margin = m->IsRoot() ? 1e-6 * std::fabs(m->Re()) + 1e-5 : 0.0;
  // When a half is bracketed, the candidate on the other side stays at Middle, a gap of zero, and
  // so cannot win the choice below.
  if (Mode != mdBracketRight) {
    const double x = m->Re() - margin;
    // Without a neighbour a distant one is assumed: from 5 the left candidate is (5 - 60) / 2 =
    // -27.5 and the right one 32.5.
    left = m->Prev ? (x + m->Prev->Re()) / 2.0 : (x - 10.0 * (std::fabs(x) + 1.0)) / 2.0;
  }
  if (Mode != mdBracketLeft) {
    const double y = m->Re() + margin;
    right = m->Next ? (y + m->Next->Re()) / 2.0 : (y + 10.0 * (std::fabs(y) + 1.0)) / 2.0;
  }
  if ((m->Prev && NearTo(left, m->Prev->Re(), abstol, reltol)) ||
      (m->Next && NearTo(right, m->Next->Re(), abstol, reltol)))
    return false;
  s.Real = Mode != mdBracketRight && right - m->Re() < m->Re() - left ? left : right;
  return true;
}

TPzRootSearch::TOutcome TPzRootSearch::Evaluate(TComplex s, TPzTrial*& trial, int32_t& code) {
  // Roots off the axis are taken as conjugate pairs, so the upper half plane is enough.
  s.Imag = std::fabs(s.Imag);
  TPzTrial* after = nullptr;
  TPzTrial* match = nullptr;
  TPzScaled product = PzScaledReal(1.0);
  // A moved point needs a second walk, since its place in the list and the product of root factors
  // depend on it. It is moved once at most.
  for (bool moved = false;;) {
    after = match = nullptr;
    product = PzScaledReal(1.0);
    bool again = false;
    for (TPzTrial* p = Head; p; p = p->Next) {
      const TComplex d{p->S.Real - s.Real, p->S.Imag - s.Imag};
      // Ends as the last trial that sorts before the point, by real part and then by imaginary
      // part; Link inserts behind it.
      if (d.Real < 0.0 || (d.Real == 0.0 && d.Imag < 0.0)) after = p;
      const double abstol = p->IsRoot() ? 1e-5 : 1e-20, reltol = p->IsRoot() ? 1e-6 : 1e-12;
      if (d.Imag == 0.0 && NearTo(s.Real, p->S.Real, abstol, reltol)) {
        if (moved || p->MoveCount >= 3 || !MoveAside(s, p, abstol, reltol)) {
          p->MoveCount = 0;
          match = p;
        } else {
          ++p->MoveCount;
          again = true;
        }
        break;
      }
      if (Mode == mdFree) p->MoveCount = 0;
      if (p->IsRoot()) {
        // For a real point and a complex root the squared distance covers the whole pair: from 3
        // to 1 + 2i it is 4 + 4 = 8, the product of both factors.
        const TPzScaled factor = d.Imag != 0.0 ? PzScaledReal(d.Real * d.Real + d.Imag * d.Imag) : PzScaled(d);
        for (int32_t i = 0; i < p->Multiplicity; ++i) product = PzMul(product, factor);
      }
    }
    if (!again) break;
    moved = true;
  }

  if (match) {
    if (match->IsRoot()) {
      ++match->Multiplicity;
      trial = match;
      return TOutcome::RootAgain;
    }
    // The search for a minimum has settled on a point where the parabola stays clear of the axis,
    // so this is the foot of a complex pair and not a root.
    if (Mode == mdExtremum && !Aberration.IsZero() && Aberration.E >= -9) {
      match->Flags |= kAliasFlag;
      trial = match;
      return TOutcome::Alias;
    }
  }
  trial = NewTrial(s);
  bool root = match != nullptr;  // as close as the search gets
  if (!root) {
    TComplex mantissa;
    int32_t exponent = 0;
    const int32_t result = Host.Determinant(s, mantissa, exponent);
    // A singular matrix is the very thing sought, so this result code counts as success.
    if (result == rcSingularMatrix || (result == rcOk && mantissa.Real == 0.0 && mantissa.Imag == 0.0)) {
      root = true;
    } else if (result != 0) {
      code = result;
      return TOutcome::Failed;
    } else {
      trial->Raw = TPzScaled{mantissa, exponent};
      PzNormalise(trial->Raw);
      trial->Deflated = PzDiv(trial->Raw, product);
    }
  }
  if (root) trial->Flags = kRootFlag;
  // Linked only now, so a trial whose determinant failed does not enter the list.
  Link(trial, after);
  return root ? TOutcome::NewRoot : TOutcome::Evaluated;
}

void TPzRootSearch::FoundRoot(TPzTrial* root, bool isNew) {
  Roots += root->IsComplex() ? 2 : 1;
  if (isNew) root->Multiplicity = 1;
  for (TPzTrial* p = Head; p;) {
    // Read before Drop, which clears the links of the trial.
    TPzTrial* next = p->Next;
    if (!p->IsRoot()) {
      const TComplex d{root->S.Real - p->S.Real, root->S.Imag - p->S.Imag};
      // For real trials this is the factor Evaluate uses, so old and new values stay comparable.
      const TComplex divisor = root->IsComplex() ? TComplex{d.Real * d.Real + d.Imag * d.Imag, 0.0} : d;
      if (d.Real == 0.0 && d.Imag == 0.0) {
        // The trial the root was matched on is that root: kept, it would
        // lead the search back and count the root twice.
        Drop(p);
      } else if (divisor.Real != 0.0) {
        // For a real root at 0 the limit below drops trials less than 1 away, and for one at 1000
        // those less than 6 away. Complex trials go whatever their distance; the rest lose their
        // alias mark and can be used again.
        p->Deflated = PzDiv(p->Deflated, PzScaled(divisor));
        // Trials next to the root would only lead back to it.
        if (p->IsComplex() || std::fabs(divisor.Real / (std::fabs(root->S.Real) + 200.0)) < 0.005) Drop(p);
        else p->Flags &= ~kAliasFlag;
      }
    }
    p = next;
  }
  SinceRoot = 0;
  // A new part of the search: the next minimum brings its own offset.
  Aberration = {};
  // Comes last, when the trials have their new values and the dropped ones are out of the list.
  RebuildSet();
}
