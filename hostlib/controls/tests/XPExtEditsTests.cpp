// The button edits: the button's keys and visibility, the browse dialogs of
// the file-name and directory edits, and the button's face and glyph at each look.
#include <gtest/gtest.h>
#include <initializer_list>
#include <set>
#include <vector>
#include "ControlsTestSupport.h"
#include "Forms.h"
#include "WinDialogs.h"
#include "WinDrop.h"
#include "WinInject.h"
#include "WinLook.h"
#include "WinThemes.h"
#include "XPExtEdits.h"
#include "XPGraphics.h"
#include "XPPanels.h"

namespace xp_ext_edits_tests {
namespace {
// Runs the queued messages, so that injected input and focus moves have reached their handlers
// before a test checks anything.
void Pump() { Application().ProcessMessages(); }
using controls_test::PixelAt;
using controls_test::TLook;

// A form with a plain edit first (to take the focus away) and the edit under test.
template <class TEditClass>
struct TButtonEditForm {
  // Has to be declared before the edits: members are initialised in declaration order, and both
  // edits take the form as their owner.
  TForm* form = new TForm(nullptr);
  TXPEdit* other = new TXPEdit(form);
  TEditClass* edit = new TEditClass(form);
  int changes = 0, clicks = 0;
  std::vector<TCommonDialogRequest> requests;
  // The provider copies this at each request, so a test may change it between two clicks and the
  // next dialog gets the new reply.
  TCommonDialogAnswer answer;
  explicit TButtonEditForm(const std::string& text = "") {
    form->SetClientSize(200, 70);
    other->SetParent(form);
    other->SetBounds(10, 40, 121, 21);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 145, 21);
    edit->SetText(text);
    edit->OnChange = [this](TObject*) { ++changes; };
    // Stands in for the real dialogs: it logs each request for the test to inspect, replies with
    // the prepared answer and returns true. It captures this, so it must not outlive the struct.
    SetCommonDialogProvider([this](const TCommonDialogRequest& r, TCommonDialogAnswer& a) {
      requests.push_back(r);
      a = answer;
      return true;
    });
    form->Show();
    edit->SetFocus();
    Pump();
    // Changes counted while the form was being shown and focused are dropped; a test's count
    // starts from the finished form.
    changes = 0;
  }
  // The provider goes first because its lambda points into this object. Deleting the form takes
  // the edits it owns with it, and the injected input state is cleared last so that nothing
  // carries over into the next test.
  ~TButtonEditForm() {
    SetCommonDialogProvider(nullptr);
    delete form;
    ClearInjected();
  }
  // Replaces the whole answer, so a field set for an earlier dialog does not linger. Answer(false)
  // is a cancel with no fields at all.
  void Answer(bool ok, const std::string& field = "", const std::string& value = "") {
    answer = TCommonDialogAnswer{ok, {}};
    if (!field.empty()) answer.fields[field] = value;
  }
  // The stroke goes to whichever control has the focus, which is the edit under test unless the
  // test has moved it.
  void Keys(int key, DWORD modifiers = 0) {
    InjectKeyStroke(key, modifiers);
    Pump();
  }
};
}  // namespace

TEST(XPButtonEdit, CtrlEnterClicksTheButtonAndEnterDoesNot) {
  TButtonEditForm<TXPFileNameEdit> f("a");
  // The sender has to be the inner button, not the edit that publishes the event.
  f.edit->OnButtonClick = [&](TObject* sender) {
    EXPECT_EQ(sender, f.edit->Button());
    ++f.clicks;
  };
  f.Keys(VK_RETURN);
  EXPECT_EQ(f.clicks, 0);
  f.Keys(VK_RETURN, MK_CONTROL);
  EXPECT_EQ(f.clicks, 1);
  // The count stays at 1 from the stroke before: an added Shift makes it a different key
  // combination, not a looser match.
  f.Keys(VK_RETURN, MK_CONTROL | MK_SHIFT);
  EXPECT_EQ(f.clicks, 1) << "exactly Ctrl";
  EXPECT_EQ(f.edit->Text(), "a");
}

