/*
 * Holds the arithmetic behind parsed expressions as tables that join an operator or function name
 * to a real and a complex routine, with the lookups that search them. The parser copies the
 * routine pointers of a found row into its nodes, and evaluation calls them through the nodes
 * without coming back to the tables. Real routines report bad input through an error flag; complex
 * ones have none, so a failure there shows as a result that is not finite. The logic routines
 * share one state with a threshold and the values for true and false.
 */
#include "ParseFunctions.h"

#include <cmath>
#include <limits>

#include "EngineHooks.h"
#include "TAbstractExpressionContext.h"
#include "math/ComplexMath.h"
#include "math/EngineMath.h"
#include "runtime/EngineUtils.h"

namespace {
ParseFunctionsState parseFunctionsState;

// The levels are read at each call and not stored in the nodes, so a change through SetLogicLevels
// also reaches trees that are already parsed.
double T() { return parseFunctionsState.LogicThreshold; }
double TrueValue() { return parseFunctionsState.LogicTrue; }
double FalseValue() { return parseFunctionsState.LogicFalse; }
TComplex Real(double x) { return TComplex{x, 0.0}; }
// Complex numbers have no order, so the complex comparisons, logic operators and conditions below
// work on this magnitude.
double Mag(const TComplex& z) { return ComplexAbs(z); }

// Operators, real.
double OpPlus(double a, double b, double, bool&) { return a + b; }
double OpMinus(double a, double b, double, bool&) { return a - b; }
double OpTimes(double a, double b, double, bool&) { return a * b; }
// The guard moves the divisor away from zero, on the side it is already on: 1 / 0 with a guard of
// 1e-12 gives 1e12, and a divisor of -2 with a guard of 0.5 becomes -2.5. A zero divisor with a
// zero guard is the error case, and the returned 0 is then just a filler.
double OpDivide(double a, double b, double guard, bool& error) {
  double d = b >= 0.0 ? b + guard : b - guard;
  if (d == 0.0) {
    error = true;
    return 0.0;
  }
  return a / d;
}
double OpPower(double a, double b, double, bool&) { return ExpressionPower(a, b); }
// The single-character operators compare with the threshold and answer with the configured levels,
// unlike "&&" and "||", which use fixed 1 and 0.
double OpAnd(double a, double b, double, bool&) { return a > T() && b > T() ? TrueValue() : FalseValue(); }
double OpOr(double a, double b, double, bool&) { return a > T() || b > T() ? TrueValue() : FalseValue(); }
double OpXor(double a, double b, double, bool&) {
  // Both tests are strict, so an operand exactly at the threshold is on neither side and the
  // result is the false value.
  return (a > T() && b < T()) || (a < T() && b > T()) ? TrueValue() : FalseValue();
}
// Comparisons give 1 or 0 whatever the logic levels are. "if", "&&" and "||" test for >= 1, so
// they can take these results directly.
double OpGreater(double a, double b, double, bool&) { return a > b ? 1.0 : 0.0; }
double OpLesser(double a, double b, double, bool&) { return a < b ? 1.0 : 0.0; }
double OpGreaterEq(double a, double b, double, bool&) { return a >= b ? 1.0 : 0.0; }
double OpLesserEq(double a, double b, double, bool&) { return a <= b ? 1.0 : 0.0; }
// The limit is 1, not "anything but zero": 0.9 && 1 gives 0.
double OpLogicAnd(double a, double b, double, bool&) { return a >= 1.0 && b >= 1.0 ? 1.0 : 0.0; }
double OpLogicOr(double a, double b, double, bool&) { return a >= 1.0 || b >= 1.0 ? 1.0 : 0.0; }

// Operators, complex.
void CxPlus(const TComplex& a, const TComplex& b, TComplex& z) { ComplexAdd(a, b, z); }
void CxMinus(const TComplex& a, const TComplex& b, TComplex& z) { ComplexSub(a, b, z); }
void CxTimes(const TComplex& a, const TComplex& b, TComplex& z) { ComplexMul(a, b, z); }
void CxDivide(const TComplex& a, const TComplex& b, TComplex& z) { ComplexDiv(a, b, z); }
void CxPower(const TComplex& a, const TComplex& b, TComplex& z) { ComplexPow(a, b, z); }
void CxAnd(const TComplex& a, const TComplex& b, TComplex& z) {
  z = Real(Mag(a) > T() && Mag(b) > T() ? TrueValue() : FalseValue());
}
void CxOr(const TComplex& a, const TComplex& b, TComplex& z) {
  z = Real(Mag(a) > T() || Mag(b) > T() ? TrueValue() : FalseValue());
}
void CxXor(const TComplex& a, const TComplex& b, TComplex& z) {
  double x = Mag(a), y = Mag(b);
  z = Real((x > T() && y < T()) || (x < T() && y > T()) ? TrueValue() : FalseValue());
}
// The order is that of the magnitudes, so -3 > 2 gives 1 here (3 > 2) while the real operator
// gives 0.
void CxGreater(const TComplex& a, const TComplex& b, TComplex& z) { z = Real(Mag(a) > Mag(b) ? 1 : 0); }
void CxLesser(const TComplex& a, const TComplex& b, TComplex& z) { z = Real(Mag(a) < Mag(b) ? 1 : 0); }
void CxGreaterEq(const TComplex& a, const TComplex& b, TComplex& z) { z = Real(Mag(a) >= Mag(b) ? 1 : 0); }
void CxLesserEq(const TComplex& a, const TComplex& b, TComplex& z) { z = Real(Mag(a) <= Mag(b) ? 1 : 0); }
void CxLogicAnd(const TComplex& a, const TComplex& b, TComplex& z) { z = Real(Mag(a) >= 1 && Mag(b) >= 1 ? 1 : 0); }
void CxLogicOr(const TComplex& a, const TComplex& b, TComplex& z) { z = Real(Mag(a) >= 1 || Mag(b) >= 1 ? 1 : 0); }

// The "^" row must stay ahead of "**": both have the same token kind and node type, and the
// lookups return the first match, so either spelling becomes a node named "^". The comma has no
// routines because it just strings arguments together until MakeCall takes them apart.
const TOperatorRow operatorRows[] = {
    {eTokenKind_Comma, ",", eParseNodeType_Comma, nullptr, nullptr},
    {eTokenKind_Plus, "+", eParseNodeType_Plus, OpPlus, CxPlus},
    {eTokenKind_Minus, "-", eParseNodeType_Minus, OpMinus, CxMinus},
    {eTokenKind_Times, "*", eParseNodeType_Times, OpTimes, CxTimes},
    {eTokenKind_Divide, "/", eParseNodeType_Divide, OpDivide, CxDivide},
    {eTokenKind_Power, "^", eParseNodeType_Power, OpPower, CxPower},
    {eTokenKind_Power, "**", eParseNodeType_Power, OpPower, CxPower},
    {eTokenKind_And, "&", eParseNodeType_And, OpAnd, CxAnd},
    {eTokenKind_Or, "|", eParseNodeType_Or, OpOr, CxOr},
    {eTokenKind_Xor, "!", eParseNodeType_Xor, OpXor, CxXor},
    {eTokenKind_Greater, ">", eParseNodeType_Greater, OpGreater, CxGreater},
    {eTokenKind_Lesser, "<", eParseNodeType_Lesser, OpLesser, CxLesser},
    {eTokenKind_Greater_Eq, ">=", eParseNodeType_Greater_Eq, OpGreaterEq, CxGreaterEq},
    {eTokenKind_Lesser_Eq, "<=", eParseNodeType_Lesser_Eq, OpLesserEq, CxLesserEq},
    {eTokenKind_Logic_And, "&&", eParseNodeType_Logic_And, OpLogicAnd, CxLogicAnd},
    {eTokenKind_Logic_Or, "||", eParseNodeType_Logic_Or, OpLogicOr, CxLogicOr},
};

// Built-in functions, real. x, a, b: the first three arguments.
#define REAL1(name, expr)                                                               \
  double name(TAbstractExpressionContext*, int, const double* v, TArgHistory*, bool&) { \
    double x = v[0];                                                                    \
    return expr;                                                                        \
  }
// Takes whole periods off an angle before the trigonometric call. The remainder keeps the sign of
// x: with a period of 2 pi, 7 becomes about 0.717 and -7 becomes about -0.717.
double Reduce(double x, double m) { return x - m * std::trunc(x / m); }
constexpr double Pi = 3.141592653589793;

// These routines leave the error flag alone and read v[1] and v[2] unchecked, relying on the
// argument counts tested by Check. The logarithms and the square root take |x|, which the
// derivative rules count on. tan is reduced by pi, its own period. limit tests the lower bound
// first, so that bound wins if the two are swapped. The step is 0.5 exactly at zero.
REAL1(RAbs, std::fabs(x))
REAL1(RACos, EngineMath::acos(x))
REAL1(RACosh, EngineMath::acosh(x))
REAL1(RATan, EngineMath::atan(x))
REAL1(RASin, EngineMath::asin(x))
REAL1(RASinh, EngineMath::asinh(x))
REAL1(RATan2, EngineMath::atan(x / v[1]))
REAL1(RATanh, EngineMath::atanh(x))
REAL1(RCos, EngineMath::cos(Reduce(x, 2 * Pi)))
REAL1(RCosh, EngineMath::cosh(x))
REAL1(RIf, x >= 1.0 ? v[1] : v[2])
REAL1(RLimit, x < v[1] ? v[1] : (x > v[2] ? v[2] : x))
REAL1(RMax, x >= v[1] ? x : v[1])
REAL1(RMin, x >= v[1] ? v[1] : x)
REAL1(RPwr, ExpressionPower(x, v[1]))
REAL1(RPwrs, x >= 0.0 ? ExpressionPower(x, v[1]) : -ExpressionPower(-x, v[1]))
REAL1(RExp, EngineMath::exp(x))
REAL1(RLn, EngineMath::log(std::fabs(x)))
REAL1(RLog, EngineMath::log10(std::fabs(x)))
REAL1(RSgn, x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0))
REAL1(RSin, EngineMath::sin(Reduce(x, 2 * Pi)))
REAL1(RSinh, EngineMath::sinh(x))
REAL1(RSqrt, EngineMath::sqrt(std::fabs(x)))
REAL1(RTan, EngineMath::tan(Reduce(x, Pi)))
REAL1(RTanh, EngineMath::tanh(x))
REAL1(RUStep, x > 0.0 ? 1.0 : (x == 0.0 ? 0.5 : 0.0))
REAL1(RURamp, x >= 0.0 ? x : 0.0)
REAL1(RUMinus, -x)
REAL1(RNot, x > T() ? FalseValue() : TrueValue())
#undef REAL1

