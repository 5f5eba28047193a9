#pragma once
// What both transmission lines do when the wave leaving one end bends: the
// bend reaches the other end one delay later, and the step control must
// land on that moment, or the delayed source's corner is read between
// points.
#include <cstdint>

#include "TAbstractCircuit.h"

// True when the slope d2 (the older) and d1 differ by more than the
// tolerances allow. A slope within abs of flat counts as flat, so a wave
// that starts to move or comes to rest is a whole change, which the
// default rel of 1 still sees.
bool SlopeBends(double d1, double d2, double rel, double abs);

// The breakpoint where a bend arrives; none when the run has passed it
// already (a step longer than the delay), as there is nothing left to
// land on.
int32_t InsertArrival(TAbstractCircuit* circuit, double arrival);
