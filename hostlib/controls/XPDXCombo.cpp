/*
 * Fits the library's combo to the cells of the grid. Once InitXPDXCombo has set the factory, the
 * grid can create these editors; it then passes in the column's items through SetDropDownList and
 * the cell's value through SetEditingText. The Drop methods give the popup list its place and
 * size, measured with the list's own font and rows and with the scroll button width of the shared
 * colour table. The property queries expose the selection and the list's position as text.
 */
#include "XPDXCombo.h"
#include <algorithm>
#include <vector>
#include "FormStreams.h"
#include "SysUtils.h"
#include "TreeList.h"
#include "WinGdi.h"
#include "XPComboOn.h"

// Explicit instantiations: the member code of both templates for these types is generated here.
template class TXPPopupListOn<TXPListBox, TXPDXCustomComboBox>;
template class TXPComboOn<TXPDXCustomButtonEdit, TXPDXPopupListBox>;

namespace {
constexpr int kXPDXComboMaxListWidth = 400;
// A cell editor's list is this much wider than the editor.
constexpr int kXPDXComboListExtra = 8;
}  // namespace

TXPDXCustomComboBox::TXPDXCustomComboBox(TComponent* owner)
    : TXPComboOn(owner, [](TComponent* edit) -> TXPEditButton* { return new TXPDXEditButton(edit); }) {}

TPoint TXPDXCustomComboBox::DropOrigin() {
  // The editor's foot, over the cell's lower edge at every look.
  RECT window;
  GetWindowRect(Handle(), &window);
  // With an edge metric of 2 the list starts 3 pixels above the editor's bottom: an editor at 100
  // with height 20 opens its list at 117.
  return TPoint{window.left, window.top + Height() - (GetSystemMetrics(SM_CYEDGE) + 1)};
}

