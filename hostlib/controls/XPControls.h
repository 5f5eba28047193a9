#pragma once
// The base of the themed controls and what every control family shares: the
// look level each asks before painting, the XP colour table it paints with,
// the modification message of the option pages, printing (with the window
// DC redirected into the print DC), parent backgrounds, glyph and caption
// layout, theme colours of edit fields and the system-colour alpha images.
#include <string>
#include <vector>
#include "AlphaImage.h"
#include "Controls.h"
#include "RT_Hooks.h"

// ---- Look levels.
// 2: the visual styles draw; 1: the library's own XP look (no visual styles,
// the host's preference on, a system older than XP); 0: the classic look.
int GetXPLookLevel();
bool IsWindowsXPOrLater();

// The colours every control family paints with, filled for the look level
// at load and again on each system-colour change.
struct TXPColorTable {
  TColor XPWindowColor, XPFaceColor, XPSelectionColor, XPSelectionTextColor, XPBorderColor, XPDisabledColor,
      XPGrayTextColor;
  int XPScrollButtonSize;
};
const TXPColorTable& XPColors();
// The table of the classic look, whatever the look now.
const TXPColorTable& XPClassicColors();
void InitXPColors();

// ---- Shared routines.
// Only at look level 2: the edit's theme colours for the state; each output
// is written only when the theme has that colour.
void GetThemeEditColors(bool enabled, bool readOnly, TColor& fillColor, TColor& textColor);
TColor ParentColorOf(TControl* control);
// The first module holding the resource, 0 when none does.
HMODULE FindResourceModule(const std::string& name, const char* resType);
// What the parent shows under the control, painted into dc in the control's
// coordinates (limited to clip when given). Nothing without a parent.
void DrawParentBackground(TControl* control, HDC dc, const TRect* clip);
// Layout 0 glyph left, 1 right, 2 above, 3 below the caption; Margin and
// Spacing -1 are automatic. Nothing is drawn; TotalSize is written only
// when something was automatic.
void CalcGlyphCaptionLayout(TCanvas* canvas, const TRect& client, TFont* font, const std::string& caption,
                            TPoint glyphSize, int layout, int margin, int spacing, TPoint& totalSize,
                            TPoint& glyphPos, TRect& textBounds, BYTE textFlags);
void GetCheckBoxSize(TPoint& size);

// ---- System-colour alpha images: white, silver, grey and black of the
// artwork become the button highlight, face, shadow and text colours.
void LoadSysColorAlphaImage(TAlphaImage* image, const std::string& resourceName);
// A new image, loaded so and kept in the registry, which reloads it (the
// same object) whenever the system colours change. The caller owns it.
void CreateSysColorAlphaImage(TAlphaImage*& image, const std::string& resourceName);
// How a creator frees such an image: out of the registry, then deleted.
void FreeSysColorAlphaImage(TAlphaImage*& image);
// The images the registry refers to, in order.
const std::vector<TAlphaImage*>& SysColorAlphaImages();

// ---- The message window: hears the system's colour changes.
void XPMessageWindowHandler(TMessage& message, bool& handled);
HWND XPMessageWindow();

// The modification message: WParam 1 answers GetModified, 2 calls ClearModified.
constexpr UINT XPM_MODIFIED = WM_USER + 1;
constexpr WPARAM kXPGetModified = 1, kXPClearModified = 2;

class TXPCustomControl : public TCustomControl {
public:
  explicit TXPCustomControl(TComponent* owner);
  bool SmoothDraw() const { return smoothDraw_; }
  void SetSmoothDraw(bool v);
  virtual void SmoothDrawChanged() { Invalidate(); }
  virtual bool GetModified() { return false; }
  virtual void ClearModified() {}
  void Dispatch(TMessage& m) override;

private:
  void Print(TMessage& m);
  void PrintClient(TMessage& m);
  bool smoothDraw_ = false;
};

class TXPCustomTransparentControl : public TXPCustomControl {
public:
  explicit TXPCustomTransparentControl(TComponent* owner) : TXPCustomControl(owner) {}
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  virtual void TransparentChanged() { Invalidate(); }
  void Dispatch(TMessage& m) override;

private:
  bool transparent_ = true;
};

// Repaints only a thin band at its right and bottom edges when resized.
class TXPNonFlickingControl : public TXPCustomTransparentControl {
public:
  static constexpr int kEdgeInset = 2;
  explicit TXPNonFlickingControl(TComponent* owner) : TXPCustomTransparentControl(owner) {}
  void Dispatch(TMessage& m) override;

protected:
  void CreateParams(TCreateParams& params) override;
};

// ---- GetWindowDC redirection while a control serves WM_PRINT.
// This module's GetWindowDC entry jumps here while the hook is in place.
HDC HookedGetWindowDC(HWND window);
// The hook's record: Address is null when the entry is not patched.
const TCodeHook& WindowDCHook();

// Unit start-ups and shutdowns (LibraryUnits): the look levels and colours
// (colours, check-box size, image registry, message window) and the
// control base (the GetWindowDC hook).
void CreateXPMessageWindow();
void FreeXPMessageWindow();
void InstallWindowDCHook();
void RemoveWindowDCHook();
