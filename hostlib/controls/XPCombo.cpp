/*
 * Gives the combo box its drop-down geometry, its button painting and its form properties, on top
 * of the behaviour in the TXPComboOn template. DropOrigin, DropWidth and DropHeight work out the
 * popup list's place from the items, the font and the look level. At look level 2 the main button
 * is drawn whole by the theme, arrow included, while the second button and the other levels go
 * through the base class. RegisterXPComboFormClasses makes the class and its properties known to
 * form streams.
 */
#include "XPCombo.h"
#include <algorithm>
#include "FormStreams.h"
#include "PublishedFields.h"
#include "ScriptQueries.h"
#include "Themes.h"
#include "XPComboOn.h"

// These explicit instantiations generate the templates' members in this unit for exactly these
// types.
template class TXPPopupListOn<TCustomXPListBox, TXPCustomComboBox>;
template class TXPComboOn<TXPCustomButtonEdit, TXPPopupListBox>;

namespace {
// Limits only the width gained from long items; a combo that is itself wider still gets a list of
// its full width.
constexpr int kXPComboMaxListWidth = 400;
}  // namespace

// The base calls this factory to make its buttons, so they are of the combo's button class.
TXPCustomComboBox::TXPCustomComboBox(TComponent* owner)
    : TXPComboOn(owner, [](TComponent* edit) { return new TXPEditButton(edit); }) {}

TPoint TXPCustomComboBox::DropOrigin() {
  // The combo's (0, Height) on the screen: under the whole control.
  RECT window;
  GetWindowRect(Handle(), &window);
  TPoint at{window.left, window.top + Height()};
  // At look level 0 the list moves left and up by one 3D edge. For a combo at (100, 200), 21 high,
  // with edges of 2, the list starts at (98, 219) instead of (100, 221).
  if (GetXPLookLevel() == 0) at = {at.x - GetSystemMetrics(SM_CXEDGE), at.y - GetSystemMetrics(SM_CYEDGE)};
  return at;
}

int TXPCustomComboBox::DropWidth() {
  if (!AutoDropWidth) return Width();
  const int level = GetXPLookLevel(), count = Items()->Count();
  int widest = 0;
  for (int i = 0; i < count; ++i) widest = std::max(widest, GetItemWidth(i));
  // More items than visible rows bring a vertical scroll bar, whose width must be added or it
  // would cover the end of the widest text.
  if (count > DropDownCount()) widest += XPColors().XPScrollButtonSize;
  // Both sides count the border, 2 pixels of padding and, above look level 0, one more pixel. With
  // a border of 1 that is 2 * (1 + 2 + 1) = 8.
  widest += 2 * (GetSystemMetrics(SM_CXBORDER) + 2 + (level != 0 ? 1 : 0));
  // The combo's width is applied last and so wins over the limit: a widest item of 520 gives 400
  // in a combo of 150, but 450 in a combo of 450.
  return std::max(std::min(widest, kXPComboMaxListWidth), Width());
}

int TXPCustomComboBox::DropHeight() {
  TXPPopupListBox* list = PopupList();
  const int frame = GetSystemMetrics(SM_CYBORDER) + (GetXPLookLevel() != 0 ? 1 : 0);
  // An empty list still gets one row. With 3 items, 8 allowed rows, a row height of 16 and a frame
  // of 2, the height is 4 + 16 * 3 = 52.
  int height = 2 * frame + list->GetRowHeight(0) * std::max(1, std::min(Items()->Count(), DropDownCount()));
  // The horizontal bar gets room of its own, otherwise it would take it from the rows.
  if (list->HorizontalBar()->Visible()) height += list->HorizontalBar()->Height();
  return height;
}