double RDdt(TAbstractExpressionContext* circuit, int, const double* v, TArgHistory* h, bool&) {
  // The slope of the argument over the last time step. The first call at a new time measures
  // against Latest; once EvalNode has stored that call, Latest has the current time, so a repeated
  // call must go back to Previous. With 2 stored at t = 1, a call at t = 2 with 5 gives 3, and a
  // second one at t = 2 with 4 gives (4 - 2) / 1 = 2. Without an earlier point, or at time zero,
  // the slope is 0.
  if (!h || !KeepsArgumentHistory(circuit)) return 0.0;
  double t = h->CurrentTime;
  if (t == 0.0) return 0.0;
  if (!h->Latest.empty() && t > h->LatestTime) return (v[0] - h->Latest[0]) / (t - h->LatestTime);
  if (!h->Previous.empty() && t > h->PreviousTime) return (v[0] - h->Previous[0]) / (t - h->PreviousTime);
  return 0.0;
}

void ReportScheduleTime() {
  // Shared by the real and complex schedule. There is no tree at hand here to supply a line
  // number, hence the -1.
  EngineMessages().AddHostMessage(mkError, "Error: SCHEDULE function requires an entry for time = 0", -1);
}

// The arguments are pairs of time and value, and the value of the last time reached holds until
// the next one. The first time must be 0 so that there is a value from the start on.
double RSchedule(TAbstractExpressionContext* circuit, int count, const double* v, TArgHistory*, bool& error) {
  if (v[0] != 0.0) {
    ReportScheduleTime();
    error = true;
    return 0.0;
  }
  if (count == 2) return v[1];
  double t = circuit ? circuit->GetTime() : 0.0;
  // Scans from the last pair back, which needs ascending times. schedule(0,1, 5,2, 9,3) at t = 6
  // skips 9, stops at 5 and gives 2.
  for (int k = count - 2; k >= 0; k -= 2)
    if (t >= v[k]) return v[k + 1];
  return 0.0;
}

