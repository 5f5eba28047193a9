/*
 * Holds what the themed controls share in one module-wide state: the colour table, the registry of
 * recoloured images, the message window and the GetWindowDC hook. CreateXPMessageWindow fills the
 * colours for the current look level and sets up the window; a later WM_SYSCOLORCHANGE refills the
 * same table and reloads each registered image in place. The control classes further down form a
 * chain of Dispatch overrides, each taking the messages it handles and passing the rest to its
 * base. Printing goes through the shared state: Print stores the target DC there, and the hooked
 * GetWindowDC hands it out until Print clears it.
 */
#include "XPControls.h"
#include <algorithm>
#include <memory>
#include "ClientHolder.h"
#include "ResourceStreams.h"
#include "SmoothText.h"
#include "Themes.h"
#include "WinMetrics.h"
#include "WinResources.h"
#include "WinVersion.h"
#include "WindowDC.h"

namespace {
struct TXPControlsState {
  TXPColorTable colors{clWindow, clBtnFace, clHighlight, clHighlightText, clBtnShadow, clBtnHighlight, clGrayText, 17};
  TPoint checkBoxSize{0, 0};
  bool checkBoxMeasured = false;  // the system's check box strip, drawn once when first asked for
  // Plain pointers that own nothing: the creators own the images, and the registry only needs to
  // reach them for a reload.
  std::vector<TAlphaImage*> sysColorImages;
  std::unique_ptr<TCustomWndProcObject> messageWindow;
  TCodeHook windowDCHook;
  // Set only while a control serves WM_PRINT: every GetWindowDC of this
  // module answers the print DC then.
  bool printing = false;
  HDC printDC = 0;
};
TXPControlsState& State() {
  // Built on the first call, so the state is ready for whichever start-up routine or control asks
  // first.
  static TXPControlsState s;
  return s;
}

// The library's own look; the system's colours otherwise (the scroll
// button's width is filled in from the system metric).
constexpr TXPColorTable kLunaColors{0xFFFFFF, 0xDEEBEF, 0xC56A31, 0xFFFFFF, 0xBFC3C4, 0xEDF1F1, 0x92A1A1, 17};
constexpr TXPColorTable kSystemColors{clWindow,    clBtnFace,      clHighlight, clHighlightText,
                                      clBtnShadow, clBtnHighlight, clGrayText,  0};

// Artwork colour, then the system colour it becomes, in the order applied.
struct TSysColorStep {
  TColor from, to;
};
constexpr TSysColorStep kSysColorSteps[] = {
    {0xFFFFFF, clBtnHighlight}, {0xC0C0C0, clBtnFace}, {0x808080, clBtnShadow}, {0x000000, clBtnText}};

// The edit's theme state by [enabled][read-only]: disabled, disabled, normal, read-only.
constexpr int kEditStates[2][2] = {{ETS_DISABLED, ETS_DISABLED}, {ETS_NORMAL, ETS_READONLY}};
constexpr int kEditTextPart = 1;
}  // namespace

// ---- Look levels and colours.
bool IsWindowsXPOrLater() {
  OSVERSIONINFOA v{};
  // The structure's size must be set before the call, or Windows refuses to fill it; the zeroed
  // version would then read as older than XP. Version 5.0 answers false, 5.1 true.
  v.dwOSVersionInfoSize = sizeof v;
  GetVersionExA(&v);
  return v.dwMajorVersion > 5 || (v.dwMajorVersion == 5 && v.dwMinorVersion > 0);
}

int GetXPLookLevel() {
  // Active visual styles win over everything else. On XP or later with the styles off the answer
  // is 0, not 1, since the library's own look is kept for older systems.
  if (ThemeServices().ThemesEnabled()) return 2;
  if (!HostUseLuna() || IsWindowsXPOrLater()) return 0;
  return 1;
}

// A reference to the live table: InitXPColors writes into the same object, so a kept reference
// sees the new colours while a copy goes stale.
const TXPColorTable& XPColors() { return State().colors; }

