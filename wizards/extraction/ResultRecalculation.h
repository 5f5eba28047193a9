#pragma once
// The extraction wizards' result boxes: an edited box recalculates the
// page's curve on a copy of the extractor, so the extractor keeps the values
// it extracted; a value that makes the recalculation fail is reported, the
// boxes are refilled from the extractor and the curve is drawn from those.
#include <functional>
#include <memory>
#include <string>

class TWinControl;

// A copy that a recalculation may change freely.
template <class TExtractor>
std::unique_ptr<TExtractor> CreateCopy(const TExtractor& extractor) {
  return std::make_unique<TExtractor>(extractor);
}

// What a failed recalculation says: a message for each cause (division by
// zero, a text that is no number, an invalid operation or overflow), or the
// last of them for every cause (the transistor's data-sheet boxes).
enum class TRecalcMessages { ByCause, OneForAll };

// Runs recalc. When it raises one of the causes above the error box names
// it, restore() refills the boxes and recalc runs once more; any other error
// passes on. False when the first run failed.
bool RecalculateOrRestore(const std::function<void()>& recalc, const std::function<void()>& restore,
                          TRecalcMessages messages = TRecalcMessages::ByCause);

// A result box's number; EConvertError when its text is not one.
double ResultBoxValue(const TWinControl& box);

// One results page: how its boxes reach a copy of the extractor, how the
// copy computes its curve, how the chart is redrawn from it and how the boxes
// are filled from the extractor.
template <class TExtractor>
struct TResultPage {
  std::function<void(TExtractor&)> ReadBoxes;     // may raise EConvertError
  std::function<void(TExtractor&)> ComputeCurve;  // may raise the math errors
  std::function<void(const TExtractor&)> Redraw;  // series and footer from the copy
  std::function<void(const TExtractor&)> FillBoxes;
  TRecalcMessages Messages = TRecalcMessages::ByCause;
};

// Box -> copy -> curve -> chart; on a failure, the boxes restored and the
// chart drawn from them. False when the boxes had to be restored.
template <class TExtractor>
bool RecalculateFromBoxes(const TExtractor& extractor, const TResultPage<TExtractor>& page) {
  auto once = [&] {
    std::unique_ptr<TExtractor> copy = CreateCopy(extractor);
    page.ReadBoxes(*copy);
    page.ComputeCurve(*copy);
    page.Redraw(*copy);
  };
  return RecalculateOrRestore(
      once, [&] { page.FillBoxes(extractor); }, page.Messages);
}

// "&Restore": the boxes refilled from the extractor, the curve recalculated from them.
template <class TExtractor>
void RestoreResultPage(const TExtractor& extractor, const TResultPage<TExtractor>& page) {
  page.FillBoxes(extractor);
  RecalculateFromBoxes(extractor, page);
}