// Straight-line interpolation between the points, with the end values kept outside them: table(x,
// 0,0, 10,5) gives 2 at x = 4 and 5 at x = 12. A single point is an error; reading p[1] still
// works there because Check asks for at least three arguments.
double RTable(TAbstractExpressionContext*, int count, const double* v, TArgHistory*, bool& error) {
  int pairs = (count - 1) / 2;
  const double* p = v + 1;  // x1 y1 x2 y2 ...
  if (pairs < 2) {
    error = true;
    return p[1];
  }
  double x = v[0];
  if (x <= p[0]) return p[1];
  for (int k = 0; k < pairs - 1; ++k) {
    // On arrival x is not below xk, as the earlier tests failed, so x < xn makes the divisor
    // positive. Two points with the same x form a jump, and at that x the later point counts.
    double xk = p[2 * k], yk = p[2 * k + 1], xn = p[2 * k + 2], yn = p[2 * k + 3];
    if (x < xn) return yk + (yn - yk) * (x - xk) / (xn - xk);
  }
  return p[2 * pairs - 1];
}

// Built-in functions, complex.
#define CX1(name, routine) \
  void name(TAbstractExpressionContext*, int, const TComplex* v, TComplex& z) { routine(v[0], z); }
void Identity(const TComplex& a, TComplex& z) { z = a; }
CX1(CIdentity, Identity)
CX1(CACos, ComplexAcos)
CX1(CACosh, ComplexAcosh)
CX1(CATan, ComplexAtan)
CX1(CASin, ComplexAsin)
CX1(CASinh, ComplexAsinh)
CX1(CATanh, ComplexAtanh)
CX1(CCos, ComplexCos)
CX1(CCosh, ComplexCosh)
CX1(CExp, ComplexExp)
CX1(CLn, ComplexLn)
CX1(CLog, ComplexLog10)
CX1(CSin, ComplexSin)
CX1(CSinh, ComplexSinh)
CX1(CSqrt, ComplexSqrt)
CX1(CTan, ComplexTan)
CX1(CTanh, ComplexTanh)
CX1(CUMinus, ComplexNegate)
#undef CX1
void CZero(TAbstractExpressionContext*, int, const TComplex*, TComplex& z) { z = TComplex{}; }
void CATan2(TAbstractExpressionContext*, int, const TComplex* v, TComplex& z) {
  TComplex q;
  ComplexDiv(v[0], v[1], q);
  ComplexAtan(q, z);
}
void CPwr(TAbstractExpressionContext*, int, const TComplex* v, TComplex& z) { ComplexPow(v[0], v[1], z); }
void CNot(TAbstractExpressionContext*, int, const TComplex* v, TComplex& z) {
  z = Real(Mag(v[0]) > T() ? FalseValue() : TrueValue());
}
// The magnitude decides, so a condition of -1 picks the second argument here but the third one in
// the real routine.
void CIf(TAbstractExpressionContext*, int, const TComplex* v, TComplex& z) { z = Mag(v[0]) >= 1.0 ? v[1] : v[2]; }
void CLimit(TAbstractExpressionContext*, int, const TComplex* v, TComplex& z) {
  double x = Mag(v[0]);
  // Bounds and value are compared by magnitude, but the chosen one is returned whole, with its
  // phase.
  z = Mag(v[1]) > x ? v[1] : (Mag(v[2]) >= x ? v[0] : v[2]);
}
void CMax(TAbstractExpressionContext*, int, const TComplex* v, TComplex& z) { z = Mag(v[1]) > Mag(v[0]) ? v[1] : v[0]; }
void CMin(TAbstractExpressionContext*, int, const TComplex* v, TComplex& z) { z = Mag(v[1]) > Mag(v[0]) ? v[0] : v[1]; }
void CSchedule(TAbstractExpressionContext* circuit, int count, const TComplex* v, TComplex& z) {
  // Infinity stands for "no result": a bad first time returns with it, and EvalNodeComplex then
  // reports the call as failed.
  z = Real(std::numeric_limits<double>::infinity());
  if (Mag(v[0]) != 0.0) {
    ReportScheduleTime();
    return;
  }
  if (count == 2) {
    z = v[1];
    return;
  }
  double t = circuit ? circuit->GetTime() : 0.0;
  // Scans forward and lets later hits overwrite earlier ones, which for ascending times finds the
  // same pair as the backward scan of the real routine.
  for (int k = 0; k + 1 < count; k += 2)
    if (Mag(v[k]) <= t) z = v[k + 1];
}
void CTable(TAbstractExpressionContext*, int count, const TComplex* v, TComplex& z) {
  int pairs = (count - 1) / 2;
  const TComplex* p = v + 1;
  // Remains in place if there is no usable point, so that the evaluator sees a failure. Unlike the
  // real routine, a single point is accepted as a constant.
  z = Real(std::numeric_limits<double>::infinity());
  if (pairs == 1) z = p[1];
  if (pairs < 2) return;
  double x = Mag(v[0]);
  if (x <= Mag(p[0])) {
    z = p[1];
    return;
  }
  for (int k = 0; k < pairs - 1; ++k) {
    // The segment is chosen by magnitude, while the interpolation inside it is done on the full
    // complex numbers.
    if (x < Mag(p[2 * k + 2])) {
      TComplex dy, dx, num, step;
      ComplexSub(p[2 * k + 3], p[2 * k + 1], dy);
      ComplexSub(v[0], p[2 * k], num);
      ComplexSub(p[2 * k + 2], p[2 * k], dx);
      ComplexMul(dy, num, step);
      // step is both operand and result here, so this relies on ComplexDiv allowing the two to be
      // the same object.
      ComplexDiv(step, dx, step);
      ComplexAdd(p[2 * k + 1], step, z);
      return;
    }
  }
  z = p[2 * pairs - 1];
}