TEST(XPButtonEdit, ATransparentEditShowsItsButtonOnlyWhileFocusedAndKeepsTheTextNarrowed) {
  TButtonEditForm<TXPDirectoryEdit> f;
  f.edit->SetTransparent(true);
  f.edit->SetFocus();
  Pump();
  // The button's visibility is checked only after a full paint, so both checks follow an
  // Invalidate and an immediate Update of the form.
  const auto repaint = [&] {
    f.edit->Invalidate();
    f.form->Update();
  };
  repaint();
  EXPECT_TRUE(f.edit->Button()->Visible());
  // Kept from the focused state to compare with the unfocused one: if hiding the button gave its
  // room back to the text, the text would shift at each focus change.
  const int focusedRight = f.edit->TextRect().right;
  f.other->SetFocus();
  Pump();
  repaint();
  EXPECT_FALSE(f.edit->Button()->Visible());
  EXPECT_EQ(f.edit->TextRect().right, focusedRight);
  // The hidden button keeps its width, the room by which the text stays narrowed.
  EXPECT_EQ(f.edit->Button()->Width(), 19);
}

TEST(XPFileNameEdit, TheChosenFileBecomesTheTextOnceAndACancelLeavesIt) {
  TButtonEditForm<TXPFileNameEdit> f("/d/old.nsx");
  // The answer below names a file that need not exist, so the flag that demands an existing one is
  // taken out of the options first.
  f.edit->Options &= ~ofFileMustExist;
  f.edit->Filter = "Decks|*.nsx";
  f.Answer(true, "FileName", "x.nsx");
  f.Keys(VK_RETURN, MK_CONTROL);
  ASSERT_EQ(f.requests.size(), 1u);
  EXPECT_EQ(f.requests[0].kind, TCommonDialogKind::Open);
  // The current text is split at its last slash to preset the dialog: "/d/old.nsx" gives the
  // folder "/d" and the name "old.nsx".
  EXPECT_EQ(f.requests[0].fields["InitialDir"], "/d");
  EXPECT_EQ(f.requests[0].fields["FileName"], "old.nsx");
  EXPECT_EQ(f.edit->Text(), "x.nsx");
  // The text is replaced in one step; clearing it and then setting it would count 2.
  EXPECT_EQ(f.changes, 1);
  f.Answer(false);
  f.edit->UseSaveDialog = true;
  f.Keys(VK_RETURN, MK_CONTROL);
  ASSERT_EQ(f.requests.size(), 2u);
  EXPECT_EQ(f.requests[1].kind, TCommonDialogKind::Open) << "the dialog made first is kept";
  EXPECT_EQ(f.edit->Text(), "x.nsx");
  EXPECT_EQ(f.changes, 1);
}

TEST(XPDirectoryEdit, MultipleDirsStartsAtTheLastFolderAndAppendsTheChoice) {
  // The start folder is the part after the last semicolon, even when MultipleDirs is off, and
  // InitialDir serves only an empty text. With MultipleDirs on, "/a;/b" and the choice "/c" give
  // "/a;/b;/c", while an empty text becomes "/c" with no leading separator. With it off, the
  // choice replaces the whole text.
  struct TCase {
    bool multiple;
    const char *text, *start, *result;
  } cases[] = {
      {true, "/a;/b", "/b", "/a;/b;/c"},
      {false, "/a;/b", "/b", "/c"},
      {true, "", "/init", "/c"},
  };
  for (const TCase& c : cases) {
    // Each case gets a form of its own, so one request and one change are the full counts for that
    // case.
    TButtonEditForm<TXPDirectoryEdit> f(c.text);
    f.edit->MultipleDirs = c.multiple;
    f.edit->InitialDir = "/init";
    f.Answer(true, "Directory", "/c");
    f.edit->ClickButton();
    ASSERT_EQ(f.requests.size(), 1u);
    EXPECT_EQ(f.requests[0].kind, TCommonDialogKind::Folder);
    EXPECT_EQ(f.requests[0].title, "Select Directory");
    EXPECT_EQ(f.requests[0].fields["Directory"], c.start) << c.text;
    EXPECT_EQ(f.requests[0].fields["Options"], "NewUI");
    EXPECT_EQ(f.edit->Text(), c.result) << c.text;
    EXPECT_EQ(f.changes, 1);
  }
}

