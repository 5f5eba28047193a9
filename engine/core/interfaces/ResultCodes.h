#pragma once
// Result codes answered by engine routines. 0 is success; codes above 100
// end an ordering or an iteration at once.
#include <cstdint>

constexpr int32_t rcOk = 0;
constexpr int32_t rcInternalFailure = 1;
// An entry of that name exists already; the existing one is used.
constexpr int32_t rcAlreadyExists = 2;
constexpr int32_t rcNoSuchDeviceType = 3;
constexpr int32_t rcNoSuchModel = 4;
constexpr int32_t rcNoSuchAnalysis = 5;
constexpr int32_t rcBadTerminal = 6;
// No such parameter on this device, or a parameter it does not support.
constexpr int32_t rcBadParameter = 7;
constexpr int32_t rcOutOfMemory = 8;
// The node was connected already; the connection is replaced.
constexpr int32_t rcNodeReplaced = 9;
constexpr int32_t rcNotSupported = 10;
// A value out of range or of the wrong type; also an expression variable
// that has no value.
constexpr int32_t rcBadValue = 11;
constexpr int32_t rcUnsupportedAction = 13;
constexpr int32_t rcNotFound = 14;
// The pending error message tells what went wrong.
constexpr int32_t rcPendingMessage = 100;
constexpr int32_t rcInvalidMatrix = 101;
constexpr int32_t rcSingularMatrix = 102;
constexpr int32_t rcIterationLimit = 103;
constexpr int32_t rcIllegalIntegrationOrder = 104;
constexpr int32_t rcUnknownIntegrationMethod = 105;
constexpr int32_t rcTimeStepTooSmall = 106;
constexpr int32_t rcPzTransmissionLine = 107;
constexpr int32_t rcMagnitudeOverflow = 108;
constexpr int32_t rcInputOutputShorted = 109;
constexpr int32_t rcTransferIsOne = 110;
// A value the device cannot give now: a current during an AC analysis, or a
// keyword only the PSpice models carry.
constexpr int32_t rcCurrentNotInAC = 111;
constexpr int32_t rcPowerNotInAC = 112;
constexpr int32_t rcAcInputNotFound = 114;
constexpr int32_t rcNoF2Source = 115;
constexpr int32_t rcNoDistortionAnalysis = 116;
constexpr int32_t rcNoNoiseAnalysis = 117;
constexpr int32_t rcCodeModelSyntax = 120;
// A transient run paused; it continues where it stopped.
constexpr int32_t rcPauseRequested = -1;
// The options job's answer for an option id it does not know.
constexpr int32_t rcNoSuchOption = -1;

// Codes above this one are fatal for the operation that met them.
constexpr int32_t rcFatalLimit = 100;
