/*
 * Loads a probe module and checks that its bitmap, icon, text and packed alpha image come back
 * through the resource calls as they were drawn. The fixture loads the module before a test and
 * frees it afterwards, and one table of six expected pixels serves the bitmap, icon and alpha
 * checks. A last test runs in a child process, because it changes how modules are unloaded for as
 * long as the process lives.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "WinGdi.h"
#include "WinIcons.h"
#include "WinModules.h"
#include "WinResources.h"

namespace {
// The probe artwork (scripts/draw_artwork.py): top row red, green, blue; bottom
// row (50,100,200) at half alpha, white, (16,32,48).
struct TProbePixel {
  // The position counts from the top left of the unscaled 3 x 2 picture. Tests multiply it by
  // their scale, or flip y for bottom-up data.
  int x, y;
  COLORREF color;
  BYTE alpha;
};
const TProbePixel kProbe[] = {{0, 0, RGB(255, 0, 0), 255},     {1, 0, RGB(0, 255, 0), 255},
                              {2, 0, RGB(0, 0, 255), 255},     {0, 1, RGB(50, 100, 200), 128},
                              {1, 1, RGB(255, 255, 255), 255}, {2, 1, RGB(16, 32, 48), 255}};

class ResourceTest : public ::testing::Test {
protected:
  // A failed load is a fatal failure here, so the test body is skipped and its resource calls do
  // not run without a module.
  void SetUp() override {
    module = LoadLibraryA(RESOURCE_PROBE_PATH);
    ASSERT_NE(module, nullptr) << GetLastModuleError();
  }
  void TearDown() override { FreeLibrary(module); }
  static BITMAP SizeOf(HBITMAP bm) {
    BITMAP b{};
    EXPECT_TRUE(GetObjectA(bm, sizeof b, &b));
    return b;
  }
  // Reads the top-left pixel of the block each artwork pixel grows into: at scale 2, pixel (2,1)
  // is read at (4,2). Alpha is not compared, so the half-clear pixel has to keep its full colour.
  // The bitmap is deselected before returning, which lets the caller delete it.
  static void ExpectProbe(HBITMAP bm, int scale) {
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bm);
    for (const auto& p : kProbe) EXPECT_EQ(GetPixel(dc, p.x * scale, p.y * scale), p.color) << p.x << "," << p.y;
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  HMODULE module = nullptr;
};

TEST_F(ResourceTest, FoundByNameAndTypeThroughTheModuleHandle) {
  // Names match whatever their case, but the type has to match too: NOTE exists as RT_RCDATA and
  // is not found as a bitmap. The text "10" is a type name of its own and does not stand for the
  // numeric type RT_RCDATA.
  struct {
    const char* name;
    const char* type;
    bool found;
  } cases[] = {{"PROBE", RT_BITMAP, true},      {"probe", RT_BITMAP, true}, {"PROBE", RT_RCDATA, false},
               {"PROBEALPHA", RT_RCDATA, true}, {"NOTE", RT_RCDATA, true},  {"MISSING", RT_BITMAP, false},
               {"NOTE", RT_BITMAP, false},      {"PROBEALPHA", "10", false}};
  for (const auto& c : cases) EXPECT_EQ(FindResourceA(module, c.name, c.type) != 0, c.found) << c.name;
  // The test program holds no resources of its own, and a null module is the program.
  EXPECT_EQ(FindResourceA(nullptr, "PROBE", RT_BITMAP), 0u);
  HRSRC note = FindResourceA(module, "NOTE", RT_RCDATA);
  const char* text = static_cast<const char*>(LockResource(LoadResource(module, note)));
  ASSERT_NE(text, nullptr);
  // The length comes from the resource itself, as raw data need not end in a zero byte.
  EXPECT_EQ(std::string(text, SizeofResource(module, note)), "embedded as it is\n");
}

TEST_F(ResourceTest, BitmapLoadsWithItsPixels) {
  HBITMAP bm = LoadBitmapA(module, "PROBE");
  ASSERT_NE(bm, 0u);
  BITMAP b = SizeOf(bm);
  EXPECT_EQ(b.bmWidth, 3);
  EXPECT_EQ(b.bmHeight, 2);
  EXPECT_EQ(b.bmBitsPixel, 24);  // opaque artwork is stored as 24-bit colour
  ExpectProbe(bm, 1);
  DeleteObject(bm);
  EXPECT_EQ(LoadBitmapA(module, "MISSING"), 0u);
}

TEST_F(ResourceTest, LoadImageStretchesAndReadsBmpFiles) {
  // Asking for 6 x 4 doubles the 3 x 2 artwork both ways, so ExpectProbe can check it at scale 2.
  HBITMAP big = HBITMAP(LoadImageA(module, "PROBE", IMAGE_BITMAP, 6, 4, LR_CREATEDIBSECTION));
  ASSERT_NE(big, 0u);
  EXPECT_EQ(SizeOf(big).bmWidth, 6);
  EXPECT_EQ(SizeOf(big).bmHeight, 4);
  ExpectProbe(big, 2);
  DeleteObject(big);

  // The same DIB behind a file header is a .bmp file.
  HRSRC r = FindResourceA(module, "PROBE", RT_BITMAP);
  const auto* dib = static_cast<const unsigned char*>(LockResource(LoadResource(module, r)));
  DWORD size = SizeofResource(module, r);
  std::string path = (std::filesystem::path(RESOURCE_PROBE_PATH).parent_path() / "suite_probe_resource.bmp").string();
  {
    // The stream lives in its own block so that it is closed, and its bytes are on file, before
    // LoadImageA opens the path.
    std::ofstream out(path, std::ios::binary);
    // The file header is 2 + 4 + 4 + 4 = 14 bytes. Pixels start at 54, right after the 40-byte
    // info header, since a 24-bit DIB needs no palette.
    uint32_t fileSize = 14 + size, offset = 14 + 40, zero = 0;
    out.write("BM", 2);
    out.write(reinterpret_cast<const char*>(&fileSize), 4);
    out.write(reinterpret_cast<const char*>(&zero), 4);
    out.write(reinterpret_cast<const char*>(&offset), 4);
    out.write(reinterpret_cast<const char*>(dib), size);
  }
  HBITMAP fromFile = HBITMAP(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  // Removed before the check, so a failed load leaves no file behind.
  std::filesystem::remove(path);
  ASSERT_NE(fromFile, 0u);
  ExpectProbe(fromFile, 1);
  DeleteObject(fromFile);
}

// An icon keeps the artwork's alpha: drawn on white, the half-clear pixel is half white.
TEST_F(ResourceTest, IconLoadsWithItsAlphaAtItsOwnSizeOrStretched) {
  // The icon is reached as an icon through LoadImageA, and its name is not listed as raw data.
  EXPECT_EQ(FindResourceA(module, "PROBEICON", RT_RCDATA), 0u);
  EXPECT_EQ(LoadImageA(module, "PROBE", IMAGE_ICON, 0, 0, 0), nullptr) << "a bitmap is no icon";
  EXPECT_EQ(LoadImageA(module, "MISSING", IMAGE_ICON, 0, 0, 0), nullptr);
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    // Size 0 keeps the stored size.
    const int cx = scale == 1 ? 0 : 3 * scale, cy = scale == 1 ? 0 : 2 * scale;
    HICON icon = HICON(LoadImageA(module, "PROBEICON", IMAGE_ICON, cx, cy, 0));
    ASSERT_NE(icon, 0u);
    SIZE size{};
    ASSERT_TRUE(GetIconSize(icon, &size));
    EXPECT_EQ(size.cx, 3 * scale);
    EXPECT_EQ(size.cy, 2 * scale);
    BITMAPINFO info{};
    // The negative height makes the section top-down, so its rows run the same way as the probe
    // table. At 32 bits a row needs no padding, which makes the fill below width * height * 4
    // bytes.
    info.bmiHeader = {40, 3 * scale, -2 * scale, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP white = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::memset(bits, 0xFF, size_t(3 * scale) * size_t(2 * scale) * 4);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, white);
    // Zero width and height draw the icon at the size it was loaded with, so the stretch under
    // test is the one LoadImageA made.
    ASSERT_TRUE(DrawIconEx(dc, 0, 0, icon, 0, 0, 0, 0, DI_NORMAL));
    for (const auto& p : kProbe) {
      const COLORREF c = GetPixel(dc, p.x * scale, p.y * scale);
      // Blends a channel over white and rounds to nearest. Red 50 at alpha 128 gives (6400 + 32385
      // + 127) / 255 = 152. The comparison allows 1 either way for a blend that rounds
      // differently.
      auto over = [&](int v) { return (v * p.alpha + 255 * (255 - p.alpha) + 127) / 255; };
      EXPECT_NEAR(GetRValue(c), over(GetRValue(p.color)), 1) << p.x << "," << p.y;
      EXPECT_NEAR(GetBValue(c), over(GetBValue(p.color)), 1) << p.x << "," << p.y;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(white);
    DestroyIcon(icon);
  }
}

TEST_F(ResourceTest, AlphaImageIsThePackedStraightBottomUpForm) {
  HRSRC r = FindResourceA(module, "PROBEALPHA", RT_RCDATA);
  const auto* packed = static_cast<const unsigned char*>(LockResource(LoadResource(module, r)));
  ASSERT_NE(packed, nullptr);
  EXPECT_EQ(packed[0], 0x78);  // zlib at level 9
  EXPECT_EQ(packed[1], 0xDA);
  // The unpacked form is a 4-byte length, a 40-byte header and 3 * 2 pixels of 4 bytes, 68 in all.
  // The length field counts what follows it, so it reads 64.
  std::vector<unsigned char> plain(4 + 40 + 3 * 2 * 4);
  uLongf n = uLongf(plain.size());
  ASSERT_EQ(uncompress(plain.data(), &n, packed, SizeofResource(module, r)), Z_OK);
  ASSERT_EQ(n, plain.size());
  uint32_t length, width;
  int32_t height;
  // Copied out with memcpy because a byte buffer promises no alignment for wider types. Width and
  // height sit at 8 and 12, behind the length and the header's own size field.
  std::memcpy(&length, &plain[0], 4);
  std::memcpy(&width, &plain[8], 4);
  std::memcpy(&height, &plain[12], 4);
  EXPECT_EQ(length, 40u + 24u);
  EXPECT_EQ(width, 3u);
  EXPECT_EQ(height, 2);  // bottom-up
  for (const auto& p : kProbe) {
    // The bottom row comes first, so pixel (0,1) is at 44 and (0,0) at 56. Bytes run blue, green,
    // red, alpha. Colours are not multiplied by alpha: the half-clear pixel's red is still 50, not
    // 25.
    const unsigned char* px = &plain[44 + ((1 - p.y) * 3 + p.x) * 4];
    EXPECT_EQ(RGB(px[2], px[1], px[0]), p.color) << p.x << "," << p.y;
    EXPECT_EQ(px[3], p.alpha) << p.x << "," << p.y;
  }
}
}  // namespace

// In a child: the switch holds for the rest of the process.
TEST(ModulesKeptToExit, AModuleGivenBackStaysLoadedOnceTheProcessKeepsModulesToExit) {
  // The child first shows that freeing the module really unloads it, as otherwise its staying
  // loaded after the switch would prove nothing. It exits with 0 if both halves hold.
  EXPECT_EXIT(
      {
        const char* name = "libwin_resource_probe.so";
        HMODULE probe = LoadLibraryA(RESOURCE_PROBE_PATH);
        const bool unloaded = probe && FreeLibrary(probe) && !GetModuleHandleA(name);
        probe = LoadLibraryA(RESOURCE_PROBE_PATH);
        KeepModulesToExit();
        const bool kept = probe && FreeLibrary(probe) && GetModuleHandleA(name) == probe;
        _exit(unloaded && kept ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