// Columns are name, type, least and greatest argument count, parity, history, and the two
// routines. Where names share a type, the first row gives the name to nodes made by type: "arctan"
// for atan and "log" for log10. The "-" and "~" rows serve the unary operators, which Reduce looks
// up by these names.
const TFunctionRow functionRows[] = {
    {"abs", eParseNodeFunctionType_Abs, 1, 1, 0, false, RAbs, CIdentity},
    {"acos", eParseNodeFunctionType_ACos, 1, 1, 0, false, RACos, CACos},
    {"acosh", eParseNodeFunctionType_ACosh, 1, 1, 0, false, RACosh, CACosh},
    {"arctan", eParseNodeFunctionType_ATan, 1, 1, 0, false, RATan, CATan},
    {"asin", eParseNodeFunctionType_ASin, 1, 1, 0, false, RASin, CASin},
    {"asinh", eParseNodeFunctionType_ASinh, 1, 1, 0, false, RASinh, CASinh},
    {"atan", eParseNodeFunctionType_ATan, 1, 1, 0, false, RATan, CATan},
    {"atan2", eParseNodeFunctionType_ATan2, 2, 2, 0, false, RATan2, CATan2},
    {"atanh", eParseNodeFunctionType_ATanh, 1, 1, 0, false, RATanh, CATanh},
    {"cos", eParseNodeFunctionType_Cos, 1, 1, 0, false, RCos, CCos},
    {"cosh", eParseNodeFunctionType_Cosh, 1, 1, 0, false, RCosh, CCosh},
    {"ddt", eParseNodeFunctionType_DDT, 1, 1, 0, true, RDdt, CZero},
    {"if", eParseNodeFunctionType_If, 3, 3, 0, false, RIf, CIf},
    {"limit", eParseNodeFunctionType_Limit, 3, 3, 0, false, RLimit, CLimit},
    {"max", eParseNodeFunctionType_Max, 2, 2, 0, false, RMax, CMax},
    {"min", eParseNodeFunctionType_Min, 2, 2, 0, false, RMin, CMin},
    {"pwr", eParseNodeFunctionType_Pwr, 2, 2, 0, false, RPwr, CPwr},
    {"pwrs", eParseNodeFunctionType_Pwrs, 2, 2, 0, false, RPwrs, CPwr},
    {"exp", eParseNodeFunctionType_Exp, 1, 1, 0, false, RExp, CExp},
    {"ln", eParseNodeFunctionType_Ln, 1, 1, 0, false, RLn, CLn},
    {"log", eParseNodeFunctionType_Log, 1, 1, 0, false, RLog, CLog},
    {"log10", eParseNodeFunctionType_Log, 1, 1, 0, false, RLog, CLog},
    {"sgn", eParseNodeFunctionType_Sgn, 1, 1, 0, false, RSgn, CIdentity},
    {"sin", eParseNodeFunctionType_Sin, 1, 1, 0, false, RSin, CSin},
    {"sinh", eParseNodeFunctionType_Sinh, 1, 1, 0, false, RSinh, CSinh},
    {"sqrt", eParseNodeFunctionType_Sqrt, 1, 1, 0, false, RSqrt, CSqrt},
    {"tan", eParseNodeFunctionType_Tan, 1, 1, 0, false, RTan, CTan},
    {"tanh", eParseNodeFunctionType_Tanh, 1, 1, 0, false, RTanh, CTanh},
    {"u", eParseNodeFunctionType_UStep, 1, 1, 0, false, RUStep, CIdentity},
    {"stp", eParseNodeFunctionType_UStep, 1, 1, 0, false, RUStep, CIdentity},
    {"uramp", eParseNodeFunctionType_URamp, 1, 1, 0, false, RURamp, CIdentity},
    {"-", eParseNodeFunctionType_UMinus, 1, 1, 0, false, RUMinus, CUMinus},
    {"~", eParseNodeFunctionType_Not, 1, 1, 0, false, RNot, CNot},
    {"schedule", eParseNodeFunctionType_Schedule, 2, -1, 1, false, RSchedule, CSchedule},
    {"table", eParseNodeFunctionType_Table, 3, -1, 2, false, RTable, CTable},
};

