#pragma once
// The model functions of the code-model types built so far.
#include <cstdint>

#include "TCodeModelData.h"

void cm_gain(TCodeModelPrivate* call);
void cm_summer(TCodeModelPrivate* call);
void cm_mult(TCodeModelPrivate* call);
void cm_divide(TCodeModelPrivate* call);
void icm_poly(TCodeModelPrivate* call);

// The digital gates by row: and, nand, or, nor, xor, xnor.
enum : int32_t { kGateAnd, kGateNand, kGateOr, kGateNor, kGateXor, kGateXnor };
template <int32_t Row>
void cm_d_gate(TCodeModelPrivate* call);
// The one-bit drivers by row: buffer, inverter, open collector, open
// emitter, tristate.
enum : int32_t { kDriverBuffer, kDriverInverter, kDriverOpenC, kDriverOpenE, kDriverTristate };
template <int32_t Row>
void cm_d_driver(TCodeModelPrivate* call);
// The constant drivers: state 0 pulldown, 1 pullup.
template <int32_t State>
void cm_d_pull(TCodeModelPrivate* call);
// ZERO and ONE swap; UNKNOWN stays.
void ToggleDigitalState(int32_t& state);

void cm_adc_bridge(TCodeModelPrivate* call);
void cm_dac_bridge(TCodeModelPrivate* call);

void cm_d_source(TCodeModelPrivate* call);
