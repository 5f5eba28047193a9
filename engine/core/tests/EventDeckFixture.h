#pragma once
// Decks of code models run in-process, one simulation at a time, with the
// analog node voltages and the event node values read back after the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "EventNodeTypes.h"
#include "Simulation.h"
#include "SimulationRunFixture.h"
#include "TEvtCircuitData.h"

// A digital node's states as State() reads them.
enum : int32_t { kZero = 0, kOne = 1, kUnknown = 2 };

class TEventDeckRun : public TOwnedSimulationRun<> {
protected:
  using TOwnedSimulationRun::TOwnedSimulationRun;
  void Run(const std::string& cards) { RunDeck("event deck\n" + cards + ".end\n"); }
  TEvtCircuitData& Events() { return *Sim->GetCircuit()->GetEventData(); }
  // The present value of the named event node; none fails the test.
  const void* EventValue(const char* node) {
    TEvtCircuitData& events = Events();
    for (std::size_t n = 0; n < events.Nodes.size(); ++n)
      if (events.Nodes[n].Name == node && events.NodeData) return events.NodeData->RhsOld[n].NodeValue;
    ADD_FAILURE() << "no event node " << node;
    return nullptr;
  }
  int32_t State(const char* node) {
    const void* value = EventValue(node);
    return value ? static_cast<const TDigitalValue*>(value)->state : -1;
  }
  double RealValue(const char* node) {
    const void* value = EventValue(node);
    return value ? *static_cast<const double*>(value) : -1.0;
  }
};
