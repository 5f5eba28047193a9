/*
 * Keeps the registered editor factories, draws cells that are not being edited and passes an
 * editor's keys and double clicks on to its grid. Drawing and measuring a cell share dxDrawTextW,
 * so both use the same wrapping and margins. An editor without a grid leaves its keys unhandled.
 */
#include "InplaceEdit.h"
#include <algorithm>
#include "TreeList.h"
#include "WinGdi.h"
#include "WinSystem.h"

namespace {
// The static inside the function is built at first use, so a factory can be registered while other
// globals are still being set up.
TdxTextEditorFactory& InplaceEditTextFactory() {
  static TdxTextEditorFactory factory;
  return factory;
}
TdxTextEditorFactory& InplaceEditDropDownFactory() {
  static TdxTextEditorFactory factory;
  return factory;
}
TdxTextEditorFactory& InplaceEditSpinFactory() {
  static TdxTextEditorFactory factory;
  return factory;
}
}  // namespace

void SetDxTextEditorFactory(TdxTextEditorFactory factory) { InplaceEditTextFactory() = std::move(factory); }
const TdxTextEditorFactory& DxTextEditorFactory() { return InplaceEditTextFactory(); }
void SetDxDropDownEditorFactory(TdxTextEditorFactory factory) { InplaceEditDropDownFactory() = std::move(factory); }
const TdxTextEditorFactory& DxDropDownEditorFactory() { return InplaceEditDropDownFactory(); }
void SetDxSpinEditorFactory(TdxTextEditorFactory factory) { InplaceEditSpinFactory() = std::move(factory); }
const TdxTextEditorFactory& DxSpinEditorFactory() { return InplaceEditSpinFactory(); }

int dxDrawTextW(HDC dc, const std::u16string& text, const TRect& r, TAlignment alignment, bool wordWrap, TColor back,
                TColor fore, TFont* font, bool measure) {
  RECT box = r;
  if (back != clNone && !measure) {
    HBRUSH brush = CreateSolidBrush(ColorToRGB(back));
    FillRect(dc, &box, brush);
    DeleteObject(brush);
  }
  if (font) SelectObject(dc, font->Handle());
  UINT flags = DT_NOPREFIX | (alignment == taRightJustify ? DT_RIGHT : alignment == taCenter ? DT_CENTER : DT_LEFT);
  // DrawTextW centres text vertically only on a single line, so wrapped text starts at the top.
  flags |= wordWrap ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
  // With DT_CALCRECT nothing is drawn; the returned height is that of the laid-out text.
  if (measure) flags |= DT_CALCRECT;
  const int mode = SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(fore));
  const int height = DrawTextW(dc, reinterpret_cast<const WCHAR*>(text.c_str()), int(text.size()), &box, flags);
  SetBkMode(dc, mode);
  return height;
}

void TdxInplaceEdit::EditChange() { SetEditModified(true); }

void TdxInplaceEdit::DrawInactiveCell(TCanvas* canvas, TdxEditViewData& view) {
  const TRect& c = view.Rect;
  const TRect r{c.left + 2, c.top + 2, c.right - 2, c.bottom - 2};
  if (view.CalcHeight) {
    view.TextHeight = dxDrawTextW(canvas->Handle(), view.Text, r, view.Alignment, view.WordWrap, clNone, view.TextColor,
                                  view.Font, true);
    // At least 1, because the next line divides by it: a text 45 high with lines of 15 counts 3.
    view.LineHeight = std::max(1, canvas->TextHeight("Wg"));
    view.LineCount = view.TextHeight / view.LineHeight;
    return;
  }
  // The empty text paints the background over the whole cell, including the 2 pixel margin that
  // the text's own rectangle leaves out.
  dxDrawTextW(canvas->Handle(), std::u16string(), c, view.Alignment, false, view.Color, view.TextColor, view.Font,
              false);
  dxDrawTextW(canvas->Handle(), view.Text, r, view.Alignment, view.WordWrap, clNone, view.TextColor, view.Font, false);
}

bool TdxInplaceEdit::GridKeyDown(WORD& key, TShiftState shift) { return grid_ && grid_->HandleEditorKey(key, shift); }

bool TdxInplaceEdit::GridKeyPress(char& key) {
  if (!grid_ || (key != '\r' && key != 27 && !(key == '\t' && (grid_->Options() & aoTabThrough)))) return false;
  // Clearing the key keeps the character from being typed into the editor as well.
  key = 0;
  return true;
}

void TdxInplaceEdit::GridDblClick() {
  if (grid_) grid_->DblClick();
}
