// The button edits: the button's keys and visibility, the browse dialogs of
// the file-name and directory edits, and the button's face and glyph at each look.
#include <gtest/gtest.h>
#include "ControlsTestSupport.h"
#include "Forms.h"
#include "WinDialogs.h"
#include "WinDrop.h"
#include "WinInject.h"
#include "WinLook.h"
#include "XPExtEdits.h"
#include "XPGraphics.h"

namespace xp_ext_edits_tests {
namespace {
void Pump() { Application().ProcessMessages(); }
using controls_test::PixelAt;
using controls_test::TLook;

// A form with a plain edit first (to take the focus away) and the edit under test.
template <class TEditClass>
struct TButtonEditForm {
  TForm* form = new TForm(nullptr);
  TXPEdit* other = new TXPEdit(form);
  TEditClass* edit = new TEditClass(form);
  int changes = 0, clicks = 0;
  std::vector<TCommonDialogRequest> requests;
  TCommonDialogAnswer answer;
  explicit TButtonEditForm(const std::string& text = "") {
    form->SetClientSize(200, 70);
    other->SetParent(form);
    other->SetBounds(10, 40, 121, 21);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 145, 21);
    edit->SetText(text);
    edit->OnChange = [this](TObject*) { ++changes; };
    SetCommonDialogProvider([this](const TCommonDialogRequest& r, TCommonDialogAnswer& a) {
      requests.push_back(r);
      a = answer;
      return true;
    });
    form->Show();
    edit->SetFocus();
    Pump();
    changes = 0;
  }
  ~TButtonEditForm() {
    SetCommonDialogProvider(nullptr);
    delete form;
    ClearInjected();
  }
  void Answer(bool ok, const std::string& field = "", const std::string& value = "") {
    answer = TCommonDialogAnswer{ok, {}};
    if (!field.empty()) answer.fields[field] = value;
  }
  void Keys(int key, DWORD modifiers = 0) {
    InjectKeyStroke(key, modifiers);
    Pump();
  }
};
}  // namespace

TEST(XPButtonEdit, CtrlEnterClicksTheButtonAndEnterDoesNot) {
  TButtonEditForm<TXPFileNameEdit> f("a");
  f.edit->OnButtonClick = [&](TObject* sender) {
    EXPECT_EQ(sender, f.edit->Button());
    ++f.clicks;
  };
  f.Keys(VK_RETURN);
  EXPECT_EQ(f.clicks, 0);
  f.Keys(VK_RETURN, MK_CONTROL);
  EXPECT_EQ(f.clicks, 1);
  f.Keys(VK_RETURN, MK_CONTROL | MK_SHIFT);
  EXPECT_EQ(f.clicks, 1) << "exactly Ctrl";
  EXPECT_EQ(f.edit->Text(), "a");
}

TEST(XPButtonEdit, ATransparentEditShowsItsButtonOnlyWhileFocusedAndKeepsTheTextNarrowed) {
  TButtonEditForm<TXPDirectoryEdit> f;
  f.edit->SetTransparent(true);
  f.edit->SetFocus();
  Pump();
  const auto repaint = [&] {
    f.edit->Invalidate();
    f.form->Update();
  };
  repaint();
  EXPECT_TRUE(f.edit->Button()->Visible());
  const int focusedRight = f.edit->TextRect().right;
  f.other->SetFocus();
  Pump();
  repaint();
  EXPECT_FALSE(f.edit->Button()->Visible());
  EXPECT_EQ(f.edit->TextRect().right, focusedRight);
  EXPECT_EQ(f.edit->Button()->Width(), 19);
}

