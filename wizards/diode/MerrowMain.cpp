// The diode wizard library: its dialog and the four exports.
#include "DiodeMain.h"

MODEL_WIZARD_EXPORTS(TDiodeWizardDialog, "Merrow")