int TXPDXCustomComboBox::DropWidth() {
  // A fixed width is the editor's own, without the extra pixels added below.
  if (!AutoDropWidth) return Width();
  TXPDXPopupListBox* list = PopupList();
  TCanvas* canvas = list->Canvas();
  canvas->Font()->Assign(list->Font());
  HDC dc = canvas->Handle();
  // DrawTextA measures with whatever font the DC holds, so the list's font has to be selected into
  // it.
  SelectObject(dc, canvas->Font()->Handle());
  const int count = Items()->Count();
  int widest = 0;
  for (int i = 0; i < count; ++i) {
    const std::string& text = Items()->Strings(i);
    if (text.empty()) continue;
    RECT r{0, 0, 0, 0};
    DrawTextA(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    widest = std::max(widest, int(r.right - r.left));
  }
  // The scroll bar takes room only when there are more items than visible rows.
  if (count > DropDownCount()) widest += XPColors().XPScrollButtonSize;
  // The limit applies to what the items need, not to the editor. With a border of 1, a text of 120
  // needs 126 and an editor of 100 gives 134; a text of 500 is cut to 400 and gives 408, while an
  // editor of 450 still gives 458.
  widest = std::min(widest + 2 * GetSystemMetrics(SM_CXBORDER) + 4, kXPDXComboMaxListWidth);
  return std::max(widest, Width()) + kXPDXComboListExtra;
}

int TXPDXCustomComboBox::DropHeight() {
  TXPDXPopupListBox* list = PopupList();
  // An empty list still gets one row, and row 0 stands for the height of all. With a border of 1,
  // rows of 16, 20 items and 8 visible rows, the height is 130.
  int height = 2 * GetSystemMetrics(SM_CYBORDER) +
               list->GetRowHeight(0) * std::max(1, std::min(Items()->Count(), DropDownCount()));
  if (list->HorizontalBar()->Visible()) height += list->HorizontalBar()->Height();
  return height;
}

int TXPDXCustomComboBox::DropButtonWidth() { return XPColors().XPScrollButtonSize; }

void TXPDXCustomComboBox::KeyDown(WORD& key, TShiftState shift) {
  // A key the grid takes never reaches the combo's own handling.
  if (GridKeyDown(key, shift)) return;
  TXPComboOn::KeyDown(key, shift);
}

void TXPDXCustomComboBox::DrawButtonFace(TXPEditButton* button) {
  TCanvas* c = button->Canvas();
  HDC dc = c->Handle();
  const bool down = button->State() == bsDown;
  c->Brush()->SetColor(clBtnFace);
  // The leftmost column stays in the face colour and the frame starts beside it.
  c->FillRect(TRect{0, 0, 1, button->Height()});
  RECT inner{1, 0, button->Width(), button->Height()};
  DrawEdge(dc, &inner, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE | BF_ADJUST);
  // Moves the whole area by one pixel, so the arrow follows the pressed button.
  if (down) inner = RECT{inner.left + 1, inner.top + 1, inner.right + 1, inner.bottom + 1};
  // A solid triangle pointing down, its width odd so that the tip is one pixel.
  int w = int(inner.right - inner.left) / 2;
  if (w % 2 == 0) ++w;
  const int x = int(inner.left + inner.right - w) / 2;
  int y = int(inner.top + inner.bottom - w / 2) / 2;
  if ((inner.bottom - inner.top) % 2 != 0) --y;
  c->Brush()->SetColor(clBtnText);
  c->Pen()->SetColor(clBtnText);
  // For a raised button of 17 by 17 the frame leaves 2,1 to 16,16, so the width is 7 and the
  // corners are 5,6 and 11,6 with the tip at 8,9.
  c->Polygon({TPoint{x, y}, TPoint{x + w - 1, y}, TPoint{x + w / 2, y + w / 2}});
}

void TXPDXCustomComboBox::SetEditingText(const std::u16string& text) {
  TXPComboOn::SetEditingText(text);
  // A count and not a flag, so a lock already held by a caller survives this one.
  ++PopupList()->notifyLock_;
  // Looks up the text as the editor now holds it; a text not among the items gives -1, which
  // leaves no row selected.
  PopupList()->SetItemIndex(Items()->IndexOf(GetText()));
  --PopupList()->notifyLock_;
}

void TXPDXCustomComboBox::SetDropDownList(const TdxDropDownListData& data) {
  SetStyle(data.DropDownListStyle ? csDropDownList : csDropDown);
  SetDropDownCount(data.DropDownRows);
  SetCaseSensitive(data.CaseSensitive);
  // The strings too: the combo leaves them without case until it is assigned a change.
  Items()->CaseSensitive = data.CaseSensitive;
  // Sorting is off during the filling, so the items go in as the column lists them and are sorted
  // once at the end if asked.
  SetSorted(false);
  Items()->BeginUpdate();
  Items()->Clear();
  for (const std::string& item : data.Items) Items()->Add(item);
  Items()->EndUpdate();
  SetSorted(data.Sorted);
}

namespace {
TXPDXCustomComboBox* XPDXComboAs(TPersistent* p) { return dynamic_cast<TXPDXCustomComboBox*>(p); }

// Where the open list lies against its editor: left edges, list top less
// editor bottom, list width less editor width.
std::string XPDXComboListPlace(TXPDXCustomComboBox* combo) {
  if (!combo->DroppedDown() || !combo->HandleAllocated()) return "closed";
  RECT box, list;
  GetWindowRect(combo->Handle(), &box);
  GetWindowRect(combo->PopupList()->Handle(), &list);
  // An editor spanning 100 to 200 with its bottom at 120, and a list at 100,117 with width 108,
  // give "0,-3,8".
  return IntToStr(int(list.left - box.left)) + "," + IntToStr(int(list.top - box.bottom)) + "," +
         IntToStr(int((list.right - list.left) - (box.right - box.left)));
}

void RegisterXPDXComboQueries() {
  // FreeXPDXCombo does not withdraw the queries, so a second start-up must not register them
  // again.
  static bool done = false;
  if (done) return;
  done = true;
  using P = TPersistent*;
  // The getters use the cast without a null check and rely on the type test at the head of the
  // table.
  RegisterPropertyTable(
      {IsInstanceOf<TXPDXCustomComboBox>,
       {},
       {{"ItemIndex", [](P p) { return IntToStr(XPDXComboAs(p)->ItemIndex()); }},
        {"DroppedDown", [](P p) -> std::string { return XPDXComboAs(p)->DroppedDown() ? "True" : "False"; }},
        {"ListPlace", [](P p) { return XPDXComboListPlace(XPDXComboAs(p)); }}}});
}
}  // namespace

void InitXPDXCombo() {
  RegisterXPDXComboQueries();
  SetDxDropDownEditorFactory([](TdxTreeList* grid) -> TdxInplaceEdit* { return new TXPDXCombobox(grid); });
}

void FreeXPDXCombo() { SetDxDropDownEditorFactory(nullptr); }
