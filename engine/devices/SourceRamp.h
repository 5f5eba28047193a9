#pragma once
// The supply ramp of the option "ramptime": every independent source scales
// what it loads by this factor, so that supplies rise from 0 at the start of
// a transient analysis to their full value at the ramp time. Part of the
// code-model interface; it lives here so the sources below the code models
// can reach it.

// 1 without a ramp time or outside the transient modes; otherwise the
// circuit time over the ramp time until the ramp time, then 1. Reads the
// engine's current circuit and changes nothing.
double cm_analog_source_ramp();
