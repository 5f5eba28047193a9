/*
 * Opens a node plot, solves the circuit at DC, loads the devices once more for their small-signal
 * values and writes the solution as a single point at reference 0.
 */
#include "AnalOP.h"

#include "AnalysisRun.h"
#include "Outitf.h"
#include "TAbstractCircuit.h"

TOperatingPointAnalysis::TOperatingPointAnalysis() {
  TypeIndex = jtOperatingPoint;
  Keyword = "OP";
  Description = "D.C. Operating point analysis";
  DoIc = true;
}

int32_t TOperatingPointAnalysis::Run(TAbstractCircuit* circuit, bool) {
  BeginCodeModelDcAnalysis();
  TRunDesc* begun = nullptr;
  if (int32_t code = BeginNodePlot(circuit, this, nullptr, begun)) return code;
  TPlotOwner plot(begun);
  if (int32_t code = SolveDcOperatingPoint(circuit, MODEDCOP, circuit->GetDcMaxIter())) return code;
  // One more load so that the devices keep their small-signal values.
  circuit->SetMode((circuit->GetMode() & MODEUIC) | MODEDCOP | MODEINITSMSIG);
  int32_t code = circuit->Load();
  // The point is written and the plot ended even when the load failed; its code is returned
  // afterwards.
  OutputRealPoint(circuit, plot.get(), 0.0);
  EndPlot(plot.release());
  return code;
}
