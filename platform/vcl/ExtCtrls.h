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
  // With themes on, the panel shows what its parent paints under it in
  // place of its own colour.
  bool ParentBackground() const { return ControlStyle & csParentBackground; }
  void SetParentBackground(bool v);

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

enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };
using TCanResizeEvent = std::function<void(TObject*, int& newSize, bool& accept)>;

// Drags the size of the control aligned beside it (the one it follows in
// its alignment); rsUpdate resizes as it goes, the others at the release,
// showing an inverted line meanwhile.
class TSplitter : public TGraphicControl {
public:
  explicit TSplitter(TComponent* owner);
  int MinSize = 30;
  bool AutoSnap = true, Beveled = false;
  TResizeStyle ResizeStyle = rsPattern;
  TCanResizeEvent OnCanResize;
  TNotifyEvent OnMoved, OnPaint;
  // The control it resizes, or nullptr.
  TControl* FindControl();

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
  bool Horizontal() const { return Align() == alLeft || Align() == alRight; }
  int SizeFor(int delta) const;
  void ApplySize(int size);
  void ToggleLine();
  TControl* target_ = nullptr;
  int downAt_ = 0, startSize_ = 0, newSize_ = 0;
  bool lineShown_ = false;
};
