#pragma once
// The model preview in process: a diode on a sheet run in its characteristic
// circuits by the test engine, whose chart reaches the viewer; the host
// client is a small fake that opens and closes the viewer's documents as the
// host does.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CharacteristicCircuits.h"
#include "ClientHolder.h"
#include "FakeHost.h"
#include "SchServer.h"
#include "SchTextObjects.h"
#include "SimCommands.h"

namespace fs = std::filesystem;

// The engine binding's two calls the fixture makes (Simulator.h), declared
// here so that the forms' headers, whose names clash with the engine's, can
// be included beside this one.
void BindEngineEntries();
void FreeEngineLibrary();

using TViewerDocument = int32_t (*)(const char*);
using TViewerClose = void (*)(const char*);

class PainterDocument : public FakeServerDocument<> {
public:
  explicit PainterDocument(WideString file) : FakeServerDocument(std::move(file), u"SimData") {}
};

// Opens and closes the viewer's window with each SimData document; runs
// the host's processes (the preference dialog) as the test says.
class PainterClient : public FakeClient, public IProcessLauncher {
public:
  std::function<void(const std::string& process)> runProcess;
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    if (out && iid == IProcessLauncher::IID) {
      *out = static_cast<IProcessLauncher*>(this);
      return S_OK;
    }
    return FakeClient::QueryInterface(iid, out);
  }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  HRESULT RunProcess(const char* process, char*, int32_t, IServerView*) override {
    if (runProcess) runProcess(process);
    return S_OK;
  }
  TViewerDocument open = nullptr;
  TViewerClose close = nullptr;
  std::vector<std::string> documents;
  // Runs while a run opens its document, as the host's messages would.
  std::function<void()> duringRun;
  HRESULT OpenDocument(const WideString&, const WideString& file, bool, IServerDocument** out) override {
    documents.push_back("open " + WideToUtf8(file));
    if (duringRun) duringRun();
    if (open) open(WideToUtf8(file).c_str());
    return ReturnIntf<IServerDocument>(TIntf<IServerDocument>(new PainterDocument(file)).Get(), out);
  }
  HRESULT CloseDocument(IServerDocument* document) override {
    WideString file;
    document->GetFileName(file);
    documents.push_back("close " + WideToUtf8(file));
    if (close) close(WideToUtf8(file).c_str());
    return S_OK;
  }
};

inline void* LoadPainterPeer(const char* file) {
  void* handle = dlopen((std::string(KESTRA_ENGINE_DIR "/") + file).c_str(), RTLD_NOW);
  EXPECT_NE(handle, nullptr) << dlerror();
  return handle;
}

inline const char* kPainterDiode =
    "Component\nDesignator=D5\nPin\nDesignator=1\nName=A\nPin\nDesignator=2\nName=K\n"
    "Implementation\nModelName=D1N4148\nModelType=SIM\nIsCurrent=True\nPortMap=(1:1),(2:2)\n"
    "DatafileLink0Entity=D1N4148\nDatafileLink0Location=diode.mdl\nDatafileLink0Kind=MDL\n"
    "Parameter\nName=Netlist\nText=@DESIGNATOR %1 %2 @MODEL\nParameter\nName=Spice Prefix\nText=D\n";

// Three circuits of the diode: the first draws a chart, the second fails in
// the engine, the third has no netlist.
class MetafilePainter : public ::testing::Test {
protected:
  static constexpr const char* kTitles[] = {"Diode IV", "Diode Broken", "Diode Missing"};
  static fs::path Deck(int i) { return dir_ / "diode" / ("c" + std::to_string(i) + ".nsx"); }
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("painter_" + std::to_string(getpid()));
    fs::create_directories(dir_ / "diode");
    std::ofstream(dir_ / "diode.mdl") << ".MODEL D1N4148 D(IS=2.52n RS=0.568)\n";
    const char* decks[] = {"*# chart DC Sweep\n", "*# status 9\n"};
    for (int i = 0; i < 2; ++i)
      std::ofstream(Deck(i)) << "Diode\n"
                             << decks[i] << "V1 1 0 DC 0\nD1 1 0 DMOD\n.DC V1 0 1 0.1\n.MODEL DMOD D\n.END\n";
    std::ofstream(dir_ / "a.SchDoc") << kPainterDiode;
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  // The manager lives for the process and tests remove circuits from it:
  // each test starts from the three circuits again.
  static void ResetCircuits() {
    auto& manager = GetCharacteristicCircuitManager();
    while (manager.Count() > 0) manager.Remove(manager.Items(0));
    for (int i = 0; i < 3; ++i) {
      auto circuit = std::make_unique<TCharacteristicCircuit>();
      circuit->Title = kTitles[i];
      circuit->NetlistFileName = Deck(i).string();
      circuit->ModelType = "D";
      circuit->ReplaceComponent = "D1";
      circuit->NetlistTemplate = "@DESIGNATOR %1 %2 @MODEL";
      circuit->NetlistPinMap.SetText("1:A:1|2:K:0");
      manager.Add(std::move(circuit));
    }
  }

  void SetUp() override {
    ResetCircuits();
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
    component_.Reset(), implementation_.Reset(), sheet_.Reset();
    FreeEngineLibrary();
    SetClient(nullptr);
    for (void* h : {viewer_, kestra_, workspace_}) dlclose(h);
    (void)engine_;
  }

  static fs::path dir_;
  PainterClient client_;
  TIntf<TSchServerModule> sch_{new TSchServerModule(&client_)};
  void *workspace_ = nullptr, *kestra_ = nullptr, *engine_ = nullptr, *viewer_ = nullptr;
  TIntf<ISch_Document> sheet_;
  TIntf<ISch_Component> component_;
  TIntf<ISch_Implementation> implementation_;
};
inline fs::path MetafilePainter::dir_;
