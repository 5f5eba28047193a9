#pragma once
// The probe form the host's scripts drive, read from the module's TPROBEFORM
// resource: the build's conversion of ScriptProbe.form beside this file. Its
// Clear item empties the edit.
#include "FormStreams.h"
#include "Forms.h"
#include "ResourceStreams.h"
#include "StdCtrls.h"

class TProbeForm : public TForm {
public:
  explicit TProbeForm(TComponent* owner) : TForm(owner) {
    static const bool registered = (RegisterMethodTable({IsInstanceOf<TProbeForm>,
                                                         {PublishedMethod("ClearItemClick", &TProbeForm::ClearItemClick)}}),
                                    true);
    (void)registered;
    read = InitInheritedComponent(this, HInstance());
  }
  template <class T>
  T* Find(const char* name) {
    return dynamic_cast<T*>(FindComponent(name));
  }
  void ClearItemClick(TObject*) { Find<TEdit>("Edit1")->SetText(""); }
  bool read = false;  // the definition was found and read
};
