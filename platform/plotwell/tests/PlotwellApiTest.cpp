// The viewer as the engine reaches it: loaded with dlopen, bound by name.
#include "PlotwellApi.h"
#include "PlotwellHost.h"

#include <dlfcn.h>
#include <sys/resource.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "SuiteTestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// Every viewer export the engine binds, once: the slots and their binding
// are made from this list.
// clang-format off
#define PLOTWELL_API_NAMES(X)  \
  X(GetCurrentWindow)          \
  X(GetWindowHandle)           \
  X(SetDocumentName)           \
  X(SetActiveChart)            \
  X(GetChartByName)            \
  X(FlushWindow)               \
  X(Chart_Create)              \
  X(Chart_Create_2)            \
  X(ChartFFT_Create)           \
  X(Chart_SetTitle)            \
  X(Chart_FormatXAxis)         \
  X(Chart_FormatYAxis)         \
  X(NewChart)                  \
  X(InitializeXAxis)           \
  X(GetWaveformIndex)          \
  X(NewWaveform)               \
  X(UpdateChart)               \
  X(NewDataPoint)              \
  X(NewChartPoint)             \
  X(NewPoleZeroRoot)           \
  X(Wave_SetHint)              \
  X(GetPlotCount)              \
  X(SetPlotTitle)              \
  X(DataComplete)              \
  X(GetWaveYUnitStr)           \
  X(GetWaveName)               \
  X(GetChartName)              \
  X(SetFourierFlag)
// clang-format on

struct TViewerApi {
  void* module = nullptr;
  template <class F>
  void Bind(F& slot, const char* name) {
    slot = reinterpret_cast<F>(dlsym(module, name));
    ASSERT_NE(slot, nullptr) << name;
  }
#define PLOTWELL_SLOT(name) decltype(&::PlotwellAPI_##name) name = nullptr;
  PLOTWELL_API_NAMES(PLOTWELL_SLOT)
#undef PLOTWELL_SLOT
  decltype(&::PlotwellHost_OpenDocument) OpenDocument = nullptr;
  decltype(&::PlotwellHost_CloseDocument) CloseDocument = nullptr;
  decltype(&::PlotwellHost_CloseAll) CloseAll = nullptr;
};

class PlotwellTest : public ::testing::Test {
protected:
  void SetUp() override {
    api.module = dlopen((suite_test::BinDir() + "/Plotwell.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(api.module, nullptr) << dlerror();
#define PLOTWELL_BIND(name) api.Bind(api.name, "PlotwellAPI_" #name);
    PLOTWELL_API_NAMES(PLOTWELL_BIND)
#undef PLOTWELL_BIND
    api.Bind(api.OpenDocument, "PlotwellHost_OpenDocument");
    api.Bind(api.CloseDocument, "PlotwellHost_CloseDocument");
    api.Bind(api.CloseAll, "PlotwellHost_CloseAll");
    char pattern[] = "/tmp/plotwell-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }

  void TearDown() override {
    if (api.CloseAll) api.CloseAll();
    if (api.module) dlclose(api.module);
    // PLOTWELL_KEEP_OUTPUT keeps the plots for a person to look at.
    if (!dir.empty() && !std::getenv("PLOTWELL_KEEP_OUTPUT")) fs::remove_all(dir);
    else if (!dir.empty()) std::printf("outputs kept in %s\n", dir.c_str());
  }

  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  TViewerApi api;
  std::string dir;
};

uint32_t Be32(const std::string& s, size_t at) {
  return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) | (uint32_t(uint8_t(s[at + 2])) << 8) |
         uint32_t(uint8_t(s[at + 3]));
}

struct TDecodedPng {
  uint32_t width = 0, height = 0;
  std::string raw;  // each row: a filter byte, then RGB
  const uint8_t* Pixel(uint32_t x, uint32_t y) const {
    return reinterpret_cast<const uint8_t*>(raw.data()) + size_t(y) * (1 + size_t(width) * 3) + 1 + size_t(x) * 3;
  }
};

// A PNG as a reader sees it: signature, IHDR first, chunk CRCs, and image data
// that inflates to one filter byte plus the RGB bytes of every row.
void ReadPng(const std::string& png, TDecodedPng& image) {
  ASSERT_GE(png.size(), 8u + 25u);
  ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  ASSERT_EQ(png.substr(12, 4), "IHDR");
  image.width = Be32(png, 16);
  image.height = Be32(png, 20);
  const uint32_t width = image.width, height = image.height;
  EXPECT_EQ(png[24], 8);  // bit depth
  EXPECT_EQ(png[25], 2);  // truecolour
  std::string idat;
  bool ended = false;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = Be32(png, at);
    ASSERT_LE(at + 12 + length, png.size());
    const std::string type = png.substr(at + 4, 4);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4);
    EXPECT_EQ(Be32(png, at + 8 + length), crc) << type;
    if (type == "IDAT") idat += png.substr(at + 8, length);
    if (type == "IEND") ended = true;
    at += 12 + length;
  }
  EXPECT_TRUE(ended);
  const size_t expected = size_t(height) * (1 + size_t(width) * 3);
  std::string raw(expected + 1, '\0');
  uLongf size = raw.size();
  ASSERT_EQ(
      uncompress(reinterpret_cast<Bytef*>(raw.data()), &size, reinterpret_cast<const Bytef*>(idat.data()), idat.size()),
      Z_OK);
  EXPECT_EQ(size, expected);
  raw.resize(size);
  image.raw = std::move(raw);
}