// TStringNode asks the circuit first, so a circuit variable named "e" or "pi" hides the constant.
const TConstant constants[] = {{"e", 2.718281828459045}, {"pi", 3.141592653589793}};
}  // namespace

const TOperatorRow* FindOperatorByToken(int tokenKind) {
  for (const auto& row : operatorRows)
    if (row.TokenKind == tokenKind) return &row;
  return nullptr;
}

const TOperatorRow* FindOperatorByNodeType(int nodeType) {
  for (const auto& row : operatorRows)
    if (row.NodeType == nodeType) return &row;
  return nullptr;
}

const TFunctionRow* FindFunctionByName(const char* name) {
  for (const auto& row : functionRows)
    if (CiEqual(row.Name, name)) return &row;
  return nullptr;
}

const TFunctionRow* FindFunctionByType(int type) {
  for (const auto& row : functionRows)
    if (row.Type == type) return &row;
  return nullptr;
}

const TConstant* FindConstant(const char* name) {
  for (const auto& c : constants)
    if (CiEqual(c.Name, name)) return &c;
  return nullptr;
}

// Kinds 1 to 8 have the same number in both enums; from the comma on the token kinds run 3 ahead,
// so token 15 is node type 12. Unary operators, parentheses and values have no operator node and
// give -1. TokenOfNodeType is the inverse, and both break if either enum is reordered.
int NodeTypeOfToken(int tokenKind) {
  if (tokenKind >= eTokenKind_Plus && tokenKind <= eTokenKind_Xor) return tokenKind;
  if (tokenKind >= eTokenKind_Comma && tokenKind <= eTokenKind_Logic_Or) return tokenKind - 3;
  return -1;
}

