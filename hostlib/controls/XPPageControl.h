#pragma once
// Tab and page controls whose tabs and page frame follow the look level:
// the visual styles at level 2, the library's own images at level 1 (held
// once per process), classic raised edges at level 0.
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "AlphaImage.h"
#include "ComCtrls.h"
#include "ImgList.h"
#include "XPControls.h"

class TThemePageControlData {
public:
  // The page frame, 48 x 48; the tab items, 18 x 90: five 18 x 18 states
  // from the top (normal, hot, selected, disabled, focused).
  enum TImage { tiPaneEdge, tiTabItemTop, tiTabItemTopLeft, tiTabItemTopRight, tiTabItemTopBoth, tiCount };
  static constexpr int kStateSize = 18;
  // The process's one instance, loaded on first use.
  static TThemePageControlData& Instance();
  // At unload; a later use loads it again.
  static void Free();
  static bool Loaded();
  const TAlphaImage& Image(TImage image) const { return *images_[image]; }

private:
  TThemePageControlData();
  std::unique_ptr<TAlphaImage> images_[tiCount];
};

// Lets form definitions name the themed controls and their sheets.
void RegisterXPPageControlFormClasses();
// Unit start-up (with the form classes) and shutdown (LibraryUnits); the
// images load on first use.
void InitThemePageControlData();
void FreeThemePageControlData();

// ---- The themed tab and page controls.

class TWinXPCustomTabControl;
class TWinXPPageControl;
class TWinXPTabSheet;
class TXPUpDown;

// Top or bottom; the class library's two other sides are taken as top.
using TWinXPTabPosition = TTabPosition;
using TWinXPTabChangingEvent = std::function<void(TObject* sender, bool& allowChange)>;

// The tab control's captions, kept here; each change refreshes the tabs.
class TTabControlStrings : public TStrings {
public:
  explicit TTabControlStrings(TWinXPCustomTabControl* control) : control_(control) {}
  void Insert(int i, const std::string& s) override { InsertItem(i, s, nullptr); }
  void Delete(int i) override;
  void Clear() override;

protected:
  std::string Get(int i) const override { return lines_.at(size_t(i)).first; }
  int GetCount() const override { return int(lines_.size()); }
  TObject* GetObject(int i) const override { return lines_.at(size_t(i)).second; }
  void Put(int i, const std::string& s) override;
  void PutObject(int i, TObject* object) override;
  void InsertItem(int i, const std::string& s, TObject* object) override;

private:
  void Refresh();
  TWinXPCustomTabControl* control_;
  std::vector<std::pair<std::string, TObject*>> lines_;
};

// The page control's pages seen as lines: caption and data object of each
// page, in page order. Inserting makes a page, deleting frees one.
class TPageControlStrings : public TStrings {
public:
  explicit TPageControlStrings(TWinXPPageControl* control) : control_(control) {}
  void Insert(int i, const std::string& s) override { InsertItem(i, s, nullptr); }
  void Delete(int i) override;
  void Clear() override;
  void Exchange(int a, int b) override;
  void Move(int from, int to) override;

protected:
  std::string Get(int i) const override;
  int GetCount() const override;
  TObject* GetObject(int i) const override;
  void Put(int i, const std::string& s) override;
  void PutObject(int i, TObject* object) override;
  void InsertItem(int i, const std::string& s, TObject* object) override;

private:
  TWinXPPageControl* control_;
};

class TWinXPCustomTabControl : public TXPCustomControl {
public:
  explicit TWinXPCustomTabControl(TComponent* owner);
  ~TWinXPCustomTabControl() override;
  TStrings* Tabs();
  int TabIndex() { return GetTabIndex(); }
  void SetTabIndex(int visibleIndex);
  int InternalTabIndex() const { return internalIndex_; }
  void SetInternalTabIndex(int i);
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* images);
  TWinXPTabPosition TabPosition() const { return tabPosition_; }
  void SetTabPosition(TWinXPTabPosition v);
  bool PassFocusOnChange = false;
  TNotifyEvent OnChange;
  TWinXPTabChangingEvent OnChanging;

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  // Geometry in client coordinates.
  TRect PaneRect() const { return paneRect_; }
  TRect StripRect() const { return stripRect_; }
  TRect TabRect(int i);
  int TabWidth(int i);
  int TabHeight(int i);
  int TabAt(TPoint p);
  int FirstVisibleTab() const { return firstTab_; }
  int HotTab() const { return hotTab_; }
  TXPUpDown* Scroller() const { return scroller_; }
  void ScrollTabs(int step);
  void ScrollToSelected();
  // The visual-style part of tab i by its visible neighbours.
  int TabPart(int i);
  void RefreshTabs();
  void Measure();
  void SelectNextPage(bool goForward);
  void Dispatch(TMessage& m) override;
  void Loaded() override;
  // Smooth captions measure otherwise: re-measured, scrolled, repainted.
  void SmoothDrawChanged() override;