TEST(XPFileNameEdit, TheChosenFileBecomesTheTextOnceAndACancelLeavesIt) {
  TButtonEditForm<TXPFileNameEdit> f("/d/old.nsx");
  f.edit->Options &= ~ofFileMustExist;
  f.edit->Filter = "Decks|*.nsx";
  f.Answer(true, "FileName", "x.nsx");
  f.Keys(VK_RETURN, MK_CONTROL);
  ASSERT_EQ(f.requests.size(), 1u);
  EXPECT_EQ(f.requests[0].kind, TCommonDialogKind::Open);
  EXPECT_EQ(f.requests[0].fields["InitialDir"], "/d");
  EXPECT_EQ(f.requests[0].fields["FileName"], "old.nsx");
  EXPECT_EQ(f.edit->Text(), "x.nsx");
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
  struct TCase {
    bool multiple;
    const char *text, *start, *result;
  } cases[] = {
      {true, "/a;/b", "/b", "/a;/b;/c"},
      {false, "/a;/b", "/b", "/c"},
      {true, "", "/init", "/c"},
  };
  for (const TCase& c : cases) {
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
    TLook look(level);
    TButtonEditForm<TXPFileNameEdit> f("x");
    TXPEditButton* button = f.edit->Button();
    TBitmap* b = controls_test::NewBitmap(200, 70);
    f.form->PaintTo(b->Canvas()->Handle(), 0, 0);
    controls_test::WritePng(*b, "xpfilenameedit_look" + std::to_string(level) + ".png");
    const int left = f.edit->Left() + button->Left(), top = f.edit->Top() + button->Top();
    const TRect r{left, top, left + button->Width(), top + button->Height()};
    const TRect glyph = GlyphBox(*b, r);
    // The page's ink spans columns 1..9 and rows 0..9 of its 12 x 11 frame.
    const int x = (r.left + r.right - 12) / 2, y = (r.top + r.bottom - 11) / 2;
    EXPECT_EQ(glyph.left, x + 1) << "look " << level;
    EXPECT_EQ(glyph.top, y) << "look " << level;
    EXPECT_EQ(glyph.right, x + 10) << "look " << level;
    if (level == 2) {
      // The stand-in's drop-down face is there, its arrow erased.
      EXPECT_EQ(PixelAt(*b, r.left, r.top + 5), RGB(118, 134, 150));
      int arrow = 0;
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) arrow += PixelAt(*b, x, y) == RGB(77, 97, 133);
      EXPECT_EQ(arrow, 0);
    }
    if (level == 0) {
      InjectMouseMove(f.edit->Handle(), button->Left() + 5, 5);
      InjectButton(VK_LBUTTON, true);
      Pump();
      ASSERT_EQ(button->State(), bsDown);
      f.form->PaintTo(b->Canvas()->Handle(), 0, 0);
      controls_test::WritePng(*b, "xpfilenameedit_look0_pressed.png");
      const TRect pressed = GlyphBox(*b, r);
      EXPECT_EQ(pressed.left, glyph.left + 1);
      EXPECT_EQ(pressed.top, glyph.top + 1);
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
  GradientFillRect(c, TRect{0, 0, 19, 21}, RGB(200, 210, 230), true, RGB(160, 180, 220));
  for (int y = 8; y < 12; ++y)
    for (int x = 6 + (y - 8); x < 13 - (y - 8); ++x) c->SetPixel(x, y, RGB(30, 40, 60));
  EraseThemeArrow(c, TRect{2, 2, 17, 19});
  for (int y = 2; y < 19; ++y)
    for (int x = 2; x < 17; ++x) {
      BYTE r, g, bl;
      SplitRGB(TColor(PixelAt(*b, x, y)), r, g, bl);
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
  f.edit->SetAcceptFiles(true);
  f.edit->RecreateWnd();
  Pump();
  ASSERT_TRUE(InjectDropFiles(f.edit->Handle(), {"/d/a.nsx", "/d/b.nsx"})) << "registered again with the new window";
  Pump();
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(f.edit->DroppedFiles(), (std::vector<std::string>{"/d/a.nsx", "/d/b.nsx"}));
  EXPECT_EQ(f.edit->Text(), "keep");
  EXPECT_EQ(f.changes, 0);
  EXPECT_EQ(PendingDrops(), 0u) << "the drop is finished";
  f.edit->SetAcceptFiles(false);
  EXPECT_FALSE(InjectDropFiles(f.edit->Handle(), {"/d/c.nsx"}));
}
}  // namespace xp_ext_edits_tests
