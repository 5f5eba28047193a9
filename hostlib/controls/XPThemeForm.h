#pragma once
// The themed form frame: at the XP look a dialog's caption, buttons and edges
// are painted by the library instead of the layer's frame. TThemeForm takes
// the dialog's messages over; TFormThemeData is what a frame style provides.
#include "Forms.h"

// A frame style. The drawing operations take the rectangle in the DC's
// coordinates; buttons a state (0 normal, 1 hot, 2 pressed, 3 disabled).
class TFormThemeData {
public:
  virtual ~TFormThemeData() = default;
  virtual void DrawFrameBottom(const TRect& r, HDC dc, bool active) = 0;
  virtual void DrawCaptionBar(const TRect& r, HDC dc, bool active) = 0;
  virtual void DrawCaptionText(const TRect& r, HDC dc, const std::string& text, bool active) = 0;
  virtual void DrawCloseButton(const TRect& r, HDC dc, int state, bool active) = 0;
  virtual void DrawHelpButton(const TRect& r, HDC dc, int state, bool active) = 0;
  virtual void DrawFrameLeft(const TRect& r, HDC dc, bool active) = 0;
  virtual void DrawMaximizeButton(const TRect& r, HDC dc, int state, bool active) = 0;
  virtual void DrawMinimizeButton(const TRect& r, HDC dc, int state, bool active) = 0;
  virtual void DrawRestoreButton(const TRect& r, HDC dc, int state, bool active) = 0;
  virtual void DrawFrameRight(const TRect& r, HDC dc, bool active) = 0;
  virtual void DrawIcon(const TRect& r, HDC dc, HICON icon) = 0;
  virtual HRGN CreateFrameRegion(int width, int height) = 0;
  virtual TColor GetFormColor() = 0;
  virtual int GetSystemCaptionHeight() = 0;
  virtual int GetMetric(int index) = 0;
};

// Metric indexes of GetMetric.
enum TFormThemeMetric {
  tmBorderWidth,
  tmCaptionHeight,
  tmCaptionTextHeight,
  tmButtonGap,
  tmCloseRightMargin,
  tmButtonTopMargin,
  tmButtonBottomMargin,
  tmIconSize,
  tmTextMarginNoIcon,
  tmIconTextGap,
  tmIconLeftMargin
};

// Button ids: 0 none.
enum TThemeButton { tbNone, tbHelp, tbMinimize, tbMaximize, tbClose };

class TThemeForm : public TComponent {
public:
  TThemeForm(TCustomForm* dialog, TFormThemeData* themeData);
  ~TThemeForm() override;

  // Where the frame puts things, in window coordinates; an empty rectangle
  // where the part is not shown.
  struct TGeometry {
    TRect Close{}, Maximize{}, Minimize{}, Help{}, Icon{}, Text{}, Caption{};
    bool Zoomed = false;
  };
  TGeometry Geometry() const;
  int HotButton() const { return hot_; }
  int PressedButton() const { return pressed_; }
  void PaintFrame(bool active);

private:
  void Dispatch(TMessage& m);
  void Default(TMessage& m) { previous_(m); }
  int ButtonAt(POINT screen) const;
  int ButtonState(int button) const;
  void SetRegion(int width, int height, bool redraw);
  void SetHot(int button);
  void SetPressed(int button);
  void RepaintCaption();
  HWND Handle() const { return dialog_->Handle(); }

  TCustomForm* dialog_;
  TFormThemeData* data_;
  std::function<void(TMessage&)> previous_;
  int width_ = 0, height_ = 0;
  int hot_ = tbNone, pressed_ = tbNone, captured_ = tbNone;
  bool regionDirty_ = false, sizing_ = false;
};

// At look level 1 the dialog gets the XP frame; otherwise nothing happens.
void ApplyXPFormTheme(TCustomForm* dialog);
