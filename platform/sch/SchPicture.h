#pragma once
// A library component drawn as a person would see it in the library editor:
// its primitives in their colours and widths, its pins with their names and
// designators, on white, written as a PNG file.
#include <string>
#include "Graphics.h"
#include "HostSch.h"

// Draws the component's children of its current part; false with a reason
// when the picture cannot be written.
bool WriteSchComponentPicture(ISch_Component* component, const std::string& pngPath, std::string& error);

// Draws the same symbol, without the caption, fitted and centred in area of
// the canvas; nothing for no component.
void DrawSchComponent(TCanvas* canvas, ISch_Component* component, const TRect& area);
