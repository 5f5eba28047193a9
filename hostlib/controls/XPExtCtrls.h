#pragma once
// The up-down: a pair of arrow buttons that repeat while held.
#include <memory>
#include "ExtCtrls.h"
#include "Graphics.h"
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

// A small windowless button showing a cell of a bitmap strip from the
// resources: normal and hot, and for a toggle the same two while down.
class TXPTransButton : public TGraphicControl {
public:
  TXPTransButton(TComponent* owner, bool toggle, const std::string& resourceName);
  void SetResourceName(const std::string& name);
  bool IsToggle() const { return isToggle_; }
  bool Hot() const { return hot_; }
  bool Down() const { return down_; }
  void SetDown(bool v);
  void Dispatch(TMessage& m) override;
  void Click() override;

protected:
  void Paint() override;

private:
  int CellWidth() { return bitmap_->Width() / (isToggle_ ? 4 : 2); }
  std::unique_ptr<TBitmap> bitmap_;
  bool isToggle_, hot_ = false, down_ = false;
  // Guards against a click raised by SetDown, or by a click handler, coming back round.
  bool inSetDown_ = false, inClick_ = false;
};

// Unit start-up: the up-down's images, and its halves "Up" and "Down" as
// items a host script presses.
void StartXPExtCtrls();
// The up-down's class and its published properties, for forms and scripts.
void RegisterXPExtCtrlsFormClasses();
