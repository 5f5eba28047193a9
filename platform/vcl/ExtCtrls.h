#pragma once
// Panels, bevels, images and timers.
#include "Controls.h"
#include "StdCtrls.h"

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TCustomPanel : public TCustomControl {
public:
  explicit TCustomPanel(TComponent* owner);
  TBevelCut BevelInner = bvNone, BevelOuter = bvRaised;
  int BevelWidth = 1, BorderWidth = 0;
  TBorderStyle BorderStyle = bsNone;
  TAlignment Alignment = taCenter;
  bool ShowCaption = true;

protected:
  void AdjustClientRect(TRect& r) override;
  void Paint() override;
};
class TPanel : public TCustomPanel {
public:
  using TCustomPanel::TCustomPanel;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
public:
  explicit TBevel(TComponent* owner);
  TBevelShape Shape = bsBox;
  TBevelStyle Style = bsLowered;

protected:
  void Paint() override;
};

class TImage : public TGraphicControl {
public:
  explicit TImage(TComponent* owner);
  TPicture* Picture() { return &picture_; }
  // The picture's bitmap, made the control's size when it is empty.
  TCanvas* Canvas();
  bool Stretch = false, Center = false, Proportional = false, Transparent = false;

protected:
  void Paint() override;
  TRect DestRect();

private:
  TPicture picture_;
};

class TTimer : public TComponent {
public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned v);
  void SetOnTimer(TNotifyEvent handler);

private:
  static LRESULT TimerProc(HWND h, UINT msg, WPARAM w, LPARAM l);
  void UpdateTimer();
  bool enabled_ = true;
  unsigned interval_ = 1000;
  TNotifyEvent onTimer_;
  HWND window_ = 0;
};
