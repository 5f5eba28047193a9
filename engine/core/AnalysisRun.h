#pragma once
// Steps the DC-type analyses share: the code-model run record set for a DC
// analysis, the operating point with or without the event-driven part, the
// plot of the node values, and counts that stay finite.
#include <cstdint>
#include <memory>
#include <vector>

#include "TFrontEndOps.h"

class TAbstractCircuit;
class TAbstractJob;
class TRunDesc;

// Analysis type DC, analysis-init set.
void BeginCodeModelDcAnalysis();

// The operating point from (mode & UIC) | analysisBit with the junction
// initialisation, then with float: the mixed-mode operating point (first
// call, event values saved) when the circuit has event-driven instances,
// else SolveOperatingPoint. 0 or the failing code.
int32_t SolveDcOperatingPoint(TAbstractCircuit* circuit, uint32_t analysisBit, int32_t maxIter);

// The job's plot over the node names, of real or complex values: with a
// scale named referenceName (interned as kind 32 first) or none. 0 or the
// failing code.
int32_t BeginNodePlot(TAbstractCircuit* circuit, TAbstractJob* job, const char* referenceName, TRunDesc*& run,
                      int dataType = OutputReal);

// The operating point's node values as a plot of one point, titled plotName.
// 0 or the failing code.
int32_t PlotOperatingPoint(TAbstractCircuit* circuit, TAbstractJob* job, const char* plotName);

// The state vectors move up one; the one past the maximum order becomes 0.
void RotateStates(TAbstractCircuit* circuit);
// State vector to := state vector from.
void CopyState(TAbstractCircuit* circuit, int from, int to);

// A plot freed without ending it (the analysis failed).
void DiscardPlot(TRunDesc* run);
// A plot held while its analysis runs; an analysis that fails or raises a
// fatal error before EndPlot (release) discards it.
struct TPlotDiscarder {
  void operator()(TRunDesc* run) const { DiscardPlot(run); }
};
using TPlotOwner = std::unique_ptr<TRunDesc, TPlotDiscarder>;

// Nearest integer of a count or percentage; 0 for NaN or an infinity, and
// clamped to the int32 range, so that no invalid value becomes an integer.
int32_t RoundCount(double value);