// The width and height of a readable PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::string& png) {
  TDecodedPng image;
  ReadPng(png, image);
  return {image.width, image.height};
}

TEST_F(PlotwellTest, RunOfThreeChartsWritesCsvAndPngPerChart) {
  const std::string sdf = dir + "/rc.sdf";
  const int32_t window = api.OpenDocument(sdf.c_str());
  ASSERT_NE(window, 0);
  EXPECT_EQ(api.GetWindowHandle((dir + "/RC.SDF").c_str()), window);

  const int32_t tran = api.Chart_Create_2(window, "Transient Analysis", 0, 0, 1);
  ASSERT_NE(tran, 0);
  api.Chart_FormatXAxis(window, tran, "Time", "s", 0, 0, 2e-3);
  api.Chart_FormatYAxis(window, tran, "V(out)", "Voltage");
  const int32_t in = api.NewWaveform(window, tran, "V(in)", "V(in)", 0, 0, 0, "V");
  const int32_t out = api.NewWaveform(window, tran, "V(out)", "V(out)", 0, 0, 0, "V");
  EXPECT_EQ(api.GetWaveformIndex(window, tran, "V(out)"), out);
  for (int i = 0; i <= 20; ++i) {
    const double t = i * 1e-4;
    api.NewDataPoint(window, tran, in, t, 0, 1.0, 0);
    api.NewDataPoint(window, tran, out, t, 0, 1 - std::exp(-t / 5e-4), 0);
  }

  const int32_t ac = api.Chart_Create_2(window, "AC Analysis", 0, 0, 1);
  api.Chart_FormatXAxis(window, ac, "Frequency", "Hz", 1, 10, 1e5);
  const int32_t gain = api.NewWaveform(window, ac, "V(out)", "V(out)", 0, 0, 1, "V");
  for (int i = 0; i <= 40; ++i) {
    const double f = 10 * std::pow(10.0, i / 10.0), w = f / 318.30988618379;  // pole at 318 Hz
    api.NewDataPoint(window, ac, gain, f, 0, 1 / (1 + w * w), -w / (1 + w * w));
  }

  const int32_t pz = api.Chart_Create_2(window, "Pole-Zero Analysis", 2, 0, 1);
  const int32_t pole = api.NewPoleZeroRoot(window, pz, "POLE(1)", "H(s)", -2000, 0, 0, "rad/s");
  const int32_t zero = api.NewPoleZeroRoot(window, pz, "ZERO(1)", "H(s)", -500.5, 1000.25, 1, "rad/s");
  EXPECT_EQ(pole, 0);
  EXPECT_EQ(zero, 1);
  api.Wave_SetHint(window, pz, pole, "POLE(1) = -2.000000E+003 + j 0.000000E+000");

  api.DataComplete(window, 0, "Transient Analysis");

  const std::string tranCsv = Read(dir + "/rc_1_Transient_Analysis.csv");
  EXPECT_EQ(tranCsv.substr(0, tranCsv.find("\n0.00030000000000000003")),
            "time (s),V(in),V(out)\n"
            "0,1,0\n"
            "1e-04,1,0.18126924692201818\n"
            "2e-04,1,0.3296799539643607");
  EXPECT_EQ(std::count(tranCsv.begin(), tranCsv.end(), '\n'), 22);

  const std::string acCsv = Read(dir + "/rc_2_AC_Analysis.csv");
  EXPECT_EQ(acCsv.substr(0, acCsv.find('\n', acCsv.find('\n') + 1) + 1),
            "frequency (Hz),V(out).re,V(out).im\n"
            "10,0.9990140126903602,-0.031384950831013024\n");
  EXPECT_EQ(std::count(acCsv.begin(), acCsv.end(), '\n'), 42);

  EXPECT_EQ(Read(dir + "/rc_3_Pole-Zero_Analysis.csv"),
            "name,series,type,re,im,unit,hint\n"
            "POLE(1),H(s),pole,-2000,0,rad/s,POLE(1) = -2.000000E+003 + j 0.000000E+000\n"
            "ZERO(1),H(s),zero,-500.5,1000.25,rad/s,\n");

  // The AC chart is a Bode plot: its phase pane makes it taller.
  EXPECT_EQ(PngSize(Read(dir + "/rc_1_Transient_Analysis.png")), std::pair(800u, 500u));
  EXPECT_EQ(PngSize(Read(dir + "/rc_2_AC_Analysis.png")), std::pair(800u, 700u));
  EXPECT_EQ(PngSize(Read(dir + "/rc_3_Pole-Zero_Analysis.png")), std::pair(800u, 500u));
}

