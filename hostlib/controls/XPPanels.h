/*
 * Declares the panel with its properties and the hooks a descendant can override. The setters
 * share one pattern: Store reports whether the value changed, and a repaint follows if the current
 * kind shows that value, so settings for another kind are kept quietly until the kind changes.
 * Painting, layout and the window region all read these same fields.
 */
#pragma once
// The extended panel: a container whose background is chosen by its kind
// (raised face, bitmap, gradient, plain colour with edge lines, a rounded
// title panel or wavy shades).
#include <memory>
#include "Graphics.h"
#include "StdCtrls.h"
#include "XPControls.h"

// epkMSMoney paints the rows of epkWavy and a title on top; epkGradientWithBitmap answers to both
// the bitmap and the gradient settings.
enum TXPExtPanelKind {
  epkBackground,
  epkBitmap,
  epkGradient,
  epkSimple,
  epkMSMoney,
  epkWavy,
  epkGradientWithBitmap,
  epkVerticalWavy
};
// The first two blend the whole client; gsTopShadow uses the gradient colours for the top four
// rows and Color() for the rest.
enum TGradientPanelStyle { gsLeftToRight, gsTopToBottom, gsTopShadow };

class TXPCustomExtPanel : public TXPCustomControl {
public:
  explicit TXPCustomExtPanel(TComponent* owner);
  ~TXPCustomExtPanel() override;
  void Dispatch(TMessage& m) override;
  void Loaded() override;

  TXPExtPanelKind Kind() const { return kind_; }
  void SetKind(TXPExtPanelKind v);
  TBitmap* Bitmap() { return bitmap_.get(); }
  // Assigns into the panel's own bitmap, so a pointer got from Bitmap() stays valid; the bitmap's
  // change notice does the repaint.
  void SetBitmap(TBitmap* v) { bitmap_->Assign(v); }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { SetForBitmap(alignment_, v); }
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout v) { SetForBitmap(layout_, v); }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v) { SetForBitmap(stretch_, v); }
  bool BitmapTransparent() const { return bitmapTransparent_; }
  void SetBitmapTransparent(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  TColor BeginColor() const { return beginColor_; }
  void SetBeginColor(TColor v) { SetForGradient(beginColor_, v); }
  TColor EndColor() const { return endColor_; }
  void SetEndColor(TColor v) { SetForGradient(endColor_, v); }
  TGradientPanelStyle GradientStyle() const { return gradientStyle_; }
  void SetGradientStyle(TGradientPanelStyle v) { SetForGradient(gradientStyle_, v); }
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor v) { SetForSimple(borderColor_, v); }
  bool ShowBorder() const { return showBorder_; }
  void SetShowBorder(bool v) { SetForSimple(showBorder_, v); }
  bool ShowBottom() const { return showBottom_; }
  void SetShowBottom(bool v) { SetForSimple(showBottom_, v); }
  bool ShowLeft() const { return showLeft_; }
  void SetShowLeft(bool v) { SetForSimple(showLeft_, v); }
  bool ShowRight() const { return showRight_; }
  void SetShowRight(bool v) { SetForSimple(showRight_, v); }
  bool ShowTop() const { return showTop_; }
  void SetShowTop(bool v);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int v);
  bool UseDefaultColor() const { return useDefaultColor_; }
  void SetUseDefaultColor(bool v);
  // Replaces the built-in painting when set. It is a plain field, so setting it does not repaint
  // by itself.
  TNotifyEvent OnPaint;

protected:
  // When true the bitmap and the title are left out.
  virtual bool HideContent() { return false; }
  // Asked on a change of kind, on resize and on destroy. An override has to answer the same
  // between those moments, or a region is left behind.
  virtual bool UsesRoundRegion() { return kind_ == epkMSMoney; }
  // The window takes over the region returned, so an override must create a new one on each call
  // and keep no handle to it.
  virtual HRGN CreatePanelRegion();
  void AdjustClientRect(TRect& r) override;
  void Paint() override;

private:
  template <class T>
  bool Store(T& field, T v) {
    if (field == v) return false;
    field = v;
    return true;
  }
  bool BitmapKind() const { return kind_ == epkBitmap || kind_ == epkGradientWithBitmap; }
  bool GradientKind() const { return kind_ == epkGradient || kind_ == epkGradientWithBitmap; }
  // Here and in the two setters below the value is stored whatever the kind; the kind decides
  // about the repaint alone.
  template <class T>
  void SetForBitmap(T& field, T v) {
    if (Store(field, v) && BitmapKind()) Invalidate();
  }
  template <class T>
  void SetForGradient(T& field, T v) {
    if (Store(field, v) && GradientKind()) Invalidate();
  }
  template <class T>
  void SetForSimple(T& field, T v) {
    if (Store(field, v) && kind_ == epkSimple) Invalidate();
  }
  bool Designing() const { return ComponentState() & csDesigning; }
  void CreateRegion();
  void RemoveRegion();
  void FillClient();
  void PaintBackground();
  void PaintBitmap(bool withBackground);
  void PaintGradient();
  void PaintSimple();
  void PaintTitle();
  void PaintWavy(bool vertical);

  // Owned by the panel and never replaced; its change handler points back to the panel.
  std::unique_ptr<TBitmap> bitmap_;
  TXPExtPanelKind kind_ = epkBackground;
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool stretch_ = false, bitmapTransparent_ = false, transparent_ = true;
  TColor beginColor_ = cl3DDkShadow, endColor_ = clBtnFace, borderColor_ = cl3DDkShadow;
  TGradientPanelStyle gradientStyle_ = gsTopShadow;
  bool showBorder_ = false, showTop_ = true, showBottom_ = true, showLeft_ = true, showRight_ = true;
  int borderWidth_ = 0;
  // True while the colour follows XPColors(). A colour change clears it in Dispatch, so code that
  // applies the face colour sets it again afterwards.
  bool useDefaultColor_ = true;
};

class TXPExtPanel : public TXPCustomExtPanel {
public:
  using TXPCustomExtPanel::TXPCustomExtPanel;
};

// The extended panel's class and its published properties, for forms and scripts.
void RegisterXPPanelsFormClasses();
