/*
 * Keeps menu items in a tree, finds them by shortcut, and shows a popup menu in a window with a
 * modal loop. Popup flattens the visible items into rows, gives the window focus and capture, and
 * waits for its done_ flag. Input messages record the choice in picked_ and done_ rather than act
 * on it; the item is clicked once the window is hidden. Shortcuts and picks both end in
 * TMenuItem::Click, which settles radio groups before calling OnClick.
 */
#include "Menus.h"
#include <algorithm>
#include "FormStreams.h"
#include "ScriptQueries.h"
#include "StdCtrls.h"
#include "WinInput.h"
#include "WinMessages.h"
#include "WinWindows.h"

TMenuItem::~TMenuItem() {
  // Children go first, each taking itself out of items_; then the item leaves its parent, which
  // would otherwise keep a pointer to freed memory.
  Clear();
  if (parent_) parent_->Remove(this);
}
void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }
void TMenuItem::Insert(int index, TMenuItem* item) {
  if (item->parent_) throw EInvalidOperation("Menu inserted twice");
  item->parent_ = this;
  // An index out of range is clamped: in a list of 3, -5 inserts at the front and 99 at the end.
  items_.insert(items_.begin() + std::clamp(index, 0, Count()), item);
}
void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) throw EInvalidOperation("Sub-menu is not in menu");
  items_.erase(it);
  item->parent_ = nullptr;
}
void TMenuItem::Clear() {
  while (!items_.empty()) delete items_.back();  // each removes itself
}
int TMenuItem::IndexOf(TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : int(it - items_.begin());
}
void TMenuItem::Click() {
  if (!Enabled) return;
  // The other radio items of the group are unchecked before OnClick runs, so the handler sees the
  // new state. A radio item already checked stays checked.
  if (RadioItem && parent_ && !Checked) {
    for (TMenuItem* m : parent_->items_)
      if (m != this && m->RadioItem && m->GroupIndex == GroupIndex) m->Checked = false;
    Checked = true;
  }
  if (OnClick) OnClick(this);
}

void TMenuItem::SetParentComponent(TComponent* parent) {
  if (auto* menu = dynamic_cast<TMenu*>(parent)) menu->Items()->Add(this);
  else if (auto* item = dynamic_cast<TMenuItem*>(parent)) item->Add(this);
}

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr)) {}
// The root item has no owner, so it must be deleted here, and the items it holds go with it.
TMenu::~TMenu() { delete items_; }

TShortCut ShortCutOf(WORD key, TShiftState shift) {
  // The low byte is the key and the high bits the shift keys: S (0x53) with Ctrl and Shift gives
  // 0x53 | 0x4000 | 0x2000 = 0x6053.
  return TShortCut((key & 0xFF) | (shift & ssShift ? scShift : 0) | (shift & ssCtrl ? scCtrl : 0) |
                   (shift & ssAlt ? scAlt : 0));
}
namespace {
TMenuItem* FindShortCut(TMenuItem* items, TShortCut shortCut) {
  for (int i = 0; i < items->Count(); ++i) {
    TMenuItem* item = items->Items(i);
    // A hidden or disabled item also bars the shortcuts of everything below it.
    if (!item->Visible || !item->Enabled) continue;
    if (item->ShortCut == shortCut) return item;
    if (TMenuItem* inner = FindShortCut(item, shortCut)) return inner;
  }
  return nullptr;
}
}  // namespace
bool TMenu::IsShortCut(WORD key, TShiftState shift) {
  // A shift key alone is no shortcut.
  if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) return false;
  TMenuItem* item = FindShortCut(items_, ShortCutOf(key, shift));
  if (item) item->Click();
  return item != nullptr;
}

TMenuItem* NewItem(TComponent* owner, const std::string& caption, TNotifyEvent onClick, bool enabled) {
  auto* m = new TMenuItem(owner);
  m->Caption = caption;
  m->OnClick = std::move(onClick);
  m->Enabled = enabled;
  return m;
}

namespace {
// The menu on screen: the visible items, one row each, a thin row per line.
class TMenuWindow : public TCustomControl {
public:
  explicit TMenuWindow(const std::vector<TMenuItem*>& items) : TCustomControl(nullptr), items_(items) {
    SetColor(clMenu);
    SetVisible(false);
  }
  std::vector<TMenuItem*> items_;
  int hot_ = -1;
  bool done_ = false;
  TMenuItem* picked_ = nullptr;