protected:
  virtual bool CanShowTab(int index);
  virtual std::unique_ptr<TStrings> CreateTabs();
  virtual void DrawTab(int index, const TRect& rect, bool selected);
  virtual int GetTabIndex();
  virtual bool IsTabVisible(int index);
  virtual bool NoTabImage(int index);
  virtual void SelectTab(int index);
  virtual void UpdateActivePage();
  virtual void FocusOnChange();
  // The image tab i shows, -1 for none.
  virtual int TabImage(int index);
  bool CanChange();
  void Change();
  void CreateWnd() override;
  void AdjustClientRect(TRect& r) override;
  void Paint() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void Notification(TComponent* component, TOperation operation) override;
  void BoundsChanged(bool sized) override;
  void ValidateInsert(TControl* control) override;
  // The page frame, drawn into dc over rect.
  void DrawPane(HDC dc, const TRect& rect);
  void InvalidateStrip();
  int TopMargin();
  int BottomMargin();
  TXPUpDown* scroller_ = nullptr;  // owned as this control's component
  int internalIndex_ = -1;
  void UpdateScroller();

private:
  friend class TWinXPTabSheet;
  int TabLeft(int i);
  int TabTop(int i);
  void ScrollTo(int target);
  void SetHotTab(int i);
  void ImagesChanged();
  void DrawTabPart(HDC dc, int part, int state, const TRect& rect, const TRect& clip);
  void EraseBackground(HDC dc);
  void CalcNonClientSize(TMessage& m);
  std::unique_ptr<TStrings> tabs_;
  TCustomImageList* images_ = nullptr;
  TChangeLink imageLink_;
  TRect paneRect_{0, 0, 0, 0}, stripRect_{0, 0, 0, 0};
  int ncWidth_ = 0, ncHeight_ = 0;
  int updateCount_ = 0, firstTab_ = 0, hotTab_ = -1, loadingIndex_ = -2;
  bool keepActive_ = false, inSetIndex_ = false;
  TWinXPTabPosition tabPosition_ = tpTop;
};

class TWinXPTabControl : public TWinXPCustomTabControl {
public:
  using TWinXPCustomTabControl::TWinXPCustomTabControl;
};

class TWinXPTabSheet : public TXPCustomControl {
public:
  explicit TWinXPTabSheet(TComponent* owner);
  ~TWinXPTabSheet() override;
  TWinXPPageControl* PageControl() const { return pageControl_; }
  void SetPageControl(TWinXPPageControl* control);
  int PageIndex() const;
  void SetPageIndex(int v);
  int TabIndex() const;
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool v);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  TObject* Data = nullptr;  // what Tabs.Objects of its index holds
  TNotifyEvent OnShow, OnHide;
  void SetParent(TWinControl* parent) override;
  void ValidateContainer(TWinControl* container) override;
  void Dispatch(TMessage& m) override;

protected:
  void CreateParams(TCreateParams& params) override;

private:
  friend class TWinXPPageControl;
  void UpdateTabShowing();
  TWinXPPageControl* pageControl_ = nullptr;
  int imageIndex_ = -1;
  bool tabVisible_ = true, tabShowing_ = false;
};

class TWinXPPageControl : public TWinXPCustomTabControl {
public:
  explicit TWinXPPageControl(TComponent* owner);
  ~TWinXPPageControl() override;
  int PageCount() const { return int(pages_.size()); }
  TWinXPTabSheet* Pages(int i) const { return pages_.at(size_t(i)); }
  TWinXPTabSheet* ActivePage() const { return activePage_; }
  void SetActivePage(TWinXPTabSheet* page);
  int ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }
  TWinXPTabSheet* FindNextPage(TWinXPTabSheet* start, bool goForward, bool checkTabVisible) const;
  void ValidateInsert(TControl* control) override;
  // Its pages first, in page order, so a stream read back keeps that order.
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

protected:
  bool CanShowTab(int index) override;
  std::unique_ptr<TStrings> CreateTabs() override;
  bool IsTabVisible(int index) override;
  bool NoTabImage(int index) override;
  void SelectTab(int index) override;
  void FocusOnChange() override;
  int TabImage(int index) override;

private:
  friend class TWinXPTabSheet;
  friend class TPageControlStrings;
  void ChangeActivePage(TWinXPTabSheet* page);
  void InsertPage(TWinXPTabSheet* page);
  void RemovePage(TWinXPTabSheet* page);
  void TabHidden(TWinXPTabSheet* page);
  std::vector<TWinXPTabSheet*> pages_;
  TWinXPTabSheet* activePage_ = nullptr;
};
