#include "NIiter.h"

#include <cmath>
#include <utility>

#include "EngineHooks.h"
#include "NIconvTest.h"
#include "ResultCodes.h"
#include "RunClock.h"
#include "TAbstractCircuit.h"
#include "TAbstractMatrixFrame.h"
#include "TAbstractSimulation.h"
#include "TAbstractStatistics.h"
#include "runtime/EnginePump.h"
#include "runtime/EngineRunState.h"

namespace {
// The node pair of the last singular-matrix warning, so that a matrix that
// stays singular over many points is reported once; likewise the node of the
// last overflow.
struct TSingularReportState {
  int32_t Row = -1;
  int32_t Col = -1;
  int32_t OverflowNode = -1;
};
TSingularReportState singularReport;

void SetModeInit(TAbstractCircuit* circuit, uint32_t init) {
  circuit->SetMode((circuit->GetMode() & ~MODEINITMASK) | init);
}

void SwapSolutions(TAbstractCircuit* circuit) {
  double* rhs = circuit->GetRhs();
  circuit->SetRhs(circuit->GetRhsOld());
  circuit->SetRhsOld(rhs);
}

void ReportSingularMatrix(TAbstractCircuit* circuit, TAbstractMatrixFrame* matrix) {
  int32_t row = 0, col = 0;
  matrix->WhereSingular(row, col);
  if (row == singularReport.Row && col == singularReport.Col) return;
  singularReport.Row = row;
  singularReport.Col = col;
  const std::string first = circuit->GetNodeName(row), second = circuit->GetNodeName(col);
  if (TAbstractSimulation* simulation = circuit->GetSimulation())
    simulation->AddFormattedMessage(mkWarning, -1, "singular matrix:  check nodes %s and %s", first.c_str(),
                                    second.c_str());
  else EngineMessages().AddHostMessage(mkWarning, "singular matrix:  check nodes " + first + " and " + second, -1);
}

// The first equation whose value is an infinity or a NaN, 0 when none is.
// Why an iteration did not end the solve: an initialising mode, a device
// that limited its voltages, the first iteration of a solve, a node that
// moved more than its tolerance, or a device's own convergence test.
void CountIterationCause(TAbstractCircuit* circuit, uint32_t init, bool limited, int32_t iteration) {
  TAbstractStatistics* statistics = circuit->GetStatistics();
  if (init != MODEINITFLOAT) statistics->AddIterationCause("initial", {});
  else if (limited) statistics->AddIterationCause("limited", circuit->HoldingKind());
  else if (iteration == 1) statistics->AddIterationCause("first", {});
  else if (circuit->GetTroubleNode() != 0) statistics->AddIterationCause("node", {});
  else statistics->AddIterationCause("device test", circuit->HoldingKind());
}

int32_t FirstNonFinite(const double* values, int32_t size) {
  for (int32_t i = 1; i <= size; ++i)
    if (!std::isfinite(values[i])) return i;
  return 0;
}

// An overflowed load or solve says nothing about the matrix: factoring it
// would only end in a pivot search that finds no number and names a
// singular node. The iteration stops with the real cause instead; so does an
// ordering whose last pivots rounding wiped out beside far larger values.
int32_t ReportOverflow(TAbstractCircuit* circuit, int32_t node) {
  if (node != singularReport.OverflowNode) {
    singularReport.OverflowNode = node;
    const std::string name = circuit->GetNodeName(node);
    if (TAbstractSimulation* simulation = circuit->GetSimulation())
      simulation->AddFormattedMessage(mkWarning, -1, "magnitude overflow at node %s", name.c_str());
    else EngineMessages().AddHostMessage(mkWarning, "magnitude overflow at node " + name, -1);
  }
  return rcMagnitudeOverflow;
}

void SetIterationLimitText() { SetPendingMessage("Too many iterations without convergence"); }

}  // namespace

void ResetSingularMatrixReport() { singularReport = TSingularReportState{}; }