  int RowHeight(const TMenuItem* m) const { return m->IsLine() ? 8 : 19; }
  // Rows stack below a 3-pixel border: for a text row, a line and a text row the tops are 3, 22
  // and 30, and the last row ends at 49.
  TRect RowRect(int i) const {
    int y = 3;
    for (int k = 0; k < i; ++k) y += RowHeight(items_[size_t(k)]);
    return {3, y, Width() - 3, y + RowHeight(items_[size_t(i)])};
  }
  int RowAt(TPoint p) const {
    for (int i = 0; i < int(items_.size()); ++i) {
      TRect r = RowRect(i);
      if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return i;
    }
    return -1;
  }
  bool Selectable(int i) const { return i >= 0 && !items_[size_t(i)]->IsLine() && items_[size_t(i)]->Enabled; }
  void Pick(int i) {
    if (!Selectable(i)) return;
    picked_ = items_[size_t(i)];
    done_ = true;
  }
  // Steps past lines and wraps round: with 3 rows, down from row 2 gives (2 + 1 + 3) % 3 = 0. With
  // no hot row, down starts at the first row and up at the last. A disabled row can become hot,
  // but Pick refuses it. At most n rows are tried, so a menu of lines alone does not loop forever.
  void Move(int step) {
    const int n = int(items_.size());
    int i = hot_;
    for (int k = 0; k < n; ++k) {
      i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
      if (!items_[size_t(i)]->IsLine()) {
        hot_ = i;
        Invalidate();
        return;
      }
    }
  }
  void Dispatch(TMessage& m) override {
    switch (m.Msg) {
      case WM_GETDLGCODE: m.Result = DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS; return;
      case WM_MOUSEACTIVATE: m.Result = MA_NOACTIVATE; return;
      case WM_MOUSEMOVE: {
        int i = RowAt({GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)});
        // Over a line the last hot row stays lit; off the rows i is -1 and the highlight goes out.
        if (i != hot_ && (i < 0 || !items_[size_t(i)]->IsLine())) hot_ = i, Invalidate();
        return;
      }
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN: {
        TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
        // The window holds the mouse capture, so clicks outside it arrive here too, with
        // coordinates that may be negative.
        if (p.x < 0 || p.y < 0 || p.x >= Width() || p.y >= Height()) done_ = true;  // a click outside
        return;
      }
      case WM_LBUTTONUP:
      case WM_RBUTTONUP: Pick(RowAt({GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)})); return;
      case WM_KEYDOWN:
        switch (m.WParam) {
          case VK_UP: Move(-1); return;
          case VK_DOWN: Move(1); return;
          case VK_RETURN: Pick(hot_); return;
          case VK_ESCAPE:
          case VK_MENU: done_ = true; return;
          default: return;
        }
      case WM_CHAR:
        for (int i = 0; i < int(items_.size()); ++i)
          if (Selectable(i) && IsAccel(char(m.WParam), items_[size_t(i)]->Caption)) return Pick(i);
        return;
      case WM_CANCELMODE: done_ = true; return;
      default: TCustomControl::Dispatch(m);
    }
  }
  void Paint() override {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush()->SetColor(clMenu);
    c->FillRect(r);
    DrawEdge(c->Handle(), &r, EDGE_RAISED, BF_RECT);
    for (int i = 0; i < int(items_.size()); ++i) {
      TMenuItem* item = items_[size_t(i)];
      TRect row = RowRect(i);
      if (item->IsLine()) {
        TRect line{row.left, row.top + 3, row.right, row.top + 5};
        DrawEdge(c->Handle(), &line, EDGE_ETCHED, BF_TOP);
        continue;
      }
      const bool hot = i == hot_;
      // The previous row left the brush clear for its text, so it must be solid again before the
      // fill.
      c->Brush()->SetStyle(TBrushStyle::bsSolid);
      c->Brush()->SetColor(hot ? clHighlight : clMenu);
      c->FillRect(row);
      c->Font()->SetStyle(item->Default ? TFontStyles(fsBold) : 0u);
      TColor text = !item->Enabled ? clGrayText : hot ? clHighlightText : clMenuText;
      if (item->Checked) {  // a tick, or a dot for radio items
        c->Pen()->SetColor(text);
        c->Brush()->SetColor(text);
        int cx = row.left + 9, cy = row.top + 9;
        if (item->RadioItem) c->Ellipse(cx - 3, cy - 3, cx + 3, cy + 3);
        else c->Polyline({{cx - 4, cy}, {cx - 1, cy + 3}, {cx + 5, cy - 3}});
      }
      c->Brush()->SetStyle(TBrushStyle::bsClear);
      c->Font()->SetColor(text);
      TRect t{row.left + 20, row.top, row.right - 8, row.bottom};
      c->TextRect(t, item->Caption, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    }
  }

protected:
  void CreateParams(TCreateParams& p) override {
    TCustomControl::CreateParams(p);
    p.Style = WS_POPUP;
    p.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    p.WindowClass.style |= CS_SAVEBITS;
    p.WndParent = 0;
  }
};