int TXPCustomComboBox::GetItemWidth(int i) {
  // A bad index, a missing window or an empty text measures 0, so such an item never widens the
  // list.
  if (i < 0 || i >= Items()->Count() || !HandleAllocated() || Items()->Strings(i).empty()) return 0;
  const std::u16string text = Utf8ToWide(Items()->Strings(i));
  HDC dc = Canvas()->Handle();
  Canvas()->Font()->Assign(Font());
  // DrawTextW works on the bare DC and knows nothing of the canvas, so the font is selected by
  // hand; otherwise the text would be measured in whatever font the DC holds.
  SelectObject(dc, Canvas()->Font()->Handle());
  RECT r{0, 0, 0, 0};
  // DT_CALCRECT draws nothing and only sizes r to the text. DT_NOPREFIX counts an ampersand as a
  // character with its own width.
  DrawTextW(dc, text.data(), int(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  return int(r.right - r.left);
}

void TXPCustomComboBox::DrawButtonFace(TXPEditButton* button) {
  if (GetXPLookLevel() != 2 || button == Button2()) return TXPComboOn::DrawButtonFace(button);
  // A transparent combo at rest shows no face; the theme's part carries its own arrow.
  const bool designing = button->ComponentState() & csDesigning;
  // The face appears as soon as the combo has focus or the pointer is over the combo or the
  // button; in the designer it is always shown.
  if (!designing && Transparent() && !Focused() && !Hover() && !button->Hover()) return;
  TCanvas* c = button->Canvas();
  const TRect r{0, 0, button->Width(), button->Height()};
  // The background goes down first, because the theme part is drawn over it: the parent's picture
  // for a transparent combo, otherwise the edit colour or the disabled colour.
  if (Transparent()) DrawParentBackground(button, c->Handle(), nullptr);
  else {
    c->Brush()->SetColor(Enabled() ? Color() : XPColors().XPDisabledColor);
    c->FillRect(r);
  }
  ThemeServices().DrawElement(
      c->Handle(),
      TThemeServices::GetElementDetails(TThemedElement::teComboBox, CP_DROPDOWNBUTTON, button->GetButtonStateIndex()),
      r);
}

void TXPCustomComboBox::Invalidate() {
  // The button's visibility is brought up to date before the repaint is requested.
  if (Transparent()) UpdateButtonVisibility();
  TXPComboOn::Invalidate();
}

void TXPCustomComboBox::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      TXPComboOn::Dispatch(m);
      // The button shows and hides with the pointer: repainted once the move is over.
      if (Transparent() && HandleAllocated()) PostMessageA(Handle(), CM_INVALIDATE, 0, 0);
      return;
    default: TXPComboOn::Dispatch(m);
  }
}

void TXPCustomComboBox::DrawButtonGlyph(TXPEditButton* button, const TRect& r) {
  // DrawButtonFace has already painted the arrow with the theme part here, so a glyph would double
  // it. The second button has no such part and keeps its glyph.
  if (GetXPLookLevel() == 2 && button != Button2()) return;
  // Set just for the length of the base call, so that code running inside it can tell which button
  // is being drawn.
  glyphOf_ = button;
  TXPComboOn::DrawButtonGlyph(button, r);
  glyphOf_ = nullptr;
}

int TXPCustomComboBox::DropButtonWidth() {
  // This width stands whenever the theme cannot give a size or gives one of zero.
  int width = XPColors().XPScrollButtonSize;
  if (GetXPLookLevel() == 2) {
    SIZE size{};
    if (ThemeServices().GetPartSize(TThemeServices::GetElementDetails(TThemedElement::teScrollBar, 1, 1), TS_TRUE,
                                    size) &&
        size.cx > 0)
      width = int(size.cx);
  }
  return width;
}

// ---- Forms and scripts.
namespace {
// Answers null for an object of another class. The accessors below use the result unchecked, which
// holds because the table is registered with an IsInstanceOf test for this class.
TXPCustomComboBox* XPComboAs(TPersistent* p) { return dynamic_cast<TXPCustomComboBox*>(p); }
}  // namespace