TEST(XPDirectoryEdit, ACancelledBrowserLeavesTheText) {
  TButtonEditForm<TXPDirectoryEdit> f("/a");
  f.Answer(false);
  f.edit->ClickButton();
  EXPECT_EQ(f.edit->Text(), "/a");
  EXPECT_EQ(f.changes, 0);
}

namespace {
// The bounding box of the glyph's ink (the enabled frame's colour) on the button.
TRect GlyphBox(TBitmap& b, const TRect& button) {
  // Starts inside out, with the left side at the button's right and so on, so the first ink pixel
  // sets all four sides. Right and bottom are exclusive: ink in columns 13 to 21 gives left 13 and
  // right 22. With no ink at all the box stays inside out and the position checks fail.
  TRect box{button.right, button.bottom, button.left, button.top};
  for (int y = button.top; y < button.bottom; ++y)
    for (int x = button.left; x < button.right; ++x)
      if (PixelAt(b, x, y) == RGB(33, 50, 90))
        box = TRect{std::min<int>(box.left, x), std::min<int>(box.top, y), std::max<int>(box.right, x + 1),
                    std::max<int>(box.bottom, y + 1)};
  return box;
}
}  // namespace

TEST(XPButtonEdit, TheGlyphIsCentredOnTheButtonAtEachLookAndMovesWhilePressedAtLookZero) {
  for (int level : {0, 1, 2}) {
    // Made before the form and so destroyed after it: the edit is created, painted and deleted
    // within the lifetime of this look.
    TLook look(level);
    TButtonEditForm<TXPFileNameEdit> f("x");
    TXPEditButton* button = f.edit->Button();
    TBitmap* b = controls_test::NewBitmap(200, 70);
    // Painting at 0, 0 makes bitmap coordinates equal to form coordinates, which the button's
    // rectangle below relies on.
    f.form->PaintTo(b->Canvas()->Handle(), 0, 0);
    controls_test::WritePng(*b, "xpfilenameedit_look" + std::to_string(level) + ".png");
    const int left = f.edit->Left() + button->Left(), top = f.edit->Top() + button->Top();
    const TRect r{left, top, left + button->Width(), top + button->Height()};
    const TRect glyph = GlyphBox(*b, r);
    // The page's ink spans columns 1..9 and rows 0..9 of its 12 x 11 frame.
    const int x = (r.left + r.right - 12) / 2, y = (r.top + r.bottom - 11) / 2;
    // For a 19-pixel button starting at column 0, x is (0 + 19 - 12) / 2 = 3, so the ink starts at
    // 4 and its exclusive right side is 13.
    EXPECT_EQ(glyph.left, x + 1) << "look " << level;
    EXPECT_EQ(glyph.top, y) << "look " << level;
    EXPECT_EQ(glyph.right, x + 10) << "look " << level;
    if (level == 2) {
      // The stand-in's drop-down face is there, its arrow erased.
      EXPECT_EQ(PixelAt(*b, r.left, r.top + 5), RGB(118, 134, 150));
      // Each comparison adds 0 or 1, so this counts the pixels in the arrow's colour over the
      // whole button; a single one left over fails the test.
      int arrow = 0;
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) arrow += PixelAt(*b, x, y) == RGB(77, 97, 133);
      EXPECT_EQ(arrow, 0);
    }
    if (level == 0) {
      // The position is relative to the edit, five pixels into the button. The press must be
      // pumped before the state is read and the form painted again.
      InjectMouseMove(f.edit->Handle(), button->Left() + 5, 5);
      InjectButton(VK_LBUTTON, true);
      Pump();
      ASSERT_EQ(button->State(), bsDown);
      f.form->PaintTo(b->Canvas()->Handle(), 0, 0);
      controls_test::WritePng(*b, "xpfilenameedit_look0_pressed.png");
      // The same bitmap has been painted over, so this box is measured in the same coordinates as
      // the unpressed one, and the two can be compared directly.
      const TRect pressed = GlyphBox(*b, r);
      EXPECT_EQ(pressed.left, glyph.left + 1);
      EXPECT_EQ(pressed.top, glyph.top + 1);
      // The press is ended before this form goes, so the next look does not start with the mouse
      // button held down.
      InjectButton(VK_LBUTTON, false);
      Pump();
    }
    delete b;
  }
}

