#include "LTRACoefficients.h"

#include <algorithm>

namespace ltra {

namespace {
// The last time-point index more than td before x.
int32_t AuxIndex(const double* T, int32_t n, double x, double td) {
  if (td == 0.0) return n;
  if (x - td <= 0.0) return 0;
  for (int32_t k = n; k >= 0; --k) {
    if (x - T[k] > td) return k;
    if (x - T[k] == td) return std::max(k - 1, 0);
  }
  return 0;
}

// h2 over [a, b]: its integral and its moment about b, the integral of
// (b - t)·h2. Simpson's rule through h2 at the midpoint: straight pieces
// overstate the integral by a fixed amount, which the line's slowly fading
// tails turn into a DC level that drifts without bound.
struct TH2Piece {
  double Integral = 0.0, Moment = 0.0;
};
TH2Piece H2Piece(const TRlcLine& line, double a, double ya, double b, double yb) {
  const double h = b - a, ym = H2(line, (a + b) / 2.0);
  return {h / 6.0 * (ya + 4.0 * ym + yb), h * h / 6.0 * (ya + 2.0 * ym)};
}
}  // namespace

int32_t RlcCoefficients(const TRlcLine& line, const double* T, int32_t n, double x, double first[3],
                        double* const sequence[3]) {
  const double td = line.Td;
  const int32_t aux = AuxIndex(T, n, x, td);
  TH2Piece first2;
  TLine first3{};
  double h2Newer = 0.0;
  first[1] = first[2] = 0.0;
  if (aux != 0) {
    const double f = x - T[aux];
    h2Newer = H2(line, f);
    first2 = H2Piece(line, td, H2(line, td), f, h2Newer);
    first3 = {td, 0.0, f, H3(line, f)};
    first[1] = first2.Moment / (f - td);
    first[2] = first3.Integral(td, f) / (f - td);
  }
  const double delta = x - T[n];
  first[0] = H1(line, delta) / delta;

  double* c1 = sequence[0];
  double s1 = first[0], h1Newer = H1(line, delta);
  int32_t k = n;
  for (; k >= 1; --k) {
    const double h1Older = H1(line, x - T[k - 1]);
    const double slope = (h1Older - h1Newer) / (T[k] - T[k - 1]);
    c1[k] = slope - s1;
    s1 = slope;
    h1Newer = h1Older;
    if (c1[k] == 0.0) break;
  }
  for (--k; k >= 1; --k) c1[k] = 0.0;

  // The far-end responses begin td after the present point.
  double* c2 = sequence[1];
  double* c3 = sequence[2];
  double s2 = first[1], s3 = first[2], previousIntegral2 = first2.Integral;
  double h3Newer = aux != 0 ? first3.YHi : 0.0;
  bool done2 = false, done3 = false;
  for (k = aux; k >= 1; --k) {
    const double newer = x - T[k], older = x - T[k - 1], step = T[k] - T[k - 1];
    if (done2) {
      c2[k] = 0.0;
    } else {
      const double h2Older = H2(line, older);
      const TH2Piece piece = H2Piece(line, newer, h2Newer, older, h2Older);
      const double slope = piece.Moment / step;
      c2[k] = slope - s2 + previousIntegral2;
      s2 = slope;
      previousIntegral2 = piece.Integral;
      h2Newer = h2Older;
      done2 = c2[k] == 0.0;
    }
    if (done3) {
      c3[k] = 0.0;
    } else {
      const TLine piece{newer, h3Newer, older, H3(line, older)};
      const double slope = piece.Integral(newer, older) / step;
      c3[k] = slope - s3;
      s3 = slope;
      h3Newer = piece.YHi;
      done3 = c3[k] == 0.0;
    }
  }
  return aux;
}

void RcCoefficients(const TRcLine& line, const double* T, int32_t n, double x, double first[3],
                    double* const sequence[3]) {
  double (*const responses[3])(const TRcLine&, double) = {R1, R2, R3};
  const double delta = x - T[n];
  for (int j = 0; j < 3; ++j) {
    double newer = responses[j](line, delta);
    double slope = first[j] = newer / delta;
    double* c = sequence[j];
    for (int32_t k = n; k >= 1; --k) {
      const double older = responses[j](line, x - T[k - 1]);
      const double next = (older - newer) / (T[k] - T[k - 1]);
      c[k] = next - slope;
      slope = next;
      newer = older;
    }
  }
}

}  // namespace ltra