TEST_F(PlotwellTest, WaveformsOnDifferentGridsGetTheirOwnXColumns) {
  const int32_t window = api.OpenDocument((dir + "/sweep.sdf").c_str());
  const int32_t chart = api.NewChart(window, "DC sweep");
  const int32_t a = api.NewWaveform(window, chart, "I(R1)#1", "I(R1)#1", 0, 0, 0, "A");
  const int32_t b = api.NewWaveform(window, chart, "I(R1)#2", "I(R1)#1", 0, 0, 0, "A");
  api.NewDataPoint(window, chart, a, 0, 0, 0, 0);
  api.NewDataPoint(window, chart, a, 1, 0, 1e-3, 0);
  api.NewDataPoint(window, chart, b, 0.5, 0, 2.5e-4, 0);
  api.DataComplete(window, 0, "Transient Analysis");
  EXPECT_EQ(Read(dir + "/sweep_1_DC_sweep.csv"),
            "x:I(R1)#1,I(R1)#1,x:I(R1)#2,I(R1)#2\n"
            "0,0,0.5,0.00025\n"
            "1,0.001,,\n");
}

TEST_F(PlotwellTest, UnknownWindowOrChartDoesNothingAndAnswersDefaults) {
  const int32_t window = api.OpenDocument((dir + "/d.sdf").c_str());
  const int32_t chart = api.Chart_Create_2(window, "Transient Analysis", 0, 0, 1);
  const int32_t other = api.OpenDocument((dir + "/e.sdf").c_str());
  ASSERT_NE(other, window);
  const int32_t foreign = api.Chart_Create_2(other, "Transient Analysis", 0, 0, 1);
  ASSERT_NE(foreign, chart);
  const int32_t badWindow = window + other + 1000, badChart = chart + foreign + 1000;

  EXPECT_EQ(api.GetWindowHandle((dir + "/none.sdf").c_str()), 0);
  EXPECT_EQ(api.GetWindowHandle(nullptr), 0);
  EXPECT_EQ(api.Chart_Create_2(badWindow, "x", 0, 0, 1), 0);
  EXPECT_EQ(api.Chart_Create_2(window, "x", 3, 0, 1), 0);  // no such kind
  EXPECT_EQ(api.NewChart(0, "x"), 0);
  EXPECT_EQ(api.GetChartByName(badWindow, "Transient Analysis"), 0);
  EXPECT_EQ(api.GetPlotCount(badWindow), 0);
  // A chart passed with the wrong window names nothing.
  for (const auto& [w, c] : {std::pair{badWindow, chart}, {window, badChart}, {window, foreign}}) {
    EXPECT_EQ(api.NewWaveform(w, c, "V(1)", "V(1)", 0, 0, 0, "V"), 0);
    EXPECT_EQ(api.GetWaveformIndex(w, c, "V(1)"), 0);
    EXPECT_EQ(api.NewPoleZeroRoot(w, c, "POLE(1)", "", -1, 0, 0, ""), -1);
    api.NewDataPoint(w, c, 1, 0, 0, 1, 0);
    api.Chart_SetTitle(w, c, "changed");
    api.Chart_FormatXAxis(w, c, "Time", "s", 1, 0, 1);
    api.Wave_SetHint(w, c, 1, "hint");
    api.SetActiveChart(w, c);
    api.UpdateChart(w, c);
  }
  api.DataComplete(badWindow, 0, "Transient Analysis");
  api.FlushWindow(badWindow);
  api.SetFourierFlag(badChart, 1);

  char text[256] = "untouched";
  char* buffer = text;
  api.GetChartName(badChart, &buffer);
  api.GetWaveName(chart, 1, &buffer);  // the chart has no waveform 1
  api.GetWaveYUnitStr(badChart, 1, &buffer);
  EXPECT_STREQ(text, "untouched");
  api.GetChartName(chart, nullptr);

  // Waveform indices start at 1; an unknown name or index is 0 / ignored.
  EXPECT_EQ(api.NewWaveform(window, chart, "V(1)", "V(1)", 0, 0, 0, "V"), 1);
  EXPECT_EQ(api.GetWaveformIndex(window, chart, "V(2)"), 0);
  api.NewDataPoint(window, chart, 0, 0, 0, 1, 0);
  api.NewDataPoint(window, chart, 2, 0, 0, 1, 0);
  // Roots go only to pole-zero charts.
  EXPECT_EQ(api.NewPoleZeroRoot(window, chart, "POLE(1)", "", -1, 0, 0, ""), -1);
  api.DataComplete(window, 0, "Transient Analysis");
  EXPECT_EQ(Read(dir + "/d_1_Transient_Analysis.csv"), "x,V(1)\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);  // csv + png of d
}

TEST_F(PlotwellTest, TextGettersCopyAtMost255CharactersAndKeepThePointer) {
  const int32_t window = api.OpenDocument((dir + "/t.sdf").c_str());
  const std::string longName(300, 'N'), unit(255, 'u');
  const int32_t chart = api.Chart_Create_2(window, longName.c_str(), 0, 0, 1);
  const int32_t wave = api.NewWaveform(window, chart, longName.c_str(), "", 0, 0, 0, unit.c_str());
  char text[300];
  std::memset(text, 'z', sizeof text);
  char* buffer = text;
  api.GetChartName(chart, &buffer);
  EXPECT_EQ(buffer, text);
  EXPECT_EQ(std::string(text), longName.substr(0, 255));
  EXPECT_EQ(text[256], 'z');  // nothing beyond the 256-byte buffer
  api.GetWaveName(chart, wave, &buffer);
  EXPECT_EQ(std::string(text), longName.substr(0, 255));
  api.GetWaveYUnitStr(chart, wave, &buffer);
  EXPECT_EQ(std::string(text), unit);
  api.Chart_SetTitle(window, chart, "Transient Analysis");
  api.GetChartName(chart, &buffer);
  EXPECT_STREQ(text, "Transient Analysis");
}

TEST_F(PlotwellTest, ClosingWritesOnlyWhatChangedAndDropsTheWindow) {
  const std::string sdf = dir + "/c.sdf", csv = dir + "/c_1_Transient_Analysis.csv";
  const int32_t window = api.OpenDocument(sdf.c_str());
  EXPECT_EQ(api.OpenDocument((dir + "\\C.sdf").c_str()), window);  // same document
  EXPECT_EQ(api.GetCurrentWindow(), window);
  const int32_t chart = api.Chart_Create_2(window, "Transient Analysis", 0, 0, 1);
  EXPECT_EQ(api.GetChartByName(window, "Transient Analysis"), chart);
  EXPECT_EQ(api.GetPlotCount(window), 1);
  const int32_t wave = api.NewWaveform(window, chart, "V(1)", "V(1)", 0, 0, 0, "V");
  api.NewDataPoint(window, chart, wave, 0, 0, 2, 0);
  api.DataComplete(window, 0, "Transient Analysis");
  ASSERT_TRUE(fs::exists(csv));
  fs::remove(csv);
  api.UpdateChart(window, chart);
  api.CloseDocument(sdf.c_str());  // nothing changed since the last write
  EXPECT_FALSE(fs::exists(csv));
  EXPECT_EQ(api.GetWindowHandle(sdf.c_str()), 0);
  EXPECT_EQ(api.GetPlotCount(window), 0);
  char text[256] = "untouched";
  char* buffer = text;
  api.GetChartName(chart, &buffer);  // the chart went with its window
  EXPECT_STREQ(text, "untouched");

  const int32_t again = api.OpenDocument(sdf.c_str());
  EXPECT_NE(again, window);
  const int32_t fresh = api.NewChart(again, "Transient Analysis");
  api.NewDataPoint(again, fresh, api.NewWaveform(again, fresh, "V(1)", "", 0, 0, 0, "V"), 0, 0, 3, 0);
  api.CloseAll();  // unwritten changes are written at exit
  EXPECT_EQ(Read(csv), "x,V(1)\n0,3\n");
  EXPECT_EQ(api.GetWindowHandle(sdf.c_str()), 0);
}

TEST_F(PlotwellTest, RenamedDocumentWritesUnderItsNewNameAndFlushWritesOnlyChanges) {
  const int32_t window = api.OpenDocument((dir + "/old.sdf").c_str());
  const int32_t taken = api.OpenDocument((dir + "/taken.sdf").c_str());
  api.SetDocumentName(window, (dir + "/TAKEN.sdf").c_str());  // refused: shown by another window
  EXPECT_EQ(api.GetWindowHandle((dir + "/old.sdf").c_str()), window);
  api.SetDocumentName(window, (dir + "/new.sdf").c_str());
  EXPECT_EQ(api.GetWindowHandle((dir + "/old.sdf").c_str()), 0);
  EXPECT_EQ(api.GetWindowHandle((dir + "/new.sdf").c_str()), window);
  EXPECT_NE(api.GetWindowHandle((dir + "/taken.sdf").c_str()), window);

  const int32_t chart = api.Chart_Create(window, "Sweep", 0);
  api.Chart_FormatXAxis(window, chart, "Vin", "V", 0, 0, 5);
  api.InitializeXAxis(window, chart, 0, 10);  // keeps the title
  api.SetPlotTitle(window, chart, "Sweep of Vin");
  api.NewDataPoint(window, chart, api.NewWaveform(window, chart, "V(2)", "", 0, 0, 0, "V"), 1, 0, 2, 0);
  api.FlushWindow(window);
  const std::string csv = dir + "/new_1_Sweep.csv";
  EXPECT_EQ(Read(csv), "Vin (V),V(2)\n1,2\n");
  fs::remove(csv);
  api.FlushWindow(window);  // nothing changed since
  EXPECT_FALSE(fs::exists(csv));
  api.Chart_FormatYAxis(window, chart, "V(2)", "Output");
  api.FlushWindow(window);
  EXPECT_TRUE(fs::exists(csv));
  EXPECT_FALSE(fs::exists(dir + "/old_1_Sweep.csv"));
  api.FlushWindow(taken);  // a window without charts writes nothing
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(PlotwellTest, ChartTitleNeverLeavesTheDocumentFolder) {
  const int32_t window = api.OpenDocument((dir + "/deck.net.sdf").c_str());
  api.NewChart(window, "../up/Gain \xB5V");
  api.ChartFFT_Create(window, "Fourier", 1);
  api.DataComplete(window, 0, "Transient Analysis");
  EXPECT_TRUE(fs::exists(dir + "/deck.net_1____up_Gain__V.csv"));
  EXPECT_TRUE(fs::exists(dir + "/deck.net_1____up_Gain__V.png"));
  EXPECT_TRUE(fs::exists(dir + "/deck.net_2_Fourier.csv"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4);
}

TEST_F(PlotwellTest, TableFourierAndWildDataChartsStillGiveReadablePlots) {
  const int32_t window = api.OpenDocument((dir + "/w.sdf").c_str());
  const int32_t op = api.Chart_Create_2(window, "Operating Point", 1, 0, 1);
  api.NewDataPoint(window, op, api.NewWaveform(window, op, "V(out)", "V(out)", 0, 0, 0, "V"), 0, 0, 2.5, 0);
  api.NewWaveform(window, op, "I(V1)", "I(V1)", 1, 0, 0, "A");  // hidden, no value

  const int32_t fourier = api.Chart_Create_2(window, "Fourier", 0, 0, 1);
  api.SetFourierFlag(fourier, 1);
  api.Chart_FormatXAxis(window, fourier, "Frequency", "Hz", 0, 0, 0);
  const int32_t spectrum = api.NewWaveform(window, fourier, "V(out)", "", 0, 0, 1, "V");
  for (int k = 1; k <= 9; ++k) api.NewDataPoint(window, fourier, spectrum, 1e3 * k, 0, 1.0 / k, -0.5 / k);

  // NaN, infinities, extremes, points left of a log axis, a waveform without
  // points, and more waveforms than the legend holds.
  const int32_t wild = api.Chart_Create_2(window, "Wild", 0, 0, 1);
  api.Chart_FormatXAxis(window, wild, "Frequency", "Hz", 2, -5, -1);
  const double values[] = {std::nan(""), INFINITY, -INFINITY, 1e308, -1e308, 0, 1e-320, 5};
  for (int w = 0; w < 60; ++w) {
    const std::string name = std::to_string(w) + ".W";
    const int32_t wave = api.NewWaveform(window, wild, name.c_str(), "", 0, 0, w % 2, "");
    if (w == 59) break;
    for (int i = 0; i < 8; ++i) api.NewDataPoint(window, wild, wave, values[(i + w) % 8], 0, values[i], values[7 - i]);
  }
  api.DataComplete(window, 0, "Transient Analysis");

  EXPECT_EQ(Read(dir + "/w_1_Operating_Point.csv"), "x,V(out),I(V1)\n0,2.5,\n");
  const std::string fourierCsv = Read(dir + "/w_2_Fourier.csv");
  EXPECT_EQ(fourierCsv.substr(0, fourierCsv.find('\n', fourierCsv.find('\n') + 1) + 1),
            "frequency (Hz),V(out).re,V(out).im\n1000,1,-0.5\n");
  const auto [tableWidth, tableHeight] = PngSize(Read(dir + "/w_1_Operating_Point.png"));
  EXPECT_LT(tableWidth, 800u);  // sized to its two rows
  EXPECT_LT(tableHeight, 200u);
  EXPECT_EQ(PngSize(Read(dir + "/w_2_Fourier.png")), std::pair(800u, 500u));  // magnitudes only
  EXPECT_EQ(PngSize(Read(dir + "/w_3_Wild.png")), std::pair(800u, 700u));
}

// The engine sends its sweep as a waveform too; the CSV has it once, as the
// X column named with its unit. A node that merely equals the sweep stays.
// An analysis run again in one chart brings waveforms of names the chart
// has: the header numbers the later ones (a complex one too) and passes over
// a name another waveform has of its own; a real and a complex waveform of
// one name have columns apart already. The viewer keeps the names.
TEST_F(PlotwellTest, RepeatedWaveformNamesGetNumberedColumns) {
  struct TCase {
    std::vector<std::pair<const char*, uint8_t>> waves;  // name, complex
    bool ownGrids;
    const char* header;
  } cases[] = {
      {{{"V(2)", 0}, {"V(2)", 0}, {"V(2)", 0}}, false, "x,V(2),V(2) 2,V(2) 3"},
      {{{"V(2)", 0}, {"V(2) 2", 0}, {"V(2)", 0}}, false, "x,V(2),V(2) 2,V(2) 3"},
      {{{"out", 1}, {"out", 1}}, false, "x,out.re,out.im,out 2.re,out 2.im"},
      {{{"out", 0}, {"out", 1}, {"out", 1}}, false, "x,out,out.re,out.im,out 2.re,out 2.im"},
      {{{"V(2)_m1", 0}, {"V(2)_m1", 0}}, true, "x:V(2)_m1,V(2)_m1,x:V(2)_m1 2,V(2)_m1 2"},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.header);
    const std::string sdf = dir + "/r" + std::to_string(++n) + ".sdf";
    const int32_t window = api.OpenDocument(sdf.c_str());
    const int32_t chart = api.NewChart(window, "Op");
    int k = 0;
    for (const auto& [name, isComplex] : c.waves) {
      const int32_t wave = api.NewWaveform(window, chart, name, name, 0, 0, isComplex, "V");
      api.NewDataPoint(window, chart, wave, c.ownGrids ? k : 0, 0, k + 1, 0);
      ++k;
    }
    char text[256] = {};
    char* buffer = text;
    api.GetWaveName(chart, 2, &buffer);
    EXPECT_STREQ(text, c.waves[1].first);
    api.CloseDocument(sdf.c_str());
    const std::string csv = Read(dir + "/r" + std::to_string(n) + "_1_Op.csv");
    EXPECT_EQ(csv.substr(0, csv.find('\n')), c.header);
  }
}

TEST_F(PlotwellTest, ScaleColumnOnceWithItsUnit) {
  struct TCase {
    const char *title, *unit, *scaleWave;
    uint8_t isComplex;
    const char* header;
  } cases[] = {
      {"Time", "s", "time", 0, "time (s),in,out"},
      {"Frequency", "Hz", "frequency", 1, "frequency (Hz),in.re,in.im,out.re,out.im"},
      {"v1", "V", "sweep", 0, "v1 (V),in,out"},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.header);
    const std::string sdf = dir + "/s" + std::to_string(++n) + ".sdf";
    const int32_t window = api.OpenDocument(sdf.c_str());
    const int32_t chart = api.NewChart(window, "Sweep");
    api.Chart_FormatXAxis(window, chart, c.title, c.unit, 0, 0, 0);
    const int32_t in = api.NewWaveform(window, chart, "in", "", 1, 0, c.isComplex, "V");
    const int32_t scale = api.NewWaveform(window, chart, c.scaleWave, "", 1, 0, c.isComplex, "V");
    const int32_t out = api.NewWaveform(window, chart, "out", "", 1, 0, c.isComplex, "V");
    for (double x : {1.0, 2.0}) {
      for (int32_t wave : {in, scale}) api.NewDataPoint(window, chart, wave, x, 0, x, 0);
      api.NewDataPoint(window, chart, out, x, 0, x / 2, 0);
    }
    api.CloseDocument(sdf.c_str());
    const std::string csv = Read(dir + "/s" + std::to_string(n) + "_1_Sweep.csv");
    EXPECT_EQ(csv.substr(0, csv.find('\n')), c.header);
  }
}

// Each file is written beside its name and moved over it whole; a run that
// ended before its data keeps the previous run's chart.
TEST_F(PlotwellTest, ChartWithoutDataKeepsTheEarlierFiles) {
  const std::string sdf = dir + "/k.sdf", csv = dir + "/k_1_Transient_Analysis.csv";
  auto run = [&](bool withData) {
    const int32_t window = api.OpenDocument(sdf.c_str());
    const int32_t chart = api.Chart_Create_2(window, "Transient Analysis", 0, 0, 1);
    const int32_t wave = api.NewWaveform(window, chart, "out", "", 0, 0, 0, "V");
    if (withData) api.NewDataPoint(window, chart, wave, 0, 0, 2, 0);
    api.CloseDocument(sdf.c_str());
  };
  run(false);
  EXPECT_EQ(Read(csv), "x,out\n");  // nothing earlier: the empty chart is written
  run(true);
  EXPECT_EQ(Read(csv), "x,out\n0,2\n");
  run(false);
  EXPECT_EQ(Read(csv), "x,out\n0,2\n");
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"k_1_Transient_Analysis.csv", "k_1_Transient_Analysis.png"}));
}