constexpr TPublishedIdent kXPComboStyles[] = {{"csDropDown", csDropDown},
                                              {"csSimple", csSimple},
                                              {"csDropDownList", csDropDownList},
                                              {"csOwnerDrawFixed", csOwnerDrawFixed},
                                              {"csOwnerDrawVariable", csOwnerDrawVariable}};

void RegisterXPComboFormClasses() {
  // Later calls return at once, so the class and its table are registered a single time.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterComponentClass("TXPComboBox", [](TComponent* owner) { return new TXPComboBox(owner); });
  using C = TXPCustomComboBox;
  using P = TPersistent*;
  // The table has three groups: plain properties, then Items and the events, then values with a
  // getter alone. Items gives the list object itself, and DroppedDown and ListItemIndex can be
  // read but not set here. AlphaNumericSorting and ItemHeight live in the popup list, so their
  // accessors reach through PopupList.
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TXPCustomComboBox>,
      {BoolField<&C::AutoComplete>("AutoComplete").Default("True"),
       IntField<&C::AutoCompleteDelay>("AutoCompleteDelay").Default("500"),
       BoolField<&C::AutoDropDown>("AutoDropDown").Default("False"),
       BoolField<&C::AutoDropWidth>("AutoDropWidth").Default("True"),
       BoolField<&C::CaseSensitive, &C::SetCaseSensitive>("CaseSensitive").Default("True"),
       IntField<&C::DropDownCount, &C::SetDropDownCount>("DropDownCount").Default("8"),
       IntField<&C::ItemIndex, &C::SetItemIndex>("ItemIndex").Default("-1"),
       BoolField<&C::Sorted, &C::SetSorted>("Sorted").Default("False"),
       IdentField<kXPComboStyles, &C::Style, &C::SetStyle>("Style").Stored(TStoredRule::srAlways),
       BoolField<&C::ShowButton, &C::SetShowButton>("ShowButton").Default("True"),
       BoolField<&C::ShowButton2, &C::SetShowButton2>("ShowButton2").Default("False"),
       BoolField<&TControl::ParentColor, &TControl::SetParentColor>("ParentColor")
           .Default("False")
           .Stored(TStoredRule::srNever),
       // The list's own.
       TPublishedField{
           {"AlphaNumericSorting",
            [](P p, TReader& r) { XPComboAs(p)->PopupList()->SetAlphaNumericSorting(r.ReadBoolean()); }},
           {"AlphaNumericSorting",
            [](P p) -> std::string { return XPComboAs(p)->PopupList()->AlphaNumericSorting() ? "True" : "False"; }}}
           .Default("True"),
       TPublishedField{
           {"ItemHeight", [](P p, TReader& r) { XPComboAs(p)->PopupList()->SetItemHeight(r.ReadInteger()); }},
           {"ItemHeight", [](P p) { return IntToStr(XPComboAs(p)->PopupList()->ItemHeight()); }}}
           .Default("16")},
      {{"Items", nullptr, [](P p) -> P { return XPComboAs(p)->Items(); }},
       {"OnDropDown", [](P p, TReader& r) { XPComboAs(p)->OnDropDown = r.ReadMethod<TNotifyEvent>(); }},
       {"OnCloseUp", [](P p, TReader& r) { XPComboAs(p)->OnCloseUp = r.ReadMethod<TNotifyEvent>(); }},
       {"OnSelect", [](P p, TReader& r) { XPComboAs(p)->OnSelect = r.ReadMethod<TNotifyEvent>(); }},
       {"OnButton2Click", [](P p, TReader& r) { XPComboAs(p)->OnButton2Click = r.ReadMethod<TNotifyEvent>(); }}},
      {{"DroppedDown", [](P p) -> std::string { return XPComboAs(p)->DroppedDown() ? "True" : "False"; }},
       {"ListItemIndex", [](P p) { return IntToStr(XPComboAs(p)->PopupList()->ItemIndex()); }}}));
}
