#pragma once
// A page control that draws its own tabs as small flat trapezoids, with the
// tab captions kept in a string list bound to it: the control under the
// wizard frame, which hides its tab strip.
#include <functional>
#include <string>
#include <vector>
#include "ImgList.h"
#include "XPControls.h"

class TXPCustomPageControl;
class TXPTabSheet;
class TXPUpDown;

enum TXPTabPosition { xtpTop, xtpBottom };
using TTabChangingEvent = std::function<void(TObject* sender, bool& allowChange)>;

// The control's colours; Color is the control's own Color, both ways.
class TXPPageCtrlColors : public TPersistent {
public:
  enum TRole { crColor, crFrame, crTabFrame, crActiveTab, crInactiveTab, crActiveText, crInactiveText, crCount };
  explicit TXPPageCtrlColors(TXPCustomPageControl* control);
  TColor Get(TRole role) const { return colors_[role]; }
  void Set(TRole role, TColor value);
  TColor Color() const { return colors_[crColor]; }
  TColor FrameColor() const { return colors_[crFrame]; }
  TColor TabFrameColor() const { return colors_[crTabFrame]; }
  TColor ActiveTabColor() const { return colors_[crActiveTab]; }
  TColor InactiveTabColor() const { return colors_[crInactiveTab]; }
  TColor ActiveTextColor() const { return colors_[crActiveText]; }
  TColor InactiveTextColor() const { return colors_[crInactiveText]; }
  void Assign(TPersistent* source) override;
  // The control's Color changed: follow it without setting it back.
  void ControlColorChanged(TColor value) { colors_[crColor] = value; }

private:
  TXPCustomPageControl* control_;
  TColor colors_[crCount];
};

// One line per page whose tab shows, in page order: the caption and the page.
// Every change runs inside the control's BeginUpdate/EndUpdate; inserting
// and replacing a line re-measure the tabs first.
class TXPTabStrings : public TStrings {
public:
  explicit TXPTabStrings(TXPCustomPageControl* control) : control_(control) {}
  void Insert(int i, const std::string& text) override { InsertItem(i, text, nullptr); }
  void Delete(int i) override;
  void Clear() override;
  void Exchange(int a, int b) override;
  void Move(int from, int to) override;

protected:
  std::string Get(int i) const override;
  int GetCount() const override { return int(lines_.size()); }
  TObject* GetObject(int i) const override;
  void Put(int i, const std::string& text) override;
  void PutObject(int i, TObject* object) override;
  void InsertItem(int i, const std::string& text, TObject* object) override;

private:
  struct TLine {
    std::string text;
    TObject* object;
  };
  void CheckIndex(int i, int limit) const;
  TXPCustomPageControl* control_;
  std::vector<TLine> lines_;
};

class TXPTabSheet : public TXPCustomTransparentControl {
public:
  explicit TXPTabSheet(TComponent* owner);
  ~TXPTabSheet() override;
  TXPCustomPageControl* PageControl() const { return pageControl_; }
  void SetPageControl(TXPCustomPageControl* control);
  int PageIndex() const;
  void SetPageIndex(int v);
  // The tab's line in the control's Tabs, -1 when it does not show.
  int TabIndex() const;
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool v);
  bool TabShowing() const { return tabShowing_; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  int TabWidth() const { return tabWidth_; }
  int TabHeight() const { return tabHeight_; }
  void SetParent(TWinControl* parent) override;
  void ValidateContainer(TWinControl* container) override;
  void Dispatch(TMessage& m) override;
  TNotifyEvent OnShow, OnHide;

protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;

private:
  friend class TXPCustomPageControl;
  void UpdateTabShowing();
  void SetTabShowing(bool v);
  TXPCustomPageControl* pageControl_ = nullptr;
  int imageIndex_ = -1, tabWidth_ = 0, tabHeight_ = 0;
  bool tabVisible_ = true, tabShowing_ = false;
};