const TXPColorTable& XPClassicColors() {
  static TXPColorTable colors = kSystemColors;
  // Read again at each call, so the shared static table follows a changed scroll bar metric.
  colors.XPScrollButtonSize = GetSystemMetrics(SM_CXHSCROLL);
  return colors;
}

void InitXPColors() {
  TXPColorTable& colors = State().colors;
  if (GetXPLookLevel() == 1) {
    // These are fixed colours with blue in the high byte: 0xC56A31 is red 0x31, green 0x6A, blue
    // 0xC5. The other table holds system colour constants, which ColorToRGB resolves when a plain
    // RGB value is needed.
    colors = kLunaColors;
  } else {
    colors = kSystemColors;
    colors.XPScrollButtonSize = GetSystemMetrics(SM_CXHSCROLL);
  }
}

void GetThemeEditColors(bool enabled, bool readOnly, TColor& fillColor, TColor& textColor) {
  // At the other levels neither output is touched, so the caller must put its own defaults in both
  // beforehand.
  if (GetXPLookLevel() != 2) return;
  const TThemedElementDetails details =
      TThemeServices::GetElementDetails(TThemedElement::teEdit, kEditTextPart, kEditStates[enabled][readOnly]);
  TColor color = clNone;
  if (ThemeServices().GetColor(details, TMT_FILLCOLOR, color)) fillColor = TColor(ColorToRGB(color));
  if (ThemeServices().GetColor(details, TMT_TEXTCOLOR, color)) textColor = TColor(ColorToRGB(color));
}

TColor ParentColorOf(TControl* control) {
  return control->Parent() ? control->Parent()->Color() : control->Color();
}

HMODULE FindResourceModule(const std::string& name, const char* resType) {
  // The class library keeps no list of other modules here: each deliverable
  // carries its own copy, so its own module is the one to search.
  const HMODULE modules[] = {HInstance()};
  for (HMODULE module : modules)
    if (FindResourceA(module, name.c_str(), resType)) return module;
  return 0;
}

void DrawParentBackground(TControl* control, HDC dc, const TRect* clip) {
  TWinControl* parent = control->Parent();
  if (!parent) return;
  const int saved = SaveDC(dc);
  const bool doubleBuffered = parent->DoubleBuffered;
  // Buffering is off while the parent serves the two messages, then returns to its former value,
  // which need not have been true.
  parent->DoubleBuffered = false;
  HRGN savedClip = 0;
  if (clip) SaveAndClipRegion(dc, *clip, savedClip, false);
  // Moves the origin so that the parent's coordinates fit the control's DC: for a control at 10,20
  // the parent's point 10,20 lands where the control has 0,0.
  OffsetWindowOrgEx(dc, control->Left(), control->Top(), nullptr);
  parent->Perform(WM_ERASEBKGND, WPARAM(dc), 0);
  // Only a windowed control asks for the parent's painting as well. A control without a window is
  // itself drawn during the parent's WM_PAINT, so asking from there would lead back to it.
  if (dynamic_cast<TWinControl*>(control)) parent->Perform(WM_PAINT, WPARAM(dc), 0);
  OffsetWindowOrgEx(dc, -control->Left(), -control->Top(), nullptr);
  if (clip) RestoreClipRegion(dc, savedClip);
  parent->DoubleBuffered = doubleBuffered;
  RestoreDC(dc, saved);
}

