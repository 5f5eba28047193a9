#pragma once
// What the lossy line's convolution rests on: the impulse responses of the
// RLC line (h2, and the integrals H1 and H3 of h1 and h3), those of the RC
// line, the integrals of a straight line through two points, and the test
// that three points lie on a straight line.
namespace ltra {

// The RLC line's figures the responses read.
struct TRlcLine {
  double Td = 0.0, Alpha = 0.0, Beta = 0.0;
};
double H1(const TRlcLine& line, double t);
double H2(const TRlcLine& line, double t);
double H3(const TRlcLine& line, double t);

// The RC line: c/r and r·c·len².
struct TRcLine {
  double COverR = 0.0, Rclsqr = 0.0;
};
double R1(const TRcLine& line, double t);
double R2(const TRcLine& line, double t);
double R3(const TRcLine& line, double t);

// The straight line through (tLo, yLo) and (tHi, yHi); 0 when tHi = tLo.
struct TLine {
  double TLo, YLo, THi, YHi;
  // The integral from a to b.
  double Integral(double a, double b) const;
};

// Whether (x1, y1), (x2, y2), (x3, y3) lie on a straight line within the
// tolerances, by the areas under the three chords.
bool StraightLine(double x1, double y1, double x2, double y2, double x3, double y3, double rel, double abs);

// The step beyond td over which h2 is close enough to a straight line: the
// line's step limit.
double ResponseCut(const TRlcLine& line, double rel, double abs);

}  // namespace ltra
