// Dragging between controls with injected mouse input, and the docking
// properties a stream stores.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ExtCtrls.h"
#include "FormStreams.h"
#include "Forms.h"
#include "VclTestSupport.h"
#include "WinInject.h"
#include "WinInput.h"

namespace {
// A form with a source panel at the left and a target panel at the right;
// the target accepts drops on its left half only.
struct TDragTestForm {
  TVirtualTime time;
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TPanel* source = new TPanel(form.get());
  TPanel* target = new TPanel(form.get());
  std::vector<std::string> heard;
  TDragTestForm() {
    form->SetBounds(100, 100, 320, 200);
    for (TPanel* p : {source, target}) p->SetParent(form.get());
    source->SetName("Source");
    target->SetName("Target");
    source->SetBounds(10, 10, 100, 100);
    target->SetBounds(150, 10, 100, 100);
    source->OnStartDrag = [this](TObject*, TDragObject*&) { heard.push_back("start"); };
    source->OnEndDrag = [this](TObject*, TObject* to, int x, int y) {
      heard.push_back("end " + (to ? dynamic_cast<TComponent*>(to)->Name() : std::string("nil")) + " " +
                      std::to_string(x) + "," + std::to_string(y));
    };
    source->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { heard.push_back("down"); };
    source->OnClick = [this](TObject*) { heard.push_back("click"); };
    target->OnDragOver = [this](TObject*, TObject* from, int x, int, TDragState state, bool& accept) {
      const char* names[] = {"enter", "leave", "move"};
      heard.push_back(std::string(names[state]) + (from == source ? "" : " ?"));
      accept = x < 50;
    };
    target->OnDragDrop = [this](TObject*, TObject* from, int x, int y) {
      heard.push_back("drop " + std::string(from == source ? "" : "? ") + std::to_string(x) + "," + std::to_string(y));
    };
    form->Show();
    Pump();
  }
  void Move(TControl* c, int x, int y) {
    InjectMouseMove(dynamic_cast<TWinControl*>(c)->Handle(), x, y);
    Pump();
  }
  void Button(bool down) {
    InjectButton(VK_LBUTTON, down);
    Pump();
  }
};

using TDragLog = std::vector<std::string>;

TEST(Drag, AnAutomaticControlDragsAtThePressAndDropsWhereTheTargetAccepts) {
  struct {
    int x;  // on the target, where the button is released
    TDragLog afterRelease;
    HCURSOR cursor;  // over that point
  } cases[] = {
      {20, {"start", "enter", "move", "drop 20,30", "end Target 20,30"}, CursorHandle(crDrag)},
      {80, {"start", "enter", "move", "leave", "end nil 0,0"}, CursorHandle(crNoDrop)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.x);
    TDragTestForm f;
    f.source->DragMode = dmAutomatic;
    f.Move(f.source, 40, 40);
    f.Button(true);
    EXPECT_TRUE(f.source->Dragging());
    EXPECT_EQ(f.heard, TDragLog{"start"});  // the press went to the drag, not to the control
    EXPECT_EQ(GetCapture(), f.source->Handle());
    f.Move(f.target, c.x, 30);
    f.Move(f.target, c.x, 30);
    EXPECT_EQ(GetCursor(), c.cursor);
    f.Button(false);
    EXPECT_EQ(f.heard, c.afterRelease);
    EXPECT_FALSE(f.source->Dragging());
    EXPECT_EQ(GetCapture(), HWND(0));
  }
}

TEST(Drag, BeginDragWaitsForTheThresholdAndEscapeCancels) {
  TDragTestForm f;
  f.source->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
    f.heard.push_back("down");
    f.source->BeginDrag(false);
  };
  // Pressed and released in place: a plain click, no drag at all.
  f.Move(f.source, 40, 40);
  f.Button(true);
  f.Button(false);
  EXPECT_EQ(f.heard, (TDragLog{"down", "click"}));
  // Within the threshold nothing starts; past it the drag does.
  f.heard.clear();
  InjectAdvanceClock(1000);
  f.Button(true);
  f.Move(f.source, 40 + kDefaultDragThreshold, 40);
  EXPECT_FALSE(f.source->Dragging());
  f.Move(f.source, 41 + kDefaultDragThreshold, 40);
  EXPECT_TRUE(f.source->Dragging());
  f.Move(f.target, 10, 10);
  InjectKeyStroke(VK_ESCAPE);
  Pump();
  EXPECT_EQ(f.heard, (TDragLog{"down", "start", "enter", "leave", "end nil 0,0"}));
  EXPECT_FALSE(f.source->Dragging());
  // The release after the cancel is the control's own again.
  f.heard.clear();
  f.Button(false);
  EXPECT_EQ(f.heard, TDragLog{});
}

TEST(Drag, DraggingAndDockingPropertiesAreReadFromAStream) {
  TMemoryStream stream;
  TWriter w(stream);
  w.WriteSignature();
  w.BeginComponent("TForm", "Docks");
  w.WriteListEnd();
  w.BeginComponent("TPanel", "Bay");
  w.WritePropName("DragMode"), w.WriteIdent("dmAutomatic");
  w.WritePropName("DragKind"), w.WriteIdent("dkDock");
  w.WritePropName("DragCursor"), w.WriteIdent("crHandPoint");
  w.WritePropName("DockSite"), w.WriteBoolean(true);
  w.WriteListEnd(), w.WriteListEnd();
  w.WriteListEnd();
  stream.SetPosition(0);
  std::unique_ptr<TForm> form(new TForm(nullptr));
  ReadComponentFromStream(stream, form.get());
  auto* bay = dynamic_cast<TPanel*>(form->FindComponent("Bay"));
  ASSERT_TRUE(bay);
  EXPECT_EQ(bay->DragMode, dmAutomatic);
  EXPECT_EQ(bay->DragKind, dkDock);
  EXPECT_EQ(bay->DragCursor, crHandPoint);
  EXPECT_TRUE(bay->DockSite);
  std::string text;
  ASSERT_TRUE(PublishedPropertyText(bay, "DragKind", text));
  EXPECT_EQ(text, "dkDock");
  // Docking is not built: a press on a docking control starts nothing.
  TVirtualTime time;
  bay->SetParent(form.get());
  bay->SetBounds(0, 0, 50, 50);
  form->Show();
  Pump();
  InjectClick(bay->Handle(), 10, 10);
  Pump();
  EXPECT_FALSE(bay->Dragging());
  EXPECT_EQ(GetCapture(), HWND(0));
}
}  // namespace
