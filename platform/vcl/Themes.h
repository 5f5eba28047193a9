#pragma once
// Theme services: the class library's drawing with the system's visual
// styles (the layer's WinThemes), one object per module. Themes are opened
// per element class on first use, and closed again when the visual styles
// change (WM_THEMECHANGED, heard by a hidden window of the object's own).
#include <array>
#include <string>
#include "Classes.h"
#include "Graphics.h"
#include "WinThemes.h"

// The theme classes the controls draw with.
enum class TThemedElement { teButton, teComboBox, teEdit, teScrollBar, teSpin, teTab };
constexpr int kThemedElementCount = 6;

// What to draw: an element class, a part of it and the part's state.
struct TThemedElementDetails {
  TThemedElement Element = TThemedElement::teEdit;
  int Part = 0, State = 0;
};

// The edit's text part (EP_EDITTEXT) in its states.
enum class TThemedEditText {
  Normal = ETS_NORMAL,
  Hot = ETS_HOT,
  Selected = ETS_SELECTED,
  Disabled = ETS_DISABLED,
  Focused = ETS_FOCUSED,
  ReadOnly = ETS_READONLY
};

class TThemeServices : public TObject {
public:
  TThemeServices();
  TThemeServices(const TThemeServices&) = delete;
  TThemeServices& operator=(const TThemeServices&) = delete;

  // The system has visual styles (version 5.1 and later).
  bool ThemesAvailable() const;
  // Available, and on for the process: the controls draw with theme parts.
  bool ThemesEnabled() const;
  // The open theme of an element class; 0 while themes are not enabled.
  HTHEME Theme(TThemedElement element);

  static TThemedElementDetails GetElementDetails(TThemedElement element, int part, int state);
  static TThemedElementDetails GetElementDetails(TThemedEditText state);

  // Each of these does nothing (false, an empty answer) while themes are not enabled.
  bool HasTransparentParts(const TThemedElementDetails& details);
  void DrawElement(HDC dc, const TThemedElementDetails& details, const TRect& rect, const TRect* clip = nullptr);
  // What the window's parent shows under it, over bounds (the window's
  // client coordinates) or all of it; with onlyIfTransparent only under a
  // part that lets something through.
  void DrawParentBackground(HWND window, HDC dc, const TThemedElementDetails* details, bool onlyIfTransparent,
                            const TRect* bounds = nullptr);
  // flags: DrawText's DT_*; flags2: DTT_GRAYED for a disabled look.
  void DrawText(HDC dc, const TThemedElementDetails& details, const std::u16string& text, const TRect& rect,
                UINT flags, DWORD flags2 = 0);
  TRect TextExtent(HDC dc, const TThemedElementDetails& details, const std::u16string& text, UINT flags,
                   const TRect* bounds = nullptr);
  // The part's inside; the bounds themselves when themes are not enabled.
  TRect ContentRect(HDC dc, const TThemedElementDetails& details, const TRect& bounds);
  // A colour property (TMT_*) of the part's state; false when the theme has none.
  bool GetColor(const TThemedElementDetails& details, int property, TColor& color);
  bool GetPartSize(const TThemedElementDetails& details, THEMESIZE kind, SIZE& size, const TRect* rect = nullptr);

  // Closes the open themes (they open again on next use) and calls
  // OnThemeChange with the services as sender. Runs when the visual styles change.
  void UpdateThemes();
  TNotifyEvent OnThemeChange;

private:
  static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void CloseThemes();
  HWND window_ = 0;
  std::array<HTHEME, kThemedElementCount> themes_{};
};

// The module's theme services, made on first use and never destroyed (as
// the application object: at the process's end the window manager may be
// gone before the module's static objects).
TThemeServices& ThemeServices();
