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

// The flip-flops by row: d, jk, sr, toggle; the latches: d, sr.
enum : int32_t { kFlipFlopD, kFlipFlopJK, kFlipFlopSR, kFlipFlopT };
template <int32_t Row>
void cm_d_flipflop(TCodeModelPrivate* call);
enum : int32_t { kLatchD, kLatchSR };
template <int32_t Row>
void cm_d_latch(TCodeModelPrivate* call);
void cm_d_fdiv(TCodeModelPrivate* call);
void cm_d_osc(TCodeModelPrivate* call);
void cm_d_ram(TCodeModelPrivate* call);
void cm_d_state(TCodeModelPrivate* call);

void cm_adc_bridge(TCodeModelPrivate* call);
void cm_dac_bridge(TCodeModelPrivate* call);

void cm_limit(TCodeModelPrivate* call);
void cm_climit(TCodeModelPrivate* call);
void cm_ilimit(TCodeModelPrivate* call);
void cm_hyst(TCodeModelPrivate* call);
// The two-branch clamped curve of the hysteresis block; true when the input
// ran past the branch's far end and the branch turned.
struct THysteresisCurve {
  double inLow, inHigh, hyst, outLow, outHigh, domain;
};
bool HysteresisCurve(const THysteresisCurve& curve, double x, int32_t& rising, double* y, double* slope);
// The curve at x on the branch kept under tag 1 (chosen on the first call),
// the branch turned where the curve says; false without the state.
bool HysteresisStep(TCodeModelPrivate* call, const THysteresisCurve& curve, double x, double* y, double* slope);

void cm_int(TCodeModelPrivate* call);
void cm_d_dt(TCodeModelPrivate* call);
// The smoothed clamp of an output and its slope; a side not given is open.
struct TOutputLimits {
  bool hasLower;
  double lower;
  bool hasUpper;
  double upper, range;
};
void LimitOutput(const TOutputLimits& limits, double* y, double* slope);

void cm_s_xfer(TCodeModelPrivate* call);
void cm_slew(TCodeModelPrivate* call);

void cm_pwl(TCodeModelPrivate* call);
void cm_aswitch(TCodeModelPrivate* call);
void cm_zener(TCodeModelPrivate* call);

void cm_d_source(TCodeModelPrivate* call);

void cm_xadc_bridge(TCodeModelPrivate* call);
void cm_xdac_bridge(TCodeModelPrivate* call);
void cm_xdav_bridge(TCodeModelPrivate* call);
void cm_xsource(TCodeModelPrivate* call);
void ucm_d_to_real(TCodeModelPrivate* call);
void ucm_real_to_v(TCodeModelPrivate* call);
void ucm_real_gain(TCodeModelPrivate* call);
void ucm_real_delay(TCodeModelPrivate* call);
// The oscillators and the one-shot; the pairs form of the square wave reads
// its table as one array of (control, frequency) pairs.
void cm_sine(TCodeModelPrivate* call);
void cm_square(TCodeModelPrivate* call);
void cm_square_pairs(TCodeModelPrivate* call);
void cm_triangle(TCodeModelPrivate* call);
void cm_oneshot(TCodeModelPrivate* call);

void cm_core(TCodeModelPrivate* call);
void cm_lcouple(TCodeModelPrivate* call);

// The storage elements by row: capacitor, inductor; and the meters by row:
// capacitance, inductance.
enum : int32_t { kStorageCapacitor, kStorageInductor };
template <int32_t Row>
void cm_storage(TCodeModelPrivate* call);
template <int32_t Row>
void cm_meter(TCodeModelPrivate* call);
