#pragma once
// The simulation object driven directly over a deck written into the test's
// own folder, as the entry point drives it but without the front end: the
// heap is made here.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "RunFolderFixture.h"
#include "Simulation.h"
#include "TAbstractCircuit.h"
#include "TNode.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineRunState.h"

class TSimulationRun : public TRunFolderTest {
protected:
  using TRunFolderTest::TRunFolderTest;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TRunFolderTest::SetUp());
    setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
    Netlist = Dir / "deck.nsx";
  }
  void TearDown() override {
    EngineRunState().CurrentSimulation = nullptr;
    TRunFolderTest::TearDown();
  }

  // The result file beside the deck with that extension.
  std::filesystem::path Result(const char* ext) const { return std::filesystem::path(Netlist).replace_extension(ext); }
  std::string ErrorFile() const { return ReadFile(Result(".err")); }

  void Run(TSimulation& sim, const std::string& deck) {
    std::ofstream(Netlist, std::ios::binary) << deck;
    EngineRunState().CurrentSimulation = &sim;
    sim.SetFileName(Netlist.string());
    if (!BeforeHeap(sim)) return;
    ASSERT_TRUE(CreateEngineHeap());
    sim.OpenResultFiles();
    ASSERT_EQ(sim.GetStatus(), 0);
    sim.Simulate();
  }
  // What a test needs done before the heap is made; false stops the run.
  virtual bool BeforeHeap(TSimulation&) { return true; }

  std::filesystem::path Netlist;
};

// A run that owns its simulation of kind TSim, one at a time: the previous one
// goes before the next is made, and the last one with the test.
template <class TSim = TNsxSimulation>
class TOwnedSimulationRun : public TSimulationRun {
protected:
  using TSimulationRun::TSimulationRun;
  void TearDown() override {
    Sim.reset();
    TSimulationRun::TearDown();
  }
  TSim& NewSimulation() {
    Sim.reset();
    Sim = std::make_unique<TSim>();
    return *Sim;
  }
  void RunDeck(const std::string& deck) { TSimulationRun::Run(NewSimulation(), deck); }
  // The last solution at the node: the operating point, or the real (or the
  // imaginary) part of the last AC point.
  double V(const char* node, bool imaginary = false) {
    TAbstractCircuit* circuit = Sim->GetCircuit();
    for (TNode* n = circuit->GetNodes(); n; n = n->Next)
      if (n->Name && std::string(n->Name) == node)
        return (imaginary ? circuit->GetIrhsOld() : circuit->GetRhsOld())[n->Number];
    ADD_FAILURE() << "no node " << node;
    return 0;
  }

  std::unique_ptr<TSim> Sim;
};
