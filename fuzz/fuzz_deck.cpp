// A netlist file on any bytes, run as the engine runs a deck up to its first
// analysis: read (includes of its own folder, continuations), cleaned, POLY
// sources translated, subcircuits expanded, the circuit built, and then an
// operating point in place of the deck's own analyses, under a small
// iteration limit and a time limit. A loop that never asks whether to stop,
// or a run that fails without saying why, is what this finds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "EFatalError.h"
#include "FuzzFolder.h"
#include "MessageKinds.h"
#include "RunStatus.h"
#include "Simulation.h"
#include "SimulatorOptions.h"
#include "WinMessages.h"
#include "WinTimers.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineRunState.h"
#include "runtime/EngineUtils.h"

namespace fs = std::filesystem;

namespace {
// A run longer than this is stopped as the host's stop command would stop it.
constexpr UINT kRunMilliseconds = 2000;
constexpr int kIterationLimit = 50;  // itl1, for the operating point
constexpr int kSteppingLimit = 2;    // gminsteps and srcsteps

constexpr const char* kFolderPrefix = "fuzz_deck.";

// Includes may name only files of the deck's own folder: a path elsewhere
// (a device, a pipe, the whole disk) tests the machine, not the reader.
bool IncludesStayInFolder(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    bool include = false;
    for (std::size_t i = 0; i + 8 <= line.size() && !include; ++i)
      include = CiPrefix(".include", std::string(line.substr(i, 8)).c_str());
    if (include && line.find_first_of("/\\~") != std::string_view::npos) return false;
    start = end + 1;
  }
  return true;
}

// A folder of this process with a small library that decks may include.
const fs::path& DeckFolder() {
  static const fs::path folder = [] {
    const fs::path dir = fuzz_folder::ProcessFolder(kFolderPrefix);
    std::ofstream(dir / "a.lib") << ".subckt div in out\nr1 in out 1k\nr2 out 0 1k\n.ends\n";
    return dir;
  }();
  return folder;
}

// The simulation, noting whether it said anything: a deck that is not built,
// or an operating point that fails, without a word to the user is a fault.
class TFuzzSimulation : public TNsxSimulation {
public:
  void AddHostMessage(int kind, const std::string& text, int lineNumber) override {
    Said = Said || kind == mkError || kind == mkWarning;
    TNsxSimulation::AddHostMessage(kind, text, lineNumber);
  }
  void WriteError(const std::string& text, bool show) override {
    Said = Said || !text.empty();
    TNsxSimulation::WriteError(text, show);
  }
  void WriteErrorLine(const std::string& text, bool show) override {
    Said = Said || !text.empty();
    TNsxSimulation::WriteErrorLine(text, show);
  }
  void ExpectReason(const char* what) const {
    if (Said || EngineStopRequested()) return;
    std::fprintf(stderr, "fuzz_deck: %s and said nothing\n", what);
    std::abort();
  }
  bool Said = false;
};

LRESULT StopWhenDue(HWND, UINT message, WPARAM, LPARAM) {
  if (message == WM_TIMER) EngineRunState().StopFlag = -1;
  return 0;
}

void SetOption(TSimulation& sim, const char* name, int value) { if_option(sim.GetCircuit(), name, 2, &value); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!IncludesStayInFolder(text)) return -1;
  const fs::path deck = fuzz_folder::WriteInput(DeckFolder(), "deck.nsx", text);

  static const HWND timerWindow = AllocateHWnd(StopWhenDue);
  {
    // Made first: a new simulation resets the engine's state, the stop flag too.
    TFuzzSimulation sim;
    EngineRunState().CurrentSimulation = &sim;
    sim.SetFileName(deck.string());
    if (CreateEngineHeap()) {
      SetTimer(timerWindow, 1, kRunMilliseconds, nullptr);
      sim.OpenResultFiles();
      // What leaves the parse uncaught would leave the engine's start too:
      // a run that ends without a reason. It is let through to be found.
      const bool parsed = sim.GetStatus() == rsNone && sim.ParseNetlist() == 0;
      if (!parsed) sim.ExpectReason("the deck was not built");
      if (parsed && sim.GetCircuit()) {
        SetOption(sim, "itl1", kIterationLimit);
        SetOption(sim, "gminsteps", kSteppingLimit);
        SetOption(sim, "srcsteps", kSteppingLimit);
        // As the simulation's own run catches them.
        int failed = 1;
        try {
          failed = sim.RunCommand("op", nullptr);
        } catch (const EFatalError&) {
          sim.Said = true;
        } catch (const std::exception&) {
          sim.Said = true;
        }
        if (failed) sim.ExpectReason("the operating point failed");
      }
      KillTimer(timerWindow, 1);
    }
    EngineRunState().CurrentSimulation = nullptr;
  }
  return 0;
}
