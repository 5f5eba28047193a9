/*
 * Supplies the grid's text and spin editors through factories, draws cells that are not being
 * edited, and gives button editors their classic look. InitXPDXEdit creates the one context menu
 * and then sets the factories; FreeXPDXEdit undoes this in reverse. For buttons, DrawButtonFace
 * paints the frame and calls DrawButtonGlyph for the picture.
 */
#include "XPDXEdit.h"
#include <algorithm>
#include <memory>
#include "TreeList.h"
#include "WinGdi.h"
#include "WinSystem.h"

namespace {
std::unique_ptr<TPopupMenu>& XPDXEditMenuHolder() {
  static std::unique_ptr<TPopupMenu> menu;
  return menu;
}
}  // namespace

TPopupMenu* XPDXEditContextMenu() { return XPDXEditMenuHolder().get(); }

void InitXPDXEdit() {
  XPDXEditMenuHolder() = NewXPEditContextMenu();
  SetDxTextEditorFactory([](TdxTreeList* grid) -> TdxInplaceEdit* { return new TXPDXEdit(grid); });
  SetDxSpinEditorFactory([](TdxTreeList* grid) -> TdxInplaceEdit* { return new TXPDXSpinEdit(grid); });
}

void FreeXPDXEdit() {
  // The factories go before the menu, so the grid can create no editor once the menu is gone.
  SetDxTextEditorFactory(nullptr);
  SetDxSpinEditorFactory(nullptr);
  XPDXEditMenuHolder().reset();
}

void XPDXDrawInactiveCell(TCanvas* canvas, TdxEditViewData& view) {
  // A negative length means the whole text; the real length is written back for the caller.
  if (view.TextLength < 0) view.TextLength = int(view.Text.size());
  const std::u16string text = view.Text.substr(0, size_t(view.TextLength));
  const TRect& c = view.Rect;
  TRect r{c.left + 2, c.top + 2, c.right - 2, c.bottom - 2};
  if (view.UseMargins) {
    r = TRect{c.left + 1 + view.LeftMargin, c.top + 1 + view.TopMargin, c.right - 1 - view.RightMargin, c.bottom - 1};
    if (view.Alignment == taRightJustify) --r.right;
  }
  // Measures only: the results go into the view and nothing is painted.
  if (view.CalcHeight) {
    const int measured =
        dxDrawTextW(canvas->Handle(), text, r, view.Alignment, view.WordWrap, clNone, view.TextColor, view.Font, true);
    TEXTMETRICA metrics{};
    GetTextMetricsA(canvas->Handle(), &metrics);
    view.TextHeight = measured - (view.UseMargins ? view.TopMargin + 2 : 2);
    // At least 1, because the next line divides by it. Without margins, a measured 34 and a font
    // height of 16 give a text height of 32 and two lines.
    view.LineHeight = std::max(1, int(metrics.tmHeight));
    view.LineCount = view.TextHeight / view.LineHeight;
    return;
  }
  canvas->Brush()->SetColor(view.Color);
  canvas->FillRect(c);
  dxDrawTextW(canvas->Handle(), text, r, view.Alignment, view.WordWrap, clNone, view.TextColor, view.Font, false);
}

TXPDXCustomButtonEdit::TXPDXCustomButtonEdit(TComponent* owner)
    : TXPDXEditOn<TXPCustomButtonEdit>(owner,
                                       [](TComponent* edit) -> TXPEditButton* { return new TXPDXEditButton(edit); }) {}

void TXPDXCustomButtonEdit::ClickButton() { Button()->Click(); }

void TXPDXCustomButtonEdit::DrawButtonFace(TXPEditButton* button) {
  // The system's push-button frame, as at the classic look.
  TCanvas* c = button->Canvas();
  RECT face{0, 0, button->Width(), button->Height()};
  UINT flags = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
  if (!button->Enabled()) flags |= DFCS_INACTIVE;
  if (button->Hover()) flags |= DFCS_HOT;
  if (button->State() == bsDown) flags |= DFCS_PUSHED;
  DrawFrameControl(c->Handle(), &face, DFC_BUTTON, flags);
  DrawButtonGlyph(button, TRect{0, 0, button->Width(), button->Height()});
}

void TXPDXCustomButtonEdit::DrawButtonGlyph(TXPEditButton* button, const TRect& r) {
  TBitmap* glyph = GetButtonGlyph();
  if (!glyph || glyph->Empty()) return;
  // The bitmap holds two pictures side by side, so one of 32 by 16 gives a glyph 16 wide.
  const int w = glyph->Width() / 2, h = glyph->Height();
  int x = (r.left + r.right - w) / 2, y = (r.top + r.bottom - h) / 2;
  if (button->State() == bsDown) ++x, ++y;
  // The right half is for a disabled editor; the editor's state decides here, not the button's.
  const int frame = Enabled() ? 0 : w;
  // The bottom left pixel of the bitmap names the colour that is left transparent.
  TransparentBlt(button->Canvas()->Handle(), x, y, w, h, glyph->Canvas()->Handle(), frame, 0, w, h,
                 UINT(ColorToRGB(glyph->Canvas()->Pixels(0, h - 1))));
}
