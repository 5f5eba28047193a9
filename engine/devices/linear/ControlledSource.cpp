/*
 * Implements the parameter handling, branch lookup and load walk that the linear controlled
 * sources share, leaving equations and stamps to virtual methods. SetParam stores the gain and the
 * controlling name, Setup lets each instance reserve its matrix elements, and the loads then pass
 * the current gain to Stamp. Branch number 0 means that no equation exists yet, so both lookup and
 * creation test for it. A nonzero code from an instance ends the walk, which FindBranch also uses
 * to stop at a match.
 */
#include "ControlledSource.h"

#include <string>

#include "DeviceKit.h"
#include "DeviceNodes.h"
#include "ResultCodes.h"
#include "TValue.h"
#include "runtime/EngineRunState.h"

namespace {
const char* const kAcRefusal = "Current and power not available for ac analysis";

template <class F>
int32_t ForEachSource(TAbstractDeviceModelList* models, F f) {
  return devkit::ForEachInstance<TControlledSourceInstance>(
      models, [&](TAbstractDeviceModel*, TControlledSourceInstance* source) { return f(source); });
}

// Turns a null name into an empty string, since building a std::string from a null pointer is
// undefined.
std::string Text(const char* name) { return name ? name : ""; }
}  // namespace

int32_t FindControllingBranch(TAbstractCircuit* circuit, const char* instanceName, const char* controlName,
                              int32_t lineNumber, int32_t& branch) {
  // A missing control name is treated like an unknown one: branch becomes 0 and the error is
  // reported.
  branch = controlName ? circuit->FindBranch(controlName) : 0;
  if (branch != 0) return rcOk;
  devkit::ReportSetupError(lineNumber, Text(instanceName) + ": unknown controlling source " + Text(controlName));
  return rcBadParameter;
}

// --- instances

TControlledSourceInstance::TControlledSourceInstance(TAbstractDeviceModel* model, int32_t lineNumber,
                                                     const TControlledSourceIds& ids)
    : TDeviceInstance(model, lineNumber), Ids(ids) {}

int32_t TControlledSourceInstance::SetParam(int32_t id, TAbstractValue* value, int32_t) {
  if (!value) return rcBadParameter;
  if (id == Ids.Gain) {
    Gain.Set(value);
    return rcOk;
  }
  if (id == Ids.SensFlag) {
    SenParamNumber = value->AsInteger();
    return rcOk;
  }
  // Id 0 marks a row that the type lacks, so it is ruled out first; otherwise a request with id 0
  // would match.
  if (Ids.Control && id == Ids.Control) {
    // Stores the pointer, not a copy of the text, so the name has to outlive the instance.
    ControlName = value->AsUid();
    return rcOk;
  }
  // "ic" is listed as settable but means nothing for these sources.
  return rcBadParameter;
}

int32_t TControlledSourceInstance::AskParam(TAbstractCircuit* circuit, int32_t id,
                                            std::unique_ptr<TAbstractValue>& value, int32_t) {
  // Without a circuit there is no solution vector, and the current is then answered as 0.
  const double* v = circuit ? circuit->GetRhsOld() : nullptr;
  const int32_t nodes[] = {Node1, Node2, Node3, Node4};
  const int32_t nodeIds[] = {Ids.PosNode, Ids.NegNode, Ids.ContPosNode, Ids.ContNegNode};
  for (int i = 0; i < 4; ++i)
    if (nodeIds[i] && id == nodeIds[i]) {
      value = std::make_unique<TIntegerValue>(nodes[i]);
      return rcOk;
    }
  if (id == Ids.Gain) {
    value = Gain.Ask();
    return rcOk;
  }
  if (Ids.Control && id == Ids.Control) {
    value = std::make_unique<TUidValue>(ControlName);
    return rcOk;
  }
  if (id == Ids.Voltage) {
    value = std::make_unique<TRealValue>(devkit::Difference(v, Node1, Node2));
    return rcOk;
  }
  if (id == Ids.Current || id == Ids.Power) {
    // The refusal comes before any arithmetic and has its own result code for current and for
    // power.
    if (devkit::InJob(circuit, jtAC)) {
      SetPendingError(Ids.AskRoutine, kAcRefusal);
      return id == Ids.Current ? rcCurrentNotInAC : rcPowerNotInAC;
    }
    double current = v ? OutputCurrent(v) : 0.0;
    // Power is V(V+) - V(V-) times the current from V+ to V-, so it is positive when the source
    // absorbs: 2 V and 3 mA give 6 mW.
    value = std::make_unique<TRealValue>(id == Ids.Current ? current : devkit::Difference(v, Node1, Node2) * current);
    return rcOk;
  }
  if (devkit::IsSensitivityRow(id)) return devkit::AskSensitivity(circuit);
  return rcBadParameter;
}

int32_t TControlledSourceInstance::FindControlBranch(TAbstractCircuit* circuit, int32_t& branch) {
  return FindControllingBranch(circuit, Name, ControlName, LineNumber, branch);
}

int32_t TControlledSourceInstance::MakeBranch(TAbstractCircuit* circuit, int32_t& branch) {
  // An existing number is left alone, so repeated calls keep using one equation. When creation
  // fails, branch stays 0 and a later call tries again.
  if (branch != 0) return rcOk;
  TNode* node = nullptr;
  int32_t code = MakeCurrentNode(circuit, node, Name, "branch");
  // A name already taken hands back the node that bears it.
  if (code != 0 && !(code == rcAlreadyExists && node)) return code;
  branch = node->Number;
  return rcOk;
}

// --- descriptors

TControlledSourceInfo::TControlledSourceInfo(const char* name, const char* description) {
  Name = name;
  Description = description;
  Flags = dfStandardDevice;
}

int32_t TControlledSourceInfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t&,
                                     TAbstractCircuit* circuit) {
  return ForEachSource(models, [&](TControlledSourceInstance* source) { return source->SetupMatrix(matrix, circuit); });
}

int32_t TControlledSourceInfo::Load(TAbstractDeviceModelList* models, TAbstractCircuit*) {
  return ForEachSource(models, [](TControlledSourceInstance* source) {
    // GainValue evaluates the value object here and Stamp receives a plain number, so AC and
    // pole-zero loads, which come through this method too, also see the present gain.
    source->Stamp(source->GainValue());
    return rcOk;
  });
}

int32_t TControlledSourceInfo::AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  return Load(models, circuit);
}

int32_t TControlledSourceInfo::PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex&) {
  return Load(models, circuit);
}

int32_t TBranchSourceInfo::FindBranch(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const char* name) {
  int32_t branch = 0;
  // Names are interned: the same name is the same pointer.
  ForEachSource(models, [&](TControlledSourceInstance* source) {
    if (source->GetName() != name) return 0;
    // The lookup may create the equation, so a source that refers to this one can be set up before
    // it.
    branch = source->OwnBranch(circuit);
    return 1;
  });
  // The walk's own result is dropped; 0 tells the caller that no name matched or that the branch
  // could not be made.
  return branch;
}