class TXPCustomPageControl : public TXPCustomTransparentControl {
public:
  explicit TXPCustomPageControl(TComponent* owner);
  ~TXPCustomPageControl() override;

  int PageCount() const { return int(pages_.size()); }
  TXPTabSheet* Pages(int i) const { return pages_.at(size_t(i)); }
  TXPTabSheet* ActivePage() const { return activePage_; }
  void SetActivePage(TXPTabSheet* page);
  int ActivePageIndex() const;
  TXPTabStrings* Tabs() { return &tabs_; }
  int TabIndex() const { return tabIndex_; }
  void SetTabIndex(int v);
  void SelectNextPage(bool goForward);
  TXPTabSheet* FindNextPage(TXPTabSheet* start, bool goForward, bool checkTabVisible) const;

  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* images);
  TXPPageCtrlColors* Colors() { return &colors_; }
  bool TabsVisible() const { return tabsVisible_; }
  void SetTabsVisible(bool v);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  TXPTabPosition TabPosition() const { return tabPosition_; }
  void SetTabPosition(TXPTabPosition v);

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  // Geometry, in the control's client coordinates.
  TRect TabRect(int i) const;
  // The tab holding the point, -1 for none; a press adds the left-edge rule.
  int TabAt(TPoint p) const;
  int TabAtPress(TPoint p) const;
  TRect PageArea() const { return clientRect_; }
  TRect TabStripRect() const;
  int FirstVisibleTab() const { return firstTab_; }
  int HotTab() const { return hotTab_; }
  TXPUpDown* Scroller() const { return scroller_; }
  void ScrollTabs(int step);
  void ScrollToActiveTab();
  // Re-measures the tabs and the page area (with a window handle only).
  void MeasureTabs();

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;
  void Dispatch(TMessage& m) override;
  void ValidateInsert(TControl* control) override;
  void Loaded() override;

protected:
  virtual bool CanShowTab(int index);
  virtual void UpdateActivePage();
  virtual void DrawTab(int index, TXPTabSheet* page, const TRect& rect);
  virtual void DrawTabText(int index, TXPTabSheet* page, const TRect& rect);
  virtual bool CanChange();
  virtual void Change();
  void ChangeActivePage(TXPTabSheet* page);
  void AdjustClientRect(TRect& r) override;
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Paint() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void Notification(TComponent* component, TOperation operation) override;
  void BoundsChanged(bool sized) override;

private:
  friend class TXPTabSheet;
  friend class TXPPageCtrlColors;
  void InsertPage(TXPTabSheet* page);
  void RemovePage(TXPTabSheet* page);
  void ShowTab(TXPTabSheet* page);
  void HideTab(TXPTabSheet* page, int tabIndex);
  void ScrollTo(int target);
  void UpdateScroller();
  void PlaceScroller();
  void InvalidateTabs();
  void SetHotTab(int i);
  void RedrawHotTab(int i);
  void ImagesChanged();
  TXPTabSheet* TabPage(int i) const;
  int TabWidthOf(int i) const;
  int TabHeightOf(int i) const;
  int ScrollLimit() const;
  std::vector<TXPTabSheet*> pages_;
  TXPTabSheet* activePage_ = nullptr;
  TCustomImageList* images_ = nullptr;
  TChangeLink imageLink_;
  TXPTabStrings tabs_{this};
  TXPPageCtrlColors colors_{this};
  TXPUpDown* scroller_ = nullptr;  // owned as this control's component
  TRect clientRect_{0, 0, 0, 0};
  int stripHeight_ = 0, tabIndex_ = -1, updateCount_ = 0, firstTab_ = 0, hotTab_ = -1;
  bool keepActive_ = false, tabsVisible_ = true;
  TBorderStyle borderStyle_ = bsSingle;
  TXPTabPosition tabPosition_ = xtpTop;
};

class TXPPageControl : public TXPCustomPageControl {
public:
  using TXPCustomPageControl::TXPCustomPageControl;
};

// Lets form definitions name the page control and its sheets.
void RegisterXPTabsFormClasses();
