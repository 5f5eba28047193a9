#pragma once
// A strip of flat trapezoid tabs without pages, on any of four sides of the
// content its owner shows itself, with its own caption list and colours.
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "ComCtrls.h"
#include "XPControls.h"

class TXPTabSet;
class TXPUpDown;

// What the tab set keeps per caption: the caller's object and the measures.
class TXPTabData : public TPersistent {
public:
  TObject* StdObject = nullptr;
  int ImageIndex = -1;
  int Width = 0, Height = 0;
};

namespace XPTabs2 {
// The tab set's captions, each line with its tab data; every change runs in
// the tab set's update bracket and re-measures the tabs. (A list of its own,
// apart from the page control's of the same name.)
class TXPTabStrings : public TStrings {
public:
  explicit TXPTabStrings(TXPTabSet* tabSet) : tabSet_(tabSet) {}
  void Insert(int i, const std::string& s) override { InsertItem(i, s, nullptr); }
  void Delete(int i) override;
  void Clear() override;
  void Exchange(int a, int b) override;
  void Move(int from, int to) override;
  TXPTabData* Data(int i) const { return lines_.at(size_t(i)).second.get(); }

protected:
  std::string Get(int i) const override { return lines_.at(size_t(i)).first; }
  int GetCount() const override { return int(lines_.size()); }
  TObject* GetObject(int i) const override { return Data(i)->StdObject; }
  void Put(int i, const std::string& s) override;
  void PutObject(int i, TObject* object) override;
  void InsertItem(int i, const std::string& s, TObject* object) override;

private:
  template <class F>
  void Change(F&& f);
  TXPTabSet* tabSet_;
  std::vector<std::pair<std::string, std::unique_ptr<TXPTabData>>> lines_;
};
}  // namespace XPTabs2

class TXPTabSetColors : public TPersistent {
public:
  enum TRole {
    crColor,
    crInactive,
    crFrame,
    crTab,
    crDelimiter,
    crActiveText,
    crInactiveText,
    crBegin,
    crEnd,
    crCount
  };
  explicit TXPTabSetColors(TXPTabSet* tabSet);
  TColor Get(TRole role) const { return colors_[role]; }
  void Set(TRole role, TColor value);
  void Assign(TPersistent* source) override;
  void ControlColorChanged(TColor value) { colors_[crColor] = value; }

private:
  TXPTabSet* tabSet_;
  TColor colors_[crCount];
};

enum TXPTabSetOption : unsigned {
  tsoHotTrack = 1u << 0,
  tsoEmphasizeActiveFont = 1u << 1,
  tsoDrawBaseLine = 1u << 2,
  tsoOpenActiveTab = 1u << 3,
  tsoDrawPartlyTabs = 1u << 4,
  tsoSwitchTabsByArrows = 1u << 5,
  tsoUseGradient = 1u << 6
};
using TXPTabSetOptions = unsigned;

// Half := a div 2, Rest := a - 2 Half - 1: the tabs' slant is Half + Rest.
void DivModTwo(int a, int& half, int& rest);

class TXPTabSet : public TXPCustomTransparentControl {
public:
  explicit TXPTabSet(TComponent* owner);
  ~TXPTabSet() override;
  XPTabs2::TXPTabStrings* Tabs() { return &tabs_; }
  int TabIndex() const { return tabIndex_; }
  void SetTabIndex(int v);
  TTabPosition TabPosition() const { return tabPosition_; }
  void SetTabPosition(TTabPosition v);
  TXPTabSetOptions Options() const { return options_; }
  void SetOptions(TXPTabSetOptions v);
  bool UseGradient() const { return options_ & tsoUseGradient; }
  void SetUseGradient(bool v) { SetOptions(v ? options_ | tsoUseGradient : options_ & ~unsigned(tsoUseGradient)); }
  TXPTabSetColors* Colors() { return &colors_; }
  TNotifyEvent OnChange;

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  void Measure();
  TRect TabRect(int i) const;
  bool IsCutOff(int i) const;
  int TabAt(TPoint p) const;
  int FirstVisibleTab() const { return firstTab_; }
  TXPUpDown* Scroller() const { return scroller_; }
  void ScrollToActiveTab();
  void Dispatch(TMessage& m) override;
  void Loaded() override;

protected:
  virtual void DrawTab(int index, TXPTabData* data, bool selected, const TRect& rect);
  virtual void DrawTabText(int index, TXPTabData* data, const TRect& rect);
  void CreateWnd() override;
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void BoundsChanged(bool sized) override;

private:
  friend class TXPTabSetColors;
  bool Vertical() const { return tabPosition_ == tpLeft || tabPosition_ == tpRight; }
  // The extent along the strip: the width, or the height for the vertical sides.
  int Length() const { return Vertical() ? Height() : Width(); }
  // The tab's end along the strip.
  int TabEnd(int i) const;
  int TabStart() const;
  // A TabIndex beyond the lines counts as none.
  int Selected() const { return tabIndex_ < tabs_.Count() ? tabIndex_ : -1; }
  void ScrollTo(int target);
  void UpdateScroller();
  void UpdateScrollerButtons();
  void PlaceScroller();
  void ApplySize();
  void ScrollerClick(bool first);
  void SetHotTab(int i);
  int Slant(const TRect& r) const;
  XPTabs2::TXPTabStrings tabs_{this};
  TXPTabSetColors colors_{this};
  TXPUpDown* scroller_ = nullptr;  // owned as this control's component
  int tabIndex_ = -1, updateCount_ = 0, firstTab_ = 0, hotTab_ = -1;
  bool keepActive_ = false;
  TTabPosition tabPosition_ = tpBottom;
  TXPTabSetOptions options_ = tsoEmphasizeActiveFont | tsoDrawBaseLine | tsoDrawPartlyTabs;
};

// Lets form definitions name the tab set; the load table calls it.
void RegisterXPTabs2FormClasses();
