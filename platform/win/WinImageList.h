#pragma once
// Image lists, as the common controls (version 5.81) keep them: images of
// one size, each with its mask, added from bitmaps, drawn by index, and read
// and written as a stream.
#include "WinGdi.h"

using HIMAGELIST = uintptr_t;

constexpr UINT ILC_MASK = 0x0001, ILC_COLOR = 0, ILC_COLOR4 = 0x0004, ILC_COLOR8 = 0x0008, ILC_COLOR16 = 0x0010,
               ILC_COLOR24 = 0x0018, ILC_COLOR32 = 0x0020, ILC_COLORDDB = 0x00FE;
constexpr UINT ILD_NORMAL = 0, ILD_TRANSPARENT = 0x0001, ILD_BLEND25 = 0x0002, ILD_FOCUS = 0x0002, ILD_BLEND50 = 0x0004,
               ILD_SELECTED = 0x0004, ILD_BLEND = 0x0004, ILD_MASK = 0x0010, ILD_IMAGE = 0x0020;
constexpr COLORREF CLR_NONE = 0xFFFFFFFF, CLR_DEFAULT = 0xFF000000;

// The stream image lists are read from and written to: two calls of a COM
// stream. Each answers TRUE when it moved all the bytes asked for.
class IStream {
public:
  virtual ~IStream() = default;
  virtual BOOL Read(void* buffer, ULONG size, ULONG* read) = 0;
  virtual BOOL Write(const void* buffer, ULONG size, ULONG* written) = 0;
};

// Images are 32-bit pixels (alpha kept for ILC_COLOR32 lists only); a mask
// pixel set means transparent. Lists without ILC_MASK draw every pixel.
WINAPI_EXPORT HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
WINAPI_EXPORT BOOL ImageList_Destroy(HIMAGELIST list);
// A bitmap wider than the list adds one image per cx pixels; a mask's white
// pixels are transparent. Answers the first new index, -1 on failure.
WINAPI_EXPORT int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// Pixels of the colour become transparent, and black in the image.
WINAPI_EXPORT int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
WINAPI_EXPORT BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask);
// The icon, at the list's size, replaces image index or, with -1, is added;
// its clear pixels become the mask. Answers the index, -1 on failure.
WINAPI_EXPORT int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon) { return ImageList_ReplaceIcon(list, -1, icon); }
// Index -1 removes every image.
WINAPI_EXPORT BOOL ImageList_Remove(HIMAGELIST list, int index);
WINAPI_EXPORT int ImageList_GetImageCount(HIMAGELIST list);
// New images are black and opaque.
WINAPI_EXPORT BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count);
WINAPI_EXPORT BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// A new size removes every image.
WINAPI_EXPORT BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy);
WINAPI_EXPORT COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
WINAPI_EXPORT COLORREF ImageList_GetBkColor(HIMAGELIST list);
// Styles: ILD_NORMAL paints the transparent pixels in the background colour
// (none: they stay), ILD_TRANSPARENT leaves them, ILD_MASK draws the mask
// (black opaque, white transparent), ILD_IMAGE the image without its mask,
// ILD_BLEND25 and ILD_BLEND50 mix the foreground colour in (CLR_DEFAULT: the
// highlight colour). Width and height 0 draw the whole image.
WINAPI_EXPORT BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
WINAPI_EXPORT BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int width, int height,
                                    COLORREF background, COLORREF foreground, UINT style);
WINAPI_EXPORT HIMAGELIST ImageList_Duplicate(HIMAGELIST list);

// The stream, little-endian:
//   offset 0   2  "IL"
//          2   2  version, 0x0101
//          4   2  image count
//          6   2  grow
//          8   2  cx
//         10   2  cy
//         12   4  background colour (CLR_NONE for none)
//         16   2  flags (ILC_*)
//         18      the images: a BMP block (14-byte file header "BM", 40-byte
//                 info header, 32-bit rows bottom-up), four images a row:
//                 4 cx wide, cy times (count + 3) / 4 high
//                 then with ILC_MASK the mask: a BMP block of the same size,
//                 1-bit rows with the palette black, white (white transparent)
// A damaged or short stream reads as no list (0).
WINAPI_EXPORT HIMAGELIST ImageList_Read(IStream* stream);
WINAPI_EXPORT BOOL ImageList_Write(HIMAGELIST list, IStream* stream);

// The common controls' version, which their module answers through GetProcAddress.
struct DLLVERSIONINFO {
  DWORD cbSize, dwMajorVersion, dwMinorVersion, dwBuildNumber, dwPlatformID;
};
constexpr DWORD DLLVER_PLATFORM_WINDOWS = 1, DLLVER_PLATFORM_NT = 2;
extern "C" {
// 0 (S_OK) with the version filled in; non-zero for a null or short record.
WINAPI_EXPORT int32_t DllGetVersion(DLLVERSIONINFO* info);
}
