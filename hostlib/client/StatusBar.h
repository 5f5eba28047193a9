#pragma once
// The host's status bar and a percentage counter that advances the host's
// progress display one point at a time. Nothing without a client.
#include <string>

void SetStatusBarText(int pane, const std::u16string& text);
std::u16string GetStatusBarText(int pane);
void ResetStatusBar();
void PushStatusBar();
void PopStatusBar();
void StatusPercentInit(const std::u16string& caption, int total);
void StatusPercentStep();
void StatusPercentUpdate(int steps);
void StatusPercentFinish();
void ShowStatusText(const std::u16string& text);
void HideStatusText();

struct TStatusPercentState {
  bool active = false;
  int total = 0;
  int count = 0;
  int shown = 0;
};
const TStatusPercentState& StatusPercentState();
void ResetStatusBarState();

constexpr int kStatusReset = -1, kStatusPush = -3, kStatusPop = -4, kStatusProgressBegin = -5, kStatusProgressEnd = -6,
              kStatusProgressStep = -7;
