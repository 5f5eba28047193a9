/*
 * Sends texts to the host's status bar and turns a count of work steps into single-point progress
 * messages. Special negative pane numbers carry push, pop and progress commands through the same
 * call as ordinary texts. A progress run goes from StatusPercentInit through steps or updates to
 * StatusPercentFinish, and its counter is one static state, so a second Init replaces a running
 * count.
 */
#include "StatusBar.h"
#include <algorithm>
#include "ClientHolder.h"

namespace {
TStatusPercentState& Percent() {
  static TStatusPercentState s;
  return s;
}

// The result is empty without a client, so callers test it before use.
TIntf<IUserInterfaceManager> Manager() {
  TIntf<IUserInterfaceManager> m;
  if (auto c = GetClient()) CheckHost(c->GetUserInterfaceManager(m.Put()), "GetUserInterfaceManager");
  return m;
}
}  // namespace

void SetStatusBarText(int pane, const std::u16string& text) {
  if (!GetClient()) return;
  if (auto m = Manager()) CheckHost(m->SetStatusBarText(pane, text), "SetStatusBarText");
}

std::u16string GetStatusBarText(int pane) {
  std::u16string text;
  if (!GetClient()) return text;
  if (auto m = Manager()) CheckHost(m->GetStatusBarText(pane, text), "GetStatusBarText");
  return text;
}

void ResetStatusBar() { SetStatusBarText(kStatusReset, u""); }
void PushStatusBar() { SetStatusBarText(kStatusPush, u""); }
void PopStatusBar() { SetStatusBarText(kStatusPop, u""); }

void StatusPercentInit(const std::u16string& caption, int total) {
  PushStatusBar();
  SetStatusBarText(kStatusProgressBegin, caption);
  Percent() = {true, total, 0, 0};
}

void StatusPercentStep() {
  auto& s = Percent();
  if (!s.active) return;
  // With a total of 3, the first step gives 33 and sends 33 points; the second gives 67 and sends
  // the 34 still lacking. A total of 0 goes straight to 100.
  ++s.count;
  int percent = 100;
  if (s.total != 0) {
    // Halves round to the even neighbour, as the system's Round does.
    double exact = double(s.count) * 100.0 / double(s.total);
    percent = int(std::min<int64_t>(100, Round(exact)));
  }
  for (int p = s.shown; p < percent; ++p) SetStatusBarText(kStatusProgressStep, u"");
  s.shown = percent;
}

void StatusPercentUpdate(int steps) {
  auto& s = Percent();
  if (!s.active) return;
  // StatusPercentStep adds the last one itself: 5 steps of 10 add 4 here, then 1 there, giving 50.
  s.count += steps - 1;
  StatusPercentStep();
}

void StatusPercentFinish() {
  auto& s = Percent();
  // Keeps a second finish from popping a status bar level that belongs to someone else.
  if (!s.active) return;
  SetStatusBarText(kStatusProgressEnd, u"");
  PopStatusBar();
  s.active = false;
}

void ShowStatusText(const std::u16string& text) {
  PushStatusBar();
  SetStatusBarText(1, text);
}
void HideStatusText() { PopStatusBar(); }

const TStatusPercentState& StatusPercentState() { return Percent(); }
void ResetStatusBarState() { Percent() = TStatusPercentState{}; }
