/*
 * Accumulates the counts and times of a run and hands them back through plain getters. Callers
 * report increments, not totals, so several analyses add up in the same object, and nothing here
 * sets a counter back to zero. Causes are counted apart from the numeric totals, in two maps that
 * CauseLines turns into text.
 */
#pragma once
// The run's iteration counters and timings (seconds), owned by the circuit.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "TAbstractStatistics.h"

class TStatistics : public TAbstractStatistics {
public:
  const char* ClassName() const override { return "TStatistics"; }
  int32_t GetTotalIterations() const override { return TotalIterations; }
  int32_t GetTransientIterations() const override { return TransientIterations; }
  int32_t GetIterationMark() const override { return IterationMark; }
  // Remembers a total to measure from: with the mark at 100 and a total of 120, the "trancuriters"
  // option reports 20. The mark is the one value here that is replaced and not added to.
  void SetIterationMark(int32_t mark) override { IterationMark = mark; }
  int32_t GetTransientPoints() const override { return TransientPoints; }
  int32_t GetAcceptedPoints() const override { return AcceptedPoints; }
  int32_t GetRejectedPoints() const override { return RejectedPoints; }
  double GetAnalysisTime() const override { return AnalysisTime; }
  double GetTransientTime() const override { return TransientTime; }
  double GetLoadTime() const override { return LoadTime; }
  double GetDecompTime() const override { return DecompTime; }
  double GetSolveTime() const override { return SolveTime; }
  double GetReorderTime() const override { return ReorderTime; }
  double GetTransientDecompTime() const override { return TransientDecompTime; }
  double GetTransientSolveTime() const override { return TransientSolveTime; }
  void AddTotalIterations(int32_t n) override { TotalIterations += n; }
  void AddTransientIterations(int32_t n) override { TransientIterations += n; }
  void AddTransientPoints(int32_t n) override { TransientPoints += n; }
  void AddAcceptedPoints(int32_t n) override { AcceptedPoints += n; }
  void AddRejectedPoints(int32_t n) override { RejectedPoints += n; }
  void AddAnalysisTime(double t) override { AnalysisTime += t; }
  void AddTransientTime(double t) override { TransientTime += t; }
  void AddLoadTime(double t) override { LoadTime += t; }
  void AddDecompTime(double t) override { DecompTime += t; }
  void AddSolveTime(double t) override { SolveTime += t; }
  void AddReorderTime(double t) override { ReorderTime += t; }
  void AddTransientDecompTime(double t) override { TransientDecompTime += t; }
  void AddTransientSolveTime(double t) override { TransientSolveTime += t; }
  // The index operator creates a missing entry with count 0, so the first report of a cause brings
  // it to 1. These calls do not touch TotalIterations or RejectedPoints, which have to be added
  // separately.
  void AddIterationCause(const char* cause, const std::string& kind) override { ++IterationCauses[Key(cause, kind)]; }
  void AddRejectionCause(const char* cause, const std::string& kind) override { ++RejectionCauses[Key(cause, kind)]; }
  std::vector<std::string> CauseLines() const override;

private:
  int32_t TotalIterations = 0, TransientIterations = 0, IterationMark = 0;
  int32_t TransientPoints = 0, AcceptedPoints = 0, RejectedPoints = 0;
  double AnalysisTime = 0, TransientTime = 0, LoadTime = 0, DecompTime = 0, SolveTime = 0;
  double ReorderTime = 0, TransientDecompTime = 0, TransientSolveTime = 0;
  // Joins cause and kind with a blank, or uses the cause alone when kind is empty. The inner
  // parentheses build a std::string first, since two plain character pointers can't be added.
  // cause must not be null.
  static std::string Key(const char* cause, const std::string& kind) {
    return kind.empty() ? cause : cause + (" " + kind);
  }
  std::map<std::string, int64_t> IterationCauses, RejectionCauses;
};
