// The metafile painter in process: a diode on a sheet run in its
// characteristic circuit by the test engine, whose chart reaches the viewer;
// the host client is a small fake that opens and closes the viewer's
// documents as the host does.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CharacteristicCircuits.h"
#include "ClientHolder.h"
#include "FakeHost.h"
#include "SchServer.h"
#include "SchTextObjects.h"
#include "SimCommands.h"
#include "SimModelMetafilePainter.h"
#include "SimModelReportInfo.h"
#include "Simulator.h"
#include "WinGdi.h"
#include "WinMetafile.h"

namespace fs = std::filesystem;

namespace {
using TViewerDocument = int32_t (*)(const char*);
using TViewerClose = void (*)(const char*);

// Stands for an opened document in what the fake client returns. It knows its file name and one
// fixed kind; the change, reload and save calls succeed without doing anything, and the server
// module it hands out is null.
class PainterDocument : public TInterfacedObject<IServerDocument> {
public:
  explicit PainterDocument(WideString file) : file_(std::move(file)) {}
  HRESULT GetFileName(WideString& f) override {
    f = file_;
    return S_OK;
  }
  HRESULT GetKind(WideString& k) override {
    k = u"SimData";
    return S_OK;
  }
  HRESULT GetServerModule(IServerModule** out) override { return ReturnIntf<IServerModule>(nullptr, out); }
  HRESULT TearDown() override { return S_OK; }
  HRESULT BeginExternalChange() override { return S_OK; }
  HRESULT EndExternalChange() override { return S_OK; }
  HRESULT Reload() override { return S_OK; }
  HRESULT GetModified(bool& m) override {
    m = false;
    return S_OK;
  }
  HRESULT SaveAs(const WideString&, const WideString&) override { return S_OK; }

private:
  WideString file_;
};

// Opens and closes the viewer's window with each SimData document.
class PainterClient : public FakeClient {
public:
  // Both entries stay null until SetUp looks them up in the viewer library. The client checks them
  // before each call, so without a viewer it still records the documents.
  TViewerDocument open = nullptr;
  TViewerClose close = nullptr;
  // One entry for each call, in call order, as "open <path>" or "close <path>". A test clears it
  // before a painting to see only what that painting did.
  std::vector<std::string> documents;
  HRESULT OpenDocument(const WideString& kind, const WideString& file, bool, IServerDocument** out) override {
    documents.push_back("open " + WideToUtf8(file));
    if (open) open(WideToUtf8(file).c_str());
    return ReturnIntf<IServerDocument>(TIntf<IServerDocument>(new PainterDocument(file)).Get(), out);
  }
  // The viewer closes by path, so the name is read back from the document. It is the same string
  // OpenDocument passed on, which lets the viewer find its window.
  HRESULT CloseDocument(IServerDocument* document) override {
    WideString file;
    document->GetFileName(file);
    documents.push_back("close " + WideToUtf8(file));
    if (close) close(WideToUtf8(file).c_str());
    return S_OK;
  }
};

// Uses EXPECT because the ASSERT macros cannot stand in a function that returns a value; a failed
// load is reported with the loader's text and comes back as null. RTLD_NOW makes an unresolved
// function fail here instead of at its first call.
void* LoadPainterPeer(const char* file) {
  void* handle = dlopen((std::string(KESTRA_ENGINE_DIR "/") + file).c_str(), RTLD_NOW);
  EXPECT_NE(handle, nullptr) << dlerror();
  return handle;
}

// One part, D5, with a single SIM implementation. Its model name must stay the one SetUp searches
// for and the one defined in diode.mdl, which lies beside the sheet.
const char* kPainterDiode =
    "Component\nDesignator=D5\nPin\nDesignator=1\nName=A\nPin\nDesignator=2\nName=K\n"
    "Implementation\nModelName=D1N4148\nModelType=SIM\nIsCurrent=True\nPortMap=(1:1),(2:2)\n"
    "DatafileLink0Entity=D1N4148\nDatafileLink0Location=diode.mdl\nDatafileLink0Kind=MDL\n"
    "Parameter\nName=Netlist\nText=@DESIGNATOR %1 %2 @MODEL\nParameter\nName=Spice Prefix\nText=D\n";

// Three circuits of the diode, in the process's manager once: the first
// draws a chart, the second fails in the engine, the third has no netlist.
class MetafilePainter : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The process id keeps test processes running at the same time out of each other's files.
    dir_ = fs::temp_directory_path() / ("painter_" + std::to_string(getpid()));
    fs::create_directories(dir_ / "diode");
    std::ofstream(dir_ / "diode.mdl") << ".MODEL D1N4148 D(IS=2.52n RS=0.568)\n";
    // The decks differ only in their "*#" line. The null entry writes no file, so the third
    // circuit names a netlist that does not exist.
    const char* decks[] = {"*# chart DC Sweep\n", "*# status 9\n", nullptr};
    const char* titles[] = {"Diode IV", "Diode Broken", "Diode Missing"};
    for (int i = 0; i < 3; ++i) {
      const fs::path deck = dir_ / "diode" / ("c" + std::to_string(i) + ".nsx");
      if (decks[i])
        std::ofstream(deck) << "Diode\n"
                            << decks[i] << "V1 1 0 DC 0\nD1 1 0 DMOD\n.DC V1 0 1 0.1\n.MODEL DMOD D\n.END\n";
      auto circuit = std::make_unique<TCharacteristicCircuit>();
      circuit->Title = titles[i];
      circuit->NetlistFileName = deck.string();
      circuit->ModelType = "D";
      // D1 must be the diode's name in the deck above. The pin map ends its two entries with 1 and
      // 0, the nodes of that D1 line.
      circuit->ReplaceComponent = "D1";
      circuit->NetlistTemplate = "@DESIGNATOR %1 %2 @MODEL";
      circuit->NetlistPinMap.SetText("1:A:1|2:K:0");
      GetCharacteristicCircuitManager().Add(std::move(circuit));
    }
    std::ofstream(dir_ / "a.SchDoc") << kPainterDiode;
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  void SetUp() override {
    client_.namedModule = sch_.Get();
    SetClient(&client_);
    workspace_ = LoadPainterPeer("Quaystone.so");
    kestra_ = LoadPainterPeer("Kestra.so");
    engine_ = LoadPainterPeer("Pellar.so");
    viewer_ = LoadPainterPeer("Plotwell.so");
    client_.open = reinterpret_cast<TViewerDocument>(dlsym(viewer_, "PlotwellHost_OpenDocument"));
    client_.close = reinterpret_cast<TViewerClose>(dlsym(viewer_, "PlotwellHost_CloseDocument"));
    BindEngineEntries();
    sheet_ = ReadSchDocument((dir_ / "a.SchDoc").string());
    TIntf<ISch_BasicContainer> child;
    ASSERT_EQ(sheet_->GetChild(0, child.Put()), S_OK);
    component_ = child.As<ISch_Component>();
    implementation_ = TCharacteristicCircuit::FindSimImplementation("D1N4148", component_.Get());
    ASSERT_TRUE(implementation_);
  }
  void TearDown() override {
    // The references to sheet objects go first, while the client and the loaded libraries are
    // still there.
    component_.Reset(), implementation_.Reset(), sheet_.Reset();
    FreeEngineLibrary();
    SetClient(nullptr);
    for (void* h : {viewer_, kestra_, workspace_}) dlclose(h);
    (void)engine_;
  }