int TokenOfNodeType(int nodeType) {
  if (nodeType >= eParseNodeType_Plus && nodeType <= eParseNodeType_Xor) return nodeType;
  if (nodeType >= eParseNodeType_Comma && nodeType <= eParseNodeType_Logic_Or) return nodeType + 3;
  return -1;
}

// A negative base needs care because pow gives no real result for it with a fractional exponent.
// So (-2)^3 is -8, while (-4)^0.5 is taken as 4^0.5 = 2.
double ExpressionPower(double x, double a) {
  if (x < 0.0) {
    // An integral exponent keeps the sign of the base; any other takes the
    // magnitude of the base. The test is relative to |a|, so a negative
    // exponent is integral only when it is, as a positive one.
    double n = std::trunc(a);
    // An exponent just above an integer counts as that integer: for 3.000001 the ratio is about
    // 3.3e-7, so a becomes 3 and pow can keep the sign. The added 0.001 keeps the division defined
    // for an exponent of 0.
    if (std::fabs(a - n) / (std::fabs(a) + 0.001) < 1e-6) a = n;
    else x = -x;
  }
  return EngineMath::pow(x, a);
}

// Both EvalNode, which stores the arguments, and the ddt routine, which reads them, ask this, so
// the two agree on when history counts. No circuit means no history.
bool KeepsArgumentHistory(TAbstractExpressionContext* circuit) {
  const uint32_t modes = ExpressionModeTransient | ExpressionModeTransientOp | ExpressionModeInitTransient;
  return circuit && (circuit->GetMode() & modes) != 0;
}

ParseFunctionsState& ParseFunctions() { return parseFunctionsState; }

void SetLogicLevels(double threshold, double trueValue, double falseValue) {
  parseFunctionsState.LogicThreshold = threshold;
  parseFunctionsState.LogicTrue = trueValue;
  parseFunctionsState.LogicFalse = falseValue;
}

// Puts the threshold and both levels back to 0, so SetLogicLevels has to run again before the
// logic operators can tell true from false.
void ResetParseFunctions() { parseFunctionsState = ParseFunctionsState{}; }
