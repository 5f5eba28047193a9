// The preview on screen, in process: the control's circuit list and runs,
// what it paints, the options menu, the circuit preferences and the view's
// entries through the server module.
#include <algorithm>

#include "Menus.h"
#include "PainterFixture.h"
#include "SimModelPainterView.h"
#include "SimModelServer.h"
#include "WinGdi.h"

namespace {
class PainterControl : public MetafilePainter {
protected:
  void SetUp() override {
    MetafilePainter::SetUp();
    form_ = std::make_unique<TSimModelPainterForm>(nullptr);
    form_->SetBounds(0, 0, 400, 280);
  }
  void TearDown() override {
    form_.reset();
    MetafilePainter::TearDown();
  }
  TSimModelPainterControl& Painter() { return *form_->Painter(); }
  // Rows and columns of the client that hold something other than the window colour.
  struct TInk {
    int left = -1, right = -1;
    std::vector<int> rows;
  };
  TInk PaintedInk() {
    TSimModelPainterControl& p = Painter();
    TBitmap picture;
    picture.SetSize(p.ClientWidth(), p.ClientHeight());
    p.PaintTo(picture.Canvas()->Handle(), 0, 0);
    const COLORREF window = ColorToRGB(clWindow);
    TInk ink;
    for (int y = 0; y < p.ClientHeight(); ++y) {
      bool any = false;
      for (int x = 0; x < p.ClientWidth(); ++x)
        if (GetPixel(picture.Canvas()->Handle(), x, y) != window) {
          any = true;
          ink.left = ink.left < 0 ? x : std::min(ink.left, x);
          ink.right = std::max(ink.right, x);
        }
      if (any) ink.rows.push_back(y);
    }
    return ink;
  }
  std::vector<std::string> MenuCaptions() {
    form_->BuildOptionsMenu();
    std::vector<std::string> captions;
    TMenuItem* items = form_->OptionsMenu()->Items();
    for (int i = 0; i < items->Count(); ++i)
      captions.push_back(items->Items(i)->Caption + (items->Items(i)->Checked ? " *" : ""));
    return captions;
  }
  std::unique_ptr<TSimModelPainterForm> form_;
};
}  // namespace

