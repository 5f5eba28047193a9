#pragma once
// The grid's in-place editor base: what a cell editor must answer to the
// tree list (its text, whether it changed, whether it edits text itself)
// and what the grid does for it (its navigation keys, its double clicks,
// the drawing of a cell while no editor is active). It is a mix-in beside a
// windowed control: the editor's window is the control's, named by
// EditControl, so an editor built on any edit engine can serve a grid.
#include <functional>
#include <string>
#include <vector>
#include "Controls.h"

class TdxTreeList;

// What a drop-down column hands its editor each time the editor shows.
struct TdxDropDownListData {
  std::vector<std::string> Items;
  bool Sorted = false, CaseSensitive = false;
  // On: a value is picked from the items only; off: it may be typed freely.
  bool DropDownListStyle = false;
  int DropDownRows = 8;
};

// What a cell looks like, handed to the editor that draws it inactive.
struct TdxEditViewData {
  std::u16string Text;
  int TextLength = -1;  // -1: not known yet
  TRect Rect{0, 0, 0, 0};
  TColor Color = clWindow, TextColor = clWindowText;
  TFont* Font = nullptr;
  TAlignment Alignment = taLeftJustify;
  bool WordWrap = false;
  // Off: the text goes 2 pixels inside the cell. On: 1 pixel, then the margins.
  bool UseMargins = false;
  int LeftMargin = 0, TopMargin = 0, RightMargin = 0;
  // Set by the grid when it needs the height the text takes; the drawing then
  // measures and fills the three results.
  bool CalcHeight = false;
  int TextHeight = 0, LineHeight = 0, LineCount = 0;
};

// The grid's text drawing: text in r with the alignment, colours and font,
// wrapped when asked. measure: nothing is drawn, the height is answered.
int dxDrawTextW(HDC dc, const std::u16string& text, const TRect& r, TAlignment alignment, bool wordWrap, TColor back,
                TColor fore, TFont* font, bool measure);

class TdxInplaceEdit {
public:
  virtual ~TdxInplaceEdit() = default;
  // The window the editor is.
  virtual TWinControl* EditControl() = 0;
  TdxTreeList* Grid() const { return grid_; }
  void SetGrid(TdxTreeList* grid) { grid_ = grid; }

  // The modified query and setter: the grid asks before it writes a cell and
  // before it restores the text on cancel.
  virtual bool GetEditModified() { return modified_; }
  virtual void SetEditModified(bool value) { modified_ = value; }
  // The text being edited.
  virtual std::u16string GetEditingText() = 0;
  virtual void SetEditingText(const std::u16string& text) = 0;
  // True: the grid passes printable keys through and the editor paints itself.
  virtual bool EditsTextItself() { return false; }
  virtual void SelectAllText() {}
  // The editor's change slot: the text is marked as modified.
  virtual void EditChange();
  // A cell drawn while no editor is active.
  virtual void DrawInactiveCell(TCanvas* canvas, TdxEditViewData& view);
  // A drop-down column's list; editors without a list ignore it.
  virtual void SetDropDownList(const TdxDropDownListData& data) { (void)data; }
  // A spin column's bounds (both 0: none); editors without them ignore them.
  virtual void SetSpinBounds(int minValue, int maxValue) {
    (void)minValue;
    (void)maxValue;
  }

protected:
  // Keys the grid takes from its editor (Return, Escape, Up and Down, Tab
  // with tab-through): true when taken; key is then 0.
  bool GridKeyDown(WORD& key, TShiftState shift);
  // Return and Escape as characters are the grid's, so that they never land
  // in the text.
  bool GridKeyPress(char& key);
  // A double click in an editor embedded in a grid is the grid's too.
  void GridDblClick();

private:
  TdxTreeList* grid_ = nullptr;
  bool modified_ = false;
};

// The grid's text editor: made for a text column's cells. The control
// library registers its edit here; without one, text cells are not edited.
using TdxTextEditorFactory = std::function<TdxInplaceEdit*(TdxTreeList* grid)>;
void SetDxTextEditorFactory(TdxTextEditorFactory factory);
const TdxTextEditorFactory& DxTextEditorFactory();
// The drop-down editor, made for the drop-down and pick columns' cells.
void SetDxDropDownEditorFactory(TdxTextEditorFactory factory);
const TdxTextEditorFactory& DxDropDownEditorFactory();
// The spin editor, made for the spin columns' cells.
void SetDxSpinEditorFactory(TdxTextEditorFactory factory);
const TdxTextEditorFactory& DxSpinEditorFactory();
