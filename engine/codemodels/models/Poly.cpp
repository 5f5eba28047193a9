// The polynomial controlled source: the term order and coefficient layout of
// the classic polynomial sources, the partials for Newton and, from the last
// DC analysis, the AC gains.
#include <vector>

#include "CodeModelFunctions.h"
#include "runtime/EngineHeap.h"

namespace {
// The exponents of the next term.
void NextExponents(std::vector<int>& e) {
  // Terms go by rising total degree. For two inputs the exponents run (0,0), (1,0), (0,1), (2,0),
  // (1,1), (0,2), (3,0).
  const std::size_t n = e.size();
  if (n == 1) {
    ++e[0];
    return;
  }
  std::size_t k = n;
  while (k > 0 && e[k - 1] == 0) --k;
  if (k == 0) {
    ++e[0];
    return;
  }
  --k;  // the last position with a nonzero exponent
  if (k < n - 1) {
    --e[k];
    ++e[k + 1];
    return;
  }
  bool restZero = true;
  for (std::size_t j = 0; j + 1 < n; ++j) restZero = restZero && e[j] == 0;
  // All of the degree sits on the last input, so this degree is finished and the next starts with
  // everything on the first.
  if (restZero) {
    e[0] = e[n - 1] + 1;
    e[n - 1] = 0;
    return;
  }
  // Takes one from the nearest earlier nonzero exponent and gathers it, with all that stood at the
  // end, just after it: (1,0,1) becomes (0,2,0). The loop stops because restZero was false.
  int s = 1;
  k = n - 1;
  while (e[k - 1] < 1) {
    s += e[k];
    e[k] = 0;
    --k;
  }
  e[k] += s;
  --e[k - 1];
}

double Power(double x, int n) {
  double p = 1.0;
  for (int i = 0; i < n; ++i) p *= x;
  return p;
}
}  // namespace

void icm_poly(TCodeModelPrivate* call) {
  enum { in, out };
  TCodeModelConnection& inputs = call->conn[in];
  TCodeModelPort& y = call->conn[out].port[0];
  const std::size_t n = static_cast<std::size_t>(inputs.size);
  TCodeModelValue& gainsSlot = call->instVar[0].element[0];
  // The gains live with the instance because an AC call only reads back what a DC call stored.
  if (call->init || !gainsSlot.pvalue) {
    EngineFree(gainsSlot.pvalue);
    gainsSlot.pvalue = EngineAlloc(n * sizeof(double));
  }
  auto* acGains = static_cast<double*>(gainsSlot.pvalue);
  if (call->analysisType == 1) {
    for (std::size_t i = 0; i < n; ++i) y.acGain[in][i] = {acGains[i], 0.0};
    return;
  }
  const TCodeModelParam& coef = call->param[0];
  const int m = coef.size;
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = inputs.port[i].input.rvalue;
  std::vector<int> e(n, 0);
  double sum = m > 0 ? coef.element[0].rvalue : 0.0;
  for (int l = 1; l < m; ++l) {
    NextExponents(e);
    double term = coef.element[static_cast<std::size_t>(l)].rvalue;
    for (std::size_t j = 0; j < n; ++j) term *= Power(x[j], e[j]);
    sum += term;
  }
  y.output.rvalue = sum;
  for (std::size_t i = 0; i < n; ++i) {
    // The exponents are replayed from zero for each input so that term l again meets coefficient
    // l.
    std::fill(e.begin(), e.end(), 0);
    double partial = 0.0;
    for (int l = 1; l < m; ++l) {
      NextExponents(e);
      // A term without this input adds nothing to its partial, and skipping it keeps the power
      // e[i] - 1 from going negative.
      if (e[i] == 0) continue;
      double term = coef.element[static_cast<std::size_t>(l)].rvalue * e[i] * Power(x[i], e[i] - 1);
      for (std::size_t j = 0; j < n; ++j)
        if (j != i) term *= Power(x[j], e[j]);
      partial += term;
    }
    y.partial[in][i] = partial;
    if (call->analysisType == 0) acGains[i] = partial;
  }
}