// The component fits all three circuits; the first runs and its chart is
// kept. An index past the list answers the last and changes nothing; a
// failing run shows its message and closes its document; a new subject keeps
// the circuit of the same name.
TEST_F(PainterControl, CircuitIndexRunsAndKeepsTheChoice) {
  TSimModelPainterControl& p = Painter();
  p.SetComponent(component_.Get(), implementation_.Get());
  ASSERT_EQ(p.CircuitCount(), 3);
  EXPECT_EQ(p.CurrentIndex(), 0);
  EXPECT_EQ(p.Message(), "");
  ASSERT_NE(p.ChartCollection(), nullptr);
  IPlotwellChartCollection* shown = p.ChartCollection();

  const struct { int index, answer, current; } cases[] = {{5, 2, 0}, {-2, -2, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(p.SetCurrentCircuitIndex(c.index), c.answer) << c.index;
    EXPECT_EQ(p.CurrentIndex(), c.current) << c.index;
    EXPECT_EQ(p.ChartCollection(), shown) << c.index;
  }

  client_.documents.clear();
  EXPECT_EQ(p.SetCurrentCircuitIndex(1), 1);
  EXPECT_EQ(p.Message(), "Pellar could not open the netlist file");
  EXPECT_EQ(p.ChartCollection(), nullptr);
  EXPECT_EQ(p.SimDataDocument(), nullptr);
  // The chart's document goes first; the failed run's is opened and closed.
  ASSERT_EQ(client_.documents.size(), 3u);
  EXPECT_EQ(client_.documents[0].substr(0, 6), "close ");
  EXPECT_EQ(client_.documents[1].substr(0, 5), "open ");
  EXPECT_EQ(client_.documents[2], "close " + client_.documents[1].substr(5));

  p.SetComponent(component_.Get(), implementation_.Get());
  EXPECT_EQ(p.CurrentIndex(), 1);
  EXPECT_EQ(p.CurrentCircuit()->Title, "Diode Broken");
}

// A chart covers the client (up to the chart's own margins); a message is
// two centred lines at their places.
TEST_F(PainterControl, PaintsTheChartOverTheClientOrTheMessageLines) {
  TSimModelPainterControl& p = Painter();
  p.SetComponent(component_.Get(), implementation_.Get());
  TInk chart = PaintedInk();
  EXPECT_LE(chart.left, p.ClientWidth() / 10);
  EXPECT_GE(chart.right, p.ClientWidth() * 8 / 10);
  ASSERT_FALSE(chart.rows.empty());
  EXPECT_LE(chart.rows.front(), p.ClientHeight() / 10);
  EXPECT_GE(chart.rows.back(), p.ClientHeight() * 8 / 10);

  p.SetModelFile("NOSUCH", (dir_ / "diode.mdl").string());
  EXPECT_EQ(p.CircuitCount(), 0);
  EXPECT_EQ(p.Message(), "No compatible circuits");
  TBitmap measure;
  measure.Canvas()->Font()->Assign(p.Font());
  const int th = measure.Canvas()->TextHeight("No compatible circuits"), h = p.ClientHeight();
  const int first = h / 2 - th - 3, second = first + th + 6;
  TInk text = PaintedInk();
  ASSERT_FALSE(text.rows.empty());
  for (int row : text.rows)
    EXPECT_TRUE((row >= first && row < first + th) || (row >= second && row < second + th)) << row;
  EXPECT_LT(text.rows.front(), first + th);
  EXPECT_GE(text.rows.back(), second);
}

// The menu as it opens: the actions, then the circuits as radio items; the
// view without circuit choice stops after the actions.
TEST_F(PainterControl, OptionsMenuListsTheActionsThenTheCircuits) {
  Painter().SetComponent(component_.Get(), implementation_.Get());
  EXPECT_EQ(MenuCaptions(), (std::vector<std::string>{"Refresh", "Open Sim Data File", "Fit Document", "Auto Fit", "-",
                                                      "Characteristic Circuits...", "-", "Diode IV *", "Diode Broken",
                                                      "Diode Missing"}));
  TMenuItem* items = form_->OptionsMenu()->Items();
  EXPECT_TRUE(items->Items(1)->Enabled);
  EXPECT_TRUE(items->Items(9)->RadioItem);
  items->Items(8)->Click();
  EXPECT_EQ(Painter().CurrentIndex(), 1);
  items = (form_->BuildOptionsMenu(), form_->OptionsMenu()->Items());
  EXPECT_FALSE(items->Items(1)->Enabled);  // the failed run left no document
  EXPECT_TRUE(items->Items(8)->Checked);

  Painter().ShowCircuitChoice = false;
  EXPECT_EQ(MenuCaptions(),
            (std::vector<std::string>{"Refresh", "Open Sim Data File", "Fit Document", "Auto Fit", "-"}));
}

// The preferences free the current circuit while they are open: the list is
// rebuilt by title afterwards, the freed one never read; a title that stays
// stays current.
TEST_F(PainterControl, ManageCircuitsMatchesTheTitleAfterTheDialog) {
  auto& manager = GetCharacteristicCircuitManager();
  TSimModelPainterControl& p = Painter();
  p.SetComponent(component_.Get(), implementation_.Get());
  p.SetCurrentCircuitIndex(2);
  std::vector<std::string> processes;
  client_.runProcess = [&](const std::string& process) {
    processes.push_back(process);
    manager.Remove(manager.Items(0));  // "Diode IV" goes; the current one stays
  };
  p.ManageCircuits();
  ASSERT_EQ(processes, std::vector<std::string>{"Client:SetupPreferences"});
  ASSERT_EQ(p.CircuitCount(), 2);
  EXPECT_EQ(p.CurrentCircuit()->Title, "Diode Missing");

  client_.runProcess = [&](const std::string&) { manager.Remove(manager.Items(1)); };  // the current one
  p.ManageCircuits();
  ASSERT_EQ(p.CircuitCount(), 1);
  EXPECT_EQ(p.CurrentIndex(), 0);
  EXPECT_EQ(p.CurrentCircuit()->Title, "Diode Broken");
  client_.runProcess = nullptr;
}

// The server module's view entries: a painter view takes the model file; a
// view that is none answers E_NOINTERFACE with ok false.
TEST_F(PainterControl, ServerViewEntriesNeedAPainterView) {
  TIntf<TSimModelPainterView> view(new TSimModelPainterView);
  IExternalForm* asForm = view.Get();
  TSimModelServer server(*asForm);
  EXPECT_EQ(server.SetPainterViewModelFile(asForm, u"D1N4148", Utf8ToWide((dir_ / "diode.mdl").string())), S_OK);
  int32_t count = 0;
  view->CircuitCount(count);
  EXPECT_EQ(count, 3);
  int32_t answer = 0;
  EXPECT_EQ(view->SetCurrentCircuitIndex(5, answer), S_OK);
  EXPECT_EQ(answer, 2);

  TIntf<IInterface> notAView(new PainterDocument(u"x.sdf"));
  bool ok = true;
  EXPECT_EQ(server.SetPainterViewModelFile(notAView.Get(), u"D1N4148", u"diode.mdl"), E_NOINTERFACE);
  EXPECT_EQ(server.SetPainterViewModel(notAView.Get(), nullptr, ok), E_NOINTERFACE);
  EXPECT_FALSE(ok);
  ok = true;
  EXPECT_EQ(server.SetPainterViewComponent(notAView.Get(), component_.Get(), implementation_.Get(), ok), E_NOINTERFACE);
  EXPECT_FALSE(ok);
  ok = false;
  EXPECT_EQ(server.SetPainterViewComponent(asForm, component_.Get(), implementation_.Get(), ok), S_OK);
  EXPECT_TRUE(ok);
}

// While the view's run pumps the host's messages, a new subject is ignored;
// while another simulation runs, the preview is refused.
TEST_F(PainterControl, BusyViewAndRunningSimulationRefuseThePreview) {
  TIntf<TSimModelPainterView> view(new TSimModelPainterView);
  int reentered = 0;
  client_.duringRun = [&] {
    ++reentered;
    EXPECT_TRUE(view->Busy());
    EXPECT_EQ(view->SetModelFile(u"NOSUCH", u"none.mdl"), S_OK);
  };
  EXPECT_EQ(view->SetComponent(component_.Get(), implementation_.Get()), S_OK);
  client_.duringRun = nullptr;
  EXPECT_EQ(reentered, 1);
  EXPECT_FALSE(view->Busy());
  EXPECT_EQ(view->Painter().CircuitCount(), 3);
  EXPECT_NE(view->Painter().ChartCollection(), nullptr);

  RunFlags().IsSimulationRunning = true;
  view->Painter().RefreshPreview();
  RunFlags().IsSimulationRunning = false;
  EXPECT_EQ(view->Painter().Message(), "A simulation is running");
  EXPECT_EQ(view->Painter().ChartCollection(), nullptr);
}
