/*
 * Maps the elements of one vector to new elements for the functions of vector expressions.
 * FindFunction hands out a record of the static table; the record's routine takes the argument as
 * TElements and returns fresh TElements, or nothing when it refuses the input. Elements travel in
 * Real or in Cx, as the Complex flag says. Interpolate and Derivative also go through FindScales
 * to the scale of the argument's plot and that of the current plot. Angle units and polynomial
 * degrees come from user variables read at the time of the call, so the same expression can give
 * other values after a setting changes.
 */
#include "VectorFunctions.h"

#include <strings.h>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "EngineHooks.h"
#include "EngineRandom.h"
#include "Plots.h"
#include "PolynomialFit.h"
#include "Variables.h"
#include "ControlText.h"

namespace vexpr {
namespace {

constexpr double kPi = 3.141592653589793;

using TResult = std::optional<TElements>;

using control_text::ErrorLine;
// Returns the empty result so that a routine can report and refuse in one return statement; one
// bad element thus drops the whole vector.
TResult OutOfRangeResult(const char* what) {
  ErrorLine(std::string("Error: argument out of range for ") + what);
  return std::nullopt;
}

bool Degrees() { return Variables().PhaseInDegrees; }
// Results of phase and atan leave through here: with degrees on, atan of 1 is 0.785 radians and
// comes out as 45. AngleIn is the inverse for the arguments of sin, cos and tan.
double AngleOut(double radians) { return Degrees() ? radians * 180.0 / kPi : radians; }
double AngleIn(double angle) { return Degrees() ? angle * kPi / 180.0 : angle; }
double Magnitude(TComplex z) { return std::sqrt(z.Real * z.Real + z.Imag * z.Imag); }

// Sizes and zeroes Real only, leaving Cx empty and Source null. Length must stay equal to the size
// of the filled vector, because the loops index by Length.
TElements Real(int length) {
  TElements e;
  e.Length = length;
  e.Real.assign(length, 0.0);
  return e;
}
// The complex counterpart of Real: only Cx is filled, and the flag is set so that later routines
// read the right vector.
TElements Complex(int length) {
  TElements e;
  e.Complex = true;
  e.Length = length;
  e.Cx.assign(length, TComplex{});
  return e;
}

// Element-wise maps: one rule for real elements, one for complex ones; a rule
// answering false has written nothing and stops with the function's message.
template <double (*RealRule)(double), double (*ComplexRule)(TComplex)>
TResult ToReal(const TElements& in) {
  // The result is real even for complex input. The two rules are template arguments, so each pair
  // becomes a plain function that fits TVectorRoutine and can stand in the table.
  TElements out = Real(in.Length);
  for (int i = 0; i < in.Length; i++) out.Real[i] = in.Complex ? ComplexRule(in.Cx[i]) : RealRule(in.Real[i]);
  return out;
}

double Abs(double x) { return std::fabs(x); }
// The real rule of phase: a real element gets 0 even when it is negative, whereas the complex
// element (-1, 0) gets pi, or 180 in degrees.
double Zero(double) { return 0.0; }
double Same(double x) { return x; }
// atan2 takes both signs into account, so the angle covers the full circle from -pi to pi, and (0,
// 0) gives 0 rather than a division by zero.
double Phase(TComplex z) { return AngleOut(std::atan2(z.Imag, z.Real)); }
double RealPart(TComplex z) { return z.Real; }
double ImagPart(TComplex z) { return z.Imag; }
double ArcTangent(double x) { return AngleOut(std::atan(x)); }
// Only the real part of a complex element enters the arc tangent; the imaginary part is dropped
// and the result is real.
double ArcTangentOfReal(TComplex z) { return ArcTangent(z.Real); }
double Positive(double x) { return x > 0 ? 1.0 : 0.0; }
double PositiveReal(TComplex z) { return Positive(z.Real); }

// Multiplying by j turns (a, b) into (-b, a): (3, 4) becomes (-4, 3), and the real element 2
// becomes (0, 2). The result is therefore complex for real input too.
TResult TimesJ(const TElements& in) {
  TElements out = Complex(in.Length);
  for (int i = 0; i < in.Length; i++)
    out.Cx[i] = in.Complex ? TComplex{-in.Cx[i].Imag, in.Cx[i].Real} : TComplex{0.0, in.Real[i]};
  return out;
}

TResult Decibels(const TElements& in) {
  TElements out = Real(in.Length);
  for (int i = 0; i < in.Length; i++) {
    // A complex element counts by its magnitude, but a real one is taken with its sign, so a
    // negative real is refused along with 0. A value of 10 gives 20.
    const double m = in.Complex ? Magnitude(in.Cx[i]) : in.Real[i];
    if (m <= 0) return OutOfRangeResult("db");
    out.Real[i] = 20.0 * std::log10(m);
  }
  return out;
}

// The complex logarithm keeps the angle in radians whatever the base.
template <double (*Log)(double)>
TResult Logarithm(const TElements& in, const char* name) {
  if (!in.Complex) {
    TElements out = Real(in.Length);
    for (int i = 0; i < in.Length; i++) {
      // A negative real is refused rather than promoted to a complex result, unlike in SquareRoot.
      // Zero passes this test and becomes minus infinity in the next line, without a message.
      if (in.Real[i] < 0) return OutOfRangeResult(name);
      out.Real[i] = in.Real[i] == 0 ? -HUGE_VAL : Log(in.Real[i]);
    }
    return out;
  }
  TElements out = Complex(in.Length);
  for (int i = 0; i < in.Length; i++) {
    const double m = Magnitude(in.Cx[i]);
    // The logarithm of the magnitude is the real part and the angle the imaginary one: for base
    // 10, (-10, 0) gives (1, pi). A zero element has no angle, so its imaginary part is set to 0.
    out.Cx[i] = m == 0 ? TComplex{-HUGE_VAL, 0.0} : TComplex{Log(m), std::atan2(in.Cx[i].Imag, in.Cx[i].Real)};
  }
  return out;
}
double Log10(double x) { return std::log10(x); }
double LogE(double x) { return std::log(x); }
TResult CommonLog(const TElements& in) { return Logarithm<Log10>(in, "log"); }
TResult NaturalLog(const TElements& in) { return Logarithm<LogE>(in, "ln"); }

TResult Exponential(const TElements& in) {
  if (!in.Complex) {
    TElements out = Real(in.Length);
    for (int i = 0; i < in.Length; i++) out.Real[i] = std::exp(in.Real[i]);
    return out;
  }
  TElements out = Complex(in.Length);
  for (int i = 0; i < in.Length; i++) {
    // The real part sets the magnitude and the imaginary part the angle, which is taken as radians
    // here; the degrees setting has no effect on exp.
    const double m = std::exp(in.Cx[i].Real);
    out.Cx[i] = {m * std::cos(in.Cx[i].Imag), m * std::sin(in.Cx[i].Imag)};
  }
  return out;
}

// The principal root: its real part is never negative, so a waveform's root
// keeps its sign where the imaginary part crosses 0.
TComplex ComplexRoot(TComplex z) {
  const double re = z.Real, im = z.Imag, m = Magnitude(z);
  if (re == 0) {
    if (im == 0) return {};
    // On the imaginary axis both parts of the root have the same size: (0, 8) gives (2, 2) and (0,
    // -8) gives (2, -2).
    const double r = std::sqrt(std::fabs(im) / 2);
    return {r, im > 0 ? r : -r};
  }
  if (im == 0) return re > 0 ? TComplex{std::sqrt(re), 0.0} : TComplex{0.0, std::sqrt(-re)};
  if (re > 0) {
    // With a positive real part, m + re adds two positive numbers and loses no digits, and the
    // other part follows from im = 2 * r * i. For (3, 4), m is 5, r is 2 and the root is (2, 1).
    const double r = std::sqrt((m + re) / 2);
    return {r, im / (2 * r)};
  }
  // With a negative real part, m - re is the sum without cancellation, so the imaginary part is
  // computed first. It takes the sign of im, which makes the quotient below positive: (-3, 4)
  // gives i = 2 and the root (1, 2).
  const double i = im > 0 ? std::sqrt((m - re) / 2) : -std::sqrt((m - re) / 2);
  return {im / (2 * i), i};
}

TResult SquareRoot(const TElements& in) {
  bool negative = false;
  // One negative element makes the whole result complex, as a vector can't mix both kinds: 4 and
  // -9 become (2, 0) and (0, 3). Complex input skips the scan.
  for (int i = 0; !in.Complex && i < in.Length; i++) negative = negative || in.Real[i] < 0;
  if (!in.Complex && !negative) {
    TElements out = Real(in.Length);
    for (int i = 0; i < in.Length; i++) out.Real[i] = std::sqrt(in.Real[i]);
    return out;
  }
  TElements out = Complex(in.Length);
  for (int i = 0; i < in.Length; i++) out.Cx[i] = ComplexRoot(in.Complex ? in.Cx[i] : TComplex{in.Real[i], 0.0});
  return out;
}

// Expects radians, as does ComplexCosine; the callers convert with InDegrees first. With a zero
// imaginary part cosh is 1 and sinh is 0, so the result falls back to the real sine.
TComplex ComplexSine(TComplex z) {
  return {std::sin(z.Real) * std::cosh(z.Imag), std::cos(z.Real) * std::sinh(z.Imag)};
}
TComplex ComplexCosine(TComplex z) {
  return {std::cos(z.Real) * std::cosh(z.Imag), -std::sin(z.Real) * std::sinh(z.Imag)};
}
// Scales both parts by the same factor, since the complex number as a whole is the angle. Without
// the degrees setting it changes nothing.
TComplex InDegrees(TComplex z) { return {AngleIn(z.Real), AngleIn(z.Imag)}; }

// Converts the angle once, before the rule is applied, so the rules themselves deal in radians
// only.
template <double (*RealRule)(double), TComplex (*ComplexRule)(TComplex)>
TResult Trigonometric(const TElements& in) {
  if (!in.Complex) {
    TElements out = Real(in.Length);
    for (int i = 0; i < in.Length; i++) out.Real[i] = RealRule(AngleIn(in.Real[i]));
    return out;
  }
  TElements out = Complex(in.Length);
  for (int i = 0; i < in.Length; i++) out.Cx[i] = ComplexRule(InDegrees(in.Cx[i]));
  return out;
}
double Sine(double x) { return std::sin(x); }
double Cosine(double x) { return std::cos(x); }

// The complex quotient scaled by the larger part of the divisor.
TComplex Divide(TComplex a, TComplex b) {
  // Dividing by the larger part keeps t within -1 to 1 and avoids squaring the divisor, which
  // could overflow. For (3, 1) by (2, 1), t is 0.5 and s is 2.5, giving (1.4, -0.2).
  if (std::fabs(b.Real) > std::fabs(b.Imag)) {
    const double t = b.Imag / b.Real, s = b.Real + t * b.Imag;
    return {(a.Real + t * a.Imag) / s, (a.Imag - t * a.Real) / s};
  }
  const double t = b.Real / b.Imag, s = b.Imag + t * b.Real;
  return {(t * a.Real + a.Imag) / s, (t * a.Imag - a.Real) / s};
}

TResult Tangent(const TElements& in) {
  if (!in.Complex) {
    TElements out = Real(in.Length);
    for (int i = 0; i < in.Length; i++) {
      const double x = AngleIn(in.Real[i]);
      // Guards the division below against an exact zero.
      if (std::cos(x) == 0) return OutOfRangeResult("tan");
      out.Real[i] = std::sin(x) / std::cos(x);
    }
    return out;
  }
  TElements out = Complex(in.Length);
  for (int i = 0; i < in.Length; i++) {
    const TComplex z = InDegrees(in.Cx[i]);
    const TComplex s = ComplexSine(z), c = ComplexCosine(z);
    if (c.Real == 0 || c.Imag == 0) return OutOfRangeResult("tan");
    out.Cx[i] = Divide(s, c);
  }
  return out;
}

TResult Normalise(const TElements& in) {
  double largest = 0;
  for (int i = 0; i < in.Length; i++)
    largest = std::fmax(largest, in.Complex ? Magnitude(in.Cx[i]) : std::fabs(in.Real[i]));
  // Reached for an empty vector as well as for one of zeros; either way there is nothing to divide
  // by.
  if (largest == 0) {
    ErrorLine("Error: can't normalize a 0 vector");
    return std::nullopt;
  }
  TElements out = in;
  // The copy brought the argument's Source along; the result is a new vector and must not point
  // back at the old one.
  out.Source = nullptr;
  // Of these two loops only the one whose vector holds elements does any work. The sign survives,
  // because the divisor is a magnitude: -2 and 4 become -0.5 and 1.
  for (double& x : out.Real) x /= largest;
  for (TComplex& z : out.Cx) z = {z.Real / largest, z.Imag / largest};
  return out;
}

// 0 .. |k| - 1 for k = floor(x); 0 draws nothing; a k beyond an int is refused.
std::optional<double> RandomBelow(double x) {
  const double f = std::floor(x);
  // Written as a negated comparison so that a NaN, for which every comparison is false, is refused
  // too. The cast to int below would be undefined for such values.
  if (!(std::fabs(f) <= INT_MAX)) return std::nullopt;
  const int k = static_cast<int>(f);
  // The test for 0 also avoids a remainder by zero. An argument of 2.7 gives k = 2, so the result
  // is 0 or 1.
  return k == 0 ? 0.0 : static_cast<double>(NextRandom() % k);
}
TResult RandomIntegers(const TElements& in) {
  TElements out = in.Complex ? Complex(in.Length) : Real(in.Length);
  for (int i = 0; i < in.Length; i++) {
    // The real part is drawn before the imaginary one. Changing this order would give other
    // numbers from the same state of the generator.
    const std::optional<double> re = RandomBelow(in.Complex ? in.Cx[i].Real : in.Real[i]);
    if (!re) return OutOfRangeResult("rnd");
    if (!in.Complex) {
      out.Real[i] = *re;
      continue;
    }
    const std::optional<double> im = RandomBelow(in.Cx[i].Imag);
    if (!im) return OutOfRangeResult("rnd");
    out.Cx[i] = {*re, *im};
  }
  return out;
}

TResult Mean(const TElements& in) {
  // An empty vector would lead to a division by 0 below. Otherwise the result is a single element,
  // whatever the length.
  if (in.Length == 0) return OutOfRangeResult("mean");
  if (!in.Complex) {
    TElements out = Real(1);
    for (double x : in.Real) out.Real[0] += x;
    out.Real[0] /= in.Length;
    return out;
  }
  TElements out = Complex(1);
  for (TComplex z : in.Cx) out.Cx[0] = {out.Cx[0].Real + z.Real, out.Cx[0].Imag + z.Imag};
  out.Cx[0] = {out.Cx[0].Real / in.Length, out.Cx[0].Imag / in.Length};
  return out;
}

// The length asked by the first element, 1 for less than 1; none beyond the
// cap, so a typing slip cannot ask for gigabytes.
constexpr double kMaxAskedLength = 10000000;
std::optional<int> AskedLength(const TElements& in) {
  if (in.Length == 0) return 1;
  const double asked = in.Complex ? Magnitude(in.Cx[0]) : std::fabs(in.Real[0]);
  // The bound is the cap plus 1 because the cast drops the fraction: 10000000.5 still yields the
  // cap. The negated form refuses a NaN, and what passes fits an int.
  if (!(asked < kMaxAskedLength + 1)) return std::nullopt;
  const int k = static_cast<int>(asked);
  return k == 0 ? 1 : k;
}
TResult IndexVector(const TElements& in) {
  const std::optional<int> length = AskedLength(in);
  if (!length) return OutOfRangeResult("vector");
  TElements out = Real(*length);
  for (int i = 0; i < out.Length; i++) out.Real[i] = i;
  return out;
}
TResult UnitVector(const TElements& in) {
  const std::optional<int> length = AskedLength(in);
  if (!length) return OutOfRangeResult("unitvec");
  TElements out = Real(*length);
  out.Real.assign(out.Length, 1.0);
  return out;
}
TResult Length(const TElements& in) {
  // The count is one real element even when the argument is complex.
  TElements out = Real(1);
  out.Real[0] = in.Length;
  return out;
}

// The argument's plot scale and the current plot's scale, both there.
struct TScales {
  const TDataVector* Old = nullptr;
  const TDataVector* New = nullptr;
};
bool FindScales(const TElements& in, const char* who, TScales& scales) {
  // An argument without a Source belongs to no plot, so it ends in the message below. On failure
  // scales is left as it was.
  const TPlot* own = in.Source ? in.Source->Plot : nullptr;
  const TPlot* current = Plots().CurrentPlot;
  if (!own || !own->ScaleVector || !current || !current->ScaleVector) {
    ErrorLine(std::string("Internal error: ") + who + ": bad scale");
    return false;
  }
  scales = {own->ScaleVector, current->ScaleVector};
  return true;
}

bool Monotonic(const TDataVector* scale) {
  // The first pair sets the direction and later pairs must agree with it. Equal neighbours count
  // as rising, so 1, 1, 2 passes but 3, 2, 2 does not. Fewer than three points pass without a
  // comparison.
  const std::vector<double>& s = scale->RealData;
  for (int i = 1; i + 1 < scale->Length; i++)
    if ((s[i + 1] >= s[i]) != (s[1] >= s[0])) return false;
  return true;
}

int IntegerVariable(const char* name, int unset) {
  // Preset and checked again, so the caller gets its default whenever the lookup reports nothing.
  int value = unset;
  return cp_getvar(name, 2, &value) ? value : unset;
}

TResult Interpolate(const TElements& in) {
  TScales scales;
  if (!FindScales(in, "cx_interpolate", scales)) return std::nullopt;
  // The order of the tests matters: Monotonic reads RealData up to the scale's length, so both
  // scales must be known to be real before it is called. The first fault found is the one
  // reported.
  const char* fault = !scales.New->IsReal()             ? "Error: new scale has complex data"
                      : !scales.Old->IsReal()           ? "Error: old scale has complex data"
                      : scales.Old->Length != in.Length ? "Error: lengths don't match"
                      : in.Complex                      ? "Error: argument has complex data"
                      : !Monotonic(scales.Old)          ? "Error: old scale not monotonic"
                      : !Monotonic(scales.New)          ? "Error: new scale not monotonic"
                                                        : nullptr;
  if (fault) {
    ErrorLine(fault);
    return std::nullopt;
  }
  // The result takes the length of the current plot's scale, not that of the argument.
  TElements out = Real(scales.New->Length);
  if (!ft_interpolate(in.Real.data(), out.Real.data(), scales.Old->RealData.data(), in.Length,
                      scales.New->RealData.data(), scales.New->Length, IntegerVariable("polydegree", 1)))
    return std::nullopt;
  return out;
}

// The derivative of one part (real or imaginary) of a group: windows of
// degree + 1 points, each derivative evaluated up to the window's middle,
// the last one over the rest.
void DerivePart(const std::vector<double>& scale, const std::vector<double>& y, std::vector<double>& out, int base,
                int g, int degree, bool complex) {
  std::vector<double> c(degree + 1, 0.0);
  // k is the first point not yet settled. With degree 2 and g = 5, the windows end at i = 2, 3 and
  // 4 and write points 0-1, 1-2 and 2-3; the loop after them writes 3-4. A point on the seam is
  // written twice and keeps the later window's value.
  int k = 0;
  for (int i = degree; i < g; i++) {
    const int first = base + i - degree;
    if (!PolynomialFit(scale.data() + first, y.data() + first, c.data(), degree))
      ErrorLine("ft_polyfit @ " + std::to_string(complex ? i : base + i) + " failed");
    // Replaces the coefficients by those of the derivative in place, which is why the values are
    // taken with degree - 1.
    PolynomialDerivative(c.data(), degree);
    for (int j = k; j <= i - degree / 2; j++) out[base + j] = PolynomialValue(c.data(), degree - 1, scale[base + j]);
    k = i - degree / 2;
  }
  // Without a window the derivative is that of the zero polynomial.
  if (g <= degree) std::fill(c.begin(), c.end(), 0.0);
  // The coefficients of the last window serve the points behind its middle, where no further
  // window is centred.
  for (int j = k; j < g; j++) out[base + j] = PolynomialValue(c.data(), degree - 1, scale[base + j]);
}

TResult Derivative(const TElements& in) {
  TScales scales;
  if (!FindScales(in, "cx_deriv", scales)) return std::nullopt;
  // Points are paired with the scale by index, so a longer scale is accepted, but a shorter one
  // would be read past its end.
  if (scales.Old->Length < in.Length) {
    ErrorLine("Error: lengths don't match");
    return std::nullopt;
  }
  // At least 1, because the derivative is evaluated as a polynomial of degree - 1.
  const int degree = std::max(IntegerVariable("dpolydegree", 2), 1);
  std::vector<double> scale(scales.Old->Length);
  for (int i = 0; i < scales.Old->Length; i++)
    scale[i] = scales.Old->IsReal() ? scales.Old->RealData[i] : scales.Old->ComplexData[i].Real;
  const int grouping = in.Source && in.Source->NumDims > 0 ? in.Source->Dims[0] : 0;
  // Each group is fitted on its own, so no window spans two sweeps: length 12 with a first
  // dimension of 4 gives groups at 0, 4 and 8. A dimension that is missing or not below the length
  // makes one group. For an empty vector g is 0, but the loop below doesn't start.
  const int g = grouping > 0 && grouping < in.Length ? grouping : in.Length;
  const int parts = in.Complex ? 2 : 1;
  // Real and imaginary parts are split into separate arrays because the polynomial fit works on
  // plain doubles; they are joined again at the end.
  std::vector<std::vector<double>> y(parts, std::vector<double>(in.Length)), d(parts, std::vector<double>(in.Length));
  for (int i = 0; i < in.Length; i++) {
    if (in.Complex) y[0][i] = in.Cx[i].Real, y[1][i] = in.Cx[i].Imag;
    else y[0][i] = in.Real[i];
  }
  // A last group shorter than the grouping ends at the vector's end.
  for (int base = 0; base < in.Length; base += g)
    for (int p = 0; p < parts; p++)
      DerivePart(scale, y[p], d[p], base, std::min(g, in.Length - base), degree, in.Complex);
  if (!in.Complex) {
    TElements out = Real(in.Length);
    out.Real = std::move(d[0]);
    return out;
  }
  TElements out = Complex(in.Length);
  for (int i = 0; i < in.Length; i++) out.Cx[i] = {d[0][i], d[1][i]};
  return out;
}

TResult Negate(const TElements& in) {
  TElements out = in;
  // As in Normalise, the copied link to the argument is cut, since the elements are about to
  // differ from it.
  out.Source = nullptr;
  for (double& x : out.Real) x = -x;
  for (TComplex& z : out.Cx) z = {-z.Real, -z.Imag};
  return out;
}

// A complex element counts as true when its imaginary part is nonzero.
TResult LogicalNot(const TElements& in) {
  TElements out = Real(in.Length);
  for (int i = 0; i < in.Length; i++) out.Real[i] = (in.Complex ? in.Cx[i].Imag : in.Real[i]) == 0.0 ? 1.0 : 0.0;
  return out;
}

// Shared by mag, magnitude and abs, so abs of a complex vector is real as well.
constexpr TVectorRoutine kMagnitude = ToReal<Abs, Magnitude>;
constexpr TVectorRoutine kPhase = ToReal<Zero, Phase>;
constexpr TVectorRoutine kRealPart = ToReal<Same, RealPart>;
constexpr TVectorRoutine kImagPart = ToReal<Same, ImagPart>;

// A new function needs a routine and a row here. The search runs from the top, so the first of two
// equal names wins. The null routine of "v" is a mark that MakeFunctionNode tests for; code that
// calls Routine must check it first.
const TFunctionEntry kFunctions[] = {
    {"mag", kMagnitude},
    {"magnitude", kMagnitude},
    {"ph", kPhase},
    {"phase", kPhase},
    {"j", TimesJ},
    {"real", kRealPart},
    {"re", kRealPart},
    {"imag", kImagPart},
    {"im", kImagPart},
    {"db", Decibels},
    {"log", CommonLog},
    {"log10", CommonLog},
    {"ln", NaturalLog},
    {"exp", Exponential},
    {"abs", kMagnitude},
    {"sqrt", SquareRoot},
    {"sin", Trigonometric<Sine, ComplexSine>},
    {"cos", Trigonometric<Cosine, ComplexCosine>},
    {"tan", Tangent},
    {"atan", ToReal<ArcTangent, ArcTangentOfReal>},
    {"norm", Normalise},
    {"rnd", RandomIntegers},
    {"pos", ToReal<Positive, PositiveReal>},
    {"mean", Mean},
    {"vector", IndexVector},
    {"unitvec", UnitVector},
    {"length", Length},
    {"interpolate", Interpolate},
    {"deriv", Derivative},
    {"v", nullptr},
};
// Kept apart from the table, so a user can't reach it by typing minus(x); the same holds for kNot.
const TFunctionEntry kMinus{"minus", Negate};
const TFunctionEntry kNot{"not", LogicalNot};

}  // namespace

// The pointer leads into the static table: it stays valid throughout and must not be freed.
const TFunctionEntry* FindFunction(const char* name) {
  for (const TFunctionEntry& f : kFunctions)
    if (strcasecmp(f.Name, name) == 0) return &f;
  return nullptr;
}
const TFunctionEntry& MinusFunction() { return kMinus; }
const TFunctionEntry& NotFunction() { return kNot; }

}  // namespace vexpr
