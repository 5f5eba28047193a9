#pragma once
// The model functions of the code-model types built so far.
#include "TCodeModelData.h"

void cm_gain(TCodeModelPrivate* call);
void cm_summer(TCodeModelPrivate* call);
void cm_mult(TCodeModelPrivate* call);
void cm_divide(TCodeModelPrivate* call);
void icm_poly(TCodeModelPrivate* call);