// An item with sub-items gets no row of its own: its visible descendants take its place, in order.
// A hidden item drops its whole branch.
void CollectVisible(TMenuItem* parent, std::vector<TMenuItem*>& out) {
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* m = parent->Items(i);
    if (!m->Visible) continue;
    if (m->Count()) CollectVisible(m, out);
    else out.push_back(m);
  }
}

// A script finds a row of the menu on screen by its caption, '&' left out.
bool FindMenuRow(TControl* c, const std::string& item, RECT& r, std::string& error) {
  auto* w = static_cast<TMenuWindow*>(c);
  std::vector<std::string> captions;
  for (TMenuItem* m : w->items_) {
    std::string plain;
    for (size_t i = 0; i < m->Caption.size(); ++i) {
      if (m->Caption[i] == '&' && i + 1 < m->Caption.size()) ++i;  // "&x" shows x, "&&" a '&'
      plain += m->Caption[i];
    }
    // Every item adds a caption, separators included, so the index found is also the row number.
    captions.push_back(plain);
  }
  int i = ScriptItemIndex(captions, item);
  if (i < 0) return error = "no menu item \"" + item + "\"", false;
  r = w->RowRect(i);
  return true;
}
}  // namespace

void TPopupMenu::Popup(int x, int y) {
  static const bool scriptable = (RegisterScriptItems({IsInstanceOf<TMenuWindow>, false, FindMenuRow}), true);
  (void)scriptable;
  picked_ = nullptr;
  // Runs before the items are collected, so the handler can still add, show or hide items for this
  // popup.
  if (OnPopup) OnPopup(this);
  std::vector<TMenuItem*> items;
  CollectVisible(Items(), items);
  if (items.empty()) return;
  TMenuWindow w(items);
  // The widest caption sets the width; the alignment places it at the point.
  int width = 60, height = 6;
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, w.Font()->Handle());
  for (TMenuItem* m : items) {
    SIZE s{};
    GetTextExtentPoint32A(dc, m->Caption.c_str(), int(m->Caption.size()), &s);
    // Borders take 3 + 3, the tick column 20 and the right margin 8, which leaves 6 of the 40 to
    // spare: a 100-pixel caption asks for a 140-pixel window.
    width = std::max(width, int(s.cx) + 40);
    height += w.RowHeight(m);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  // With width 100 and x 200, paRight starts at 100, paCenter at 150 and paLeft at 200.
  int left = Alignment == paRight ? x - width : Alignment == paCenter ? x - width / 2 : x;
  w.SetBounds(left, y, width, height);
  w.HandleNeeded();
  ShowWindow(w.Handle(), SW_SHOWNA);
  HWND focus = GetFocus();
  ::SetFocus(w.Handle());
  SetCapture(w.Handle());
  struct TState {
    TMenuWindow* window;
  } state{&w};
  std::string error;
  int loop = RunModalLoop(
      w.Handle(), [](void* s) { return static_cast<TState*>(s)->window->done_; }, &state, &error);
  // Capture, window and focus are given back before the throw below, so a failed loop leaves no
  // menu on screen.
  if (GetCapture() == w.Handle()) ReleaseCapture();
  ShowWindow(w.Handle(), SW_HIDE);
  if (focus && IsWindow(focus)) ::SetFocus(focus);
  if (loop < 0) throw EInvalidOperation(error);
  // Set before the click, so the item's handler can already read Picked().
  picked_ = w.picked_;
  if (picked_) picked_->Click();
}
