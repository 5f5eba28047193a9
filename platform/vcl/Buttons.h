#pragma once
// The speed button: a graphic control with a glyph, that can stay down and
// work as one of a group.
#include "Controls.h"

enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// The standard kinds of bit buttons: each has a caption, a glyph (two
// 18 x 18 images, normal and disabled, embedded with this library) and a
// modal result.
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
constexpr int kBitBtnKindCount = bkAll + 1;
struct TBitBtnKindInfo {
  const char* GlyphName;  // bitmap resource; null for bkCustom
  const char* Caption;    // null for bkCustom
  int ModalResult;
};
const TBitBtnKindInfo& BitBtnKindInfo(TBitBtnKind kind);

class TSpeedButton : public TGraphicControl {
public:
  explicit TSpeedButton(TComponent* owner);
  TBitmap* Glyph() { return &glyph_; }
  // The glyph strip holds this many images: up, disabled, down, stay down.
  int NumGlyphs = 1;
  bool Down() const { return down_; }
  void SetDown(bool v);
  // Buttons of one non-zero group on a parent: one of them is down at most.
  int GroupIndex = 0;
  bool AllowAllUp = false, Flat = false, Transparent = true;
  TButtonLayout Layout = blGlyphLeft;
  int Margin = -1, Spacing = 4;
  bool MouseInControl() const { return hot_; }
  TButtonState State() const { return state_; }
  void Click() override;
  void Dispatch(TMessage& m) override;

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
  void DrawGlyphAndCaption(TCanvas* c, TRect r, int offset);
  void UpdateExclusive();
  TBitmap glyph_;
  TButtonState state_ = bsUp;
  bool down_ = false, hot_ = false, dragging_ = false;
};