TEST(XPButtonEdit, ThemeArrowErasedToTheFaceGradient) {
  // A face running from (200, 210, 230) to (160, 180, 220) with a dark arrow on it.
  TBitmap* b = controls_test::NewBitmap(19, 21);
  TCanvas* c = b->Canvas();
  // The gradient runs from left to right, so the red channel falls from 200 to 160 across the
  // face.
  GradientFillRect(c, TRect{0, 0, 19, 21}, RGB(200, 210, 230), true, RGB(160, 180, 220));
  // The arrow points down and loses one pixel on each side per row: columns 6 to 12 in row 8, 7 to
  // 11 in row 9, 8 to 10 in row 10, and column 9 alone in row 11.
  for (int y = 8; y < 12; ++y)
    for (int x = 6 + (y - 8); x < 13 - (y - 8); ++x) c->SetPixel(x, y, RGB(30, 40, 60));
  // The rectangle leaves out a two-pixel rim and encloses the whole arrow; only its inside is
  // checked afterwards.
  EraseThemeArrow(c, TRect{2, 2, 17, 19});
  for (int y = 2; y < 19; ++y)
    for (int x = 2; x < 17; ++x) {
      BYTE r, g, bl;
      SplitRGB(TColor(PixelAt(*b, x, y)), r, g, bl);
      // The limit lies between the two reds: the face never goes below 160 and the arrow has 30,
      // so any arrow pixel that survives fails.
      EXPECT_GE(r, 150) << x << "," << y << " still dark";
    }
  delete b;
}
}  // namespace xp_ext_edits_tests

namespace xp_ext_edits_tests {
TEST(XPFileNameEdit, ADropReachesOnlyAnAcceptingEditAndLeavesTheText) {
  TButtonEditForm<TXPFileNameEdit> f("keep");
  int drops = 0;
  f.edit->OnDropFiles() = [&](TObject* sender) {
    EXPECT_EQ(sender, f.edit);
    ++drops;
  };
  EXPECT_FALSE(InjectDropFiles(f.edit->Handle(), {"/d/a.nsx"})) << "not a drop target yet";
  // Accepting is set on the old window and the window is then recreated, so the setting has to be
  // stored in the edit and applied again, not just registered once.
  f.edit->SetAcceptFiles(true);
  f.edit->RecreateWnd();
  Pump();
  // Handle() is asked for again here because RecreateWnd has replaced the window; a handle saved
  // earlier would name the destroyed one.
  ASSERT_TRUE(InjectDropFiles(f.edit->Handle(), {"/d/a.nsx", "/d/b.nsx"})) << "registered again with the new window";
  Pump();
  EXPECT_EQ(drops, 1);
  // The names arrive in the order dropped and stay apart from the text: taking over a dropped name
  // is left to the handler, so no OnChange is counted either.
  EXPECT_EQ(f.edit->DroppedFiles(), (std::vector<std::string>{"/d/a.nsx", "/d/b.nsx"}));
  EXPECT_EQ(f.edit->Text(), "keep");
  EXPECT_EQ(f.changes, 0);
  EXPECT_EQ(PendingDrops(), 0u) << "the drop is finished";
  // Switching off has to work on the live window too, without another RecreateWnd.
  f.edit->SetAcceptFiles(false);
  EXPECT_FALSE(InjectDropFiles(f.edit->Handle(), {"/d/c.nsx"}));
}
}  // namespace xp_ext_edits_tests

