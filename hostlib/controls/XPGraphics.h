#pragma once
// Drawing and colour routines the control families share: gradients (through
// msimg32 when it is there, else our own), alpha-blend wrappers, colour-key
// blits, nine-part stretching of skin cells, RGB/HSL, mixing and scaling of
// colours, and the accelerator marks of captions.
#include <string>
#include "Controls.h"
#include "Graphics.h"
#include "SettingsPaths.h"  // IsExistingFullPath belongs to the client library

// ---- Gradients.
// Color1 at the left (horizontal) or top edge, Color2 at the other.
using TGradientRoutine = void (*)(HDC dc, const TRect& rect, TColor color1, bool horizontal, TColor color2);
// Corner weights (0 gives Color1, 1 gives Color2) in the order bottom-right,
// bottom-left, top-right, top-left.
struct TCornerWeights {
  double BottomRight, BottomLeft, TopRight, TopLeft;
};
using TFourCornerRoutine = void (*)(HDC dc, const TRect& rect, TColor color1, TColor color2,
                                    const TCornerWeights& weights);

void GradientFillRect(TCanvas* canvas, const TRect& rect, TColor color1, bool horizontal, TColor color2);
void FourCornerGradient(HDC dc, const TRect& rect, TColor color1, TColor color2, const TCornerWeights& weights);
// The two forms of each, and the ones bound at start-up.
void SystemGradient(HDC dc, const TRect& rect, TColor color1, bool horizontal, TColor color2);
void OwnGradient(HDC dc, const TRect& rect, TColor color1, bool horizontal, TColor color2);
void SystemFourCornerGradient(HDC dc, const TRect& rect, TColor color1, TColor color2, const TCornerWeights& weights);
void OwnFourCornerGradient(HDC dc, const TRect& rect, TColor color1, TColor color2, const TCornerWeights& weights);
TGradientRoutine BoundGradientRoutine();
TFourCornerRoutine BoundFourCornerRoutine();
// Unit start-up and shutdown (LibraryUnits): msimg32.dll is loaded by name
// and its GradientFill bound; freed at shutdown.
void StartXPGraphics();
void ShutdownXPGraphics();

// ---- Alpha blending, source over.
BOOL AlphaBlendSame(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy);
BOOL AlphaBlendStretch(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh);
BOOL AlphaBlendConst(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh,
                     BYTE constantAlpha, BYTE alphaFormat);
BOOL AlphaBlendBitmapTo(HDC dest, int x, int y, int w, int h, HBITMAP bitmap, int sx, int sy, int sw, int sh);

// ---- Colour-key drawing: the source's pixels of KeyColor leave the destination.
void TransparentDraw(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, TColor keyColor);
void TransparentStretchDraw(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh,
                            TColor keyColor);

// ---- Nine-part drawing of a skin cell (Source) whose stretchable middle is
// Centre, in the cell's own coordinates. Parts of no size are skipped.
void DrawBitmapNineGrid(const TRect& dest, const TRect& centre, const TRect& source, bool useAlpha, HBITMAP bitmap,
                        HDC dc);

// ---- Colours. System colours are resolved to RGB first.
void SplitRGB(TColor color, BYTE& r, BYTE& g, BYTE& b);
TColor JoinRGB(BYTE r, BYTE g, BYTE b);
// Hue, saturation and lightness as bytes; hue 0..255 is the whole circle.
void RGBToHSL(TColor color, BYTE& h, BYTE& s, BYTE& l);
TColor HSLToRGB(BYTE h, BYTE s, BYTE l);
TColor MixColors(TColor color1, TColor color2, double x);
BYTE GrayLevel(BYTE r, BYTE g, BYTE b);
TColor ScaleColor(TColor color, double factor);
TColor BlendColors(TColor color1, TColor color2);

// ---- Captions and small helpers.
// Each single "&" goes, "&&" leaves one. Answers the 1-based position in the
// new caption of the character after the last single "&" (one past the end
// when it was last), or 0 when there was none.
int RemoveAmpersands(std::string& caption);
int RemoveAmpersandsW(std::u16string& caption);
void StripAmpersands(const std::string& caption, std::string& result);
void StripAmpersandsW(const std::u16string& caption, std::u16string& result);
bool IsCtrlShortcut(char letter, char16_t key, TShiftState shift);
// The font's text-metric height in a screen DC.
int FontHeightOf(TFont* font);
