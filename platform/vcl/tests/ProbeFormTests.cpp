/*
 * Tests form streaming from both ends. One test decodes two embedded resources into comparable
 * lines and then compares their raw bytes; another builds a form and checks the links, nesting,
 * focus and layout that result; the last writes small streams in memory, varying a single
 * reference, and reads them back. The stream walker and the resource helpers serve the first test,
 * the stream writer serves the last. The form has to be shown and its messages handled before
 * focus can be checked.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "ComCtrls.h"
#include "FormStreams.h"
#include "Forms.h"
#include "Menus.h"
#include "ResourceStreams.h"
#include "ScriptProbeForm.h"
#include "StdCtrls.h"
#include "WinPaint.h"

namespace {
// res/script_probe.bin, the RCDATA resource SCRIPTPROBE, holds the probe
// form written byte by byte.

// A stream as the sequence of what it holds, one line per object, property
// and value, each value with its kind (so that an int8 and an int16 differ).
class TStreamWalk {
public:
  // The whole walk runs in the constructor, so lines is complete as soon as the object exists. The
  // signature has to be consumed before the root object can be read.
  explicit TStreamWalk(TStream& stream) : reader_(stream) {
    reader_.ReadSignature();
    Object();
  }
  std::vector<std::string> lines;

private:
  // Reads one object and, by calling itself, the objects nested in it. The order is the stream's:
  // optional flags, class, name, properties up to a list end, children up to a second list end.
  // One read out of turn would misread everything after it.
  void Object() {
    std::string prefix;
    // A flags byte has its upper four bits set, so peeking is enough to recognise it; 0xF4 would
    // give flags 4. Any other byte already belongs to the class name and must stay unread.
    if ((reader_.NextValue() & 0xF0) == 0xF0) {
      int flags = reader_.ReadValue() & 0x0F;
      prefix = "flags " + std::to_string(flags) + " ";
      if (flags & ffChildPos) prefix += "at " + std::to_string(reader_.ReadInteger()) + " ";
    }
    std::string className = reader_.ReadStr();
    lines.push_back(prefix + "object " + reader_.ReadStr() + ": " + className);
    while (!reader_.EndOfList()) {
      // The name is read in a statement of its own because the operands of + have no fixed
      // evaluation order; in one expression the value might be read first.
      std::string name = reader_.ReadStr();
      lines.push_back("  " + name + " = " + Value());
    }
    reader_.ReadListEnd();
    while (!reader_.EndOfList()) Object();
    reader_.ReadListEnd();
    lines.push_back("end");
  }
  // Peeks at the kind, then lets the matching read consume kind and value together. A list calls
  // this again for each item, so a list of 5 and 7 gives "kind L ( kind K 5 kind K 7 )", with L
  // and K the numbers of the kinds.
  std::string Value() {
    TValueType type = reader_.NextValue();
    std::string kind = "kind " + std::to_string(int(type)) + " ";
    switch (type) {
      case vaList: {
        reader_.ReadListBegin();
        std::string items;
        while (!reader_.EndOfList()) items += " " + Value();
        reader_.ReadListEnd();
        return kind + "(" + items + " )";
      }
      case vaInt8:
      case vaInt16:
      case vaInt32:
      case vaInt64: return kind + std::to_string(reader_.ReadInt64());
      case vaString:
      case vaLString:
      case vaWString:
      case vaUTF8String: return kind + "'" + reader_.ReadString() + "'";
      case vaIdent:
      case vaFalse:
      case vaTrue:
      case vaNil: return kind + reader_.ReadIdent();
      // Other kinds leave just their number in the line, so a difference in such a value shows in
      // the byte comparison and not in the walk.
      default: reader_.SkipValue(); return kind;
    }
  }
  TReader reader_;
};

std::vector<std::string> Walk(const char* resource) {
  TResourceStream stream(HInstance(), resource, RT_RCDATA);
  return TStreamWalk(stream).lines;
}
std::vector<uint8_t> Bytes(const char* resource) {
  TResourceStream stream(HInstance(), resource, RT_RCDATA);
  std::vector<uint8_t> bytes(size_t(stream.Size()));
  stream.ReadBuffer(bytes.data(), int64_t(bytes.size()));
  return bytes;
}
}  // namespace

TEST(ProbeFormTest, TheConvertedTextDefinitionIsTheHandWrittenStream) {
  std::vector<std::string> converted = Walk("TPROBEFORM"), fixture = Walk("SCRIPTPROBE");
  // Two empty walks would compare equal, hence the lower bound on the fixture's length.
  ASSERT_GT(fixture.size(), 60u);
  // Runs to the longer of the two, with "(none)" for a missing line, so that a surplus line on
  // either side fails as well.
  for (size_t i = 0; i < std::max(converted.size(), fixture.size()); ++i)
    ASSERT_EQ(i < converted.size() ? converted[i] : "(none)", i < fixture.size() ? fixture[i] : "(none)")
        << "line " << i;
  EXPECT_EQ(Bytes("TPROBEFORM"), Bytes("SCRIPTPROBE"));
}

TEST(ProbeFormTest, ReadingResolvesTheComponentsPropertiesName) {
  std::unique_ptr<TProbeForm> form(new TProbeForm(nullptr));
  ASSERT_TRUE(form->read);
  auto* label = form->Find<TLabel>("Label1");
  auto* edit = form->Find<TEdit>("Edit1");
  auto* menu = form->Find<TPopupMenu>("PopupMenu1");
  auto* page = form->Find<TPageControl>("Page");
  auto* one = form->Find<TTabSheet>("TabOne");
  auto* two = form->Find<TTabSheet>("TabTwo");
  ASSERT_TRUE(label && edit && menu && page && one && two);
  EXPECT_EQ(label->FocusControl, edit);
  EXPECT_EQ(form->PopupMenu(), menu);
  EXPECT_EQ(form->ActiveControl(), edit);
  EXPECT_EQ(page->ActivePage(), one);

  // Nested sheets are the control's pages in their order, their labels on them;
  // nested items are the menu's.
  ASSERT_EQ(page->PageCount(), 2);
  EXPECT_EQ(page->Pages(0), one);
  EXPECT_EQ(page->Pages(1), two);
  EXPECT_EQ(one->Caption(), "One");
  EXPECT_EQ(form->Find<TLabel>("LabelTwo")->Parent(), two);
  EXPECT_TRUE(one->Visible());
  EXPECT_FALSE(two->Visible());
  ASSERT_EQ(menu->Items()->Count(), 1);
  EXPECT_EQ(menu->Items()->Items(0), form->Find<TMenuItem>("ClearItem"));
  // The text goes in first so that an empty edit afterwards proves the item's click handler ran.
  form->Find<TEdit>("Edit1")->SetText("12.5");
  form->Find<TMenuItem>("ClearItem")->Click();
  EXPECT_EQ(form->Find<TEdit>("Edit1")->Text(), "");
  EXPECT_EQ(menu->Items()->Items(0)->Caption, "Clear");
  auto* list = form->Find<TListBox>("List1");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Items()->Count(), 3);
  EXPECT_EQ(form->Find<TButton>("Button_Cancel")->ModalResult, mrCancel);
  EXPECT_EQ(form->ClientWidth(), 320);
  EXPECT_EQ(form->ClientHeight(), 220);

  // The streamed active control takes the focus when the form shows.
  form->Show();
  Application().ProcessMessages();
  EXPECT_TRUE(edit->Focused());
  const std::string png = (std::filesystem::current_path() / "vcl_probe_form.png").string();
  EXPECT_TRUE(WriteWindowPng(form->Handle(), png.c_str()));

  // The layout: every control shown inside its parent's client area, apart from its
  // siblings (the label's caption included, at the default font).
  std::vector<TControl*> controls;
  for (int i = 0; i < form->ComponentCount(); ++i)
    if (auto* c = dynamic_cast<TControl*>(form->Components(i)); c && c->Visible()) controls.push_back(c);
  for (TControl* c : controls) {
    // Bounds are relative to the parent, so they compare directly with its client rectangle, and
    // below with those of siblings only.
    TRect client = c->Parent()->ClientRect(), r = c->BoundsRect();
    EXPECT_TRUE(r.left >= client.left && r.top >= client.top && r.right <= client.right && r.bottom <= client.bottom)
        << c->Name();
    for (TControl* other : controls) {
      TRect o = other->BoundsRect();
      // Two rectangles are apart if, on either axis, one ends at or before the other's start.
      // Right and bottom are exclusive, so spans 8 to 68 and 68 to 100 touch without overlapping.
      bool apart = r.right <= o.left || o.right <= r.left || r.bottom <= o.top || o.bottom <= r.top;
      if (other != c && other->Parent() == c->Parent()) {
        EXPECT_TRUE(apart) << c->Name() << " and " << other->Name();
      }
    }
  }
  form->Hide();
}

namespace {
// A root holding a label and an edit, the label's FocusControl given by body.
std::unique_ptr<TMemoryStream> LinkStream(const std::function<void(TWriter&)>& focusControl) {
  // A component is a header, its properties, a list end, its children and another list end, which
  // is why the label and the edit each close two lists. The callback must write exactly one value,
  // for the property name just written.
  auto stream = std::make_unique<TMemoryStream>();
  TWriter w(*stream);
  w.WriteSignature();
  w.BeginComponent("TForm", "Links");
  w.WriteListEnd();
  w.BeginComponent("TLabel", "Label1");
  w.WritePropName("FocusControl"), focusControl(w);
  w.WriteListEnd(), w.WriteListEnd();
  w.BeginComponent("TEdit", "Edit1");
  w.WriteListEnd(), w.WriteListEnd();
  w.WriteListEnd();
  // Reading starts at the current position, which writing has left at the end.
  stream->SetPosition(0);
  return stream;
}
}  // namespace

TEST(ProbeFormTest, ComponentNamesResolveWhenTheRootIsRead) {
  // The wrong-class case names a component that exists, so its failure comes from the type check
  // and not from the lookup.
  struct {
    const char* what;
    std::function<void(TWriter&)> value;
    const char* target;  // the component FocusControl names, or the read error
    bool fails;
  } cases[] = {
      {"a component read after it", [](TWriter& w) { w.WriteIdent("Edit1"); }, "Edit1", false},
      {"names ignore case", [](TWriter& w) { w.WriteIdent("EDIT1"); }, "Edit1", false},
      {"nil", [](TWriter& w) { w.WriteIdent("nil"); }, "", false},
      {"an unknown name", [](TWriter& w) { w.WriteIdent("Edit9"); },
       "Error reading Label1.FocusControl: Component 'Edit9' not found", true},
      {"a component of the wrong class", [](TWriter& w) { w.WriteIdent("Label1"); },
       "Error reading Label1.FocusControl: Invalid property value", true},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TForm> form(new TForm(nullptr));
    try {
      // Edit1 follows Label1 in the stream, so the reference cannot be settled while the label is
      // being read.
      ReadComponentFromStream(*LinkStream(c.value), form.get());
      EXPECT_FALSE(c.fails) << c.what;
      auto* label = dynamic_cast<TLabel*>(form->FindComponent("Label1"));
      ASSERT_TRUE(label) << c.what;
      EXPECT_EQ(label->FocusControl, form->FindComponent(c.target)) << c.what;
    } catch (const EReadError& e) {
      EXPECT_TRUE(c.fails) << c.what;
      EXPECT_STREQ(e.what(), c.target) << c.what;
    }
  }
}
