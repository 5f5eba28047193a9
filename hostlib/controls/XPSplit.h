#pragma once
// The splitter with a flat fill in the face colour, a soft bevel and an
// optional row of grip dots; the sections panel with its splitters.
#include <functional>
#include <string>
#include <vector>
#include "ExtCtrls.h"
#include "Menus.h"
#include "Registry.h"
#include "XPControls.h"
#include "XPExtCtrls.h"

class TXPSplitter : public TSplitter {
public:
  explicit TXPSplitter(TComponent* owner);
  bool DrawNotch = false;
  bool Transparent = true;
  bool UseDefaultColor = true;

protected:
  void Paint() override;
};

// ---- The sections panel: child panels stacked from top to bottom with a
// splitter under each but the last; heights come from size coefficients.

enum TXPResizeMode { xrmStandard, xrmAdjacent, xrmProportional };
using TSplitterCanResizeEvent = std::function<void(TObject* sender, int& newSize, bool& accept)>;

class TXPCustomSection;
class TXPCustomSectionsPanel;

// The splitter under a section: owned by the section, a child of the panel.
class TXPSectionSplitter : public TGraphicControl {
public:
  explicit TXPSectionSplitter(TComponent* owner);
  ~TXPSectionSplitter() override;
  int MinSize = 50;
  TResizeStyle ResizeStyle = rsPattern;
  bool Transparent = true;
  TSplitterCanResizeEvent OnCanResize;
  TNotifyEvent OnMoved, OnPaint;
  // The splitter's top in the panel while dragging.
  int SplitPosition() const { return splitPos_; }
  void SetSplitPosition(int v) { splitPos_ = v; }
  int TopAtDragStart() const { return downTop_; }
  bool Dragging() const { return dragging_; }

protected:
  virtual bool DoCanResize(int& newPos);
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  TXPCustomSectionsPanel* Panel() const;
  void DrawLine();
  void ReportMove();
  void StopDrag(bool report);
  void BorrowedKeyDown(TObject* sender, WORD& key, TShiftState shift);
  int splitPos_ = 0, downY_ = 0, downTop_ = 0, lastMoved_ = -1;
  bool dragging_ = false, lineShown_ = false;
  HDC dc_ = 0;
  HBRUSH brush_ = 0, oldBrush_ = 0;
  TWinControl* activeControl_ = nullptr;
  TKeyEvent activeKeyDown_;
};

class TXPCustomSection : public TXPNonFlickingControl {
public:
  explicit TXPCustomSection(TComponent* owner);
  ~TXPCustomSection() override;
  TXPSectionSplitter* Splitter() const { return splitter_; }
  int MinSize() const { return minSize_; }
  void SetMinSize(int v);
  bool Resizeable() const { return resizeable_; }
  void SetResizeable(bool v);
  bool ShowBorder() const { return showBorder_; }
  void SetShowBorder(bool v);
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor v);
  double SizeCoefficient() const { return sizeCoef_; }
  void SetSizeCoefficient(double v) { sizeCoef_ = v; }
  int HeightAtDragStart() const { return dragStartHeight_; }
  void SetParent(TWinControl* parent) override;
  // Bounds set in code make the height the section's new share.
  void SetBounds(int left, int top, int width, int height) override;
  void Dispatch(TMessage& m) override;
  void Loaded() override { TXPNonFlickingControl::Loaded(); }

protected:
  virtual void VisibleChanged();
  void Paint() override;
  void AdjustClientRect(TRect& r) override;
  TXPCustomSectionsPanel* Panel() const;

private:
  friend class TXPCustomSectionsPanel;
  friend class TXPSectionSplitter;
  void SplitterCanResize(int& newPos, bool& accept);
  void SplitterMoved();
  TXPSectionSplitter* splitter_ = nullptr;  // owned as a component
  int minSize_ = 50, dragStartHeight_ = 0;
  bool resizeable_ = true, showBorder_ = false;
  TColor borderColor_ = clBtnShadow;
  double sizeCoef_ = 0;
};

class TXPSection : public TXPCustomSection {
public:
  explicit TXPSection(TComponent* owner) : TXPCustomSection(owner) {}
};

// Yields the registry path under which forms keep their settings.
using TSectionsSettingsRoot = void (*)(std::string& path);
void SetSectionsSettingsRoot(TSectionsSettingsRoot hook);
TSectionsSettingsRoot SectionsSettingsRoot();
// The load table's row: the client library's forms key becomes the root.
void InitXPSplit();
void FinalizeXPSplit();

