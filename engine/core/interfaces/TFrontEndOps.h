#pragma once
// The front-end operations record: the nine operations through which the
// analyses, the circuit routines and the devices reach unique names, the
// pause test, the clock, error reports and the output layer. The record is
// static and never changes; the engine's reference to it is set when a run
// begins and cleared with the engine references (none outside a run).
#include <cstdint>

class TAbstractCircuit;
class TAbstractJob;
class TAbstractNodeFactory;
class TAbstractValue;
class TNode;
class TRunDesc;  // the output layer's run descriptor (engine/core Outitf)

// Severity flags of the error report: the message kind follows from the
// last of these rows whose bit is set (none: kind 5, an information).
enum : int {
  ErrWarning = 1,  // kind 3
  ErrFatal = 2,    // kind 2
  ErrPanic = 4,    // kind 1
  ErrInfo = 8,     // kind 5; dropped while "printinfo" is set
};

// Output data types of BeginPlot (the value kinds).
enum : int { OutputReal = 4, OutputComplex = 8 };

// Attribute kinds of SetAttributes.
enum : int { AttrLinearScale = 1, AttrLogScale = 2 };

struct TFrontEndOps {
  // 0: codes as the symbol table's (2 when the name exists).
  int (*NewUniqueName)(TAbstractNodeFactory* circuit, char*& name, const char* prefix, TNode** node, int kind,
                       const char* baseName);
  // 1
  int (*DeleteUniqueName)(TAbstractNodeFactory* circuit, const char* name, int kind);
  // 2: the pause test, asked at every point.
  bool (*ShouldStop)();
  // 3: seconds since the run's start, with millisecond resolution.
  double (*ElapsedSeconds)();
  // 4: printf-style format; lineNumber <= 0 for none.
  void (*ErrorReport)(int flags, int lineNumber, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // 5: referenceName none for a run without reference; 0, or 14 when nothing
  // would be saved (the analysis does not run).
  int (*BeginPlot)(TAbstractCircuit* circuit, TAbstractJob* job, const char* analysisName, const char* referenceName,
                   int referenceType, int outputCount, const char* const* outputNames, int outputType, TRunDesc*& run);
  // 6: outputs is a real or complex vector value indexed by output position.
  int (*AppendData)(TRunDesc* run, TAbstractValue* reference, TAbstractValue* outputs);
  // 7: frees the run descriptor.
  int (*EndPlot)(TRunDesc* run);
  // 8: name none for the reference; 10 for an unsupported kind.
  int (*SetAttributes)(TRunDesc* run, const char* name, int kind, TAbstractValue* value);
};
