#pragma once
// The temperature and the SimCode timing options as the sweep, the Monte
// Carlo runs and the SimCode evaluation read them: the options of the task
// of the run.
#include <cstdint>
#include <optional>

// With a value (degrees Celsius) the temperature option becomes it; answers
// the temperature option in degrees Celsius.
double CircuitTemperature(std::optional<double> celsius = std::nullopt);
// The min/typ/max override index of a timing kind (0 tp, 1 tt, 2 ld, 3 i,
// 4 drv, 5 vth, 6 user, 7 simwarn); another kind leaves index as it is.
int GetMinTypMaxIndex(int kind, int16_t& index);
// The minimum and maximum scale factors of a timing kind (0 prop, 1 tran,
// 2 load, 3 drive, 4 current, 5 vth, 6 user); another kind gives 0.5, 1.5
// and false.
bool GetScaleFactorPair(int kind, double& minimum, double& maximum);
