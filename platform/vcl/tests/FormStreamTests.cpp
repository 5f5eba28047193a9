/*
 * Writes form definitions in the binary stream format and reads them into live forms, checking the
 * properties, parents, events and errors that result. A definition is built in memory with a
 * TWriter, rewound and passed to ReadComponentFromStream, or it comes from the module's resources.
 * Handlers are found by name in method tables registered during static initialization, so the
 * registrations must have run before a form is read. The string and insert hooks are global: a
 * test that sets one must take it off again, or later reads would go through it.
 */
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "ExtCtrls.h"
#include "FormStreams.h"
#include "Forms.h"
#include "ResourceStreams.h"
#include "StdCtrls.h"
#include "VclTestSupport.h"
#include "WinClock.h"
#include "WinInject.h"

namespace {
// Writes a root form definition whose body is given, signature first.
std::unique_ptr<TMemoryStream> FormStream(const std::function<void(TWriter&)>& body) {
  auto stream = std::make_unique<TMemoryStream>();
  TWriter w(*stream);
  w.WriteSignature();
  // Only the root's header is written here. The body has to close the root's property list and
  // then its list of children, one WriteListEnd each; the bodies that stop early are meant to
  // fail.
  w.BeginComponent("TForm", "Settings");
  body(w);
  stream->SetPosition(0);
  return stream;
}

void SettingsForm(TWriter& w) {
  w.WritePropName("Caption"), w.WriteString("Settings");
  w.WritePropName("BorderStyle"), w.WriteIdent("bsDialog");
  w.WritePropName("ClientWidth"), w.WriteInteger(320);
  w.WritePropName("Font.Style"), w.WriteSet({"fsBold"});
  w.WriteListEnd();
  w.BeginComponent("TLabel", "ValueLabel");
  w.WritePropName("Left"), w.WriteInteger(8);
  w.WritePropName("Top"), w.WriteInteger(12);
  w.WritePropName("Caption"), w.WriteString("&Value:");
  // The first end closes the label's properties, the second its empty list of children. Without
  // the second, the next component would be read as the label's child.
  w.WriteListEnd(), w.WriteListEnd();
  w.BeginComponent("TEdit", "ValueEdit");
  w.WritePropName("Left"), w.WriteInteger(64);
  w.WritePropName("Top"), w.WriteInteger(8);
  w.WritePropName("Width"), w.WriteInteger(300);  // two-byte integer
  w.WritePropName("Height"), w.WriteInteger(21);
  // A short string has a single length byte and so holds at most 255 characters; 300 need the kind
  // with a four-byte length.
  w.WritePropName("Text"), w.WriteString(std::string(300, 'x'));  // long string
  w.WritePropName("TabOrder"), w.WriteInteger(0);
  w.WriteListEnd(), w.WriteListEnd();
  w.BeginComponent("TButton", "OkButton");
  w.WritePropName("Caption"), w.WriteString("OK");
  w.WritePropName("Default"), w.WriteBoolean(true);
  w.WritePropName("ModalResult"), w.WriteIdent("mrOk");
  w.WriteListEnd(), w.WriteListEnd();
  w.WriteListEnd();
}

// A form class publishing its handlers, as a module's form registers them;
// the derived class adds its own and keeps the base's.
class TEventsForm : public TForm {
public:
  using TForm::TForm;
  std::vector<std::string> calls;
  void OkClick(TObject* sender) { calls.push_back("OkClick " + dynamic_cast<TComponent*>(sender)->Name()); }
  void ValueChange(TObject*) { calls.push_back("ValueChange"); }
  void ValueKeyDown(TObject*, WORD& key, TShiftState) { calls.push_back("ValueKeyDown " + std::to_string(key)); }
  void FormCloseQuery(TObject*, bool& canClose) { canClose = false; }
  void Tick(TObject*) { calls.push_back("Tick"); }
};
class TDerivedEventsForm : public TEventsForm {
public:
  using TEventsForm::TEventsForm;
  void CancelClick(TObject*) { calls.push_back("CancelClick"); }
};
// The flag exists to run the registration while statics are initialized, before the tests start;
// the test that relies on it asserts it first.
const bool kMethodsRegistered = [] {
  RegisterMethodTable(
      {IsInstanceOf<TEventsForm>,
       {PublishedMethod("OkClick", &TEventsForm::OkClick), PublishedMethod("ValueChange", &TEventsForm::ValueChange),
        PublishedMethod("ValueKeyDown", &TEventsForm::ValueKeyDown),
        PublishedMethod("FormCloseQuery", &TEventsForm::FormCloseQuery), PublishedMethod("Tick", &TEventsForm::Tick)}});
  // Only the added method is listed. A derived form is also an instance of the base, so both
  // tables apply to it and OkClick is still found.
  RegisterMethodTable(
      {IsInstanceOf<TDerivedEventsForm>, {PublishedMethod("CancelClick", &TDerivedEventsForm::CancelClick)}});
  return true;
}();

// Writes one child of the root: class, name and its properties.
void Child(TWriter& w, const char* className, const char* name, const std::function<void(TWriter&)>& properties) {
  w.BeginComponent(className, name);
  properties(w);
  w.WriteListEnd(), w.WriteListEnd();
}

// A form designed as a definition the module embeds (res/probe_dialog.form,
// the RCDATA resource TPROBEDIALOG):
//   ProbeDialog: TProbeDialog  'Probe', bsDialog, client 240 x 100, OnCreate = FormCreate
//     ValueLabel: TLabel   at 8, 12: '&Value:'
//     ValueEdit: TEdit     at 64, 8, 120 x 21: '12.5', TabOrder 0
//     OkButton: TButton    at 80, 64, 75 x 25: 'OK', Default, mrOk, TabOrder 1, OnClick = OkButtonClick
class TProbeDialog : public TForm {
public:
  // The read happens in the constructor's body, after the members have their initial values;
  // FormCreate runs during it, and a later initializer would wipe its count. By then the object is
  // a TProbeDialog, as IsInstanceOf in the method table requires.
  explicit TProbeDialog(TComponent* owner) : TForm(owner) { read = InitInheritedComponent(this, HInstance()); }
  bool read = false;
  int created = 0, clicks = 0;
  void FormCreate(TObject*) { ++created; }
  void OkButtonClick(TObject*) { ++clicks; }
};
const bool kProbeDialogRegistered = [] {
  RegisterMethodTable({IsInstanceOf<TProbeDialog>,
                       {PublishedMethod("FormCreate", &TProbeDialog::FormCreate),
                        PublishedMethod("OkButtonClick", &TProbeDialog::OkButtonClick)}});
  return true;
}();

// Installs a global hook for its lifetime. The lambda holds this, so the destructor must remove it
// before the record goes.
struct TReadStrings {
  std::vector<std::pair<std::string, std::string>> seen;  // property, text
  TReadStrings() {
    SetReadStringHook([this](TReader& reader, const std::function<std::string()>& read) {
      std::string text = read();
      seen.emplace_back(reader.Component()->Name() + "." + reader.PropName(), text);
      // Only captions are changed, so a test can tell that the returned text is what gets stored:
      // OK becomes [OK], while the Text of an edit stays as read.
      return reader.PropName() == "Caption" ? "[" + text + "]" : text;
    });
  }
  ~TReadStrings() { SetReadStringHook(nullptr); }
};
}  // namespace

