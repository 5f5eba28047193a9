/*
 * Paints the borders, caption, buttons and icon of a form's frame and answers its measures through
 * the TFormThemeData interface. The public draw methods for borders and buttons only choose images
 * and pass on to DrawFramePart or DrawButton, which pick the cell for the active or inactive look.
 * Font and heights are set in the constructor and only read afterwards, so GetMetric and the
 * caption text agree on one line height.
 */
#pragma once
// The XP frame style: alpha images from the module's resources and the
// caption font, made once per module on first use.
#include <memory>
#include "AlphaImage.h"
#include "XPThemeForm.h"

class TFormThemeData_WinXP : public TFormThemeData {
public:
  TFormThemeData_WinXP();
  ~TFormThemeData_WinXP() override;
  // The shared data object of the style.
  static TFormThemeData_WinXP& Instance();

  void DrawFrameBottom(const TRect& r, HDC dc, bool active) override;
  void DrawCaptionBar(const TRect& r, HDC dc, bool active) override;
  void DrawCaptionText(const TRect& r, HDC dc, const std::string& text, bool active) override;
  void DrawCloseButton(const TRect& r, HDC dc, int state, bool active) override;
  void DrawHelpButton(const TRect& r, HDC dc, int state, bool active) override;
  void DrawFrameLeft(const TRect& r, HDC dc, bool active) override;
  void DrawMaximizeButton(const TRect& r, HDC dc, int state, bool active) override;
  void DrawMinimizeButton(const TRect& r, HDC dc, int state, bool active) override;
  void DrawRestoreButton(const TRect& r, HDC dc, int state, bool active) override;
  void DrawFrameRight(const TRect& r, HDC dc, bool active) override;
  void DrawIcon(const TRect& r, HDC dc, HICON icon) override;
  HRGN CreateFrameRegion(int width, int height) override;
  TColor GetFormColor() override;
  int GetSystemCaptionHeight() override;
  int GetMetric(int index) override;

  // The y offset of a button cell: the image's width times its index.
  static int GetStateOffset(const TAlphaImage& image, int state, bool active);
  int CaptionFontHeight() const { return fontHeight_; }

private:
  // The centre is given relative to a single cell, and marks the part between the fixed edges.
  void DrawFramePart(const TAlphaImage& image, const TRect& centre, const TRect& r, HDC dc, bool active);
  // The state is the cell index within the active or inactive group of four.
  void DrawButton(const TAlphaImage& back, const TAlphaImage& glyph, const TRect& r, HDC dc, int state, bool active);
  static constexpr int kBorderWidth = 4;
  // Owned: made in the constructor, deleted in the destructor.
  HFONT font_ = 0;
  // The first is measured from font_, the second is the system's own setting; they are independent
  // of each other.
  int fontHeight_ = 0, systemCaptionHeight_ = 0;
  // The minimize, maximize, restore and help buttons share captionButton_ and differ only in the
  // glyph; the close button has a background of its own.
  TAlphaImage frameBottom_{"FRAMEBOTTOM"}, captionButton_{"CAPTIONBUTTON"}, frameCaption_{"FRAMECAPTION"},
      closeButton_{"CLOSEBUTTON"}, closeGlyph_{"CLOSEBUTTONGLYPH"}, helpGlyph_{"HELPBUTTONGLYPH"},
      frameLeft_{"FRAMELEFT"}, maxGlyph_{"MAXBUTTONGLYPH"}, minGlyph_{"MINBUTTONGLYPH"},
      restoreGlyph_{"RESTOREBUTTONGLYPH"}, frameRight_{"FRAMERIGHT"};
};