void CalcGlyphCaptionLayout(TCanvas* canvas, const TRect& client, TFont* font, const std::string& caption,
                            TPoint glyphSize, int layout, int margin, int spacing, TPoint& totalSize,
                            TPoint& glyphPos, TRect& textBounds, BYTE textFlags) {
  const bool sideBySide = layout == 0 || layout == 1;
  const int cw = client.right - client.left, ch = client.bottom - client.top;
  const int gw = glyphSize.x, gh = glyphSize.y;
  // The canvas keeps this font afterwards; a caller that draws with another must set it again.
  canvas->Font()->Assign(font);
  int tw = 0, th = 0;
  if (!caption.empty()) {
    TRect measure = client;
    // The text is measured in what the glyph and a positive spacing leave along the main axis:
    // width when side by side, height when stacked. An automatic spacing of -1 takes nothing off
    // here.
    LONG& side = sideBySide ? measure.right : measure.bottom;
    if (gw > 0 && gh > 0) side -= sideBySide ? gw : gh;
    if (spacing > 0) side -= spacing;
    SIZE size{};
    MeasureXPText(canvas, measure, Utf8ToWide(caption), size, kEllipsisNone, textFlags, font);
    tw = size.cx, th = size.cy;
  }

  if (sideBySide) {
    // The glyph rounds up and the text down: in a height of 20, a glyph of 15 starts at 3 and a
    // text of 15 at 2.
    glyphPos.y = (ch - gh + 1) / 2;
    textBounds.top = (ch - th) / 2;
  } else {
    glyphPos.x = (cw - gw + 1) / 2;
    textBounds.left = (cw - tw) / 2;
  }

  // Along the main axis: the client's extent, the glyph's and the text's.
  const int extent = sideBySide ? cw : ch, glyph = sideBySide ? gw : gh, text = sideBySide ? tw : th;
  auto total = [&](int mainAxis) {
    return sideBySide ? TPoint{mainAxis, std::max(gh, th)} : TPoint{std::max(gw, tw), mainAxis};
  };
  // With a caption or a glyph alone there is nothing to separate, so even an automatic spacing
  // becomes 0 and only the margin remains to be settled.
  int s = tw == 0 || gw == 0 ? 0 : spacing;
  int m = margin;
  if (m == -1 && s == -1) {
    totalSize = total(glyph + text);
    // The free space is split in three: before, between and after. With an extent of 100, a glyph
    // of 16 and a text of 40, margin and spacing are both 14, so the glyph starts at 14 and the
    // text at 44.
    m = s = (extent - (glyph + text)) / 3;
  } else if (m == -1) {
    totalSize = total(glyph + s + text);
    // Glyph, spacing and text are centred as one block: with the same sizes and a spacing of 4,
    // the margin is 20 and the text starts at 40.
    m = (extent - (glyph + s + text)) / 2;
  } else if (s == -1) {
    const int rest = extent - (m + glyph);
    totalSize = total(rest);
    // The margin is fixed, so the text is centred in the space beyond the glyph: with the same
    // sizes and a margin of 4, 80 remain, the spacing is 20 and the text runs from 40 to 80.
    s = (rest - text) / 2;
  }

  // The margin counts from the edge the glyph sits at. For layout 1 with width 100, margin 20,
  // glyph 16, spacing 4 and text 40, the glyph starts at 64 and the text at 20.
  switch (layout) {
    case 0: glyphPos.x = m, textBounds.left = m + gw + s; break;
    case 1: glyphPos.x = cw - m - gw, textBounds.left = glyphPos.x - s - tw; break;
    case 2: glyphPos.y = m, textBounds.top = m + gh + s; break;
    default: glyphPos.y = ch - m - gh, textBounds.top = glyphPos.y - s - th; break;
  }
  // Everything so far counts from the client's corner; this moves it to the client rectangle's own
  // coordinates.
  glyphPos.x += client.left, glyphPos.y += client.top;
  textBounds.left += client.left, textBounds.top += client.top;
  textBounds.right = textBounds.left + tw;
  textBounds.bottom = textBounds.top + th;
}

// Measured on the first ask, not at the library's load: drawing the strip
// costs a batch run that shows no check box, and the strip is the same then.
void GetCheckBoxSize(TPoint& size) {
  TXPControlsState& s = State();
  if (!s.checkBoxMeasured) {
    // Set before the load, so a failed load is not tried again and the size stays 0,0.
    s.checkBoxMeasured = true;
    if (HBITMAP boxes = LoadBitmapA(0, MAKEINTRESOURCEA(OBM_CHECKBOXES))) {
      BITMAP info{};
      GetObjectA(boxes, sizeof info, &info);
      // The strip holds four boxes across and three down: a bitmap of 52 by 39 gives 13 by 13.
      s.checkBoxSize = {info.bmWidth / 4, info.bmHeight / 3};
      DeleteObject(boxes);
    }
  }
  size = s.checkBoxSize;
}

