#include "NIconvTest.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "RunReports.h"
#include "TAbstractCircuit.h"
#include "TAbstractMatrixFrame.h"
#include "TConvergenceAidData.h"

int32_t NewtonConvergenceTest(TAbstractCircuit* circuit) {
  const int32_t size = circuit->GetMatrix() ? circuit->GetMatrix()->GetSize() : 0;
  const double* rhs = circuit->GetRhs();
  const double* old = circuit->GetRhsOld();
  const double relTol = circuit->GetRelTol(), absTol = circuit->GetAbsTol(), voltTol = circuit->GetVoltTol();
  // An equation within the smaller of the two absolute tolerances passes
  // whatever its kind, so its node is looked at only where it is not: on a
  // large circuit the nodes lie scattered and walking them all each
  // iteration cost more than the test. The walk goes on from where it was.
  const double least = std::min(absTol, voltTol);
  TNode* node = circuit->GetNodes();
  int32_t at = 0;
  for (int32_t i = 1; i <= size; ++i) {
    const double n = rhs[i], o = old[i];
    const double scaled = relTol * std::max(std::fabs(n), std::fabs(o));
    // A NaN or an infinity never passes as converged: an infinite value
    // would make its own tolerance infinite.
    const bool finite = scaled <= std::numeric_limits<double>::max();
    if (finite && std::fabs(n - o) <= scaled + least) continue;
    while (node && at < i) {
      node = node->Next;
      ++at;
    }
    if (!node) break;  // the equations past the last node are not tested
    const bool current = node->Type == 1;
    if (!finite || !(std::fabs(n - o) <= scaled + (current ? absTol : voltTol))) {
      const TConvergenceAidData* aid = circuit->GetEnhancementData();
      if (aid && aid->ReportFlag) ENHreport_conv_prob(current ? 2 : 0, node->Name, nullptr);
      circuit->SetTroubleNode(i);
      circuit->SetTroubleInstance(nullptr);
      return 1;
    }
  }
  if (int32_t code = circuit->ConvergenceTest()) {
    circuit->SetTroubleNode(0);
    return code;
  }
  return 0;
}