  static fs::path dir_;
  PainterClient client_;
  // Declared after client_, so it is destroyed before the client whose address it holds.
  TIntf<TSchServerModule> sch_{new TSchServerModule(&client_)};
  void *workspace_ = nullptr, *kestra_ = nullptr, *engine_ = nullptr, *viewer_ = nullptr;
  TIntf<ISch_Document> sheet_;
  TIntf<ISch_Component> component_;
  TIntf<ISch_Implementation> implementation_;
};
fs::path MetafilePainter::dir_;

// Frame size, and whether every pixel of the picture has equal channels.
struct TPaintedPicture {
  ENHMETAHEADER header{};
  bool grey = true;
  int inkPixels = 0;  // clearly not white
};
// Replays the metafile into a bitmap and counts over its pixels. When the file cannot be opened
// the header stays zero, so the caller sees a size of 1 by 1 and no ink, and its checks fail too.
TPaintedPicture ReadPainted(const std::string& file) {
  TPaintedPicture p;
  const HENHMETAFILE m = GetEnhMetaFileA(file.c_str());
  EXPECT_NE(m, 0u) << file;
  if (!m) return p;
  GetEnhMetaFileHeader(m, sizeof p.header, &p.header);
  // The bounds include their last pixel: a right edge of 255 means a width of 256.
  const int w = p.header.rclBounds.right + 1, h = p.header.rclBounds.bottom + 1;
  BITMAPINFO info{};
  // The negative height puts the top row first, and 32 bits a pixel leave no padding between rows,
  // so the loop below can walk the bits as one array of w * h values.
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
    // White adds up to 765. Pure yellow, at 510, counts as ink, while a light grey of 200 in each
    // channel makes exactly 600 and does not.
    p.inkPixels += r + g + b < 600;
  }
  // The bitmap must leave the device context before it is deleted, and its bits are gone after
  // that, so the counting comes first.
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
  // The order matters: the failing circuit 1 expects to close the document that the chart of
  // circuit 0 left open just before it.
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
    // Only grey is checked; a picture asked for in colour may still hold nothing but grey pixels,
    // as a plain message can.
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
    // With "open" as the last entry, no close has followed it.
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
  // Valid circuits are 0 to 2, and so are the sizes, so each pair has one index just or well
  // outside. The refusal must come before a document is opened or the file is created.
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
