// The bipolar-transistor wizard library: its dialog and the four exports.
#include "BJT_Main.h"

MODEL_WIZARD_EXPORTS(TTransistorWizardDialog, "Quillon")
