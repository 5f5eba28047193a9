#pragma once
// Result codes answered by engine routines. 0 is success; codes above 100
// end an ordering or an iteration at once.
#include <cstdint>

constexpr int32_t rcOk = 0;
constexpr int32_t rcInternalFailure = 1;
constexpr int32_t rcNoSuchDeviceType = 3;
constexpr int32_t rcNoSuchModel = 4;
constexpr int32_t rcBadTerminal = 6;
constexpr int32_t rcOutOfMemory = 8;
constexpr int32_t rcNotSupported = 10;
constexpr int32_t rcNotFound = 14;
constexpr int32_t rcInvalidMatrix = 101;
constexpr int32_t rcSingularMatrix = 102;
constexpr int32_t rcIterationLimit = 103;
constexpr int32_t rcIllegalIntegrationOrder = 104;
constexpr int32_t rcUnknownIntegrationMethod = 105;
constexpr int32_t rcTimeStepTooSmall = 106;
constexpr int32_t rcCurrentNotInAC = 111;
constexpr int32_t rcPowerNotInAC = 112;

// Codes above this one are fatal for the operation that met them.
constexpr int32_t rcFatalLimit = 100;