TEST_F(PlotwellTest, FileThatCannotBeWrittenIsReported) {
  const std::string sdf = dir + "/missing/r.sdf";
  const int32_t window = api.OpenDocument(sdf.c_str());
  const int32_t chart = api.NewChart(window, "Transient Analysis");
  api.NewDataPoint(window, chart, api.NewWaveform(window, chart, "out", "", 0, 0, 0, "V"), 0, 0, 1, 0);
  testing::internal::CaptureStderr();
  api.DataComplete(window, 0, "Transient Analysis");
  const std::string said = testing::internal::GetCapturedStderr();
  for (const char* extension : {".csv", ".png"})
    EXPECT_NE(said.find("Plotwell: could not write " + dir + "/missing/r_1_Transient_Analysis" + extension + ": "),
              std::string::npos)
        << said;
}

// The streamed CSV is committed while the picture is drawn; a commit that
// fails is reported once the picture is done, and leaves no temporary file.
TEST_F(PlotwellTest, StreamedFileWhoseCommitFailsIsReportedAndLeavesNoTemporary) {
  const std::string sdf = dir + "/d.sdf", csv = dir + "/d_1_Transient_Analysis.csv";
  fs::create_directories(csv + "/taken");  // nothing can be renamed over it
  const int32_t window = api.OpenDocument(sdf.c_str());
  const int32_t chart = api.NewChart(window, "Transient Analysis");
  const int32_t wave = api.NewWaveform(window, chart, "out", "", 0, 0, 0, "V");
  for (int k = 0; k < 3; ++k) api.NewDataPoint(window, chart, wave, k, 0, k, 0);
  testing::internal::CaptureStderr();
  api.DataComplete(window, 0, "Transient Analysis");
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Plotwell: could not write " + csv + ": "), std::string::npos) << said;
  EXPECT_EQ(said.find(".png"), std::string::npos) << said;
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"d_1_Transient_Analysis.csv", "d_1_Transient_Analysis.png"}));
  EXPECT_TRUE(fs::is_directory(csv));
}

