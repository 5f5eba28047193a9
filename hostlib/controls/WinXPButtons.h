#pragma once
// The button family: push buttons with a glyph, check boxes and radio
// buttons. They press by mouse, Space, accelerator and (push buttons) Enter
// and Esc, and paint at the three look levels; look level 2 takes the
// theme's BUTTON part and state from the detail StateFor answers. Their
// windows are built on the system's "BUTTON" class: a completed mouse press
// (or BM_CLICK) comes back from the parent as a reflected BN_CLICKED, which
// clicks a push button and toggles a check control. Space is the controls'
// own (KeyClick), so the class never sees it.
#include <memory>
#include "Buttons.h"
#include "ImgList.h"
#include "StdCtrls.h"
#include "XPControls.h"

// The class library's button theme details, as StateFor answers them.
constexpr int kDetailPushNormal = 2, kDetailPushHot = 3, kDetailPushPressed = 4, kDetailPushDisabled = 5,
              kDetailPushDefaulted = 6, kDetailRadioFirst = 7, kDetailCheckFirst = 15;

class TWinXPCustomButtonControl : public TXPCustomControl {
public:
  explicit TWinXPCustomButtonControl(TComponent* owner);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  bool Down() const { return down_; }
  bool Hot() const { return hot_; }
  bool MousePressing() const { return mousePressing_; }
  bool KeyPressing() const { return keyPressing_; }
  int GetState() { return StateFor(PaintsEnabled(), down_, hot_); }
  // Enabled, and so is every parent: a disabled group box greys what it holds.
  bool PaintsEnabled() const;
  void WndProc(TMessage& m) override;
  void Dispatch(TMessage& m) override;
  void DefaultHandler(TMessage& m) override;

protected:
  virtual void KeyClick() { Click(); }
  virtual void PressAt(int x, int y);
  virtual void TrackAt(int x, int y);
  virtual void ReleaseAt(int x, int y);
  virtual int StateFor(bool enabled, bool down, bool hot) = 0;
  void CreateParams(TCreateParams& params) override;
  void SetDown(bool v);
  // A press, a held key or loading: State changes then raise no Click.
  bool IsInputActive() const;

private:
  bool mousePressing_ = false, keyPressing_ = false, down_ = false, hot_ = false, wordWrap_ = false;
};

enum TXPButtonStyle { xpbsOffice, xpbsWindows };

class TWinXPCustomButton : public TWinXPCustomButtonControl {
public:
  explicit TWinXPCustomButton(TComponent* owner);
  bool Default() const { return default_; }
  void SetDefault(bool v);
  bool Cancel = false;
  int ModalResult = 0;
  TXPButtonStyle Style() const { return style_; }
  void SetStyle(TXPButtonStyle v);
  // The button Enter presses now.
  bool Active() const { return active_; }
  TColor FrameColor = clWindowFrame, HotColor = TColor(0xD2BDB6), HotFrameColor = TColor(0x6A240A),
         PressedColor = TColor(0xB59285);
  void Click() override;
  void Dispatch(TMessage& m) override;

protected:
  virtual bool ShiftGlyphWhenDown() { return true; }
  virtual void PaintCaption(const TRect& rect, TColor textColor);
  virtual void PaintFaceRect(const TRect& rect, TColor textColor);
  virtual void DrawButton(TColor textColor, const TRect& rect, bool withFace, bool hot, bool down, bool enabled,
                          const TRect* clip);
  int StateFor(bool enabled, bool down, bool hot) override;
  void CreateWnd() override;
  void Paint() override;

private:
  bool default_ = false, active_ = false;
  TXPButtonStyle style_ = xpbsWindows;
};

class TXPCustomBitBtn : public TWinXPCustomButton {
public:
  explicit TXPCustomBitBtn(TComponent* owner);
  ~TXPCustomBitBtn() override;
  TBitmap* Glyph() { return &glyph_; }
  void SetGlyph(TBitmap* v) { glyph_.Assign(v); }
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int v);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout v);
  int Margin() const { return margin_; }
  void SetMargin(int v);
  int Spacing() const { return spacing_; }
  void SetSpacing(int v);
  TBitBtnKind Kind();
  void SetKind(TBitBtnKind v);
  bool GlyphModified() const { return glyphModified_; }
  // WordWrap under the bit button's name; never stored.
  bool MultilineCaption() const { return WordWrap(); }
  void SetMultilineCaption(bool v) { SetWordWrap(v); }
  TCustomImageList* Images() { return &images_; }
  // Disabled 1, down 2, else 0; an image the strip lacks falls back to 0.
  int GetGlyphIndex();
  void Click() override;