// ---- System-colour alpha images.
void LoadSysColorAlphaImage(TAlphaImage* image, const std::string& resourceName) {
  // Each call starts from the artwork again. Pixels already recoloured no longer hold the colours
  // the steps look for, so a second pass over them could not follow a new system colour.
  image->LoadFromResource(resourceName);
  for (const TSysColorStep& step : kSysColorSteps) image->ReplaceColor(step.from, step.to);
}

void CreateSysColorAlphaImage(TAlphaImage*& image, const std::string& resourceName) {
  // The variable is overwritten, not freed first, so it must not hold the only pointer to a live
  // image.
  image = new TAlphaImage;
  LoadSysColorAlphaImage(image, resourceName);
  auto& images = State().sysColorImages;
  if (std::find(images.begin(), images.end(), image) == images.end()) images.push_back(image);
}

void FreeSysColorAlphaImage(TAlphaImage*& image) {
  auto& images = State().sysColorImages;
  // Taken out before the delete, since the next colour change walks the registry and would reload
  // a dead object. An image created through the registry must therefore be freed here and not by a
  // bare delete. A null pointer passes through harmlessly.
  images.erase(std::remove(images.begin(), images.end(), image), images.end());
  delete image;
  image = nullptr;
}

const std::vector<TAlphaImage*>& SysColorAlphaImages() { return State().sysColorImages; }

// ---- The message window.
void XPMessageWindowHandler(TMessage& message, bool& handled) {
  if (message.Msg != WM_SYSCOLORCHANGE) return;
  InitXPColors();
  for (TAlphaImage* image : State().sysColorImages) LoadSysColorAlphaImage(image, image->ResourceName());
  handled = true;
}

HWND XPMessageWindow() {
  const auto& window = State().messageWindow;
  return window ? window->Handle() : 0;
}

void CreateXPMessageWindow() {
  TXPControlsState& s = State();
  InitHostModuleFlag();
  InitXPColors();
  s.sysColorImages.clear();
  s.messageWindow = std::make_unique<TCustomWndProcObject>();
  s.messageWindow->OnMessage = XPMessageWindowHandler;
}

void FreeXPMessageWindow() {
  TXPControlsState& s = State();
  // The window goes first, so no colour change arrives while the registry is being emptied. The
  // images themselves stay with their creators, who can still free them afterwards.
  s.messageWindow.reset();
  s.sysColorImages = {};
}

// ---- The GetWindowDC redirection.
HDC HookedGetWindowDC(HWND window) {
  TXPControlsState& s = State();
  if (s.printing) return s.printDC;
  // The real entry runs with its own bytes, and is patched again after.
  RemoveCodeHook(s.windowDCHook);
  // With the patch still in place this call would jump straight back into this function without
  // end.
  HDC dc = VclGetWindowDC(window);
  InstallCodeHook(VclGetWindowDCEntry(), reinterpret_cast<void*>(&HookedGetWindowDC), s.windowDCHook);
  return dc;
}

const TCodeHook& WindowDCHook() { return State().windowDCHook; }

void InstallWindowDCHook() {
  // Refused, printing draws the non-client part into the window instead.
  InstallCodeHook(VclGetWindowDCEntry(), reinterpret_cast<void*>(&HookedGetWindowDC), State().windowDCHook);
}

void RemoveWindowDCHook() {
  TCodeHook& hook = State().windowDCHook;
  RemoveCodeHook(hook);
  // A blank record makes WindowDCHook report that nothing is patched.
  hook = TCodeHook{};
}

// ---- Control base.
TXPCustomControl::TXPCustomControl(TComponent* owner) : TCustomControl(owner) { ControlStyle |= csDisplayDragImage; }

void TXPCustomControl::SetSmoothDraw(bool v) {
  if (v == smoothDraw_) return;
  smoothDraw_ = v;
  SmoothDrawChanged();
}

void TXPCustomControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_ERASEBKGND: m.Result = 1; return;  // Paint covers the whole client area
    case WM_PRINT: Print(m); return;
    case WM_PRINTCLIENT: PrintClient(m); return;
    case XPM_MODIFIED:
      // Any other WParam is swallowed as well: the message ends here with its result unchanged.
      if (m.WParam == kXPGetModified) m.Result = GetModified() ? 1 : 0;
      else if (m.WParam == kXPClearModified) ClearModified();
      return;
    default: TCustomControl::Dispatch(m);
  }
}

void TXPCustomControl::Print(TMessage& m) {
  // The inherited handling of WM_PRINT runs first, and the non-client part is added afterwards.
  TCustomControl::Dispatch(m);
  TXPControlsState& s = State();
  const HDC dc = HDC(m.WParam);
  ControlState |= csPaintCopy;
  const int saved = SaveDC(dc);
  s.printing = true;
  s.printDC = dc;
  // WParam 1 asks for the whole frame. The frame painting gets its DC from GetWindowDC, which
  // answers the print DC just between the two assignments of printing, so the frame lands there
  // and not on the screen.
  Perform(WM_NCPAINT, 1, 0);
  s.printing = false;
  s.printDC = 0;
  RestoreDC(dc, saved);
  ControlState &= ~csPaintCopy;
  m.Result = 1;
}

void TXPCustomControl::PrintClient(TMessage& m) {
  // A message that already has a result, or one for a hidden control when the sender asked for
  // visible ones only, goes to the inherited handling.
  if (m.Result != 0 || ((m.LParam & PRF_CHECKVISIBLE) && !Visible())) return TCustomControl::Dispatch(m);
  const HDC dc = HDC(m.WParam);
  ControlState |= csPaintCopy;
  const int saved = SaveDC(dc);
  PaintHandler(m);
  RestoreDC(dc, saved);
  ControlState &= ~csPaintCopy;
}

void TXPCustomTransparentControl::SetTransparent(bool v) {
  if (v == transparent_) return;
  transparent_ = v;
  TransparentChanged();
}

void TXPCustomTransparentControl::Dispatch(TMessage& m) {
  if (m.Msg != WM_ERASEBKGND) return TXPCustomControl::Dispatch(m);
  const HDC dc = HDC(m.WParam);
  // At design time the control is filled solid even when transparent.
  if (!transparent_ || (ComponentState() & csDesigning)) {
    RECT r = ClientRect();
    HBRUSH brush = CreateSolidBrush(ColorToRGB(Color()));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  } else {
    DrawParentBackground(this, dc, nullptr);
  }
}

void TXPNonFlickingControl::CreateParams(TCreateParams& params) {
  TXPCustomTransparentControl::CreateParams(params);
  params.Style |= WS_CLIPCHILDREN;
  // These class styles would invalidate the whole window at each size change and defeat the narrow
  // repaint band.
  params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TXPNonFlickingControl::Dispatch(TMessage& m) {
  // With WParam zero, LParam points to a single rectangle, not to the structure read below.
  if (m.Msg != WM_NCCALCSIZE || !m.WParam) return TXPCustomTransparentControl::Dispatch(m);
  TXPCustomTransparentControl::Dispatch(m);
  auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(m.LParam);
  const RECT first = p->rgrc[0], second = p->rgrc[1];
  RECT& third = p->rgrc[2];
  const LONG dx = second.left - first.left, dy = second.top - first.top;
  third = {second.left + dx, second.top + dy, second.right + dx, second.bottom + dy};
  // Only the band at the moving edges is repainted.
  auto edge = [](LONG& value, LONG limit) {
    // With the left edges equal, a right edge growing from 100 to 120 gives 98, and one shrinking
    // from 120 to 100 gives 98 too. An unchanged edge is left alone.
    if (limit > value) value -= kEdgeInset;
    else if (limit < value) value = limit - kEdgeInset;
  };
  edge(third.right, first.right);
  edge(third.bottom, first.bottom);
  // Tells Windows to keep pixels, taking the second rectangle as their destination and the third
  // as their source.
  m.Result = WVR_VALIDRECTS;
}