// Lines are drawn anti-aliased: along a diagonal the line's colour is blended
// with the background in many steps, not only full or none.
TEST_F(PlotwellTest, DiagonalLineHasIntermediateCoverage) {
  const int32_t window = api.OpenDocument((dir + "/a.sdf").c_str());
  const int32_t chart = api.NewChart(window, "Ramp");
  const int32_t wave = api.NewWaveform(window, chart, "out", "", 0, 0, 0, "V");
  api.NewDataPoint(window, chart, wave, 0, 0, 0, 0);
  api.NewDataPoint(window, chart, wave, 1, 0, 1, 0);
  api.DataComplete(window, 0, "Transient Analysis");
  TDecodedPng image;
  ReadPng(Read(dir + "/a_1_Ramp.png"), image);
  // The first colour of the palette over white keeps red < green < blue; the
  // grey of grid and text has all three alike.
  std::set<int> blends;
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x) {
      const uint8_t* p = image.Pixel(x, y);
      if (p[0] + 20 < p[1] && p[1] < p[2] && p[0] > 40 && p[0] < 235) blends.insert(p[0]);
    }
  EXPECT_GT(blends.size(), 20u);
}

// A point handed over whole is the same as its values handed over one by
// one: same CSV and plot, byte for byte, for real, complex and table charts
// with the sweep among the waveforms, an unknown index skipped.
TEST_F(PlotwellTest, WholePointGivesTheFilesOfItsValuesOneByOne) {
  struct TCase {
    const char *title, *file;
    uint8_t kind, isComplex;
    int points;
  } cases[] = {{"Transient Analysis", "_1_Transient_Analysis", 0, 0, 50},
               {"AC Analysis", "_1_AC_Analysis", 0, 1, 50},
               {"Operating Point", "_1_Operating_Point", 1, 0, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.title);
    std::string files[2];
    for (int whole = 0; whole < 2; ++whole) {
      const std::string base = dir + "/" + (whole ? "whole" : "single");
      const int32_t window = api.OpenDocument((base + ".sdf").c_str());
      const int32_t chart = api.Chart_Create_2(window, c.title, c.kind, 0, 1);
      std::vector<int32_t> waves;
      for (const char* name : {"time", "in", "out"})
        waves.push_back(api.NewWaveform(window, chart, name, "", 0, 0, c.isComplex, "V"));
      waves.push_back(99);  // no such waveform
      for (int i = 0; i < c.points; ++i) {
        const double x = 1e-5 * i;
        const double re[] = {x, std::sin(x * 1e5), std::exp(-x), -1}, im[] = {0, 0.5 * i, -1.0 / (i + 1), 0};
        const double* imaginary = c.isComplex ? im : nullptr;
        if (whole) api.NewChartPoint(window, chart, x, 0, 4, waves.data(), re, imaginary);
        else
          for (size_t k = 0; k < waves.size(); ++k)
            api.NewDataPoint(window, chart, waves[k], x, 0, re[k], imaginary ? im[k] : 0);
      }
      api.DataComplete(window, 0, "Transient Analysis");
      files[whole] = Read(base + c.file + ".csv") + Read(base + c.file + ".png");
      api.CloseDocument((base + ".sdf").c_str());
    }
    EXPECT_GT(files[0].size(), 100u);
    EXPECT_TRUE(files[0] == files[1]);
  }
}

