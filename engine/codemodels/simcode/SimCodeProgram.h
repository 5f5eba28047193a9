#pragma once
// The program record of one SimCode model as the interpreter runs it, kept in
// the instance's event state (so a plain record whose arrays live on the
// engine heap), and its compiled text: the form the compiler writes and the
// model library reads back.
#include <cstdint>
#include <cstdio>
#include <string>

enum TSimCodeFlags : uint16_t {
  scfPwrGndPins = 0x1,
  scfSupplyMinMax = 0x2,
  scfVilValue = 0x4,
  scfVihValue = 0x8,
  scfVilVihPercent = 0x10,
  scfVolVohMin = 0x20,
  scfSupplyLowReported = 0x40,
  scfSupplyHighReported = 0x80,
  scfIoPairs = 0x100,
};

struct TSimCodeProgram {
  int32_t status;
  int32_t format;
  int32_t n_in, n_out;
  int32_t src_in, src_out;
  int32_t code_len;
  int32_t n_shorts;
  int32_t n_reals;
  int16_t* io_pairs;  // n_out + 1 entries, or none
  int16_t* code;
  int16_t* shorts;
  double* reals;
  uint16_t flags;
  int32_t pwr_pin, gnd_pin;
  double vil, vih;
  double supply_min, supply_max;
  double vol_delta, voh_delta, min_swing;
  int16_t stamp;
  double next_event;
  // The variables' values after loading, which every initialisation restores.
  int16_t* initial_shorts;
  double* initial_reals;
};

// Allocates the four arrays for the counts of the record (io pairs only with
// the io-pairs flag, reals only when there are any) on the engine heap.
void AllocSimCodeArrays(TSimCodeProgram& program);
void FreeSimCodeArrays(TSimCodeProgram& program);

// Writes the compiled text: two empty lines, the header line and the numbers.
void WriteCompiledSimCode(std::FILE* file, const std::string& name, const TSimCodeProgram& program);
// Reads the header numbers after the name; false when a field is bad or
// missing or the format is neither 0 nor 1.
bool ParseCompiledHeader(const std::string& fields, TSimCodeProgram& program);
// Reads the arrays that follow a compiled header; 0 or 100 to 103.
int ReadCompiledSimCode(std::FILE* file, TSimCodeProgram& program);
