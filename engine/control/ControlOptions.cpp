/*
 * Answers questions about the running task's options, and changes one of them, the temperature.
 * Every function goes through RunOptions, which gives null when there is no run control, no task
 * or no options. The timing readers then fall back to a default-built TOptionValues, the
 * temperature to the current circuit first.
 */
#include "ControlOptions.h"

#include <iterator>

#include "CommandTable.h"
#include "EngineReferences.h"
#include "TAbstractCircuit.h"
#include "TAbstractJob.h"

namespace {

constexpr double kCelsiusOffset = 273.15;

TAbstractTaskOptions* RunOptions() {
  TAbstractRunControl* control = RunControl();
  TAbstractTask* task = control ? control->GetTask() : nullptr;
  return task ? task->GetOptions() : nullptr;
}

}  // namespace

double CircuitTemperature(std::optional<double> celsius) {
  TAbstractTaskOptions* options = RunOptions();
  if (!options) {
    // Outside a run's control block only the circuit knows its temperature.
    const TAbstractCircuit* circuit = CurrentCircuit();
    return (circuit ? circuit->GetTemp() : TOptionValues().Temp) - kCelsiusOffset;
  }
  // The options hold kelvin: 27 is stored as 300.15, and the return below reads it back rather
  // than echoing the argument.
  if (celsius) options->SetTemp(*celsius + kCelsiusOffset);
  return options->GetTemp() - kCelsiusOffset;
}

int GetMinTypMaxIndex(int kind, int16_t& index) {
  const TAbstractTaskOptions* options = RunOptions();
  const TOptionValues values = options ? options->Values() : TOptionValues();
  // The position here is the kind number, so the order must not change.
  const int32_t indexes[] = {values.TpMnTyMx,  values.TtMnTyMx,  values.LdMnTyMx,   values.IMnTyMx,
                             values.DrvMnTyMx, values.VthMnTyMx, values.UserMnTyMx, values.SimWarn};
  // The result is 0 for unknown kinds too, so a caller must preset index to notice one.
  if (kind >= 0 && kind < static_cast<int>(std::size(indexes))) index = static_cast<int16_t>(indexes[kind]);
  return 0;
}

bool GetScaleFactorPair(int kind, double& minimum, double& maximum) {
  const TAbstractTaskOptions* options = RunOptions();
  const TOptionValues values = options ? options->Values() : TOptionValues();
  // The row is the kind, and the range test follows the table's size.
  const double pairs[][2] = {{values.PropMns, values.PropMxs},       {values.TranMns, values.TranMxs},
                             {values.LoadMns, values.LoadMxs},       {values.DriveMns, values.DriveMxs},
                             {values.CurrentMns, values.CurrentMxs}, {values.VthMns, values.VthMxs},
                             {values.UserMns, values.UserMxs}};
  if (kind < 0 || kind >= static_cast<int>(std::size(pairs))) {
    minimum = 0.5;
    maximum = 1.5;
    return false;
  }
  minimum = pairs[kind][0];
  maximum = pairs[kind][1];
  return true;
}