// The CSV goes to a hidden file beside its name while the points come, whole
// rows at a time; a document closed before its data were complete (a run
// stopped) gets the rows every waveform reached, without the values of a
// point half sent.
TEST_F(PlotwellTest, StoppedRunLeavesTheCsvAtItsLastWholeRow) {
  const std::string sdf = dir + "/stop.sdf", csv = dir + "/stop_1_Transient_Analysis.csv";
  const int32_t window = api.OpenDocument(sdf.c_str());
  const int32_t chart = api.Chart_Create_2(window, "Transient Analysis", 0, 0, 1);
  std::vector<int32_t> waves;
  std::string lastRow = "1999";
  for (int n = 0; n < 20; ++n) {
    waves.push_back(api.NewWaveform(window, chart, ("n" + std::to_string(n)).c_str(), "", 0, 0, 0, "V"));
    lastRow += ",0.125";
  }
  const std::vector<double> values(waves.size(), 0.125);
  const int rows = 2000;
  for (int i = 0; i < rows; ++i) api.NewChartPoint(window, chart, i, 0, 20, waves.data(), values.data(), nullptr);
  api.NewDataPoint(window, chart, waves[0], rows, 0, 1, 0);

  std::vector<fs::path> streamed;
  for (const auto& entry : fs::directory_iterator(dir)) streamed.push_back(entry.path());
  ASSERT_EQ(streamed.size(), 1u);  // the final name comes when the file is done
  EXPECT_EQ(streamed[0].filename().string().rfind(".stop_1_Transient_Analysis.csv.", 0), 0u) << streamed[0];
  const std::string sofar = Read(streamed[0].string());
  ASSERT_GT(sofar.size(), 64u * 1024);
  EXPECT_EQ(sofar.back(), '\n');

  api.CloseDocument(sdf.c_str());
  const std::string written = Read(csv);
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), rows + 1);
  EXPECT_EQ(written.substr(written.rfind('\n', written.size() - 2) + 1), lastRow + "\n");
  EXPECT_EQ(written.substr(0, sofar.size()), sofar);
  EXPECT_FALSE(fs::exists(streamed[0]));
}