TEST(FormStreamTest, ReadsControlsIntoTheFormAndHooksEveryString) {
  TReadStrings hook;
  std::unique_ptr<TForm> form(new TForm(nullptr));
  ReadComponentFromStream(*FormStream(SettingsForm), form.get());

  EXPECT_EQ(form->Name(), "Settings");
  EXPECT_EQ(form->Caption(), "[Settings]");
  EXPECT_EQ(form->BorderStyle(), bsDialog);
  EXPECT_EQ(form->ClientWidth(), 320);
  EXPECT_EQ(form->Font()->Style(), unsigned(fsBold));
  auto* label = dynamic_cast<TLabel*>(form->FindComponent("ValueLabel"));
  auto* edit = dynamic_cast<TEdit*>(form->FindComponent("ValueEdit"));
  auto* ok = dynamic_cast<TButton*>(form->FindComponent("OkButton"));
  ASSERT_TRUE(label && edit && ok);
  struct {
    TControl* control;
    TWinControl* parent;
    int left, top, width;
  } bounds[] = {{label, form.get(), 8, 12, label->Width()}, {edit, form.get(), 64, 8, 300}};
  for (const auto& b : bounds) {
    EXPECT_EQ(b.control->Parent(), b.parent) << b.control->Name();
    EXPECT_EQ(b.control->Left(), b.left) << b.control->Name();
    EXPECT_EQ(b.control->Top(), b.top) << b.control->Name();
    EXPECT_EQ(b.control->Width(), b.width) << b.control->Name();
  }
  EXPECT_EQ(label->Caption(), "[&Value:]");
  EXPECT_EQ(edit->Text(), std::string(300, 'x'));
  EXPECT_EQ(edit->Height(), 21);
  EXPECT_TRUE(ok->Default());
  EXPECT_EQ(ok->ModalResult, mrOk);
  EXPECT_EQ(ok->Caption(), "[OK]");
  for (TComponent* c : {(TComponent*)form.get(), (TComponent*)label, (TComponent*)edit})
    EXPECT_FALSE(c->ComponentState() & csLoading) << c->Name();
  // The strings stand in stream order and as the hook received them, before the brackets.
  // Identifiers such as bsDialog do not pass through it.
  std::vector<std::pair<std::string, std::string>> strings = {{"Settings.Caption", "Settings"},
                                                              {"ValueLabel.Caption", "&Value:"},
                                                              {"ValueEdit.Text", std::string(300, 'x')},
                                                              {"OkButton.Caption", "OK"}};
  EXPECT_EQ(hook.seen, strings);
}

