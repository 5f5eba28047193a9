/*
 * Configures the shared PSpice source code as a voltage source, with the VoltageSource flag set
 * and a descriptor built on the branch-source base.
 */
#include "DevicePSpice_VCVS.h"

namespace {
// The ids are distinct but not consecutive (4 to 6, 8 and 18 are absent), so they cannot serve as
// positions in an array.
const TPSpiceSourceIds kIds = {.Gain = 1,
                               .SensGain = 9,
                               .PosNode = 2,
                               .NegNode = 3,
                               .Ic = 7,
                               .Current = 10,
                               .Voltage = 12,
                               .Power = 11,
                               .Value = 13,
                               .Table = 14,
                               .Laplace = 15,
                               .Freq = 16,
                               .Chebyshev = 17,
                               .Delay = 19,
                               .MagIsDb = 20,
                               .PhaseIsDeg = 21,
                               .CmplxIsRect = 22,
                               .AskRoutine = "VCVSask",
                               .VoltageSource = true};
// Built from kIds during start-up, so it has to be defined after it.
const TPSpiceSourceRows kRows = MakePSpiceSourceRows(kIds);
}  // namespace

TPSpiceVCVSinstance::TPSpiceVCVSinstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TPSpiceSourceInstance(model, lineNumber, kIds) {}

TPSpiceVCVSinfo::TPSpiceVCVSinfo() : TDeviceInfoOf("PSpice VCVS", "Voltage controlled voltage source", kRows.Rows) {}
