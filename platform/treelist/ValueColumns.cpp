/*
 * Decides, per cell, which column serves a row, what text an edit posts and how a check box is
 * toggled and painted. Cell values stay strings throughout: the spin column normalises typed text
 * into one, and the check column compares, swaps and draws from one. Nothing here stores the
 * result; each method hands it back to its caller.
 */
#include "ValueColumns.h"
#include <algorithm>
#include <charconv>
#include <limits>
#include "SysUtils.h"
#include "WinGdi.h"

namespace {
constexpr int kCheckBoxSize = 13;
}  // namespace

TdxTreeListColumn* TdxTreeListWrapperColumn::ServingColumn(TdxTreeListNode* node) {
  TdxTreeListColumn* column = nullptr;
  if (OnGetReferenceColumn) OnGetReferenceColumn(this, node, column);
  // A null answer, the wrapper itself or a column of another grid falls back to the wrapper.
  return column && column != this && column->Grid() == Grid() ? column : this;
}

void TdxTreeListSpinColumn::PrepareEditor(TdxInplaceEdit* editor, TdxTreeListNode* node) {
  (void)node;
  editor->SetSpinBounds(MinValue, MaxValue);
}

std::string TdxTreeListSpinColumn::PostedText(const std::string& text) {
  const std::string t = Trim(text);
  long long value = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The whole trimmed text must parse: "2.5" stops at the dot and takes MinValue, as does a number
  // too big for 64 bits.
  if (t.empty() || error != std::errc() || end != t.data() + t.size()) value = MinValue;
  // std::clamp needs low <= high, so a MaxValue below MinValue counts as MinValue.
  if (MinValue != 0 || MaxValue != 0) value = std::clamp<long long>(value, MinValue, std::max(MinValue, MaxValue));
  value = std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  return std::to_string(value);
}

bool TdxTreeListCheckColumn::Checked(const std::string& text) const { return SameText(text, ValueChecked); }

const TdxTextEditorFactory& TdxTreeListCheckColumn::DefaultEditorFactory() const {
  static const TdxTextEditorFactory none;
  return none;
}

bool TdxTreeListCheckColumn::ToggledText(const std::string& text, std::string& next) {
  next = Checked(text) ? ValueUnchecked : ValueChecked;
  return true;
}

bool TdxTreeListCheckColumn::DrawCell(TCanvas* canvas, const TdxEditViewData& view) {
  const TRect& r = view.Rect;
  canvas->Brush()->SetColor(view.Color);
  canvas->FillRect(r);
  const int width = int(r.right - r.left);
  int left = int(r.left) + 2;
  if (Alignment == taCenter) left = int(r.left) + (width - kCheckBoxSize) / 2;
  else if (Alignment == taRightJustify) left = int(r.right) - 2 - kCheckBoxSize;
  const int top = int(r.top + r.bottom - kCheckBoxSize) / 2;
  RECT box{left, top, left + kCheckBoxSize, top + kCheckBoxSize};
  DrawFrameControl(canvas->Handle(), &box, DFC_BUTTON,
                   DFCS_BUTTONCHECK | (Checked(WideToUtf8(view.Text)) ? DFCS_CHECKED : 0));
  return true;
}
