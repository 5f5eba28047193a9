#pragma once
// The up-down: a pair of arrow buttons that repeat while held.
#include "ExtCtrls.h"
#include "XPControls.h"

enum TUpDownKind { udkHorizontal = 0, udkVertical = 1 };

class TXPUpDown : public TXPCustomControl {
public:
  explicit TXPUpDown(TComponent* owner);
  ~TXPUpDown() override;
  TUpDownKind Kind() const { return kind_; }
  void SetKind(TUpDownKind v);
  bool Flat() const { return flat_; }
  void SetFlat(bool v);
  bool UpEnabled() const { return upEnabled_; }
  bool DownEnabled() const { return downEnabled_; }
  void SetUpEnabled(bool v);
  void SetDownEnabled(bool v);
  bool UpHot() const { return upHot_; }
  bool UpPressed() const { return upPressed_; }
  bool DownHot() const { return downHot_; }
  bool DownPressed() const { return downPressed_; }
  // One step of a half; nothing when the half is disabled.
  void ClickUp();
  void ClickDown();
  TNotifyEvent OnUpClick, OnDownClick;
  void Dispatch(TMessage& m) override;

  TRect UpRect() const;
  TRect DownRect() const;

protected:
  virtual void DoUpClick();
  virtual void DoDownClick();
  virtual void DrawHalf(const TRect& rect, bool pressed, bool isUp, bool hot);
  void Paint() override;
  void Click() override;

private:
  void ApplyDefaultSize();
  void UpdateHotHalves(TPoint p);
  void TimerTick();
  void DrawFlat(const TRect& r, bool pressed, bool isUp, bool hot, bool halfEnabled);
  void DrawClassic(const TRect& r, bool pressed, bool isUp, bool hot, bool halfEnabled);
  void DrawOwnLook(const TRect& r, bool pressed, bool isUp, bool hot, bool halfEnabled);
  void DrawThemed(const TRect& r, bool pressed, bool isUp, bool hot, bool halfEnabled);
  TUpDownKind kind_ = udkHorizontal;
  bool flat_ = false, upEnabled_ = true, downEnabled_ = true;
  bool upHot_ = false, upPressed_ = false, downHot_ = false, downPressed_ = false;
  bool mouseInside_ = false, buttonDown_ = false, pressedUp_ = false;
  TTimer* timer_ = nullptr;  // owned by this control as its component
};
