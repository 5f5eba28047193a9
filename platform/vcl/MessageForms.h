#pragma once
// The message box as a person sees it on a display: a modal form of the
// layer with the box's caption, the system icon of its kind, its text
// wrapped to a measured width and the buttons of its type with the system's
// captions, the first one the default. Enter presses the focused button;
// Escape, the caption's X and Alt+F4 answer Cancel where the box has it (OK
// where OK is its only button) and do nothing otherwise, as the system's box.
// Every place comes from the font's measured extents.
#include <memory>
#include <string>
#include "Forms.h"
#include "WinMessageBox.h"

// The font's dialog units: a horizontal unit is a quarter of the average
// character width, a vertical one an eighth of the character height.
struct TDialogUnits {
  int averageWidth = 0, height = 0;
  int X(int units) const { return (units * averageWidth + 2) / 4; }
  int Y(int units) const { return (units * height + 4) / 8; }
};
TDialogUnits MeasureDialogUnits(TFont* font);
// The width of text in the font, and of a button's caption with its margins
// (never narrower than the system's 50 units).
int MeasureTextWidth(TFont* font, const std::string& text);
int MeasureButtonWidth(TFont* font, const TDialogUnits& units, const std::string& caption);
// Places a form of that outer size centred on the owner window (the screen's
// work area without one), kept on the work area.
void CentreFormOn(TCustomForm* form, HWND owner);

// While a box or dialog runs over another module's window, that window is
// disabled, and the focus it had is given back after, as the system's boxes do.
class TModalOwner {
public:
  explicit TModalOwner(HWND owner);
  ~TModalOwner();
  TModalOwner(const TModalOwner&) = delete;
  TModalOwner& operator=(const TModalOwner&) = delete;

private:
  HWND owner_, focus_;
  bool disabled_ = false;
};

class TLabel;
// A label of the text wrapped at width, its box the measured text's.
TLabel* AddWrappedText(TWinControl* parent, const char* name, const std::string& text, int left, int top, int width);
// Alt+F4 closes the form as its caption's X does.
void CloseOnAltF4(TCustomForm* form);

// The system's caption of the button answering id ("OK", "&Yes" ...) and the
// name its control takes ("OK", "Yes" ...).
const char* MessageButtonCaption(int id);
const char* MessageButtonName(int id);

class TMessageForm : public TForm {
public:
  // Built for the request, centred on owner; not shown.
  TMessageForm(const TMessageBoxRequest& request, HWND owner);
  // Shows it modally (with the kind's beep) and answers the button chosen.
  int Answer();
  // The answer of Escape and the close commands, or 0 when the box has none.
  int CloseAnswer() const { return closeAnswer_; }

private:
  HWND owner_;
  TMessageBoxKind kind_;
  int closeAnswer_ = 0;
};

// Builds, shows and answers the box.
int ShowMessageForm(const TMessageBoxRequest& request, HWND owner);