// A label read from a form takes the size of its caption in the font it
// ends with, though the font changed while the label was read (as a
// library's adjustment of inserted controls changes it).
TEST(FormStreamTest, AnAutoSizedLabelFitsItsCaptionInTheFontItWasReadWith) {
  // The hook runs when the label is put into its parent, so the font grows to 14 in the middle of
  // the read; a size measured earlier would be wrong.
  SetInsertControlHook([](TWinControl*, TControl* control) {
    if (dynamic_cast<TLabel*>(control)) control->Font()->SetSize(14);
  });
  std::unique_ptr<TForm> form(new TForm(nullptr));
  ReadComponentFromStream(*FormStream(SettingsForm), form.get());
  SetInsertControlHook(nullptr);
  auto* label = dynamic_cast<TLabel*>(form->FindComponent("ValueLabel"));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->Font()->Size(), 14);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, label->Font()->Handle());
  RECT extent{};
  // Measures the caption apart from the label's own code. The ampersand is a prefix that takes no
  // width, and DT_CALCRECT sets the rectangle without drawing.
  DrawTextA(dc, "&Value:", -1, &extent, DT_CALCRECT | DT_EXPANDTABS);
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_EQ(label->Width(), extent.right);
  EXPECT_EQ(label->Height(), extent.bottom);
}

