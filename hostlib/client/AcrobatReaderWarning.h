#pragma once
// The warning that the installed PDF reader is too old to open a document at
// a page, with the check box that turns it off. Read from the module's
// TACROBATREADERWARNING resource (AcrobatReaderWarning.form beside this file).
#include "Forms.h"

class TCheckBox;

class TAcrobatReaderWarning : public TForm {
public:
  explicit TAcrobatReaderWarning(TComponent* owner);
  // "Don't show this again" is checked.
  bool DontShowAgain() const;

private:
  TCheckBox* dontShow_ = nullptr;
};
