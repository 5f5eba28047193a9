/*
 * Configures the shared PSpice source code as a current source: one id table feeds both the
 * instances and the parameter rows, so the ids listed and the ids handled cannot drift apart.
 */
#include "DevicePSpice_VCCS.h"

namespace {
// The numbers belong to this type alone: Gain is 11 here but 1 for the VCVS.
const TPSpiceSourceIds kPSpiceVCCSIds = {.Gain = 11,
                               .SensGain = 4,
                               .PosNode = 1,
                               .NegNode = 2,
                               .Ic = 10,
                               .Current = 5,
                               .Voltage = 7,
                               .Power = 6,
                               .Value = 8,
                               .Table = 9,
                               .Laplace = 12,
                               .Freq = 13,
                               .Chebyshev = 14,
                               .Delay = 15,
                               .MagIsDb = 16,
                               .PhaseIsDeg = 17,
                               .CmplxIsRect = 18,
                               .AskRoutine = "VCCSask",
                               .VoltageSource = false};
// Must stay below the id table, because objects in one source file are initialised in order of
// definition.
const TPSpiceSourceRows kPSpiceVCCSRows = MakePSpiceSourceRows(kPSpiceVCCSIds);
}  // namespace

TPSpiceVCCSinstance::TPSpiceVCCSinstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TPSpiceSourceInstance(model, lineNumber, kPSpiceVCCSIds) {}

TPSpiceVCCSinfo::TPSpiceVCCSinfo() : TDeviceInfoOf("PSpice VCCS", "Voltage controlled current source", kPSpiceVCCSRows.Rows) {}
