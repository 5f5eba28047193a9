#pragma once
// The group box: a caption over a frame around a group of controls, in the
// classic, the library's own XP or the themed look.
#include "XPControls.h"

class TXPCustomGroupBox : public TXPCustomControl {
public:
  explicit TXPCustomGroupBox(TComponent* owner);
  void Dispatch(TMessage& m) override;
  static constexpr int kEdgeInset = 5;

protected:
  void AdjustClientRect(TRect& r) override;
  void CreateParams(TCreateParams& params) override;
  void Paint() override;

private:
  // The caption without its accelerator marks, and its size in the font.
  std::u16string PlainCaption() const;
  SIZE CaptionSize();
  BYTE TextFlags() const;
  void PaintClassic();
  void PaintOwnLook();
  void PaintThemed(HDC dc);
  void DialogChar(TMessage& m);
};

class TXPGroupBox : public TXPCustomGroupBox {
public:
  using TXPCustomGroupBox::TXPCustomGroupBox;
};

// The group box's class, for forms.
void RegisterXPGroupsFormClasses();
