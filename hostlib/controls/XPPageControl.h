#pragma once
// The themed tab and page controls' shared artwork: the page frame and the
// four tab items of the library's own look (level 1).
#include <memory>
#include "AlphaImage.h"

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

// Unit start-up and shutdown (LibraryUnits); the images load on first use.
void InitThemePageControlData();
void FreeThemePageControlData();
