#pragma once
// How many runs the Monte Carlo and sweep commands of the control block will
// make, counted before the block runs, so that the output layer can name the
// waveforms of repeated runs.
struct wordlist;

struct TSweepRunCounts {
  int MonteCarloRuns = 0;
  int SweepRuns = 0;
  int TemperatureRuns = 0;
};
TSweepRunCounts& SweepRunCounts();
void ResetSweepRunCounts();
// Scans the control lines (any order) and sets the three counts.
void CountSweepRuns(const wordlist* controlLines);
// The points of one sweep from start to stop by step; 0 past 32000.
int CountSweepPoints(double start, double stop, double step);
