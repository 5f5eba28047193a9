/*
 * Draws and measures themed control parts through a cache of one theme handle per element class.
 * The drawing and measuring methods get their handle from Theme, which opens it on first use and
 * gives 0 while themes are off, and they then skip the system call. A hidden window hears the
 * theme change message and has UpdateThemes drop the handles and tell the listener. ThemeServices
 * hands out the one shared object.
 */
#include "Themes.h"
#include <new>
#include "WinVersion.h"
#include "WinWindows.h"

namespace {
// The layer's class names, in TThemedElement's order.
constexpr const char16_t* kClassNames[kThemedElementCount] = {u"BUTTON", u"COMBOBOX", u"EDIT",
                                                              u"SCROLLBAR", u"SPIN", u"TAB"};
}  // namespace

// The object's address travels with the window, so that the static WindowProc can find its way
// back to the object.
TThemeServices::TThemeServices() { window_ = AllocateHWnd(WindowProc, LPARAM(this)); }

LRESULT TThemeServices::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_THEMECHANGED) {
    reinterpret_cast<TThemeServices*>(GetWindowUserData(window))->UpdateThemes();
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

bool TThemeServices::ThemesAvailable() const {
  OSVERSIONINFOA v{};
  // GetVersionExA fails unless the structure's size is filled in first.
  v.dwOSVersionInfoSize = sizeof v;
  // Versions 5.1 and 6.0 pass, 5.0 does not.
  return GetVersionExA(&v) && (v.dwMajorVersion > 5 || (v.dwMajorVersion == 5 && v.dwMinorVersion >= 1));
}

// The version test stands first, so the theme calls are made only on a system that has them.
bool TThemeServices::ThemesEnabled() const { return ThemesAvailable() && IsThemeActive() && IsAppThemed(); }

HTHEME TThemeServices::Theme(TThemedElement element) {
  // Asked at every call, so a handle already in the cache is not given out once themes are turned
  // off.
  if (!ThemesEnabled()) return 0;
  // A reference into the cache, so the assignment below stores the handle. A failed open leaves 0
  // and is tried again at the next call.
  HTHEME& theme = themes_[size_t(element)];
  if (!theme) theme = OpenThemeData(0, kClassNames[size_t(element)]);
  return theme;
}

TThemedElementDetails TThemeServices::GetElementDetails(TThemedElement element, int part, int state) {
  return {element, part, state};
}
TThemedElementDetails TThemeServices::GetElementDetails(TThemedEditText state) {
  return {TThemedElement::teEdit, EP_EDITTEXT, int(state)};
}

bool TThemeServices::HasTransparentParts(const TThemedElementDetails& d) {
  HTHEME t = Theme(d.Element);
  return t && IsThemeBackgroundPartiallyTransparent(t, d.Part, d.State);
}

void TThemeServices::DrawElement(HDC dc, const TThemedElementDetails& d, const TRect& rect, const TRect* clip) {
  if (HTHEME t = Theme(d.Element)) DrawThemeBackground(t, dc, d.Part, d.State, &rect, clip);
}

void TThemeServices::DrawParentBackground(HWND window, HDC dc, const TThemedElementDetails* details,
                                          bool onlyIfTransparent, const TRect* bounds) {
  if (!ThemesEnabled()) return;
  // A part that covers everything would hide the parent's picture. Without details the
  // transparency cannot be asked, and the background is drawn.
  if (onlyIfTransparent && details && !HasTransparentParts(*details)) return;
  DrawThemeParentBackground(window, dc, bounds);
}

void TThemeServices::DrawText(HDC dc, const TThemedElementDetails& d, const std::u16string& text, const TRect& rect,
                              UINT flags, DWORD flags2) {
  if (HTHEME t = Theme(d.Element))
    DrawThemeText(t, dc, d.Part, d.State, text.c_str(), int(text.size()), flags, flags2, &rect);
}

TRect TThemeServices::TextExtent(HDC dc, const TThemedElementDetails& d, const std::u16string& text, UINT flags,
                                 const TRect* bounds) {
  TRect extent{0, 0, 0, 0};
  if (HTHEME t = Theme(d.Element))
    GetThemeTextExtent(t, dc, d.Part, d.State, text.c_str(), int(text.size()), flags, bounds, &extent);
  return extent;
}

TRect TThemeServices::ContentRect(HDC dc, const TThemedElementDetails& d, const TRect& bounds) {
  // Starts as the bounds, which are the answer when there is no theme.
  TRect content = bounds;
  if (HTHEME t = Theme(d.Element)) GetThemeBackgroundContentRect(t, dc, d.Part, d.State, &bounds, &content);
  return content;
}

bool TThemeServices::GetColor(const TThemedElementDetails& d, int property, TColor& color) {
  HTHEME t = Theme(d.Element);
  COLORREF c = 0;
  // A negative result is a failed call, and color then keeps its old value.
  if (!t || GetThemeColor(t, d.Part, d.State, property, &c) < 0) return false;
  color = TColor(c);
  return true;
}

bool TThemeServices::GetPartSize(const TThemedElementDetails& d, THEMESIZE kind, SIZE& size, const TRect* rect) {
  HTHEME t = Theme(d.Element);
  return t && GetThemePartSize(t, 0, d.Part, d.State, rect, kind, &size) >= 0;
}

void TThemeServices::CloseThemes() {
  // Each closed handle is set to 0, which makes Theme open it afresh.
  for (HTHEME& t : themes_)
    if (t) CloseThemeData(t), t = 0;
}

void TThemeServices::UpdateThemes() {
  // Closing comes before the call to the listener, so a handler that draws or measures gets
  // handles of the new theme.
  CloseThemes();
  if (OnThemeChange) OnThemeChange(this);
}

TThemeServices& ThemeServices() {
  // Built in raw static storage, so no destructor is registered to run at exit. The static pointer
  // makes the construction happen once, at the first call.
  alignas(TThemeServices) static unsigned char storage[sizeof(TThemeServices)];
  static TThemeServices* services = new (storage) TThemeServices;
  return *services;
}
