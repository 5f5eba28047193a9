/*
 * Lays out, shows and answers a modal message box as a form, with the measuring, centring and
 * owner handling it needs. The constructor turns the request's button bits into ids, measures
 * captions and text on a memory DC, sizes the client area from those figures, then places the
 * controls and centres the form. Answer() holds a TModalOwner around ShowModal(), so the owner
 * window is disabled just for the run. Button ids double as modal results, so a pressed button and
 * a close command end in the same int.
 */
#include "MessageForms.h"
#include <algorithm>
#include "ExtCtrls.h"
#include "MessageIcons.h"
#include "StdCtrls.h"
#include "WinIcons.h"
#include "WinInput.h"
#include "WinMetrics.h"
#include "WinWindows.h"

namespace {
// Measures on a memory DC of its own, so a form needs no window to be laid out.
class TMeasure {
public:
  explicit TMeasure(TFont* font) : dc_(CreateCompatibleDC(0)) { old_ = SelectObject(dc_, font->Handle()); }
  // The earlier object goes back first, since a DC must not be deleted with the caller's font
  // still selected in it.
  ~TMeasure() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  SIZE Extent(const std::string& text) const {
    SIZE s{0, 0};
    GetTextExtentPoint32A(dc_, text.c_str(), int(text.size()), &s);
    return s;
  }
  // The box of text wrapped at width.
  RECT Wrapped(const std::string& text, int width) const {
    RECT r{0, 0, width, 0};
    // DT_CALCRECT draws nothing: it sets bottom to the wrapped height and right to the widest
    // line, which may be less than width, or more for one long word. DT_NOPREFIX measures '&' as a
    // plain character.
    DrawTextA(dc_, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    return r;
  }

private:
  HDC dc_;
  HGDIOBJ old_;
};

// The button captions without their '&'.
std::string WithoutAccelerator(const std::string& caption) {
  std::string plain;
  // A lone '&' is dropped and a pair leaves one: "N&o" gives "No", "A&&B" gives "A&B".
  for (size_t i = 0; i < caption.size(); ++i)
    if (caption[i] != '&' || (i + 1 < caption.size() && caption[i + 1] == '&' && ++i)) plain += caption[i];
  return plain;
}

// The box's icon, drawn at its own size.
class TMessageIcon : public TGraphicControl {
public:
  TMessageIcon(TComponent* owner, HICON icon) : TGraphicControl(owner), icon_(icon) {}

protected:
  // Zero sizes without DI_DEFAULTSIZE make DrawIconEx use the icon's real size, which the form
  // also gives the control as its bounds.
  void Paint() override { DrawIconEx(Canvas()->Handle(), 0, 0, icon_, 0, 0, 0, 0, DI_NORMAL); }

private:
  HICON icon_;
};

// The id is the bit number in a request, the button's modal result and the key to its caption and
// name.
struct TButtonKind {
  int id;
  const char* caption;
  const char* name;
};
// In the order the system lays them out.
constexpr TButtonKind kButtons[] = {{IDYES, "&Yes", "Yes"},
                                    {IDNO, "&No", "No"},
                                    {IDOK, "OK", "OK"},
                                    {IDABORT, "&Abort", "Abort"},
                                    {IDRETRY, "&Retry", "Retry"},
                                    {IDIGNORE, "&Ignore", "Ignore"},
                                    {IDALL, "&All", "All"},
                                    {IDNOTOALL, "N&o to All", "NoToAll"},
                                    {IDYESTOALL, "Yes to &All", "YesToAll"},
                                    {IDCANCEL, "Cancel", "Cancel"}};
const TButtonKind* FindButton(int id) {
  for (const auto& b : kButtons)
    if (b.id == id) return &b;
  return nullptr;
}

UINT BeepOfKind(TMessageBoxKind kind) {
  switch (kind) {
    case TMessageBoxKind::Warning: return MB_ICONWARNING;
    case TMessageBoxKind::Error: return MB_ICONERROR;
    case TMessageBoxKind::Information: return MB_ICONINFORMATION;
    case TMessageBoxKind::Confirmation: return MB_ICONQUESTION;
    default: return MB_OK;
  }
}
}  // namespace

TDialogUnits MeasureDialogUnits(TFont* font) {
  TMeasure m(font);
  const SIZE s = m.Extent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The 52 letters over 26 make twice the average width, so adding 1 and halving rounds it: 338
  // pixels give 13, then 14 / 2 = 7.
  return {int((s.cx / 26 + 1) / 2), int(s.cy)};
}
int MeasureTextWidth(TFont* font, const std::string& text) { return int(TMeasure(font).Extent(text).cx); }
int MeasureButtonWidth(TFont* font, const TDialogUnits& units, const std::string& caption) {
  // With an average width of 7 the floor is X(50) = 88 and the margins are X(16) = 28, so a
  // caption wider than 60 pixels widens the button.
  return std::max(units.X(50), MeasureTextWidth(font, WithoutAccelerator(caption)) + units.X(16));
}

void CentreFormOn(TCustomForm* form, HWND owner) {
  const TRect area = Screen().WorkAreaRect();
  RECT over = area;
  if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &over);
  int x = over.left + (over.right - over.left - form->Width()) / 2;
  int y = over.top + (over.bottom - over.top - form->Height()) / 2;
  // The left and top limits are applied last, so a form larger than the work area keeps its top
  // left corner in view. On an area 0 to 1920, a form 400 wide centred at 1700 moves back to 1520.
  x = std::max<int>(area.left, std::min<int>(x, area.right - form->Width()));
  y = std::max<int>(area.top, std::min<int>(y, area.bottom - form->Height()));
  form->SetBounds(x, y, form->Width(), form->Height());
}

