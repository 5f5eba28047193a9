#pragma once
// "tol" records tolerances of device and model parameters and of the
// temperature; "mc" reruns the selected analyses with freshly drawn
// variations and restores the nominal values. The SimCode evaluation asks
// ApplyParameterVariation for its varied timing values, which also serves
// the sweep's SimCode designations.
#include <cstdint>
#include <string>

struct TSweepDesignation;
struct wordlist;

void ToleranceCommand(const wordlist* words);
void MonteCarloCommand(const wordlist* words);
void ApplyParameterVariation(const char* device, int simCodeIndex, double& value);
// The sweep's inner and outer SimCode designations while it runs (none when
// it does not).
void PublishSweepDesignations(const TSweepDesignation* inner, const TSweepDesignation* outer);
void FreeToleranceList();
void ResetMonteCarloState();