TEST(FormStreamTest, ReadsEveryValueKind) {
  // Hand-built values after a property name, read by the property table's type.
  struct {
    // A value is a kind byte, a length and the characters. vaString has one length byte, the
    // others four, low byte first; for vaWString the length counts 16-bit units, so 2 means four
    // bytes. There 0x00B5 becomes C2 B5, and 0xD83D, half of a surrogate pair standing alone, is
    // encoded on its own as ED A0 BD instead of being refused.
    std::vector<uint8_t> bytes;
    std::string text;
  } strings[] = {{{vaString, 2, 'O', 'K'}, "OK"},
                 {{vaLString, 2, 0, 0, 0, 'O', 'K'}, "OK"},
                 {{vaUTF8String, 2, 0, 0, 0, 0xC2, 0xB5}, "\xC2\xB5"},
                 {{vaWString, 2, 0, 0, 0, 0xB5, 0x00, 0x3D, 0xD8}, "\xC2\xB5\xED\xA0\xBD"}};
  for (const auto& s : strings) {
    TMemoryStream m;
    m.WriteBuffer(s.bytes.data(), int64_t(s.bytes.size()));
    m.SetPosition(0);
    EXPECT_EQ(TReader(m).ReadString(), s.text);
  }
  struct {
    // Integers are stored low byte first and signed: 00 80 is 0x8000, read as -32768, and 40 42 0F
    // 00 is 0x000F4240, or 1000000. ReadFloat accepts them as well as the real kinds.
    std::vector<uint8_t> bytes;
    // The extended value has the exponent 0x4002 - 0x3FFF = 3 and the mantissa 0xC8 / 0x80 =
    // 1.5625, so 1.5625 * 8 = 12.5. Currency counts ten-thousandths: 0xC350 is 50000, which gives
    // 5.0.
    double value;
  } numbers[] = {{{vaInt8, 0xFE}, -2},
                 {{vaInt16, 0x00, 0x80}, -32768},
                 {{vaInt32, 0x40, 0x42, 0x0F, 0x00}, 1000000},
                 {{vaExtended, 0, 0, 0, 0, 0, 0, 0, 0xC8, 0x02, 0x40}, 12.5},
                 {{vaCurrency, 0x50, 0xC3, 0, 0, 0, 0, 0, 0}, 5.0}};
  for (const auto& n : numbers) {
    TMemoryStream m;
    m.WriteBuffer(n.bytes.data(), int64_t(n.bytes.size()));
    m.SetPosition(0);
    EXPECT_DOUBLE_EQ(TReader(m).ReadFloat(), n.value);
  }
}

TEST(FormStreamTest, TheSunkenLookPassesToChildrenThatFollowTheirParent) {
  std::unique_ptr<TForm> form(new TForm(nullptr));
  ReadComponentFromStream(*FormStream([](TWriter& w) {
    w.WritePropName("Ctl3D"), w.WriteBoolean(false);
    w.WriteListEnd();
    // Writes no properties, so ParentCtl3D keeps its default of true and the look has to come from
    // the form.
    Child(w, "TPanel", "Follows", [](TWriter&) {});
    Child(w, "TEdit", "Own", [](TWriter& c) {
      c.WritePropName("ParentCtl3D"), c.WriteBoolean(false);
      c.WritePropName("Ctl3D"), c.WriteBoolean(true);
      c.WritePropName("ImeMode"), c.WriteIdent("imClose");
      c.WritePropName("ImeName"), c.WriteString("Stand-in");
    });
    w.WriteListEnd();
  }),
                          form.get());
  auto* follows = dynamic_cast<TPanel*>(form->FindComponent("Follows"));
  auto* own = dynamic_cast<TEdit*>(form->FindComponent("Own"));
  ASSERT_TRUE(follows && own);
  EXPECT_FALSE(form->Ctl3D());
  EXPECT_FALSE(follows->Ctl3D()) << "taken from the form";
  EXPECT_TRUE(follows->ParentCtl3D());
  EXPECT_TRUE(own->Ctl3D());
  EXPECT_FALSE(own->ParentCtl3D());
  EXPECT_EQ(own->ImeMode, imClose);
  EXPECT_EQ(own->ImeName, "Stand-in");
  EXPECT_EQ(follows->ImeMode, imDontCare);

  // A change reaches the followers below the followers, each told once.
  auto* inner = new TPanel(form.get());
  inner->SetParent(follows);
  EXPECT_FALSE(inner->Ctl3D()) << "an inserted control takes its parent's";
  int told = 0;
  // Counts the notices on their way in and hands every message on; without the call to WndProc the
  // panel would not act on the change itself.
  inner->WindowProc = [&](TMessage& m) {
    told += m.Msg == CM_CTL3DCHANGED;
    inner->WndProc(m);
  };
  // The form passes the change to follows, which passes it to inner. The form also owns inner, yet
  // is not its parent, so inner must hear of it once, not twice.
  form->SetCtl3D(true);
  EXPECT_TRUE(follows->Ctl3D());
  EXPECT_TRUE(inner->Ctl3D());
  EXPECT_EQ(told, 1);
  own->SetCtl3D(false);
  form->SetCtl3D(false);
  form->SetCtl3D(true);
  EXPECT_FALSE(own->Ctl3D()) << "its own choice stays";
  own->SetParentCtl3D(true);
  EXPECT_TRUE(own->Ctl3D()) << "following again takes the parent's at once";
  // A setter of its own stops following.
  inner->SetCtl3D(false);
  EXPECT_FALSE(inner->ParentCtl3D());
  form->SetCtl3D(false);
  form->SetCtl3D(true);
  EXPECT_FALSE(inner->Ctl3D());
  // The counting lambda refers to told and inner, which end before the form declared above them;
  // taking it off keeps messages sent during the form's destruction from reaching them.
  inner->WindowProc = nullptr;
}

