#pragma once
// The run's iteration counters and timings, owned by the circuit.
#include <cstdint>
#include <string>
#include <vector>

#include "TPellarObject.h"

class TAbstractStatistics : public TPellarObject {
public:
  const char* ClassName() const override { return "TAbstractStatistics"; }
  virtual int32_t GetTotalIterations() const = 0;
  virtual int32_t GetTransientIterations() const = 0;
  virtual int32_t GetIterationMark() const = 0;
  virtual void SetIterationMark(int32_t mark) = 0;
  virtual int32_t GetTransientPoints() const = 0;
  virtual int32_t GetAcceptedPoints() const = 0;
  virtual int32_t GetRejectedPoints() const = 0;
  virtual double GetAnalysisTime() const = 0;
  virtual double GetTransientTime() const = 0;
  virtual double GetLoadTime() const = 0;
  virtual double GetDecompTime() const = 0;
  virtual double GetSolveTime() const = 0;
  virtual double GetReorderTime() const = 0;
  virtual double GetTransientDecompTime() const = 0;
  virtual double GetTransientSolveTime() const = 0;
  virtual void AddTotalIterations(int32_t n) = 0;
  virtual void AddTransientIterations(int32_t n) = 0;
  virtual void AddTransientPoints(int32_t n) = 0;
  virtual void AddAcceptedPoints(int32_t n) = 0;
  virtual void AddRejectedPoints(int32_t n) = 0;
  virtual void AddAnalysisTime(double t) = 0;
  virtual void AddTransientTime(double t) = 0;
  virtual void AddLoadTime(double t) = 0;
  virtual void AddDecompTime(double t) = 0;
  virtual void AddSolveTime(double t) = 0;
  virtual void AddReorderTime(double t) = 0;
  virtual void AddTransientDecompTime(double t) = 0;
  virtual void AddTransientSolveTime(double t) = 0;
  // Where the step control's work goes: the cause that made a Newton
  // iteration go on (or "converged"), and that of a rejected time point,
  // each with the device kind it came from ("" for none); and the lines the
  // statistics listing shows of them.
  virtual void AddIterationCause(const char*, const std::string&) {}
  virtual void AddRejectionCause(const char*, const std::string&) {}
  virtual std::vector<std::string> CauseLines() const { return {}; }
};
