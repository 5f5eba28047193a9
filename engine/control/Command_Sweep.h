#pragma once
// "sweep": reruns the selected analyses while it steps one or two values (a
// device or model parameter, a .param variable, the temperature, a
// potentiometer of two resistors), marks each run for the output layer,
// writes each step to the sweep data file and restores the initial values.
#include <string>

#include "CommandTable.h"
#include "MultiRunAnalyses.h"

struct TSweepDesignation {
  std::string Name, Companion, Parameter, DisplayText;
  double Start = 0, Stop = 0, Step = 0, Current = 0, Initial = 0, CompanionInitial = 0;
  int StepCount = 0;  // 0: invalid
  int SimCodeIndex = -1;
  bool Relative = false;

  bool Valid() const { return StepCount > 0; }
  bool IsSimCode() const { return SimCodeIndex >= 0; }
  bool IsPotentiometer() const { return !Companion.empty(); }
};

// Reads one designation with its numbers from the words; the words after
// it. An invalid designation has step count 0.
const wordlist* ParseDesignation(const wordlist* words, TSweepDesignation& designation);

class TSweepCommand : public TCommand {
public:
  using TCommand::TCommand;
  const char* ClassName() const override { return "TSweepCommand"; }
  void Execute() override;

private:
  void RunSweeps();
  void RunAnalysisSweep(const char* analysis, const char* keyword, wordlist* cardWords, char kind);
  // mode 1 keeps the report line in the buffer, 0 writes the buffer and then
  // its own line, -1 restores the initial value.
  void ApplySweepValue(TSweepDesignation& designation, int mode, double value);
  std::string CommandLine() const;

  TMultiRunAnalyses Analyses;
  TSweepDesignation Inner, Outer;
  bool HasOuter = false;
  std::string Buffer;
};
