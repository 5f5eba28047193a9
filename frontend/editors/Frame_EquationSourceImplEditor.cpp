// Voltage/Current Source / Equation: a behavioural source whose equation is
// free text, so it is not checked as a value; the edit takes the frame's
// width, with its check box below it.
#include <algorithm>
#include "ImplEditorFrames.h"
#include "Frame_SourceImplEditor.h"
#include "StdCtrls.h"

class TEquationSourceImplEditorFrame : public TSourceFrame {
public:
  explicit TEquationSourceImplEditorFrame(TComponent* owner) : TSourceFrame(owner) {
    ReadForm({{"Equation", "", true, 1, "Edit_Equation", ffNoValueCheck}});
  }
  void GetSpicePrefix(std::string& prefix) override { prefix = "B"; }
  void GetNetlistTemplate(std::string& text) override {
    const bool current = !Qualifier.empty() && (Qualifier[0] == 'C' || Qualifier[0] == 'c');
    text = current ? "@DESIGNATOR %1 %2 I=@EQUATION" : "@DESIGNATOR %1 %2 V=@EQUATION";
  }
  void ArrangeControls() override {
    TSourceFrame::ArrangeControls();
    TControl* edit = fields_.ValueControl("Equation");
    edit->SetWidth(std::max(ClientWidth() - 14 - edit->Left(), 0));
    TCheckBox* check = fields_.CheckBoxOf("Equation");
    check->SetBounds(120, edit->Top() + 25, 128, edit->Height());
    FitCheckBoxCaption(check);
  }

protected:
  // The edit follows the frame's width, which the page may give it only
  // after the dialog arranged the frame.
  void Resize() override {
    TSourceFrame::Resize();
    if (!fields_.Fields().empty()) ArrangeControls();
  }
};

void RegisterEquationSourceImplEditorFrame() { RegisterSourceImplEditor<TEquationSourceImplEditorFrame>("Equation"); }
