#pragma once
// A wizard dialog run modally in the test's own process: the steps of a test
// are a list that the modal loop asks for when it falls idle; message boxes
// are answered and kept.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Forms.h"
#include "ModelWizardDialog.h"
#include "WinInject.h"
#include "WinMessageBox.h"
#include "XPEdits2.h"
#include "XPWizard.h"

template <class TDialog>
class TWizardRunOf {
public:
  template <class... TArgs>
  explicit TWizardRunOf(uint8_t mode, TArgs&&... args) : dialog(std::forward<TArgs>(args)...) {
    dialog.Mode = mode;
    dialog.ResultBuffer = result;
    SetMessageBoxProvider([this](const TMessageBoxRequest& r) {
      boxes.push_back(r.text);
      return r.kind == TMessageBoxKind::Confirmation ? confirm : IDOK;
    });
    previous_ = SetInputProvider([this](const std::string&, bool, std::string* failure) {
      if (steps_.empty()) {
        if (failure) *failure = "the test has no steps left";
        dialog.SetModalResult(mrAbort);
        return true;
      }
      auto step = std::move(steps_.front());
      steps_.pop_front();
      step();
      return true;
    });
  }
  ~TWizardRunOf() {
    SetInputProvider(previous_);
    SetMessageBoxProvider(nullptr);
  }
  void Then(std::function<void()> step) { steps_.push_back(std::move(step)); }
  void Press(TXPWizard::TButton b) {
    Then([this, b] { dialog.XPWizard1->Button(b)->Click(); });
  }
  void Type(TXPEdit* edit, const std::string& text) {
    Then([edit, text] { edit->SetText(text); });
  }
  int Page() const { return dialog.XPWizard1->CurrentPage(); }
  int Run() { return dialog.ShowModal(); }

  TDialog dialog;
  char result[kWizardResultSize] = {};
  std::vector<std::string> boxes;
  int confirm = IDNO;

private:
  std::deque<std::function<void()>> steps_;
  TInputProvider previous_;
};
