#pragma once
// Menus: items in a tree and the popup menu, shown as a popup window whose
// loop ends when an item is picked or the menu is cancelled (Escape, a click
// outside). Items with items of their own show them as one flat list.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "Controls.h"

// A key with its shift keys, as a menu item's ShortCut holds it (0: none).
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
TShortCut ShortCutOf(WORD key, TShiftState shift);

class TMenuItem : public TComponent {
public:
  explicit TMenuItem(TComponent* owner) : TComponent(owner) {}
  ~TMenuItem() override;
  std::string Caption;  // "-" makes a separator line
  bool Checked = false, Enabled = true, Visible = true, Default = false, RadioItem = false;
  int GroupIndex = 0;
  TShortCut ShortCut = 0;
  TNotifyEvent OnClick;
  int Count() const { return int(items_.size()); }
  TMenuItem* Items(int i) const { return items_.at(size_t(i)); }
  TMenuItem* Parent() const { return parent_; }
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  void Remove(TMenuItem* item);
  void Delete(int index) { Remove(Items(index)); }
  // Frees the items (those this item holds).
  void Clear();
  int IndexOf(TMenuItem* item) const;
  bool IsLine() const { return Caption == "-"; }
  virtual void Click();
  // An item read nested in a menu or an item is one of its items.
  void SetParentComponent(TComponent* parent) override;

private:
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
};

class TMenu : public TComponent {
public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;
  TMenuItem* Items() const { return items_; }
  // Clicks the enabled, visible item (at any depth) whose shortcut is the
  // key with shift; false when none has it.
  bool IsShortCut(WORD key, TShiftState shift);

private:
  TMenuItem* items_;
};

enum TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
public:
  explicit TPopupMenu(TComponent* owner) : TMenu(owner) {}
  TPopupAlignment Alignment = paLeft;
  bool AutoPopup = true;
  TComponent* PopupComponent = nullptr;
  TNotifyEvent OnPopup;
  // Shows the menu at the screen point (its left, right or middle there) and
  // waits in the menu's loop; the picked item's OnClick runs after it closed.
  // A batch run whose scripted input runs out raises EInvalidOperation.
  virtual void Popup(int x, int y);
  // The item the last Popup picked, or nullptr.
  TMenuItem* Picked() const { return picked_; }

private:
  TMenuItem* picked_ = nullptr;
};

// Builds an item (for code that fills menus).
TMenuItem* NewItem(TComponent* owner, const std::string& caption, TNotifyEvent onClick, bool enabled = true);