namespace xp_ext_edits_tests {
namespace {
// Every kind of edit on one 320 x 220 form, in a font whose tmHeight is 13:
// a plain, a read-only and a disabled edit holding a selection, a spin edit
// from 1 to 3, a file-name and a directory edit, and a transparent edit on
// a wavy panel.
struct TEditsForm {
  TForm* form = new TForm(nullptr);
  // Place is static and returns the edit with its own type, so each member can be created,
  // parented and filled within its initialiser. The order of declaration is also the order of
  // creation, with the form first.
  TXPEdit* plain = Place(new TXPEdit(form), form, 10, 10, 121, "plain");
  TXPEdit* readOnly = Place(new TXPEdit(form), form, 10, 40, 121, "read only");
  TXPEdit* disabled = Place(new TXPEdit(form), form, 10, 70, 121, "disabled text");
  TXPSpinEdit* spin = Place(new TXPSpinEdit(form), form, 10, 100, 80, "");
  TXPFileNameEdit* file = Place(new TXPFileNameEdit(form), form, 10, 130, 145, "/d/x.nsx");
  TXPDirectoryEdit* folder = Place(new TXPDirectoryEdit(form), form, 10, 160, 145, "/a");
  TXPExtPanel* panel = new TXPExtPanel(form);
  // Filled in the constructor's body, once the panel it sits on has its own parent and bounds.
  TXPEdit* clear = nullptr;
  TBitmap* picture = controls_test::NewBitmap(320, 220);
  TEditsForm() {
    form->SetClientSize(320, 220);
    panel->SetParent(form);
    panel->SetBounds(170, 10, 140, 60);
    panel->SetKind(epkWavy);
    clear = Place(new TXPEdit(form), panel, 5, 20, 121, "waves");
    clear->SetTransparent(true);
    readOnly->SetReadOnly(true);
    // A disabled edit cannot hold the focus, so its selection would be hidden without this.
    // Position 9 is the "t" after "disabled " and length 4 covers "text".
    disabled->SetHideSelection(false);
    disabled->SetSelStart(9);
    disabled->SetSelLength(4);
    disabled->SetEnabled(false);
    // The range is set before the value; 2 lies inside 1 to 3.
    spin->MinValue = 1;
    spin->MaxValue = 3;
    spin->SetValue(2);
    form->Show();
    Pump();
    // Tries font heights from -8 to -16 until the plain edit's font measures 13, because the
    // height that gives it depends on the installed fonts. A form that already fits is left alone.
    // If none fits, the loop ends at -16 and the test's own assertion stops it.
    for (int height = -8; height >= -16 && TextMetrics(plain).tmHeight != 13; --height) {
      form->Font()->SetHeight(height);
      Pump();
    }
  }
  // The picture has no owner and is deleted here; the edits and the panel go with the form.
  ~TEditsForm() {
    delete picture;
    delete form;
    ClearInjected();
  }
  template <class T>
  static T* Place(T* edit, TWinControl* parent, int left, int top, int width, const char* text) {
    edit->SetParent(parent);
    edit->SetBounds(left, top, width, 21);
    edit->SetText(text);
    return edit;
  }
  static TEXTMETRICA TextMetrics(TCustomXPEdit* edit) {
    // Metrics are those of the font selected in the DC, not of the window, so the edit's font is
    // selected before asking. TextWidth does the same.
    HDC dc = GetDC(edit->Handle());
    SelectObject(dc, edit->Font()->Handle());
    TEXTMETRICA m{};
    GetTextMetricsA(dc, &m);
    ReleaseDC(edit->Handle(), dc);
    return m;
  }
  // Measuring the start of a text gives the column where the rest begins, which is how the
  // selection's edges are found.
  static int TextWidth(TCustomXPEdit* edit, const std::u16string& text) {
    HDC dc = GetDC(edit->Handle());
    SelectObject(dc, edit->Font()->Handle());
    SIZE s{};
    GetTextExtentPoint32W(dc, text.data(), int(text.size()), &s);
    ReleaseDC(edit->Handle(), dc);
    return int(s.cx);
  }
  // The form as it is on screen, the windows' own frames included.
  void Paint(const std::string& png = "") {
    // Invalidate only marks the form. Update and Pump make it and its children paint before the
    // pixels are copied; without them the copy could show an earlier state.
    form->Invalidate();
    form->Update();
    Pump();
    HDC screen = GetDC(form->Handle());
    BitBlt(picture->Canvas()->Handle(), 0, 0, 320, 220, screen, 0, 0, SRCCOPY);
    ReleaseDC(form->Handle(), screen);
    if (!png.empty()) controls_test::WritePng(*picture, png);
  }
  // Reads the last copy taken, so Paint has to be called after any change that is to be seen here.
  COLORREF At(int x, int y) { return PixelAt(*picture, x, y); }
  // How many pixels of r (form coordinates) have the colour.
  int Count(const TRect& r, COLORREF colour) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(x, y) == colour;
    return n;
  }
  // An edit's text area in form coordinates.
  static TRect OnForm(TCustomXPEdit* edit, TRect r) {
    // Both origins are in screen coordinates, so their difference is the edit's place on the form,
    // whatever panels or borders lie between. An edit at 10, 10 with a two-pixel client edge gives
    // an offset of 12, 12.
    const TPoint o = edit->ClientOrigin(), f = edit->TopParent()->ClientOrigin();
    return TRect{r.left + o.x - f.x, r.top + o.y - f.y, r.right + o.x - f.x, r.bottom + o.y - f.y};
  }
  // The bounding box of the glyph's ink on a button, and where centring puts it.
  TRect GlyphOn(TXPCustomButtonEdit* edit) {
    TXPEditButton* b = edit->Button();
    // The button's bounds are relative to the edit and have to be moved to the form before they
    // can index the picture.
    const TRect r = OnForm(edit, TRect{b->Left(), b->Top(), b->Left() + b->Width(), b->Top() + b->Height()});
    return GlyphBox(*picture, r);
  }
  static TRect CentredInk(TXPCustomButtonEdit* edit) {
    TXPEditButton* b = edit->Button();
    TBitmap* glyph = edit->GetButtonGlyph();
    // Measured on the glyph bitmap itself, inside out at the start like GlyphBox. The bitmap holds
    // two frames side by side, so only the left half is scanned.
    TRect ink{glyph->Width(), glyph->Height(), 0, 0};
    for (int y = 0; y < glyph->Height(); ++y)
      for (int x = 0; x < glyph->Width() / 2; ++x)
        if (glyph->Canvas()->Pixels(x, y) == RGB(33, 50, 90))
          ink = TRect{std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y), std::max<LONG>(ink.right, x + 1),
                      std::max<LONG>(ink.bottom, y + 1)};
    const TRect r = OnForm(edit, TRect{b->Left(), b->Top(), b->Left() + b->Width(), b->Top() + b->Height()});
    // The frame is centred, not its ink: the ink's margins within the frame are added afterwards,
    // so a lopsided glyph sits off centre by design. Half the bitmap's width is the width of one
    // frame.
    const int x = (r.left + r.right - glyph->Width() / 2) / 2, y = (r.top + r.bottom - glyph->Height()) / 2;
    return TRect{x + ink.left, y + ink.top, x + ink.right, y + ink.bottom};
  }
};
}  // namespace