int32_t NewtonIterate(TAbstractCircuit* circuit, int32_t maxIter) {
  if ((circuit->GetMode() & MODETRANOP) && (circuit->GetMode() & MODEUIC)) {
    SwapSolutions(circuit);
    return circuit->Load();
  }
  TAbstractMatrixFrame* matrix = circuit->GetMatrix();
  if (!matrix || !circuit->GetRhs()) return rcInternalFailure;  // not set up
  TAbstractStatistics* statistics = circuit->GetStatistics();
  int32_t iteration = 0;
  int32_t ipass = 0;
  // Every exit of the loop counts its iterations.
  auto leave = [&](int32_t code) {
    statistics->AddTotalIterations(iteration);
    return code;
  };
  for (;;) {
    EnginePump();  // the analysis tells a stop between its points
    circuit->SetNonConvergence(0);
    int32_t code = circuit->Load();
    ++iteration;
    if (code) return leave(code);
    // (a device that limited its voltages holds the iteration back whatever the test says)
    const bool limited = circuit->GetNonConvergence() != 0;
    const int32_t size = matrix->GetSize();
    if (int32_t node = FirstNonFinite(circuit->GetRhs(), size)) return leave(ReportOverflow(circuit, node));

    if (!(circuit->GetNiState() & NIDIDPREORDER)) {
      if (int32_t preorder = matrix->Preorder()) return leave(preorder);
      circuit->SetNiState(circuit->GetNiState() | NIDIDPREORDER);
    }
    const uint32_t mode = circuit->GetMode();
    if ((mode & MODEINITJCT) || ((mode & MODEINITTRAN) && iteration == 1))
      circuit->SetNiState(circuit->GetNiState() | NISHOULDREORDER);

    if (circuit->GetNiState() & NISHOULDREORDER) {
      const double start = ElapsedSeconds();
      code = matrix->OrderAndFactorGmin(circuit->GetPivotAbsTol(), circuit->GetPivotRelTol(), circuit->GetDiagGmin());
      statistics->AddReorderTime(ElapsedSeconds() - start);
      if (code == rcMagnitudeOverflow) {
        int32_t row = 0, col = 0;
        matrix->WhereSingular(row, col);
        return leave(ReportOverflow(circuit, row));
      }
      if (code) {
        ReportSingularMatrix(circuit, matrix);
        return leave(code);
      }
      circuit->SetNiState(circuit->GetNiState() & ~NISHOULDREORDER);
    } else {
      const double start = ElapsedSeconds();
      code = matrix->FactorGmin(circuit->GetPivotAbsTol(), circuit->GetDiagGmin());
      statistics->AddDecompTime(ElapsedSeconds() - start);
      if (code == rcSingularMatrix) {
        // The old order no longer suits the values: reorder on the next pass.
        circuit->SetNiState(circuit->GetNiState() | NISHOULDREORDER);
        continue;
      }
      if (code) return leave(code);
    }

    const double start = ElapsedSeconds();
    matrix->Solve(circuit->GetRhs(), circuit->GetRhsSpare());
    statistics->AddSolveTime(ElapsedSeconds() - start);
    circuit->GetRhs()[0] = 0.0;
    circuit->GetRhsSpare()[0] = 0.0;
    circuit->GetRhsOld()[0] = 0.0;
    if (int32_t node = FirstNonFinite(circuit->GetRhs(), size)) return leave(ReportOverflow(circuit, node));

    if (iteration > maxIter) {
      SetIterationLimitText();
      return leave(rcIterationLimit);
    }

    if (circuit->GetNonConvergence() == 0 && iteration != 1) circuit->SetNonConvergence(NewtonConvergenceTest(circuit));
    else circuit->SetNonConvergence(1);

    const uint32_t init = circuit->GetMode() & MODEINITMASK;
    switch (init) {
      case MODEINITFLOAT:
        if ((circuit->GetMode() & MODEDC) && circuit->GetHadNodeset()) {
          if (ipass) circuit->SetNonConvergence(ipass);
          ipass = 0;
        }
        if (circuit->GetNonConvergence() == 0) {
          statistics->AddIterationCause("converged", {});
          return leave(rcOk);
        }
        break;
      case MODEINITJCT:
        SetModeInit(circuit, MODEINITFIX);
        circuit->SetNiState(circuit->GetNiState() | NISHOULDREORDER);
        break;
      case MODEINITFIX:
        if (circuit->GetNonConvergence() == 0) {
          SetModeInit(circuit, MODEINITFLOAT);
          ipass = 1;
        }
        break;
      case MODEINITSMSIG: SetModeInit(circuit, MODEINITFLOAT); break;
      case MODEINITTRAN:
        if (iteration <= 1) circuit->SetNiState(circuit->GetNiState() | NISHOULDREORDER);
        SetModeInit(circuit, MODEINITFLOAT);
        break;
      case MODEINITPRED: SetModeInit(circuit, MODEINITFLOAT); break;
      default: return leave(rcInternalFailure);
    }
    CountIterationCause(circuit, init, limited, iteration);
    SwapSolutions(circuit);
  }
}