TEST(FormStreamTest, FaultyStreamsRaiseReadErrors) {
  struct {
    const char* name;
    // A body stops at its fault, with lists left open, because the reader is to give up there. The
    // unknown class case closes the root's properties first, as only then can a component follow.
    std::function<void(TWriter&)> body;
    const char* message;
  } cases[] = {
      {"unknown property", [](TWriter& w) { w.WritePropName("Colour"), w.WriteInteger(1); },
       "Error reading Settings.Colour: Property Colour does not exist"},
      {"wrong value kind", [](TWriter& w) { w.WritePropName("Left"), w.WriteString("ten"); },
       "Error reading Settings.Left: Invalid property value"},
      {"unknown identifier", [](TWriter& w) { w.WritePropName("BorderStyle"), w.WriteIdent("bsRound"); },
       "Error reading Settings.BorderStyle: Invalid property value"},
      {"method of a class publishing none", [](TWriter& w) { w.WritePropName("OnClick"), w.WriteIdent("FormClick"); },
       "Error reading Settings.OnClick: Invalid property value"},
      {"unknown class",
       [](TWriter& w) {
         w.WriteListEnd();
         w.BeginComponent("TGauge", "Gauge1");
       },
       "Class TGauge not found"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TForm> form(new TForm(nullptr));
    try {
      ReadComponentFromStream(*FormStream([&](TWriter& w) { c.body(w); }), form.get());
      ADD_FAILURE() << c.name;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
  }
  TMemoryStream empty;
  std::unique_ptr<TForm> form(new TForm(nullptr));
  EXPECT_THROW(ReadComponentFromStream(empty, form.get()), EReadError);
}

TEST(FormStreamTest, EventPropertiesBindTheRootsPublishedMethodsByName) {
  ASSERT_TRUE(kMethodsRegistered);
  TVirtualTime time;
  std::unique_ptr<TDerivedEventsForm> form(new TDerivedEventsForm(nullptr));
  // The names are looked up on the root, not on the child that has the event: OkButton's OnClick
  // finds OkClick among the form's methods.
  ReadComponentFromStream(*FormStream([](TWriter& w) {
    w.WritePropName("OnCloseQuery"), w.WriteIdent("FormCloseQuery");
    w.WriteListEnd();
    Child(w, "TEdit", "ValueEdit", [](TWriter& w) {
      w.WritePropName("OnChange"), w.WriteIdent("ValueChange");
      w.WritePropName("OnKeyDown"), w.WriteIdent("valuekeydown");  // names ignore case
    });
    Child(w, "TButton", "OkButton", [](TWriter& w) { w.WritePropName("OnClick"), w.WriteIdent("OkClick"); });
    Child(w, "TButton", "CancelButton", [](TWriter& w) { w.WritePropName("OnClick"), w.WriteIdent("CancelClick"); });
    // The value nil is valid and leaves the event empty; it is not looked up as a method name.
    Child(w, "TButton", "NoneButton", [](TWriter& w) { w.WritePropName("OnClick"), w.WriteIdent("nil"); });
    Child(w, "TTimer", "Ticker", [](TWriter& w) {
      w.WritePropName("Interval"), w.WriteInteger(250);
      w.WritePropName("OnTimer"), w.WriteIdent("Tick");
    });
    w.WriteListEnd();
  }),
                          form.get());

  auto* edit = dynamic_cast<TEdit*>(form->FindComponent("ValueEdit"));
  auto* ok = dynamic_cast<TButton*>(form->FindComponent("OkButton"));
  auto* cancel = dynamic_cast<TButton*>(form->FindComponent("CancelButton"));
  auto* none = dynamic_cast<TButton*>(form->FindComponent("NoneButton"));
  ASSERT_TRUE(edit && ok && cancel && none);
  EXPECT_FALSE(none->OnClick);
  edit->SetText("12.5");
  WORD key = 13;
  edit->OnKeyDown(edit, key, 0);
  ok->Click();
  cancel->Click();
  // The 300 ms pass the interval of 250 once but not twice, so exactly one Tick is due; it runs
  // when the messages are processed.
  InjectAdvanceClock(300);
  Application().ProcessMessages();
  std::vector<std::string> calls = {"ValueChange", "ValueKeyDown 13", "OkClick OkButton", "CancelClick", "Tick"};
  EXPECT_EQ(form->calls, calls);
  EXPECT_EQ(dynamic_cast<TTimer*>(form->FindComponent("Ticker"))->Interval(), 250u);
  EXPECT_FALSE(form->CloseQuery());

  // A name the root does not publish, or one of another signature, is refused.
  struct {
    const char* name;
    // Each value breaks one condition: no method of that name, a method whose parameters do not
    // fit OnClick, and a string where an identifier is needed. All three give the same message.
    std::function<void(TWriter&)> value;
  } faults[] = {{"missing", [](TWriter& w) { w.WriteIdent("HelpClick"); }},
                {"other signature", [](TWriter& w) { w.WriteIdent("ValueKeyDown"); }},
                {"a string", [](TWriter& w) { w.WriteString("OkClick"); }}};
  for (const auto& f : faults) {
    std::unique_ptr<TEventsForm> base(new TEventsForm(nullptr));
    try {
      ReadComponentFromStream(*FormStream([&](TWriter& w) {
        w.WriteListEnd();
        Child(w, "TButton", "OkButton", [&](TWriter& w) { w.WritePropName("OnClick"), f.value(w); });
        w.WriteListEnd();
      }),
                              base.get());
      ADD_FAILURE() << f.name;
    } catch (const EReadError& e) {
      EXPECT_STREQ(e.what(), "Error reading OkButton.OnClick: Invalid property value") << f.name;
    }
  }
}

TEST(FormStreamTest, FormReadsItsDefinitionFromTheModulesResource) {
  ASSERT_TRUE(kProbeDialogRegistered);
  TVirtualTime time;
  std::unique_ptr<TProbeDialog> form(new TProbeDialog(nullptr));
  ASSERT_TRUE(form->read);
  EXPECT_EQ(form->created, 1);  // OnCreate runs once the definition is read
  EXPECT_EQ(form->Name(), "ProbeDialog");
  EXPECT_EQ(form->Caption(), "Probe");
  EXPECT_EQ(form->BorderStyle(), bsDialog);
  EXPECT_EQ(form->ClientWidth(), 240);
  auto* label = dynamic_cast<TLabel*>(form->FindComponent("ValueLabel"));
  auto* edit = dynamic_cast<TEdit*>(form->FindComponent("ValueEdit"));
  auto* ok = dynamic_cast<TButton*>(form->FindComponent("OkButton"));
  ASSERT_TRUE(label && edit && ok);
  struct {
    TControl* control;
    int left, top;
  } places[] = {{label, 8, 12}, {edit, 64, 8}, {ok, 80, 64}};
  for (const auto& p : places) {
    EXPECT_EQ(p.control->Parent(), form.get()) << p.control->Name();
    EXPECT_EQ(p.control->Left(), p.left) << p.control->Name();
    EXPECT_EQ(p.control->Top(), p.top) << p.control->Name();
  }
  EXPECT_EQ(label->Caption(), "&Value:");
  EXPECT_EQ(edit->Text(), "12.5");
  EXPECT_TRUE(ok->Default());

  // A click on OK runs the streamed handler, and its streamed result ends the modal loop.
  InjectClick(ok->Handle(), 10, 10);
  // The click was queued before the dialog appeared and is handled by its modal loop; without it
  // this call would not return.
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(form->clicks, 1);
  ClearInjected();

  // A class the module holds no definition for reads nothing.
  std::unique_ptr<TForm> plain(new TForm(nullptr));
  EXPECT_FALSE(InitInheritedComponent(plain.get(), HInstance()));
}

// The class library's spacing, size limits, help topic and menu shortcut,
// from a converted form: padding and margins shape the alignment, limits hold
// the size read and any later one, and a keyword turns the help to keywords.
TEST(FormStreamTest, ConstraintsMarginsPaddingAndHelpKeywordsActAsRead) {
  std::unique_ptr<TForm> form(new TForm(nullptr));
  TResourceStream stream(HInstance(), "TCONTROLSPACING", RT_RCDATA);
  ReadComponentFromStream(stream, form.get());
  auto* band = dynamic_cast<TControl*>(form->FindComponent("Band"));
  auto* rest = dynamic_cast<TControl*>(form->FindComponent("Rest"));
  auto* limited = dynamic_cast<TControl*>(form->FindComponent("Limited"));
  auto* keyed = dynamic_cast<TControl*>(form->FindComponent("Keyed"));
  auto* typed = dynamic_cast<TControl*>(form->FindComponent("Typed"));
  ASSERT_TRUE(band && rest && limited && keyed && typed);
  auto bounds = [](const TControl* c) { return std::vector<int>{c->Left(), c->Top(), c->Width(), c->Height()}; };
  // Padding 4,3,2,1 inside 200 x 100; the band's slot is 20 high plus its margins 2,5,6,1.
  EXPECT_EQ(bounds(band), (std::vector<int>{6, 8, 186, 20}));
  // The band's slot ends at 3 + 5 + 20 + 1 = 29, where this control begins. It gets the width 200
  // - 4 - 2 = 194 and the height 100 - 29 - 1 = 70; its own margins do not count, as
  // AlignWithMargins is off.
  EXPECT_EQ(bounds(rest), (std::vector<int>{4, 29, 194, 70}));
  EXPECT_EQ(limited->Width(), 50);
  EXPECT_EQ(limited->Height(), 8);
  // The lower limit lifts the width from 20 to 50, and the upper one cuts the height from 30 to 8.
  limited->SetBounds(0, 0, 20, 30);
  EXPECT_EQ(limited->Width(), 50);
  EXPECT_EQ(limited->Height(), 8);

  const struct {
    TPersistent* instance;
    const char* property;
    // The expected text is the property's value written out. Constraints.MaxWidth is 0 while the
    // control is 50 wide, so zero means no limit.
    const char* text;
  } cases[] = {{band, "AlignWithMargins", "True"},
               {band, "Margins.Left", "2"},
               {band, "Margins.Bottom", "1"},
               {rest, "Margins.Top", "3"},
               {rest, "AlignWithMargins", "False"},
               {form->FindComponent("Holder"), "Padding.Left", "4"},
               {rest, "Padding.Right", "0"},
               {limited, "Constraints.MinWidth", "50"},
               {limited, "Constraints.MaxHeight", "8"},
               {limited, "Constraints.MaxWidth", "0"},
               {keyed, "HelpKeyword", "Probe_Topic"},
               {keyed, "HelpType", "htKeyword"},
               {typed, "HelpType", "htKeyword"},
               {typed, "HelpContext", "5"},
               {limited, "HelpType", "htContext"},
               {form->FindComponent("CopyItem"), "ShortCut", "16451"}};
  for (const auto& c : cases) {
    std::string text;
    EXPECT_TRUE(PublishedPropertyText(c.instance, c.property, text)) << c.property;
    EXPECT_EQ(text, c.text) << c.property;
  }

  // Margins changed later move the band again; padding too.
  band->Margins.SetTop(0);
  // With the top margin gone the band starts at the padding alone, 3 instead of 3 + 5 = 8; its
  // height stays 20, since margins add to the slot, not to the control.
  EXPECT_EQ(bounds(band), (std::vector<int>{6, 3, 186, 20}));
  dynamic_cast<TWinControl*>(form->FindComponent("Holder"))->Padding.SetLeft(0);
  EXPECT_EQ(rest->Left(), 0);
}
