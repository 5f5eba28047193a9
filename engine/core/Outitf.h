#pragma once
// The output layer: every analysis begins a plot with the names of its
// outputs, appends one point at a time, sets scale attributes and ends the
// plot. The layer keeps what the .save requests ask for, sends each kept
// output to the waveform viewer as the run goes on and, when the deck has a
// control block or a Fourier request, also collects result vectors for the
// control language. The entries are installed in the front-end operations
// record; the analyses call them through it or directly.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TAbstractValue.h"
#include "TComplex.h"
#include "TFrontEndOps.h"
#include "TPellarObject.h"

class TAbstractCircuit;
class TAbstractJob;
class TAbstractValue;
class TDataVector;
class TPlot;
struct wordlist;

struct TRunDataItem {
  std::string Name;
  int DataType = OutputReal;  // 4 real, 8 complex
  int ScaleAttribute = 1;     // 1 linear, 3 logarithmic
  bool Regular = true;        // an output of the analysis; false for a device parameter
  int32_t OutputIndex = -1;   // -1 for the reference
  int32_t WaveIndex = -1;
  const char* DeviceName = nullptr;  // interned
  std::string ParameterName;
  int ParameterType = 0;
  int32_t ParameterIndex = -1;
  int ParameterFlag = 0;
  TDataVector* Vector = nullptr;  // when plots are built; owned by the plot
};

class TRunDesc : public TPellarObject {
public:
  TRunDesc(TAbstractCircuit* circuit, TAbstractJob* job) : Job(job), Circuit(circuit) {}
  const char* ClassName() const override { return "TRunDesc"; }

  void AddRunDataItem(const std::string& name, int dataType, int32_t outputIndex);
  void AddRunSpecialItem(const std::string& request, const std::string& device, int parameterType,
                         const std::string& parameter);

  TAbstractJob* Job;
  TAbstractCircuit* Circuit;
  std::string Name;  // circuit title
  std::string Type;  // analysis name
  int32_t ReferenceIndex = -1;
  std::vector<TRunDataItem> Items;
  int32_t ViewerRun = 0;  // -1 once the plot has begun: points go to the viewer
  TPlot* Plot = nullptr;
  int32_t PointCount = 0;
  int32_t Complex = 0;  // -1 when any output is complex
  // Scratch of OutputComplexPoint: the complex solution of one point.
  std::vector<TComplex> ComplexScratch;
  // Scratch of AppendData: the device parameters asked for one point, and
  // the items that are device parameters.
  std::vector<std::unique_ptr<TAbstractValue>> AskedScratch;
  std::vector<std::size_t> AskedItems;
  // What the viewer gets at every point, settled at the first: the items
  // that have a waveform, in order, each read from the solution in place
  // (OutputIndex) or asked for (-1). A thousand saved nodes are then read
  // from a short table instead of from their items.
  // A complex item of the solution (ComplexIndex) is read in place from a
  // complex point.
  struct TViewerSlot {
    int32_t Item, OutputIndex, WaveIndex, ComplexIndex;
  };
  std::vector<TViewerSlot> ViewerSlots;
  // A point's values for the viewer, a slot each: the waveforms stand as
  // settled and the imaginary parts of the values read in place stay 0, so
  // a point writes its real parts only (while no value is missing).
  std::vector<int32_t> ViewerWaves;
  std::vector<double> ViewerRe, ViewerIm;
};

// The four output operations (front-end operations 5 to 8).
int BeginPlot(TAbstractCircuit* circuit, TAbstractJob* job, const char* analysisName, const char* referenceName,
              int referenceType, int outputCount, const char* const* outputNames, int outputType, TRunDesc*& run);
int AppendData(TRunDesc* run, TAbstractValue* reference, TAbstractValue* outputs);
int SetAttributes(TRunDesc* run, const char* name, int kind, TAbstractValue* value);
int EndPlot(TRunDesc* run);

// One point of a real or complex analysis: the reference and the previous
// iteration's solution (rhsOld, irhsOld) from equation 1 on.
int OutputRealPoint(TAbstractCircuit* circuit, TRunDesc* run, double reference);
int OutputComplexPoint(TAbstractCircuit* circuit, TRunDesc* run, double frequency);
// The names of the circuit's nodes after ground, in list order; count is the
// number of equations less one. 0, or 8 when the names cannot be had.
int GetNodeNames(TAbstractCircuit* circuit, int32_t& count, std::vector<const char*>& names);

// Helpers of the layer, visible for their callers and tests.
bool OutputNamesEqual(const char* a, const char* b);
// @device, @device[parameter] or @device[parameter,index].
bool ParseSpecialOutputName(const std::string& text, std::string& device, std::string& parameter, std::string& index);
std::string WaveUnit(const std::string& name, const std::string& analysis);
bool IsUnrequestedOutput(const std::string& analysis, const std::string& name);
// "_" + letter + run, zero-padded to the digits of count.
std::string RunSuffix(int count, int run, char letter);
bool AskSpecialItem(TRunDataItem& item, TRunDesc* run, std::unique_ptr<TAbstractValue>& value);

// The plot-building flag: set by the deck reader when the deck has a control
// block or a .four card.
void SetPlotBuilding(bool building);
bool PlotBuilding();

// The front-end operations record.
const TFrontEndOps& OutputFrontEndOps();
// Installs the record as the engine's reference (a run begins).
void InstallFrontEndOps();
// The pause test (front-end operation 2): true once for a recorded request.
bool ShouldStop();
void RequestPause();
// The error report (front-end operation 4).
void RouteEngineMessage(int flags, int lineNumber, const char* format, ...) __attribute__((format(printf, 3, 4)));

void ResetOutitf();