// A chart of many waveforms has its rows turned into text on a thread of
// their own: the file, whether the data came complete or the run stopped
// with a point half sent, holds every whole row with each value reading
// back to the double sent, in order.
TEST_F(PlotwellTest, WideRowsGiveEveryValueBackInOrderCompleteOrStopped) {
  constexpr int kWaves = 150, kRows = 700;
  for (const bool complete : {true, false}) {
    SCOPED_TRACE(complete ? "complete" : "stopped");
    const std::string base = dir + (complete ? "/wide" : "/halted");
    const int32_t window = api.OpenDocument((base + ".sdf").c_str());
    const int32_t chart = api.Chart_Create_2(window, "Transient Analysis", 0, 0, 1);
    std::vector<int32_t> waves;
    for (int n = 0; n < kWaves; ++n)
      waves.push_back(api.NewWaveform(window, chart, ("n" + std::to_string(n)).c_str(), "", 0, 0, 0, "V"));
    auto value = [](int row, int wave) { return std::sin(0.37 * row + wave) * std::pow(10.0, (wave % 40) - 20); };
    std::vector<double> values(kWaves);
    for (int i = 0; i < kRows; ++i) {
      for (int n = 0; n < kWaves; ++n) values[n] = value(i, n);
      api.NewChartPoint(window, chart, 1e-9 * i, 0, kWaves, waves.data(), values.data(), nullptr);
    }
    api.NewDataPoint(window, chart, waves[0], 1e-9 * kRows, 0, 1, 0);  // half a point
    if (complete) {
      for (int n = 1; n < kWaves; ++n) api.NewDataPoint(window, chart, waves[n], 1e-9 * kRows, 0, 1, 0);
      api.DataComplete(window, 0, "Transient Analysis");
    }
    api.CloseDocument((base + ".sdf").c_str());

    std::istringstream csv(Read(base + "_1_Transient_Analysis.csv"));
    std::string line;
    ASSERT_TRUE(std::getline(csv, line));
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), kWaves);
    int rows = 0;
    for (; std::getline(csv, line); ++rows) {
      std::vector<double> cells;
      for (size_t at = 0; at <= line.size();) {
        const size_t end = std::min(line.find(',', at), line.size());
        double cell = NAN;
        EXPECT_EQ(std::from_chars(line.data() + at, line.data() + end, cell).ptr, line.data() + end) << line;
        cells.push_back(cell);
        at = end + 1;
      }
      ASSERT_EQ(cells.size(), kWaves + 1u) << "row " << rows;
      EXPECT_EQ(cells[0], 1e-9 * rows);
      for (int n = 0; n < kWaves; ++n)
        if (rows < kRows) ASSERT_EQ(cells[n + 1], value(rows, n)) << "row " << rows << " wave " << n;
        else ASSERT_EQ(cells[n + 1], 1);
    }
    EXPECT_EQ(rows, complete ? kRows + 1 : kRows);
  }
}

