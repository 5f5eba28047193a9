#pragma once
// The gallery's pages, one per built unit of the control library: each row
// names its tab and fills its sheet. A unit's page is added as a row.
#include <string>
#include "ComCtrls.h"

struct TGalleryPage {
  const char* Caption;
  void (*Build)(TTabSheet* sheet);
};
const TGalleryPage* GalleryPages(size_t& count);

// The text page: smooth and system text, vertical text and a path
// ellipsis, drawn by a transparent control over a bitmap.
void BuildTextPage(TTabSheet* sheet);
// The buttons page: bit buttons, the check box, radio buttons, a group
// box and an up-down.
void BuildButtonsPage(TTabSheet* sheet);
// The sections page: a collapse-sections panel of four sections.
void BuildSectionsPage(TTabSheet* sheet);
// What the controls' look is chosen from, as a line: "Level=<n>
// Face=<r,g,b>", and at level 2 " Edit=<fill r,g,b>/<text r,g,b>".
std::string DescribeLook();
