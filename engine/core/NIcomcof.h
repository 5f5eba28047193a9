#pragma once
// The integration coefficients of the current method, order and step: the
// companion model of a charge q is dq/dt = sum of ag[i] times q at the
// i-th previous time point.
#include <cstdint>

#include "TAbstractCircuit.h"

// 0; 104 for an order the method lacks; 105 for an unknown method.
int32_t NIcomcof(TAbstractCircuit* circuit);
