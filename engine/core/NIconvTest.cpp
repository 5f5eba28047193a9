#include "NIconvTest.h"

#include <algorithm>
#include <cmath>

#include "RunReports.h"
#include "TAbstractCircuit.h"
#include "TAbstractMatrixFrame.h"
#include "TConvergenceAidData.h"

int32_t NewtonConvergenceTest(TAbstractCircuit* circuit) {
  const int32_t size = circuit->GetMatrix() ? circuit->GetMatrix()->GetSize() : 0;
  const double* rhs = circuit->GetRhs();
  const double* old = circuit->GetRhsOld();
  TNode* node = circuit->GetNodes() ? circuit->GetNodes()->Next : nullptr;
  for (int32_t i = 1; i <= size && node; ++i, node = node->Next) {
    const double n = rhs[i], o = old[i];
    const bool current = node->Type == 1;
    const double tolerance = circuit->GetRelTol() * std::max(std::fabs(n), std::fabs(o)) +
                             (current ? circuit->GetAbsTol() : circuit->GetVoltTol());
    // Written so that a NaN or an infinity never passes as converged.
    if (!(std::fabs(n - o) <= tolerance)) {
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
