// Frames read their own definition; a form holds one as an inline entry.
#include <gtest/gtest.h>
#include "FormStreams.h"
#include "Forms.h"
#include "Frames.h"
#include "ResourceStreams.h"
#include "StdCtrls.h"

namespace {
// The constructor loads the definition, so the frame's components exist as soon as `new` returns,
// before a parent is set; a definition that isn't found raises instead of leaving an empty frame.
class TTestFrame : public TFrame {
public:
  explicit TTestFrame(TComponent* owner) : TFrame(owner) {
    if (!InitFrameComponent(this, HInstance())) throw EResNotFound("Resource TTESTFRAME not found");
  }
};
class TFrameHostForm : public TForm {
public:
  explicit TFrameHostForm(TComponent* owner) : TForm(owner) { InitInheritedComponent(this, HInstance()); }
};
// The static's initializer runs once per process, so every test can call this first and still pass
// when run alone or in another order.
void RegisterFrameClasses() {
  static bool done = [] {
    RegisterComponentClass("TTestFrame", [](TComponent* owner) { return new TTestFrame(owner); });
    return true;
  }();
  (void)done;
}
}  // namespace

TEST(Frames, AFrameReadsItsOwnDefinition) {
  RegisterFrameClasses();
  std::unique_ptr<TForm> form(new TForm(nullptr));
  // The form owns the frame and frees it, so the raw pointer must not be deleted here.
  auto* frame = new TTestFrame(form.get());
  frame->SetParent(form.get());
  auto* button = dynamic_cast<TButton*>(frame->FindComponent("Button_Frame"));
  ASSERT_NE(button, nullptr);
  // Owner and parent are both the frame, not the form, which is why the lookup goes through the
  // frame.
  EXPECT_EQ(button->Owner(), frame);
  EXPECT_EQ(button->Parent(), frame);
  EXPECT_EQ(button->Caption(), "Frame");
  EXPECT_EQ(frame->Width(), 200);
}

TEST(Frames, AnInlineEntryAdjustsTheFramesComponents) {
  RegisterFrameClasses();
  std::unique_ptr<TFrameHostForm> form(new TFrameHostForm(nullptr));
  auto* frame = dynamic_cast<TTestFrame*>(form->FindComponent("Frame_Inner"));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Owner(), form.get());
  EXPECT_EQ(frame->Parent(), form.get());
  EXPECT_EQ(frame->Left(), 20);
  EXPECT_EQ(frame->Top(), 30);
  EXPECT_EQ(frame->Width(), 200);  // from the frame's own definition
  // The frame's button is adjusted, not made twice; the added label is the frame's.
  EXPECT_EQ(form->FindComponent("Button_Frame"), nullptr);
  auto* button = dynamic_cast<TButton*>(frame->FindComponent("Button_Frame"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Caption(), "Changed");
  // Button_Frame plus Label_Added makes two; a button created again by the inline entry would make
  // three.
  EXPECT_EQ(frame->ComponentCount(), 2);
  auto* label = dynamic_cast<TLabel*>(frame->FindComponent("Label_Added"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Parent(), frame);
}

// Frames of one class under one owner: the later ones get names of their own.
TEST(Frames, FramesOfOneClassUnderOneOwnerAreNamedApart) {
  RegisterFrameClasses();
  std::unique_ptr<TForm> form(new TForm(nullptr));
  auto* first = new TTestFrame(form.get());
  auto* second = new TTestFrame(form.get());
  auto* third = new TTestFrame(form.get());
  EXPECT_EQ(form->FindComponent(first->Name()), first);
  // The suffix goes on the first frame's name: for a first name N the others are N_1 and N_2, not
  // N_1_1.
  EXPECT_EQ(second->Name(), first->Name() + "_1");
  EXPECT_EQ(third->Name(), first->Name() + "_2");
  // Button names need no suffix, because each frame owns its own button.
  EXPECT_NE(second->FindComponent("Button_Frame"), nullptr);
}
