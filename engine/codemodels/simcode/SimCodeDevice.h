#pragma once
// The SimCode devices: "xsimcode" loads its model on its first call and runs
// it whenever an input changed, an asked-for event is due or an analysis
// starts; the old "simcode" type only says it is no longer supported. Also
// the listing and error helpers that the extended-digital models share.
#include <cstdint>
#include <string>

#include "TCodeModelData.h"

void RunXSimCode(TCodeModelPrivate* call);
void RejectOldSimCode(TCodeModelPrivate* call);

// The sweep and Monte Carlo index of a SimCode parameter name on an A device:
// 0 to 6 for "tp_val" ... "user_val", -2 to -8 for "tp" ... "user", else -1.
int32_t SimCodeParamIndex(const char* instance, const char* parameter);
// Writes a pending code-model error once per model (reported is the
// caller's); false when none is pending.
bool ReportCodeModelError(const char* model, bool& reported);
// The listing lines of a text cut at its carriage returns.
void PrintTextLines(const std::string& text);
