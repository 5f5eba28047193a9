#pragma once
// Source ramp, code-model input limiting and the shunt to ground that the
// options "ramptime", "convlimit", "convstep", "convabsstep" and "rshunt" set.
#include <cstdint>

struct TMatrixElement;

struct TConvergenceAidData {
  double CurrentBreakpoint = 1e30;
  double LastBreakpoint = 1e30;
  double RampTime = 0.0;
  int32_t LastAttempt = 0;
  int32_t ReportFlag = 0;
  int32_t InputLimitingEnabled = 1;
  double AbsoluteStep = 0.1;
  double RelativeStep = 0.25;
  int32_t ShuntEnabled = 0;
  double ShuntConductance = 0.0;
  int32_t ShuntNodeCount = 0;
  TMatrixElement** ShuntDiagonals = nullptr;  // engine heap; into the matrix
};
