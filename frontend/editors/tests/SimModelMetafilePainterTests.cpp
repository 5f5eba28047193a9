// The metafile painter in process, over the preview fixture.
#include "PainterFixture.h"
#include "SimModelMetafilePainter.h"
#include "SimModelReportInfo.h"
#include "WinGdi.h"
#include "WinMetafile.h"

namespace {

// Frame size, and whether every pixel of the picture has equal channels.
struct TPaintedPicture {
  ENHMETAHEADER header{};
  bool grey = true;
  int inkPixels = 0;  // clearly not white
};
TPaintedPicture ReadPainted(const std::string& file) {
  TPaintedPicture p;
  const HENHMETAFILE m = GetEnhMetaFileA(file.c_str());
  EXPECT_NE(m, 0u) << file;
  if (!m) return p;
  GetEnhMetaFileHeader(m, sizeof p.header, &p.header);
  const int w = p.header.rclBounds.right + 1, h = p.header.rclBounds.bottom + 1;
  BITMAPINFO info{};
  info.bmiHeader = {40, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
  const HDC dc = CreateCompatibleDC(0);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT all{0, 0, w, h};
  PlayEnhMetaFile(dc, m, &all);
  for (int i = 0; i < w * h; ++i) {
    const uint32_t px = static_cast<uint32_t*>(bits)[i];
    const int b = px & 0xFF, g = (px >> 8) & 0xFF, r = (px >> 16) & 0xFF;
    p.grey = p.grey && r == g && g == b;
    p.inkPixels += r + g + b < 600;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  DeleteEnhMetaFile(m);
  return p;
}
}  // namespace

TEST_F(MetafilePainter, PicturesComeAtTheirSizesInColourOrGrey) {
  TIntf<TSimModelMetafilePainter> painter(new TSimModelMetafilePainter);
  ASSERT_EQ(painter->SetComponent(component_.Get(), implementation_.Get()), S_OK);
  ASSERT_EQ(painter->Circuits().size(), 3u);
  struct TCase {
    int32_t circuit, size;
    bool grey;
    int width, height;
    const char* message;
  };
  const TCase cases[] = {
      {0, 0, false, 256, 180, ""},
      {0, 1, true, 512, 359, ""},
      {1, 2, false, 512, 359, "Pellar could not open the netlist file"},
      {2, 0, false, 256, 180, "Netlist missing"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.circuit * 10 + c.size);
    const std::string file = (dir_ / ("p" + std::to_string(c.circuit) + std::to_string(c.size) + ".emf")).string();
    client_.documents.clear();
    ASSERT_EQ(painter->PaintToFile(c.circuit, c.grey, c.size, Utf8ToWide(file)), S_OK);
    EXPECT_EQ(painter->Message(), c.message);
    const TPaintedPicture p = ReadPainted(file);
    EXPECT_EQ(p.header.rclBounds.right + 1, c.width);
    EXPECT_EQ(p.header.rclBounds.bottom + 1, c.height);
    if (c.grey) {
      EXPECT_TRUE(p.grey);
    }
    EXPECT_GT(p.inkPixels, 200);  // a chart, or a message in its frame
    // A failed run closes its SimData document at once; a chart keeps it open.
    const std::string sdf = (dir_ / "diode" / ("c" + std::to_string(c.circuit) + "_tmp.sdf")).string();
    if (c.circuit == 1) {
      // (after the previous picture's document was closed)
      EXPECT_EQ(client_.documents, (std::vector<std::string>{"close " + (dir_ / "diode/c0_tmp.sdf").string(),
                                                             "open " + sdf, "close " + sdf}));
    }
    if (c.circuit == 0) {
      EXPECT_EQ(client_.documents.back(), "open " + sdf);
    }
    ASSERT_TRUE(WinGdi_MetafileToPng(
        file.c_str(), ("metafile_painter_" + std::to_string(c.circuit) + std::to_string(c.size) + ".png").c_str()));
  }
  EXPECT_FALSE(RunFlags().IsSimulationRunning);
}

TEST_F(MetafilePainter, IndexesOutsideTheListsFailAndWriteNothing) {
  TIntf<TSimModelMetafilePainter> painter(new TSimModelMetafilePainter);
  const std::string file = (dir_ / "none.emf").string();
  // Without a component there is nothing to paint, and nothing fails.
  EXPECT_EQ(painter->PaintToFile(0, false, 0, Utf8ToWide(file)), S_OK);
  ASSERT_EQ(painter->SetComponent(component_.Get(), implementation_.Get()), S_OK);
  for (auto [circuit, size] : {std::pair{5, 0}, std::pair{-1, 0}, std::pair{0, 3}, std::pair{0, -1}}) {
    SCOPED_TRACE(circuit * 10 + size);
    EXPECT_NE(painter->PaintToFile(circuit, false, size, Utf8ToWide(file)), S_OK);
  }
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(client_.documents.empty());
  // An unwritable file is a failure, not a picture.
  EXPECT_NE(painter->PaintToFile(0, false, 0, Utf8ToWide((dir_ / "no/such/folder.emf").string())), S_OK);
  // While another simulation runs the picture says so.
  RunFlags().IsSimulationRunning = true;
  EXPECT_EQ(painter->PaintToFile(0, false, 0, Utf8ToWide(file)), S_OK);
  EXPECT_EQ(painter->Message(), "A simulation is running");
  RunFlags().IsSimulationRunning = false;
}