TLabel* AddWrappedText(TWinControl* parent, const char* name, const std::string& text, int left, int top, int width) {
  auto* label = new TLabel(parent);
  label->SetName(name);
  label->ShowAccelChar = false;
  label->SetAutoSize(false);
  label->SetWordWrap(true);
  label->SetParent(parent);
  label->SetCaption(text);
  // An empty text is measured as one space, so the label still gets a line's height.
  const RECT box = TMeasure(label->Font()).Wrapped(text.empty() ? " " : text, width);
  label->SetBounds(left, top, box.right, box.bottom);
  return label;
}

void CloseOnAltF4(TCustomForm* form) {
  form->KeyPreview = true;
  form->OnKeyDown = [form](TObject*, WORD& key, TShiftState shift) {
    if (key == VK_F4 && (shift & ssAlt)) {
      // Zeroing the key marks it as handled before the form closes.
      key = 0;
      form->Close();
    }
  };
}

const char* MessageButtonCaption(int id) {
  const TButtonKind* b = FindButton(id);
  return b ? b->caption : "";
}
const char* MessageButtonName(int id) {
  const TButtonKind* b = FindButton(id);
  return b ? b->name : "";
}

// The focus is read before the owner is disabled, as disabling can take it away. An owner already
// disabled is left out of disabled_, so a nested box does not enable it too early.
TModalOwner::TModalOwner(HWND owner) : owner_(owner), focus_(GetFocus()) {
  if (owner_ && IsWindowEnabled(owner_)) {
    EnableWindow(owner_, 0);
    disabled_ = true;
  }
}
TModalOwner::~TModalOwner() {
  // Either window may have been destroyed while the box ran, hence the IsWindow tests. The owner
  // is enabled before it is activated, because a disabled window cannot take the focus.
  if (disabled_ && IsWindow(owner_)) {
    EnableWindow(owner_, 1);
    SetActiveWindow(owner_);
  }
  if (focus_ && IsWindow(focus_) && GetFocus() != focus_) SetFocus(focus_);
}

