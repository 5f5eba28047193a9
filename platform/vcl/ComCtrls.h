#pragma once
// The page control and its tab sheets.
#include <functional>
#include <vector>
#include "Controls.h"

// The side of its content a tab strip sits on.
enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };

class TPageControl;

class TTabSheet : public TCustomControl {
public:
  explicit TTabSheet(TComponent* owner);
  ~TTabSheet() override;
  TPageControl* PageControl() const { return pageControl_; }
  // Moves the sheet to the end of that control's pages (and makes it its parent).
  void SetPageControl(TPageControl* control);
  int PageIndex() const;
  void SetPageIndex(int v);
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool v);
  void Dispatch(TMessage& m) override;
  // A sheet read nested in a page control is one of its pages.
  void SetParentComponent(TComponent* parent) override;

private:
  friend class TPageControl;
  TPageControl* pageControl_ = nullptr;
  bool tabVisible_ = true;
};

using TTabChangingEvent = std::function<void(TObject*, bool& allowChange)>;

class TPageControl : public TCustomControl {
public:
  explicit TPageControl(TComponent* owner);
  ~TPageControl() override;
  int PageCount() const { return int(pages_.size()); }
  TTabSheet* Pages(int i) const { return pages_.at(size_t(i)); }
  TTabSheet* ActivePage() const { return active_; }
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int v) { SetActivePage(v >= 0 && v < PageCount() ? pages_[size_t(v)] : nullptr); }
  // The next (or previous) page with a visible tab, wrapping.
  void SelectNextPage(bool goForward);
  // Client rectangle the sheets fill, and each visible tab's rectangle.
  TRect DisplayRect();
  TRect TabRect(int index);
  int IndexOfTabAt(int x, int y);
  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;
  void Dispatch(TMessage& m) override;

protected:
  void AlignControls(TControl* control, TRect& r) override;
  void Paint() override;

private:
  friend class TTabSheet;
  int TabHeight();
  void PaintTab(int index, bool active);
  // A tab change the user asked for: OnChanging may refuse it.
  void ChangeTo(TTabSheet* page);
  std::vector<TTabSheet*> pages_;
  TTabSheet* active_ = nullptr;
};
