#pragma once
// The engine-wide references of a run: the simulator descriptor and the
// current circuit. One record per engine library; the simulation object
// sets them and a new simulation object resets them.
class TAbstractSimulator;
class TAbstractCircuit;
struct TFrontEndOps;

struct TEngineReferences {
  TAbstractSimulator* Simulator = nullptr;
  TAbstractCircuit* Circuit = nullptr;
  // Option "autopartial": every code model computes its partial derivatives
  // numerically. Cleared when a circuit is created.
  int AutoPartial = 0;
  // The front-end operations record; set from the start of a run on.
  const TFrontEndOps* FrontEndOps = nullptr;
};

inline TEngineReferences& EngineReferences() {
  static TEngineReferences references;
  return references;
}
inline void ResetEngineReferences() { EngineReferences() = TEngineReferences(); }
inline TAbstractSimulator* CurrentSimulator() { return EngineReferences().Simulator; }
inline TAbstractCircuit* CurrentCircuit() { return EngineReferences().Circuit; }
// None outside a run: callers check.
inline const TFrontEndOps* FrontEnd() { return EngineReferences().FrontEndOps; }
