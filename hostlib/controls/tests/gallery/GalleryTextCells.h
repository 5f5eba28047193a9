#pragma once
// Where the gallery's text probe draws, in its own client coordinates: its
// checks read the same places from the page's picture.
struct TGalleryCell {
  int left, top, right, bottom;
};
// The probe on its backdrop panel.
constexpr TGalleryCell kTextProbeBounds{12, 10, 248, 146};
// White cells, each with one text.
constexpr TGalleryCell kSmoothCell{8, 8, 88, 32};        // "&File", anti-aliased
constexpr TGalleryCell kSystemCell{8, 40, 88, 64};       // "&File", the system's DrawText
constexpr TGalleryCell kPathCell{8, 72, 68, 92};         // "C:\dir\file.txt" path-ellipsed into 60 pixels
constexpr TGalleryCell kVerticalCell{200, 8, 228, 128};  // "Vertical", top to bottom, left-aligned
// Nothing is drawn here: the backdrop shows through.
constexpr TGalleryCell kClearCell{100, 8, 190, 128};
