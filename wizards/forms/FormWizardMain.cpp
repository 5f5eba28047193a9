// One form wizard library: its dialog class, named as the library names it,
// over the shared form wizard dialog, and the four exports. Built once per
// library with FORM_WIZARD_MODULE and FORM_WIZARD_CLASS set.
#include "FormWizardDialog.h"

#if !defined(FORM_WIZARD_MODULE) || !defined(FORM_WIZARD_CLASS)
#error "FORM_WIZARD_MODULE and FORM_WIZARD_CLASS name the library and its dialog class"
#endif

class FORM_WIZARD_CLASS : public TFormWizardDialog {
public:
  explicit FORM_WIZARD_CLASS(TComponent* owner) : TFormWizardDialog(owner, FORM_WIZARD_MODULE) { Build(); }
};

MODEL_WIZARD_EXPORTS(FORM_WIZARD_CLASS, FORM_WIZARD_MODULE)