// A transient chart of waves waveforms, rows points each, value(row, wave)
// at each, in window: the chart's id.
int32_t WideChart(const TViewerApi& api, int32_t window, int waves, int rows,
                  const std::function<double(int, int)>& value) {
  const int32_t chart = api.Chart_Create_2(window, "Transient Analysis", 0, 0, 1);
  std::vector<int32_t> ids;
  for (int n = 0; n < waves; ++n)
    ids.push_back(api.NewWaveform(window, chart, ("n" + std::to_string(n)).c_str(), "", 0, 0, 0, "V"));
  std::vector<double> values(waves);
  for (int i = 0; i < rows; ++i) {
    for (int n = 0; n < waves; ++n) values[n] = value(i, n);
    api.NewChartPoint(window, chart, i, 0, waves, ids.data(), values.data(), nullptr);
  }
  return chart;
}

// The names in folder, in order.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A wide chart's second run replaces the first's files, which the stream's
// thread held open while they were replaced: the files hold the second
// run's rows, and nothing else is left in the folder.
TEST_F(PlotwellTest, WideChartRunAgainReplacesItsFiles) {
  const std::string base = dir + "/again";
  for (const double scale : {1.0, 2.0}) {
    const int32_t window = api.OpenDocument((base + ".sdf").c_str());
    WideChart(api, window, 100, 50, [scale](int row, int wave) { return scale * (row + wave); });
    api.DataComplete(window, 0, "Transient Analysis");
    api.CloseDocument((base + ".sdf").c_str());
  }
  std::istringstream csv(Read(base + "_1_Transient_Analysis.csv"));
  std::string line;
  ASSERT_TRUE(std::getline(csv, line));
  ASSERT_TRUE(std::getline(csv, line));
  EXPECT_EQ(line.substr(0, 8), "0,0,2,4,");
  EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"again_1_Transient_Analysis.csv", "again_1_Transient_Analysis.png"}));
}

// A wide chart whose last rows cannot be written (the file may grow no
// further) is reported, and its temporary file goes at once, not only when
// the viewer goes: a batch run ends without that.
TEST_F(PlotwellTest, WideChartWhoseLastRowsFailLeavesNoTemporary) {
  const std::string sdf = dir + "/full.sdf";
  const int32_t window = api.OpenDocument(sdf.c_str());
  WideChart(api, window, 100, 301, [](int row, int wave) { return 0.25 * row + wave; });
  struct rlimit was {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
  const auto lastSignal = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit full = was;
  full.rlim_cur = 1;  // no file grows from here
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  api.DataComplete(window, 0, "Transient Analysis");
  setrlimit(RLIMIT_FSIZE, &was);
  std::signal(SIGXFSZ, lastSignal);
  EXPECT_EQ(NamesIn(dir), std::vector<std::string>{});
  api.CloseDocument(sdf.c_str());
}

}  // namespace