TEST(XPEdits, TheWholeFormOfEditsAtEachLook) {
  for (int level : {0, 1, 2}) {
    SCOPED_TRACE("look " + std::to_string(level));
    TLook look(level);
    TEditsForm f;
    // The text positions used below depend on this font, so the look is abandoned here if the
    // constructor found none that fits.
    ASSERT_EQ(TEditsForm::TextMetrics(f.plain).tmHeight, 13);
    f.Paint("xpedits_form_look" + std::to_string(level) + ".png");
    const TXPColorTable& colors = XPColors();
    for (TCustomXPEdit* e : std::initializer_list<TCustomXPEdit*>{f.plain, f.readOnly, f.spin, f.file, f.folder})
      EXPECT_EQ(e->Height(), 21) << e->Text();

    if (level == 1) {
      // The plain edit is 121 by 21 at 10, 10, so 130, 30 is its last pixel (10 + 121 - 1 and 10 +
      // 21 - 1). Both corners are checked to show that the border goes all the way round.
      EXPECT_EQ(f.At(10, 10), RGB(127, 157, 185)) << "the border";
      EXPECT_EQ(f.At(130, 30), RGB(127, 157, 185));
      EXPECT_EQ(f.At(12, 12), RGB(255, 255, 255)) << "the ground";
      EXPECT_EQ(f.At(128, 43), RGB(241, 241, 237)) << "the read-only ground";
    } else if (level == 0) {
      // The window's sunken client edge, two pixels deep.
      EXPECT_EQ(f.At(10, 10), GetSysColor(COLOR_BTNSHADOW));
      EXPECT_EQ(f.At(11, 11), GetSysColor(COLOR_3DDKSHADOW));
      EXPECT_EQ(f.At(130, 30), GetSysColor(COLOR_BTNHIGHLIGHT));
      EXPECT_EQ(f.At(129, 29), GetSysColor(COLOR_3DLIGHT));
      EXPECT_EQ(f.At(12, 12), RGB(255, 255, 255)) << "the ground";
    } else {
      // The stand-in's EDIT part in the edits' states: the plain edit has the focus.
      const HTHEME theme = OpenThemeData(0, u"EDIT");
      COLORREF focusedBorder = 0, readOnlyBorder = 0, readOnlyFill = 0;
      GetThemeColor(theme, EP_EDITTEXT, ETS_FOCUSED, TMT_BORDERCOLOR, &focusedBorder);
      GetThemeColor(theme, EP_EDITTEXT, ETS_READONLY, TMT_BORDERCOLOR, &readOnlyBorder);
      GetThemeColor(theme, EP_EDITTEXT, ETS_READONLY, TMT_FILLCOLOR, &readOnlyFill);
      CloseThemeData(theme);
      EXPECT_EQ(f.At(10, 15), focusedBorder);
      EXPECT_EQ(f.At(10, 45), readOnlyBorder);
      EXPECT_EQ(f.At(128, 43), readOnlyFill);
    }

    if (level != 2) {
      // The disabled edit's selection ("text") is drawn inverted: letters in
      // the ground colour on the text colour.
      const TRect area = TEditsForm::OnForm(f.disabled, f.disabled->TextRect());
      // The widths are added to the text area's left side, so from is where "text" starts and to
      // is where it ends.
      const int from = area.left + TEditsForm::TextWidth(f.disabled, u"disabled "),
                to = area.left + TEditsForm::TextWidth(f.disabled, u"disabled text");
      // One pixel is left out at each edge of the selection, so a letter that reaches slightly
      // over it counts for neither side.
      const TRect selected{from + 1, area.top, to - 1, area.bottom}, before{area.left, area.top, from - 1, area.bottom};
      const COLORREF text = ColorToRGB(colors.XPBorderColor),
                     ground = ColorToRGB(level ? colors.XPDisabledColor : colors.XPWindowColor);
      const int selectedArea = (selected.right - selected.left) * (selected.bottom - selected.top);
      // Inverted, the text colour is the ground and fills most of the area, and the letters still
      // leave more than ten pixels of the ground colour. The unselected part has it the other way
      // round, with the text colour under half.
      EXPECT_GT(f.Count(selected, text), selectedArea / 2);
      EXPECT_GT(f.Count(selected, ground), 10);
      EXPECT_LT(f.Count(before, text) * 2, (before.right - before.left) * (before.bottom - before.top))
          << "the unselected part keeps its ground";
    }

    // The browse glyphs are centred on their 19-pixel buttons; pressed at
    // look 0 they move by (1, 1).
    for (TXPCustomButtonEdit* e : std::initializer_list<TXPCustomButtonEdit*>{f.file, f.folder}) {
      SCOPED_TRACE(e->Text());
      EXPECT_EQ(e->Button()->Width(), 19);
      const TRect ink = f.GlyphOn(e), centred = TEditsForm::CentredInk(e);
      EXPECT_EQ(ink.left, centred.left);
      EXPECT_EQ(ink.top, centred.top);
      EXPECT_EQ(ink.right, centred.right);
      EXPECT_EQ(ink.bottom, centred.bottom);
      // Nine pixels in from each side is the middle of a 19-pixel button.
      InjectMouseMove(e->Handle(), e->Button()->Left() + 9, e->Button()->Top() + 9);
      InjectButton(VK_LBUTTON, true);
      Pump();
      ASSERT_EQ(e->Button()->State(), bsDown);
      // Only the file edit's pressed state is written as a picture. The empty name still repaints
      // and copies the form, which the directory edit's measurement needs.
      f.Paint(e == f.file ? "xpedits_form_look" + std::to_string(level) + "_pressed.png" : "");
      const TRect pressed = f.GlyphOn(e);
      const int shift = level == 0 ? 1 : 0;
      EXPECT_EQ(pressed.left, ink.left + shift);
      EXPECT_EQ(pressed.top, ink.top + shift);
      InjectMouseMove(f.form->Handle(), 300, 210);  // released away from the button: no click
      InjectButton(VK_LBUTTON, false);
      Pump();
    }

    // The panel's waves show behind the transparent edit: without the edit
    // the same pixels, except the text's.
    const TRect clearArea = TEditsForm::OnForm(f.clear, f.clear->ClientRect());
    // The first column beyond the text, with one pixel to spare. Differences left of it count as
    // letters, and those from it onwards as damage to the waves.
    const int textRight =
        TEditsForm::OnForm(f.clear, f.clear->TextRect()).left + TEditsForm::TextWidth(f.clear, u"waves") + 1;
    // Copied out row by row because the next Paint overwrites the picture. The second pass walks
    // the same order, so index i always means the same pixel.
    std::vector<COLORREF> withEdit;
    for (int y = clearArea.top; y < clearArea.bottom; ++y)
      for (int x = clearArea.left; x < clearArea.right; ++x) withEdit.push_back(f.At(x, y));
    f.clear->Hide();
    Pump();
    f.Paint();
    std::set<COLORREF> waves;
    int textInk = 0, changedBeside = 0;
    for (int y = clearArea.top, i = 0; y < clearArea.bottom; ++y)
      for (int x = clearArea.left; x < clearArea.right; ++x, ++i) {
        waves.insert(f.At(x, y));
        if (withEdit[size_t(i)] != f.At(x, y)) ++(x < textRight ? textInk : changedBeside);
      }
    // Guards the comparison: on a plain ground an edit that filled its background with that one
    // colour would pass unnoticed.
    EXPECT_GT(waves.size(), 2u) << "waves, not a plain ground";
    EXPECT_GT(textInk, 20) << "the text is drawn";
    EXPECT_EQ(changedBeside, 0) << "nothing but the text covers the waves";
  }
}
}  // namespace xp_ext_edits_tests
