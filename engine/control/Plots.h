#pragma once
// Result vectors grouped in plots, one plot per analysis run, and the plot
// list the control language works on: newest first, ending with the
// constants plot, which lives as long as the engine library and starts
// every simulation empty. The output layer creates plots and their permanent
// vectors; commands add temporaries that live for one command line. The
// lists are intrusive, as the control language walks them: the plot list
// owns its plots and each plot its vectors.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TComplex.h"
#include "TPellarObject.h"

struct wordlist;
class TPlot;

// Unit types.
enum : int { vtNone = 0, vtTime = 1, vtFrequency = 2, vtVoltage = 3, vtCurrent = 4 };
// Vector flags.
enum : int { VF_REAL = 1, VF_COMPLEX = 2, VF_PERMANENT = 0x80 };

class TDataVector : public TPellarObject {
public:
  TDataVector() = default;  // all fields cleared
  // Unlinks the vector from its plot (a vector of the plot's scale hands the
  // scale to the plot's first remaining vector).
  ~TDataVector() override;
  TDataVector(const TDataVector&) = delete;
  TDataVector& operator=(const TDataVector&) = delete;
  const char* ClassName() const override { return "TDataVector"; }

  bool IsReal() const { return (Flags & VF_REAL) != 0; }
  bool IsComplex() const { return (Flags & VF_COMPLEX) != 0; }
  void AppendReal(double value);
  void AppendComplex(const TComplex& value);

  std::string Name;
  int Type = vtNone;
  int Flags = 0;
  std::vector<double> RealData;
  std::vector<TComplex> ComplexData;
  int32_t Length = 0;
  int ScaleAttribute = 0;  // 1 linear, 3 logarithmic
  TPlot* Plot = nullptr;
  TDataVector* Next = nullptr;  // next vector of the same plot
  // The control language's fields.
  double Minimum = 0, Maximum = 0;
  int GridType = 0, PlotType = 0;
  int NumDims = 0;
  int Dims[8] = {};
  TDataVector* ListNext = nullptr;  // links one lookup result
  TDataVector* Scale = nullptr;
};

class TPlot : public TPellarObject {
public:
  // The type name is the base name's abbreviation ("unknown" when it has
  // none) followed by the first free count; "Constants" leaves it empty.
  explicit TPlot(const char* baseName);
  // Frees the plot's vectors and word list.
  ~TPlot() override;
  TPlot(const TPlot&) = delete;
  TPlot& operator=(const TPlot&) = delete;
  const char* ClassName() const override { return "TPlot"; }

  // Links a vector at the head of this plot's list.
  void LinkVector(TDataVector* vector);
  void FreeVectors();
  int VectorCount() const;

  std::string Title, Date, Name, TypeName;
  TDataVector* FirstVector = nullptr;  // owned
  TDataVector* ScaleVector = nullptr;
  TPlot* Next = nullptr;
  wordlist* Commands = nullptr;
  int ReferenceFlag = 0;
};

// The short type of an analysis name ("tran", "op", "tf" ...), none when no
// row of the table matches.
const char* PlotTypeAbbreviation(const char* name);

// Module state: the plot list, the current plot and the plot counter.
struct TPlotsState {
  TPlot* PlotList = nullptr;
  TPlot* CurrentPlot = nullptr;
  int PlotCounter = 1;
  int PlotsAdded = 0;
};
TPlotsState& Plots();
TPlot* ConstantsPlot();
// A new run: the constants plot emptied, the only plot and current; the
// counter restarts at 1. Plots of an earlier run are destroyed before.
void ResetPlots();

// Puts a plot at the head of the list, which owns it from then on.
TPlot* AddPlot(std::unique_ptr<TPlot> plot);
// "new": a new anonymous plot; otherwise the newest plot whose type name
// starts with the name by the plot-prefix rule.
void SetCurrentPlot(const char* name);
// The plot-prefix rule: prefix p against type name t.
bool PlotPrefixMatches(const std::string& p, const std::string& t);
// Registers a vector with its plot, or the current plot, which owns it
// from then on; none (and the vector freed) without a current plot.
TDataVector* vec_new(std::unique_ptr<TDataVector> vector);
// An unregistered temporary copy.
std::unique_ptr<TDataVector> CopyVector(const TDataVector* vector);
// Frees every temporary vector; clears the lookup links.
void vec_gc();
// A permanent vector of the plot by name ("all": every one, linked).
TDataVector* FindVector(const char* name, TPlot* plot);
TDataVector* FindVectorInPlot(const char* name, TPlot* plot);
// The lookup of expressions and "$&" references: "plot.name" (a plot prefix,
// or "all" for every plot), the current plot and then the constants plot,
// and "@device[parameter]" as a new one-element vector. The result is
// linked through ListNext, sorted.
TDataVector* GetVector(const char* name);
// Sorts a lookup result by plot type name, then by name (CompareNames).
TDataVector* SortVectorList(TDataVector* list);
void KillPlot(TPlot* plot);
// The destroy command: no words, the current plot; "all", every plot but the
// constants plot; else the plots named.
void DestroyPlots(const wordlist* words);
// Names ordered digit-aware (x2 before x10).
int CompareNames(const char* a, const char* b);