TMessageForm::TMessageForm(const TMessageBoxRequest& request, HWND owner)
    : TForm(nullptr), owner_(owner), kind_(request.kind) {
  SetName("MessageForm");
  SetCaption(request.caption);
  SetBorderStyle(bsDialog);
  BorderIcons = biSystemMenu;
  const TDialogUnits du = MeasureDialogUnits(Font());
  const int margin = du.X(8), gap = du.X(4), buttonHeight = du.Y(14);

  std::vector<int> ids;
  // Bit n asks for the button of id n: IDYES (6) and IDNO (7) make 0xC0. The table's order decides
  // the layout, not the bit order.
  for (const auto& b : kButtons)
    if (request.buttons & (1u << b.id)) ids.push_back(b.id);
  if (ids.empty()) ids.push_back(IDOK);
  int buttonsWidth = 0, buttonWidth = 0;
  for (int id : ids) buttonWidth = std::max(buttonWidth, MeasureButtonWidth(Font(), du, MessageButtonCaption(id)));
  // Buttons share the widest one's width: two of 88 with a gap of 7 take 183.
  buttonsWidth = int(ids.size()) * buttonWidth + (int(ids.size()) - 1) * gap;

  // The text wraps at half the screen, less the icon's room.
  const HICON icon = MessageBoxIcon(kind_);
  SIZE iconSize{0, 0};
  if (icon) GetIconSize(icon, &iconSize);
  // With a margin of 14 and an icon 32 wide the text starts at 60; without an icon it starts at
  // 14.
  const int textLeft = margin + (iconSize.cx ? iconSize.cx + margin : 0);
  const int wrapWidth = GetSystemMetrics(SM_CXSCREEN) / 2 - textLeft - margin;
  const RECT text = TMeasure(Font()).Wrapped(request.text.empty() ? " " : request.text, wrapWidth);
  const int textHeight = std::max<int>(text.bottom, iconSize.cy);
  const int clientWidth = std::max<int>(textLeft + text.right + margin, buttonsWidth + 2 * margin);
  const int buttonsTop = margin + textHeight + du.Y(8);
  SetClientSize(clientWidth, buttonsTop + buttonHeight + margin);

  if (icon) {
    auto* image = new TMessageIcon(this, icon);
    image->SetName("Image");
    image->SetParent(this);
    image->SetBounds(margin, margin, iconSize.cx, iconSize.cy);
  }
  // Beside the icon, the text's middle at the icon's middle when it is shorter.
  const int textTop = margin + std::max<int>(0, (iconSize.cy - text.bottom) / 2);
  AddWrappedText(this, "Message", request.text, textLeft, textTop, wrapWidth);

  // Escape answers Cancel, or OK where that is the only button; a box of
  // other buttons must be answered by one of them.
  const bool hasCancel = request.buttons & (1u << IDCANCEL);
  // Yes with No leaves 0: no button then takes Escape, and OnCloseQuery refuses to close.
  closeAnswer_ = hasCancel ? IDCANCEL : ids.size() == 1 && ids[0] == IDOK ? IDOK : 0;
  int left = (clientWidth - buttonsWidth) / 2;
  for (size_t i = 0; i < ids.size(); ++i) {
    auto* b = new TButton(this);
    b->SetName(MessageButtonName(ids[i]));
    b->SetParent(this);
    b->SetCaption(MessageButtonCaption(ids[i]));
    b->SetBounds(left, buttonsTop, buttonWidth, buttonHeight);
    b->SetTabStop(true);
    b->ModalResult = ids[i];
    b->Cancel = ids[i] == closeAnswer_;
    if (i == 0) {
      b->SetDefault(true);
      SetActiveControl(b);
    }
    left += buttonWidth + gap;
  }
  // The caption's X, Alt+F4 and the system menu's Close: Close() makes the
  // result Cancel; it stands for the box's close answer, or for nothing.
  OnCloseQuery = [this](TObject*, bool& canClose) {
    if (ModalResult() == mrCancel && closeAnswer_ != IDCANCEL) {
      if (closeAnswer_) SetModalResult(closeAnswer_);
      else canClose = false;
    }
  };
  CloseOnAltF4(this);
  // Centring comes last because it uses the outer size that SetClientSize brought about.
  CentreFormOn(this, owner);
}

int TMessageForm::Answer() {
  TModalOwner owner(owner_);
  MessageBeep(BeepOfKind(kind_));
  return ShowModal();
}

int ShowMessageForm(const TMessageBoxRequest& request, HWND owner) {
  auto form = std::make_unique<TMessageForm>(request, owner);
  return form->Answer();
}