class TXPCustomSectionsPanel : public TXPNonFlickingControl {
public:
  using TSizesAction = std::function<void(const std::vector<TXPCustomSection*>& shown, const std::vector<int>& sizes)>;
  explicit TXPCustomSectionsPanel(TComponent* owner);
  ~TXPCustomSectionsPanel() override;

  int Margin() const { return margin_; }
  void SetMargin(int v);
  TResizeStyle ResizeStyle() const { return resizeStyle_; }
  void SetResizeStyle(TResizeStyle v);
  TXPResizeMode ResizeMode() const { return resizeMode_; }
  void SetResizeMode(TXPResizeMode v);
  int SplitterWidth() const { return splitterWidth_; }
  void SetSplitterWidth(int v);
  bool ExtendedResize = false;
  std::string RegistryKey;
  bool SaveInRegistry = false;

  void BeginUpdate() { ++updateLock_; }
  void EndUpdate();
  void UpdateCoefficients();
  // Every section in the order of the child list, and those taking part in the layout.
  std::vector<TXPCustomSection*> Sections() const;
  void GetShownSections(std::vector<TXPCustomSection*>& list);
  TXPCustomSection* DraggedSection() const { return dragged_; }
  std::string GetRegistryPath();
  bool LoadFromRegistry();
  void SaveToRegistry();
  // Panel client height less the margins and the splitters between the shown sections.
  int AvailableHeight(int splitterWidth);

  virtual std::string GetSectionClass() const { return "TXPSection"; }
  virtual bool IsSectionShown(TXPCustomSection* section);
  virtual int GetLeftMargin() { return margin_; }
  virtual int GetTopMargin() { return margin_; }
  virtual int GetRightMargin() { return margin_; }
  virtual int GetBottomMargin() { return margin_; }
  virtual void ArrangeSections();
  virtual void LoadSectionState(TXPCustomSection* section, TRegistryIniFile& ini, int index);
  virtual void SaveSectionState(TXPCustomSection* section, TRegistryIniFile& ini, int index);

  void Dispatch(TMessage& m) override;
  void Loaded() override;

protected:
  // Whether a control may be a child of the panel.
  virtual bool AcceptsChild(TControl* control);
  void Paint() override;
  void BoundsChanged(bool sized) override;
  void CreateWnd() override;
  void ComputeSectionSizes(const TSizesAction& action);
  int UpdateLock() const { return updateLock_; }

private:
  friend class TXPCustomSection;
  friend class TXPSectionSplitter;
  void InitCoefficients();
  void NormalizeCoefficients();
  void CoefficientsFromDrag(TXPCustomSection* section);
  void ExtendedPreview(TXPSectionSplitter* splitter);
  void SectionBoundsSet(TXPCustomSection* section);
  int margin_ = 8, splitterWidth_ = 5, updateLock_ = 0;
  TResizeStyle resizeStyle_ = rsPattern;
  TXPResizeMode resizeMode_ = xrmAdjacent;
  bool arranging_ = false;
  TXPCustomSection* dragged_ = nullptr;
  std::string savedPath_;  // the path as it was while the owner was whole
};

// ---- Collapse sections: a section can be collapsed out of the layout and
// expanded again through small arrow buttons in the panel's right margin.

enum TXPAnimationKind { xakNone, xakFocusRects, xakFading, xakSliding };

class TXPCollapseProperties : public TPersistent {
public:
  TXPAnimationKind AnimationKind = xakNone;
  int Steps = 16, Interval = 4;
  void Assign(TPersistent* source) override;
};

class TXPCustomCollapseSection;
class TXPCustomCollapseSectionsPanel;
using TXPSectionList = std::vector<TXPCustomCollapseSection*>;
using TXPGetButtonHint =
    std::function<void(TObject* sender, const TXPSectionList& sections, bool collapsed, std::string& hint)>;

class TXPArrowButton : public TXPTransButton {
public:
  TXPArrowButton(TComponent* owner, const std::string& resourceName);
  virtual void GetSections(TXPSectionList& list) = 0;
  virtual bool IsExpandButton() = 0;
  // "Hide ...", "Show ..." or "Show hidden sections", then the panel's say.
  std::string BuildHint();
  void Dispatch(TMessage& m) override;
};

class TXPCollapseButton : public TXPArrowButton {
public:
  explicit TXPCollapseButton(TXPCustomCollapseSection* section);
  void GetSections(TXPSectionList& list) override;
  bool IsExpandButton() override { return false; }
};