protected:
  void PaintFaceRect(const TRect& rect, TColor textColor) override;

private:
  void GlyphChanged();
  void RebuildGlyphList();
  TImageList images_;
  TBitmap glyph_;
  int numGlyphs_ = 1, margin_ = -1, spacing_ = 4;
  TButtonLayout layout_ = blGlyphLeft;
  TBitBtnKind kind_ = bkCustom;
  bool glyphModified_ = false, rebuilding_ = false;
};

class TXPBitBtn : public TXPCustomBitBtn {
public:
  using TXPCustomBitBtn::TXPCustomBitBtn;
};

class TXPCheckControl : public TWinXPCustomButtonControl {
public:
  explicit TXPCheckControl(TComponent* owner);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  bool DrawFocusRect = true;
  bool Checked() { return GetChecked(); }
  void SetCheckedValue(bool v) { SetChecked(v); }
  void Dispatch(TMessage& m) override;

protected:
  virtual bool GetChecked() = 0;
  virtual void SetChecked(bool v) = 0;
  virtual void PaintCheckCaption(TColor color, TColor textColor);
  virtual void Toggle() = 0;
  virtual int ThemePart() = 0;
  virtual int FirstStateDetail() = 0;
  virtual TAlphaImage* GlyphImage() = 0;
  virtual UINT ClassicGlyphFlags() = 0;
  void CreateWnd() override;
  void Paint() override;
  int ThemeStateOf(int detail) { return detail - FirstStateDetail() + 1; }
  TPoint GlyphSize();
  BYTE savedValue_ = 0;

private:
  void FitHeightToText();
  TAlignment alignment_ = taRightJustify;
};

class TXPCheckBox : public TXPCheckControl {
public:
  explicit TXPCheckBox(TComponent* owner);
  bool AllowGrayed = false;
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState v);
  bool GetModified() override { return state_ != savedValue_; }
  void ClearModified() override { savedValue_ = BYTE(state_); }
  void Click() override;
  void Dispatch(TMessage& m) override;

protected:
  void CreateParams(TCreateParams& params) override;
  int StateFor(bool enabled, bool down, bool hot) override;
  bool GetChecked() override { return state_ == cbChecked; }
  void SetChecked(bool v) override { SetState(v ? cbChecked : cbUnchecked); }
  void Toggle() override;
  int ThemePart() override { return 3; }
  int FirstStateDetail() override { return kDetailCheckFirst; }
  TAlphaImage* GlyphImage() override;
  UINT ClassicGlyphFlags() override;

private:
  TCheckBoxState state_ = cbUnchecked;
  bool clicking_ = false, stateClick_ = false;
};

class TXPRadioButton : public TXPCheckControl {
public:
  explicit TXPRadioButton(TComponent* owner);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v);
  bool GetModified() override { return BYTE(checked_) != savedValue_; }
  void ClearModified() override { savedValue_ = BYTE(checked_); }
  void Click() override {}
  void Dispatch(TMessage& m) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void Loaded() override;
  void KeyClick() override;
  void PressAt(int x, int y) override;
  int StateFor(bool enabled, bool down, bool hot) override;
  bool GetChecked() override { return checked_; }
  void SetChecked(bool v) override;
  void Toggle() override { SetChecked(true); }
  int ThemePart() override { return 2; }
  int FirstStateDetail() override { return kDetailRadioFirst; }
  TAlphaImage* GlyphImage() override;
  UINT ClassicGlyphFlags() override;

private:
  void UncheckSiblings();
  bool checked_ = false;
  int groupIndex_ = 0;
};

// The shared skin images, made with the first control of the family.
void CreateButtonImages();
TAlphaImage* GetPushButtonImage();
TAlphaImage* GetCheckBoxImage();
TAlphaImage* GetRadioButtonImage();
// The kind's glyph strip, loaded on first use and kept; null for bkCustom.
TBitmap* GetKindGlyph(TBitBtnKind kind);
// Unit start-up (clears the glyph cache) and shutdown (frees the images and glyphs).
void InitXPButtons();
// The buttons' classes and published properties, for forms.
void RegisterXPButtonsFormClasses();
void FreeXPSharedObjects();
