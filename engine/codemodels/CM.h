#pragma once
// The routines a code-model function calls for analog work: tagged state
// storage in the circuit's state vectors, integration, the convergence
// registry, breakpoints, the non-convergence flag, messages and the
// smoothing routines. They act on the instance and circuit the code-model
// context names; a failure leaves its text in the context's error message.
#include <cstdint>

#include "SourceRamp.h"

void* cm_analog_alloc(int32_t tag, int32_t bytes);
void* cm_analog_get_ptr(int32_t tag, int32_t timepoint);
int32_t cm_analog_integrate(double integrand, double* integral, double* partial);
int32_t cm_analog_converge(double* value);
int32_t cm_analog_set_temp_bkpt(double time);
int32_t cm_analog_add_breakpoint(double time);
void cm_analog_flag_nonconvergence();
void cm_report_message(const char* text);
// The capacitance, or the inductance in parallel from 1e12 H, found on the
// node of the current instance's first port.
double cm_node_capacitance();
double cm_node_inductance();
// Doubles the current instance keeps between calls for its working tables,
// at least count of them; none outside an instance.
double* CodeModelWorkTable(int32_t count);

void cm_corner_smoothing(double x, double xCenter, double yCenter, double domain, double lowerSlope, double upperSlope,
                         double* y, double* dydx);
void cm_step_smoothing(double x, double xLower, double yLower, double xUpper, double yUpper, double* y, double* dydx);
// A gain stage clamped smoothly between two control levels; the slopes of
// the output with respect to the input and to either control level.
void cm_smooth_limiter(double input, double inputOffset, double upperControl, double lowerControl, double lowerDelta,
                       double upperDelta, double limitRange, double gain, int32_t percent, double* output,
                       double* dOutdIn, double* dOutdLower, double* dOutdUpper);
