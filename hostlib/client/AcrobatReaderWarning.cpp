#include "AcrobatReaderWarning.h"
#include "ExtCtrls.h"
#include "FormStreams.h"
#include "Graphics.h"
#include "ResourceStreams.h"
#include "StdCtrls.h"

TAcrobatReaderWarning::TAcrobatReaderWarning(TComponent* owner) : TForm(owner) {
  if (!InitInheritedComponent(this, HInstance())) throw EResNotFound("Resource TACROBATREADERWARNING not found");
  // The form is a dialog; the limits hold should it ever be made sizeable.
  Constraints.MinWidth = 380;
  Constraints.MinHeight = 125;
  if (auto* image = dynamic_cast<TImage*>(FindComponent("Image1"))) {
    TBitmap* picture = image->Picture()->Bitmap();
    picture->LoadFromResourceName(HInstance(), "READERWARNING_INFO");
    picture->SetTransparentColor(clFuchsia);  // the artwork's background
  }
  dontShow_ = dynamic_cast<TCheckBox*>(FindComponent("CheckBox_DontShow"));
}

bool TAcrobatReaderWarning::DontShowAgain() const { return dontShow_ && dontShow_->Checked(); }
