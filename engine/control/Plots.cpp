/*
 * Keeps simulation results as vectors grouped in plots and finds them by name. All functions share
 * one state: the plot list, the current plot and the counter. ResetPlots sets it up with the
 * constants plot, and AddPlot then pushes newer plots in front. A vector enters a plot through
 * vec_new and leaves it through its own destructor, which unlinks it. Lookups run from GetVector
 * through FindVectorInPlot to FindVector and chain their matches through ListNext, which vec_gc
 * clears again when it frees the temporaries.
 */
#include "Plots.h"

#include <cstring>
#include <memory>

#include "CommandWords.h"
#include "EngineHooks.h"
#include "RunClock.h"
#include "SimInterface.h"
#include "TAbstractSimulation.h"
#include "Variables.h"
#include "runtime/EngineRunState.h"
#include "runtime/EngineUtils.h"
#include "runtime/Wordlist.h"
#include "ControlText.h"

namespace {

TPlotsState plotsState;

// Maps a piece of an analysis name to a short type. Pattern is searched for anywhere in the
// lower-cased name, so it must itself be lower case.
struct TAbbreviation {
  const char* Abbreviation;
  const char* Pattern;
};
// Searched in order: "Transfer Function" is tf because "function" comes first.
const TAbbreviation Abbreviations[] = {
    {"tran", "transient"},   {"op", "op"},       {"tf", "function"},  {"dc", "d.c."},     {"dc", "dc"},
    {"dc", "transfer"},      {"ac", "a.c."},     {"ac", "ac"},        {"pz", "pz"},       {"pz", "p.z."},
    {"pz", "pole-zero"},     {"disto", "disto"}, {"dist", "dist"},    {"noise", "noise"}, {"sens", "sens"},
    {"sens", "sensitivity"}, {"sens2", "sens2"}, {"four", "fourier"}, {"sp", "s.p."},     {"sp", "sp"},
    {"harm", "harm"},        {"spect", "spect"}};

std::string Lower(const char* text) {
  std::string s = text ? text : "";
  // The cast to unsigned char keeps characters above 127 from reaching the conversion as negative
  // numbers.
  for (char& c : s) c = static_cast<char>(ToLowerAscii(static_cast<unsigned char>(c)));
  return s;
}

using control_text::ErrorLine;

bool TypeNameInUse(const std::string& name) {
  for (TPlot* p = plotsState.PlotList; p; p = p->Next)
    if (p->TypeName == name) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Vectors

TDataVector::~TDataVector() {
  // Deletion expects a vector that vec_new or LinkVector has put in a list. One without a plot, or
  // not found in its plot's list, only produces a message and no list is changed.
  if (!Plot) {
    ErrorLine("vec_free: Internal Error: plot ptr is Nil");
    return;
  }
  // link points at the pointer that leads to this vector, so removing the head and removing a
  // later vector are the same assignment.
  TDataVector** link = &Plot->FirstVector;
  while (*link && *link != this) link = &(*link)->Next;
  if (!*link) {
    ErrorLine("vec_free: Internal Error: " + Name + " not in plot");
    return;
  }
  *link = Next;
  // Runs after the unlinking, so FirstVector is already a surviving vector, or null when this was
  // the last one.
  if (Plot->ScaleVector == this) Plot->ScaleVector = Plot->FirstVector;
}

void TDataVector::AppendReal(double value) {
  RealData.push_back(value);
  // Length follows the array that was appended to last, so a vector should be filled with either
  // real or complex values, not both.
  Length = static_cast<int32_t>(RealData.size());
}

void TDataVector::AppendComplex(const TComplex& value) {
  ComplexData.push_back(value);
  Length = static_cast<int32_t>(ComplexData.size());
}

// ---------------------------------------------------------------------------
// Plots

TPlot::TPlot(const char* baseName) {
  // Returns with an empty TypeName and the counter untouched; ConstantsPlot fills in the name
  // itself.
  if (baseName && std::strcmp(baseName, "Constants") == 0) return;
  const char* prefix = PlotTypeAbbreviation(baseName);
  if (!prefix) prefix = "unknown";
  // The counter moves on only when the name is taken. With tran1 in the list and the counter at 1,
  // another transient plot becomes tran2, whereas a first op plot would have become op1. Only
  // listed plots are compared, so a plot should be added before the next one is constructed.
  for (;;) {
    TypeName = std::string(prefix) + std::to_string(plotsState.PlotCounter);
    if (!TypeNameInUse(TypeName)) break;
    ++plotsState.PlotCounter;
  }
}

TPlot::~TPlot() {
  FreeVectors();
  FreeWordList(Commands);
}

// Setting Plot here is what lets the destructor find the list again; FreeVectors depends on it,
// because its loop advances only when each deleted vector unlinks itself from this plot.
void TPlot::LinkVector(TDataVector* vector) {
  vector->Plot = this;
  vector->Next = FirstVector;
  FirstVector = vector;
}

void TPlot::FreeVectors() {
  while (FirstVector) delete FirstVector;  // each unlinks itself
  ScaleVector = nullptr;
}

int TPlot::VectorCount() const {
  int n = 0;
  for (TDataVector* v = FirstVector; v; v = v->Next) ++n;
  return n;
}

const char* PlotTypeAbbreviation(const char* name) {
  if (!name) return nullptr;
  const std::string lower = Lower(name);
  // The first matching row wins, so the order of the table decides for names that contain several
  // patterns.
  for (const TAbbreviation& row : Abbreviations)
    if (lower.find(row.Pattern) != std::string::npos) return row.Abbreviation;
  return nullptr;
}

TPlotsState& Plots() { return plotsState; }

TPlot* ConstantsPlot() {
  // Made once per engine library, freed when the library unloads.
  static const std::unique_ptr<TPlot> constants = [] {
    auto plot = std::make_unique<TPlot>("Constants");
    plot->Name = "Constants";
    plot->Title = "Constant values";
    plot->Date = "Sat Aug 16 10:55:15 PDT 1986";
    // Other functions recognise the constants plot by this exact text: KillPlot refuses it, and
    // the "all" forms of DestroyPlots and GetVector pass over it.
    plot->TypeName = "const";
    return plot;
  }();
  return constants.get();
}

void ResetPlots() {
  TPlot* constants = ConstantsPlot();
  constants->FreeVectors();
  constants->Next = nullptr;
  // Overwrites the list pointer without freeing the plots it led to. They must be destroyed
  // beforehand, or nothing would own them any more.
  plotsState = TPlotsState{};
  plotsState.PlotList = plotsState.CurrentPlot = constants;
  plotsState.PlotCounter = 1;
}

TPlot* AddPlot(std::unique_ptr<TPlot> owned) {
  TPlot* plot = owned.release();
  plot->Next = plotsState.PlotList;
  plotsState.PlotList = plot;
  ++plotsState.PlotsAdded;
  return plot;
}

// A prefix ending in a digit must match the whole type name, so "tran1" does not pick tran10,
// while "tran" matches both. An empty prefix matches every plot. The comparison is case-sensitive.
bool PlotPrefixMatches(const std::string& p, const std::string& t) {
  if (p.empty()) return true;
  if (t.compare(0, p.size(), p) != 0) return false;
  return t.size() == p.size() || !IsDigit(static_cast<unsigned char>(p.back()));
}

void SetCurrentPlot(const char* name) {
  const std::string n = name ? name : "";
  if (CiEqual(n.c_str(), "new")) {
    auto plot = std::make_unique<TPlot>("unknown");
    plot->Title = "Anonymous";
    plot->Name = "unknown";
    plot->Date = DateString();
    plotsState.CurrentPlot = AddPlot(std::move(plot));
    return;
  }
  // The newest plots come first, so a bare "tran" selects the latest transient run, and a null or
  // empty name selects the head of the list. If nothing matches, the current plot is kept.
  for (TPlot* p = plotsState.PlotList; p; p = p->Next)
    if (PlotPrefixMatches(n, p->TypeName)) {
      plotsState.CurrentPlot = p;
      return;
    }
  ErrorLine("Error: no such plot named " + n);
}

TDataVector* vec_new(std::unique_ptr<TDataVector> owned) {
  TPlot* current = plotsState.CurrentPlot;
  if (!current) {
    ErrorLine("vec_new: Internal Error: no cur plot");
    return nullptr;
  }
  TDataVector* vector = owned.release();
  // The first permanent vector registered while the current plot has no scale becomes that scale.
  // Temporaries are not considered here, since vec_gc would free them.
  if ((vector->Flags & VF_PERMANENT) && !current->ScaleVector) current->ScaleVector = vector;
  TPlot* plot = vector->Plot ? vector->Plot : current;
  // A vector without dimensions is registered as one-dimensional, with its length at this moment.
  // Dimensions that are already set, as in a copy, are kept.
  if (vector->NumDims == 0) {
    vector->NumDims = 1;
    vector->Dims[0] = vector->Length;
  }
  plot->LinkVector(vector);
  return vector;
}

std::unique_ptr<TDataVector> CopyVector(const TDataVector* vector) {
  auto copy = std::make_unique<TDataVector>();
  copy->Name = vector->Name;
  copy->Type = vector->Type;
  // Without the permanent flag the copy counts as a temporary once registered, so vec_gc frees it.
  copy->Flags = vector->Flags & ~VF_PERMANENT;
  copy->RealData = vector->RealData;
  copy->ComplexData = vector->ComplexData;
  copy->Length = vector->Length;
  copy->Minimum = vector->Minimum;
  copy->Maximum = vector->Maximum;
  copy->GridType = vector->GridType;
  copy->PlotType = vector->PlotType;
  copy->NumDims = vector->NumDims;
  std::memcpy(copy->Dims, vector->Dims, sizeof copy->Dims);
  // The copy keeps its source's plot, so vec_new links it there even when another plot is current.
  // Next and ListNext stay null, as the copy is in no list yet.
  copy->Plot = vector->Plot;
  copy->Scale = vector->Scale;
  return copy;
}

void vec_gc() {
  bool debug = Variables().DebugClasses[dcVecDb];
  for (TPlot* p = plotsState.PlotList; p; p = p->Next) {
    for (TDataVector* v = p->FirstVector; v;) {
      // Read before the delete below, which frees v.
      TDataVector* next = v->Next;
      if (!(v->Flags & VF_PERMANENT)) {
        if (debug) ErrorLine("vec_gc: throwing away " + p->TypeName + "." + v->Name);
        delete v;
      }
      v = next;
    }
    // A remaining vector may still point to a temporary that was just freed, so the links are
    // cleared without being followed. Clearing them also tells LookupCopy that the vector is
    // available again.
    for (TDataVector* v = p->FirstVector; v; v = v->Next) v->ListNext = nullptr;
  }
}

namespace {
// A permanent vector already linked into a lookup result takes part as a
// registered copy.
TDataVector* LookupCopy(TDataVector* v) {
  // A vector has a single ListNext, so reusing one that already has a successor would overwrite
  // the link of an earlier result.
  if (!v->ListNext) return v;
  return vec_new(CopyVector(v));
}
TDataVector* FindByName(const std::string& name, TPlot* plot) {
  for (TDataVector* v = plot->FirstVector; v; v = v->Next)
    if ((v->Flags & VF_PERMANENT) && CiEqual(v->Name.c_str(), name.c_str())) return v;
  return nullptr;
}
}  // namespace

TDataVector* FindVector(const char* name, TPlot* plot) {
  if (!plot || !name) return nullptr;
  if (CiEqual(name, "all")) {
    TDataVector* first = nullptr;
    TDataVector* last = nullptr;
    for (TDataVector* v = plot->FirstVector; v; v = v->Next) {
      if (!(v->Flags & VF_PERMANENT)) continue;
      // Any copy made here is linked at the head of the plot's list, behind the walk, and is not
      // permanent, so the loop does not visit it.
      TDataVector* item = LookupCopy(v);
      if (last) last->ListNext = item;
      else first = item;
      last = item;
    }
    return first;
  }
  TDataVector* found = FindByName(name, plot);
  // Lets a bare node name find a vector stored in voltage form: "3" also finds "v(3)".
  if (!found) found = FindByName("v(" + std::string(name) + ")", plot);
  return found ? LookupCopy(found) : nullptr;
}

TDataVector* FindVectorInPlot(const char* name, TPlot* plot) {
  if (!name) return nullptr;
  if (TDataVector* v = FindVector(name, plot)) return v;
  const std::string lower = Lower(name);
  if (TDataVector* v = FindVector(lower.c_str(), plot)) return v;
  const std::string n = name;
  const std::size_t close = n.rfind(')');
  // Strips a one-letter wrapper: "v(out)" is retried as "out", and "i(vin)" as "vin#branch".
  // Requiring close to be above 1 keeps close - 2 from wrapping around for text such as ")(".
  if (n.size() > 1 && n[1] == '(' && close != std::string::npos && close > 1) {
    std::string inner = n.substr(2, close - 2);
    if (n[0] == 'I' || n[0] == 'i') inner += "#branch";
    return FindVector(inner.c_str(), plot);
  }
  return nullptr;
}

namespace {
TDataVector* LastOf(TDataVector* list) {
  while (list && list->ListNext) list = list->ListNext;
  return list;
}

// "@device[parameter]": asked as an instance parameter, then as a model one.
TDataVector* DeviceParameterVector(const std::string& reference) {
  TAbstractSimulation* simulation = CurrentSimulation();
  if (!simulation) {
    ErrorLine("Error: No circuit loaded.");
    return nullptr;
  }
  const std::size_t open = reference.find('[');
  // For "@r1[resistance]" open is 3, giving device "r1" and parameter "resistance". Without a
  // bracket the whole rest is the device and the parameter stays empty.
  const std::string device = reference.substr(1, open == std::string::npos ? std::string::npos : open - 1);
  std::string parameter;
  if (open != std::string::npos) {
    const std::size_t close = reference.find(']', open);
    parameter = reference.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  }
  TAbstractCircuit* circuit = simulation->GetCircuit();
  TShellVariable* value = spif_getparam(circuit, device.c_str(), parameter.c_str(), false, false, 0);
  if (!value) value = spif_getparam(circuit, device.c_str(), parameter.c_str(), false, true, 0);
  if (!value) return nullptr;
  auto vector = std::make_unique<TDataVector>();
  vector->Name = device;
  vector->Type = vtNone;
  vector->Flags = VF_REAL;
  // Only a real parameter has a value as a real vector; flags and integers
  // read as their numbers, other kinds as 0.
  double number = 0;
  if (value->Kind == VT_REAL) number = value->Value.Real;
  else if (value->Kind == VT_NUM || value->Kind == VT_BOOL) number = value->Value.Integer;
  // The number has been copied out by now, so the parameter value can be released before the
  // vector is built up.
  FreeVariableList(value);
  vector->AppendReal(number);
  return vec_new(std::move(vector));
}
}  // namespace

TDataVector* GetVector(const char* name) {
  if (!name) return nullptr;
  std::string vectorName = name;
  TPlot* plot = plotsState.CurrentPlot;
  bool everyPlot = false;
  if (const std::size_t dot = vectorName.find('.'); dot != std::string::npos) {
    const std::string prefix = vectorName.substr(0, dot);
    // A prefix that names no plot leaves the vector to the current plot.
    everyPlot = CiEqual(prefix.c_str(), "all");
    for (TPlot* p = plotsState.PlotList; p && !everyPlot; p = p->Next)
      if (PlotPrefixMatches(prefix, p->TypeName)) {
        plot = p;
        break;
      }
    // The prefix is removed whether or not it named a plot.
    vectorName.erase(0, dot + 1);
  }
  TDataVector* found = nullptr;
  if (everyPlot) {
    TDataVector* last = nullptr;
    for (TPlot* p = plotsState.PlotList; p; p = p->Next) {
      if (p->TypeName == "const") continue;
      TDataVector* part = FindVectorInPlot(vectorName.c_str(), p);
      if (!part) continue;
      if (last) last->ListNext = part;
      else found = part;
      // One plot can contribute a whole chain, as with "all.all", so the next part must be
      // attached after the end of this one.
      last = LastOf(part);
    }
    if (!found) {
      ErrorLine("Error: plot wildcard (name " + vectorName + ") matches nothing");
      return nullptr;
    }
  } else {
    found = FindVectorInPlot(vectorName.c_str(), plot);
    // The constants plot comes second, so a vector of the selected plot hides a constant of the
    // same name.
    if (!found) found = FindVectorInPlot(vectorName.c_str(), ConstantsPlot());
  }
  if (found) return SortVectorList(found);
  // Asked only after the normal lookup has failed, so a stored vector with such a name takes
  // precedence over the device query.
  if (vectorName[0] == '@') return DeviceParameterVector(vectorName);
  return nullptr;
}

namespace {
// The sorted array holds pointers, so each argument is a pointer to a vector pointer. Vectors
// without a plot compare with an empty type name.
int CompareVectors(const void* a, const void* b) {
  const TDataVector* x = *static_cast<TDataVector* const*>(a);
  const TDataVector* y = *static_cast<TDataVector* const*>(b);
  const std::string& px = x->Plot ? x->Plot->TypeName : std::string();
  const std::string& py = y->Plot ? y->Plot->TypeName : std::string();
  if (int byPlot = CompareNames(px.c_str(), py.c_str())) return byPlot;
  return CompareNames(x->Name.c_str(), y->Name.c_str());
}
}  // namespace

TDataVector* SortVectorList(TDataVector* list) {
  if (!list || !list->ListNext) return list;
  std::vector<TDataVector*> items;
  for (TDataVector* v = list; v; v = v->ListNext) items.push_back(v);
  QuickSort(items.data(), items.size(), sizeof(TDataVector*), CompareVectors);
  for (std::size_t i = 0; i + 1 < items.size(); ++i) items[i]->ListNext = items[i + 1];
  // The vector sorted to the end may have had a successor before; leaving that link would make the
  // chain circular.
  items.back()->ListNext = nullptr;
  return items.front();
}

void KillPlot(TPlot* plot) {
  if (plot->TypeName == "const") {
    ErrorLine("Error: can't destroy the constant plot");
    return;
  }
  plot->FreeVectors();
  if (plotsState.PlotList == plot) {
    plotsState.PlotList = plot->Next;
    // Killing the current plot at the head makes the next older plot current. Further down the
    // list, the newer neighbour takes over instead.
    if (plotsState.CurrentPlot == plot) plotsState.CurrentPlot = plot->Next;
  } else {
    TPlot* previous = plotsState.PlotList;
    while (previous && previous->Next != plot) previous = previous->Next;
    if (!previous) {
      ErrorLine("Internal Error: kill plot -- not in list");
      return;
    }
    previous->Next = plot->Next;
    if (plotsState.CurrentPlot == plot) plotsState.CurrentPlot = previous;
  }
  delete plot;
}

void DestroyPlots(const wordlist* words) {
  if (!words) {
    if (plotsState.CurrentPlot) KillPlot(plotsState.CurrentPlot);
    return;
  }
  if (words->Word && CiEqual(words->Word, "all")) {
    for (TPlot* p = plotsState.PlotList; p;) {
      // Saved first, because KillPlot deletes p.
      TPlot* next = p->Next;
      if (p->TypeName != "const") KillPlot(p);
      p = next;
    }
    return;
  }
  for (const wordlist* w = words; w; w = w->Next) {
    const char* word = w->Word ? w->Word : "";
    TPlot* found = nullptr;
    // Names must match the full type name apart from case, so "tran" does not destroy tran1. An
    // unknown name is reported and the remaining words are still handled.
    for (TPlot* p = plotsState.PlotList; p && !found; p = p->Next)
      if (CiEqual(p->TypeName.c_str(), word)) found = p;
    if (found) KillPlot(found);
    else ErrorLine(std::string("Error: no such plot ") + word);
  }
}

int CompareNames(const char* a, const char* b) {
  for (;;) {
    while (*a && *a == *b && !IsDigit(static_cast<unsigned char>(*a))) {
      ++a;
      ++b;
    }
    if (!*a) return 0;
    const bool da = IsDigit(static_cast<unsigned char>(*a)), db = IsDigit(static_cast<unsigned char>(*b));
    // Unless both names stand at a digit, the differing characters decide. Otherwise the digit
    // runs are compared as numbers: "x2" against "x10" compares 2 with 10 and gives -1. Equal
    // numbers let the comparison go on after them.
    if (!(da && db)) return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
    long long na = 0, nb = 0;
    // Long digit runs saturate instead of overflowing.
    for (; IsDigit(static_cast<unsigned char>(*a)); ++a)
      if (na < 100000000000000000LL) na = na * 10 + (*a - '0');
    // A digit is added only while the value is below 10^17, so it stays below 10^18 and fits a
    // long long. Later digits are skipped but still consumed, which keeps both names positioned
    // after their numbers.
    for (; IsDigit(static_cast<unsigned char>(*b)); ++b)
      if (nb < 100000000000000000LL) nb = nb * 10 + (*b - '0');
    if (na != nb) return na < nb ? -1 : 1;
  }
}
