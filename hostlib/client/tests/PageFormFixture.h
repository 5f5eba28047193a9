#pragma once
// The page form the embedding and tab tests share: a check box and a button,
// both tab stops; it says when it is freed.
#include "OptionsForms.h"
#include "StdCtrls.h"

class TPageForm : public TOptionsForm {
public:
  explicit TPageForm(TComponent* owner, bool* freed = nullptr) : TOptionsForm(owner), freed_(freed) {
    SetBounds(0, 0, 200, 100);
    first = new TCheckBox(this);
    first->SetParent(this);
    first->SetBounds(8, 8, 100, 17);
    first->SetTabStop(true);
    second = new TButton(this);
    second->SetParent(this);
    second->SetBounds(8, 40, 75, 25);
  }
  ~TPageForm() override {
    if (freed_) *freed_ = true;
  }
  TCheckBox* first;
  TButton* second;
  bool markDuringLoad = false;

protected:
  void LoadControls() override {
    if (markDuringLoad) SetModified(true);
  }

private:
  bool* freed_;
};