class TXPExpandButton : public TXPArrowButton {
public:
  explicit TXPExpandButton(TComponent* owner);
  void GetSections(TXPSectionList& list) override { list = sections_; }
  bool IsExpandButton() override { return true; }
  int GlyphIndex() const { return glyphIndex_; }
  void SetGlyphIndex(int v);
  TXPSectionList& Sections() { return sections_; }

private:
  TXPSectionList sections_;
  int glyphIndex_ = 0;
};

class TXPExpandPopupMenu : public TPopupMenu {
public:
  explicit TXPExpandPopupMenu(TComponent* owner) : TPopupMenu(owner) { Alignment = paRight; }
};

class TXPCustomCollapseSection : public TXPCustomSection {
public:
  explicit TXPCustomCollapseSection(TComponent* owner);
  ~TXPCustomCollapseSection() override;
  bool Collapsed() const { return collapsed_; }
  void SetCollapsed(bool v);
  bool Collapsible() const { return collapsible_; }
  void SetCollapsible(bool v);
  TXPCollapseButton* CollapseButton() const { return collapseButton_; }
  TXPExpandButton* ExpandButton() const { return expandButton_; }
  // The change as a button or the menu makes it: animated when the panel says so.
  void SetCollapsedByUser(bool v);
  TNotifyEvent OnCollapsing, OnCollapse, OnExpanding, OnExpand;
  void SetParent(TWinControl* parent) override;
  void Dispatch(TMessage& m) override;
  void Loaded() override;
  virtual void PlaceCollapseButton();

protected:
  void ChangeCollapsed(bool value);
  virtual void DoCollapse() {
    if (OnCollapse) OnCollapse(this);
  }
  virtual void DoExpand() {
    if (OnExpand) OnExpand(this);
  }
  virtual void DoCollapsing() {
    if (OnCollapsing) OnCollapsing(this);
  }
  virtual void DoExpanding() {
    if (OnExpanding) OnExpanding(this);
  }
  void VisibleChanged() override;
  bool ShowsWindow() const override { return Visible() && !collapsed_; }
  void Notification(TComponent* component, TOperation operation) override;

private:
  TXPCustomCollapseSectionsPanel* CollapsePanel() const;
  void Animate(bool collapsing);
  TXPCollapseButton* collapseButton_ = nullptr;  // owned as components
  TXPExpandButton* expandButton_ = nullptr;
  bool collapsible_ = true, collapsed_ = false, userAction_ = false, placing_ = false;
};

class TXPCollapseSection : public TXPCustomCollapseSection {
public:
  explicit TXPCollapseSection(TComponent* owner) : TXPCustomCollapseSection(owner) {}
};

class TXPCustomCollapseSectionsPanel : public TXPCustomSectionsPanel {
public:
  explicit TXPCustomCollapseSectionsPanel(TComponent* owner);
  ~TXPCustomCollapseSectionsPanel() override;
  bool CanCloseAll() const { return canCloseAll_; }
  void SetCanCloseAll(bool v);
  TXPCollapseProperties* CollapseProperties() { return &properties_; }
  void SetCollapseProperties(TXPCollapseProperties* v) { properties_.Assign(v); }
  TXPExpandPopupMenu* ExpandMenu() const { return expandMenu_; }
  TXPGetButtonHint OnGetButtonHint;
  bool CanCollapseSection();
  void UpdateButtons();

  std::string GetSectionClass() const override { return "TXPCollapseSection"; }
  bool IsSectionShown(TXPCustomSection* section) override;
  int GetTopMargin() override;
  int GetRightMargin() override;
  int GetBottomMargin() override;
  void ArrangeSections() override;
  void LoadSectionState(TXPCustomSection* section, TRegistryIniFile& ini, int index) override;
  void SaveSectionState(TXPCustomSection* section, TRegistryIniFile& ini, int index) override;

protected:
  bool AcceptsChild(TControl* control) override;

private:
  std::vector<TXPCustomCollapseSection*> CollapseSections() const;
  void PlaceExpandButton(TXPExpandButton* button, size_t index, const std::vector<TXPCustomCollapseSection*>& all);
  TXPExpandPopupMenu* expandMenu_;  // owned as a component
  bool canCloseAll_ = false, updatingButtons_ = false;
  TXPCollapseProperties properties_;
};

class TXPCollapseSectionsPanel : public TXPCustomCollapseSectionsPanel {
public:
  explicit TXPCollapseSectionsPanel(TComponent* owner) : TXPCustomCollapseSectionsPanel(owner) {}
};

// The splitter's and the collapse sections' classes and published
// properties, for forms and scripts.
void RegisterXPSplitFormClasses();
