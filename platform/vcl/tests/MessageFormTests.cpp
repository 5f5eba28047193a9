// The message box and the file dialogs a person answers on a display, built
// and driven headless: their layout from measured text, the keys and the
// close commands of the box, and the dialogs over a real folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FileDialogForms.h"
#include "MessageForms.h"
#include "StdCtrls.h"
#include "WinInject.h"
#include "WinMessages.h"
#include "WinMetrics.h"
#include "WinPaint.h"
#include "WinWindows.h"

namespace fs = std::filesystem;

namespace {
template <class T>
T* Find(TComponent* owner, const std::string& name) {
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (owner->Components(i)->Name() == name) return dynamic_cast<T*>(owner->Components(i));
  return nullptr;
}
// Shown for its picture, which a person looks at; hidden again.
bool Snap(TCustomForm& form, const char* file) {
  form.Show();
  MSG m;
  while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  const bool written = WriteWindowPng(form.Handle(), (fs::current_path() / file).c_str());
  form.Hide();
  return written;
}
bool Inside(const TRect& inner, const TRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}
TMessageBoxRequest Box(UINT type, const std::string& text, TMessageBoxKind kind = TMessageBoxKind::Confirmation) {
  TMessageBoxRequest r;
  r.caption = "Caption";
  r.text = text;
  r.kind = kind;
  r.buttons = MessageBoxButtons(type);
  return r;
}
}  // namespace

// Each type's buttons in the system's order and captions, the first the
// default, all inside the box below the text; the box on its owner's middle.
TEST(MessageForm, EachTypeLaysOutItsButtonsBelowTheMeasuredText) {
  const struct {
    UINT type;
    std::vector<std::string> names, captions;
  } cases[] = {
      {MB_OK, {"OK"}, {"OK"}},
      {MB_OKCANCEL, {"OK", "Cancel"}, {"OK", "Cancel"}},
      {MB_ABORTRETRYIGNORE, {"Abort", "Retry", "Ignore"}, {"&Abort", "&Retry", "&Ignore"}},
      {MB_YESNOCANCEL, {"Yes", "No", "Cancel"}, {"&Yes", "&No", "Cancel"}},
      {MB_YESNO, {"Yes", "No"}, {"&Yes", "&No"}},
      {MB_RETRYCANCEL, {"Retry", "Cancel"}, {"&Retry", "Cancel"}},
  };
  WNDCLASSA cls{0, DefWindowProcA, 0, 0, nullptr, 0, IDC_ARROW, 0, nullptr, "MessageFormOwner"};
  RegisterClassA(&cls);
  HWND owner = CreateWindowExA(0, "MessageFormOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 600, 400, 0,
                               0, nullptr, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.captions.front());
    TMessageForm form(Box(c.type, "Are you sure you want to quit?"), owner);
    EXPECT_EQ(form.Caption(), "Caption");
    auto* text = Find<TLabel>(&form, "Message");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Caption(), "Are you sure you want to quit?");
    EXPECT_TRUE(Inside(text->BoundsRect(), form.ClientRect()));
    auto* icon = Find<TControl>(&form, "Image");
    ASSERT_NE(icon, nullptr);
    EXPECT_LE(icon->Left() + icon->Width(), text->Left());
    int left = -1;
    for (size_t i = 0; i < c.names.size(); ++i) {
      auto* b = Find<TButton>(&form, c.names[i]);
      ASSERT_NE(b, nullptr) << c.names[i];
      EXPECT_EQ(b->Caption(), c.captions[i]);
      EXPECT_EQ(b->Default(), i == 0);
      EXPECT_GT(b->Left(), left);  // left to right in the system's order
      left = b->Left() + b->Width();
      EXPECT_TRUE(Inside(b->BoundsRect(), form.ClientRect()));
      EXPECT_GE(b->Top(), text->Top() + text->Height());
      EXPECT_GE(b->Width(), MeasureTextWidth(b->Font(), c.names[i]));
    }
    // On the owner's middle.
    RECT o{};
    GetWindowRect(owner, &o);
    EXPECT_NEAR(form.Left() + form.Width() / 2, (o.left + o.right) / 2, 1);
    EXPECT_NEAR(form.Top() + form.Height() / 2, (o.top + o.bottom) / 2, 1);
  }
  DestroyWindow(owner);
}

// A long text wraps at half the screen; a text of several lines keeps them.
TEST(MessageForm, LongTextWrapsAtAMeasuredWidth) {
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "The illegal character has been removed. ";
  TMessageForm form(Box(MB_OK, longText, TMessageBoxKind::Information), 0);
  auto* text = Find<TLabel>(&form, "Message");
  ASSERT_NE(text, nullptr);
  EXPECT_LE(text->Width(), GetSystemMetrics(SM_CXSCREEN) / 2);
  EXPECT_GT(text->Height(), 4 * MeasureDialogUnits(text->Font()).height);
  EXPECT_TRUE(Inside(text->BoundsRect(), form.ClientRect()));
  EXPECT_TRUE(Snap(form, "message_form_long.png"));
  TMessageForm lines(Box(MB_YESNO, "first line\nsecond line\nthird line"), 0);
  auto* three = Find<TLabel>(&lines, "Message");
  EXPECT_GE(three->Height(), 3 * MeasureDialogUnits(three->Font()).height);
  EXPECT_TRUE(Snap(lines, "message_form_yesno.png"));
}

// Enter presses the default button; Escape and Alt+F4 answer Cancel, or OK
// when that is the only button, and leave a Yes/No box waiting for a button.
TEST(MessageForm, EnterEscapeAndAltF4AnswerAsTheSystemsBox) {
  const struct {
    const char* what;
    UINT type;
    bool altF4;  // else Escape
    int answer;  // 0: the box stays, then Enter answers its default
  } cases[] = {
      {"OK, Escape", MB_OK, false, IDOK},
      {"OK Cancel, Escape", MB_OKCANCEL, false, IDCANCEL},
      {"Yes No Cancel, Escape", MB_YESNOCANCEL, false, IDCANCEL},
      {"Yes No, Escape", MB_YESNO, false, 0},
      {"OK, Alt+F4", MB_OK, true, IDOK},
      {"OK Cancel, Alt+F4", MB_OKCANCEL, true, IDCANCEL},
      {"Yes No, Alt+F4", MB_YESNO, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TMessageForm form(Box(c.type, "Question?"), 0);
    EXPECT_EQ(form.CloseAnswer(), c.answer);
    ClearInjected();
    if (c.altF4) InjectKeyStroke(VK_F4, kInjectAlt);
    else InjectKeyStroke(VK_ESCAPE);
    if (!c.answer) InjectKeyStroke(VK_RETURN);
    EXPECT_EQ(form.ShowModal(), c.answer ? c.answer : IDYES);
  }
  // A click on No answers No.
  TMessageForm form(Box(MB_YESNO, "Question?"), 0);
  form.HandleNeeded();
  auto* no = Find<TButton>(&form, "No");
  ASSERT_NE(no, nullptr);
  ClearInjected();
  InjectClick(no->Handle(), 10, 10);
  EXPECT_EQ(form.ShowModal(), IDNO);
  ClearInjected();
}

namespace {
struct TFolderFixture {
  fs::path dir = fs::temp_directory_path() / ("file_dialog_form_" + std::to_string(getpid()));
  TFolderFixture() {
    fs::remove_all(dir);
    fs::create_directories(dir / "sub" / "deeper");
    fs::create_directories(dir / "Another");
    fs::create_directories(dir / ".hidden");
    std::ofstream(dir / "a.mdl") << "x";
    std::ofstream(dir / "B.MDL") << "x";
    std::ofstream(dir / "c.txt") << "x";
  }
  ~TFolderFixture() {
    ClearInjected();
    fs::remove_all(dir);
  }
  std::vector<std::string> Entries(TFileDialogForm& form) {
    auto* list = Find<TListBox>(&form, "Entries");
    std::vector<std::string> out;
    for (int i = 0; i < list->Items()->Count(); ++i) out.push_back(list->Items()->Strings(i));
    return out;
  }
  // Double-clicks the entry, as a person does.
  void OpenEntry(TFileDialogForm& form, const std::string& entry) {
    form.HandleNeeded();
    auto* list = Find<TListBox>(&form, "Entries");
    const int index = list->Items()->IndexOf(entry);
    ASSERT_GE(index, 0) << entry;
    InjectClick(list->Handle(), 20, 2 + index * list->ItemHeight + list->ItemHeight / 2);
    InjectClick(list->Handle(), 20, 2 + index * list->ItemHeight + list->ItemHeight / 2);
  }
};
TCommonDialogRequest SaveRequest(const fs::path& file) {
  TCommonDialogRequest r;
  r.kind = TCommonDialogKind::Save;
  r.title = "Save SPICE Model File";
  r.fields = {{"Filter", "Spice Model (*.mdl)|*.mdl|All files|*.*"}, {"FileName", file.string()}};
  return r;
}
}  // namespace

// The save dialog starts in the folder of the file name it is given, lists
// parent, subfolders and the names the filter's patterns match (ignoring
// case, hidden ones left out), and answers the folder opened and the name typed.
TEST(FileDialogForm, SaveListsTheFolderByTheFilterAndAnswersTheNameTyped) {
  TFolderFixture f;
  TFileDialogForm form(SaveRequest(f.dir / "C1.MDL"));
  EXPECT_EQ(form.Caption(), "Save SPICE Model File");
  EXPECT_EQ(form.Folder(), f.dir.string());
  EXPECT_EQ(f.Entries(form), (std::vector<std::string>{"[..]", "[Another]", "[sub]", "a.mdl", "B.MDL"}));
  EXPECT_EQ(Find<TEdit>(&form, "FileName")->GetText(), "C1.MDL");
  EXPECT_EQ(Find<TButton>(&form, "OK")->Caption(), "&Save");
  for (const char* name : {"Folder", "Entries", "FileName", "FileType", "OK", "Cancel"})
    EXPECT_TRUE(Inside(Find<TControl>(&form, name)->BoundsRect(), form.ClientRect())) << name;
  EXPECT_TRUE(Snap(form, "file_dialog_save.png"));
  f.OpenEntry(form, "[sub]");
  InjectText("m1");
  InjectKeyStroke(VK_RETURN);
  TCommonDialogAnswer a;
  EXPECT_TRUE(form.Answer(a));
  EXPECT_TRUE(a.accepted);
  EXPECT_EQ(a.fields["FileName"], (f.dir / "sub" / "m1").string());
  EXPECT_EQ(a.fields["FilterIndex"], "1");
}

// A mask typed filters the list; a folder typed opens it; the second filter
// shows every file; Escape cancels.
TEST(FileDialogForm, TypedMasksAndFoldersAndTheFilterListChangeTheEntries) {
  TFolderFixture f;
  TCommonDialogRequest r = SaveRequest(f.dir / "x");
  r.kind = TCommonDialogKind::Open;
  r.fields["FilterIndex"] = "2";
  TFileDialogForm form(r);
  EXPECT_EQ(Find<TButton>(&form, "OK")->Caption(), "&Open");
  EXPECT_EQ(f.Entries(form), (std::vector<std::string>{"[..]", "[Another]", "[sub]", "a.mdl", "B.MDL", "c.txt"}));
  InjectText("*.txt");
  InjectKeyStroke(VK_RETURN);
  InjectText("sub");
  InjectKeyStroke(VK_RETURN);
  InjectKeyStroke(VK_ESCAPE);
  TCommonDialogAnswer a;
  EXPECT_FALSE(form.Answer(a));
  EXPECT_FALSE(a.accepted);
  EXPECT_EQ(form.Folder(), (f.dir / "sub").string());
  EXPECT_EQ(f.Entries(form), (std::vector<std::string>{"[..]", "[deeper]"}));
}

// With OverwritePrompt an existing file is chosen only after Yes; the
// question goes through the message-box provider.
TEST(FileDialogForm, SaveAsksBeforeAnExistingFileWhereAsked) {
  TFolderFixture f;
  std::vector<std::string> asked;
  int answer = IDNO;
  SetMessageBoxProvider([&](const TMessageBoxRequest& q) {
    asked.push_back(q.text);
    const int given = answer;
    answer = IDYES;
    return given;
  });
  TCommonDialogRequest r = SaveRequest(f.dir / "a.mdl");
  r.fields["OverwritePrompt"] = "True";
  TFileDialogForm form(r);
  InjectKeyStroke(VK_RETURN);  // No: the dialog stays
  InjectKeyStroke(VK_RETURN);  // Yes
  TCommonDialogAnswer a;
  EXPECT_TRUE(form.Answer(a));
  SetMessageBoxProvider(nullptr);
  EXPECT_EQ(asked, (std::vector<std::string>(2, "a.mdl already exists.\nDo you want to replace it?")));
  EXPECT_EQ(a.fields["FileName"], (f.dir / "a.mdl").string());
}

// The folder dialog lists folders only, never above its root, and answers
// the folder shown.
TEST(FileDialogForm, FolderDialogAnswersTheFolderOpenedAndKeepsBelowItsRoot) {
  TFolderFixture f;
  TCommonDialogRequest r;
  r.kind = TCommonDialogKind::Folder;
  r.title = "Select the installation directory";
  r.fields = {{"Directory", (f.dir / "sub").string()}, {"Root", f.dir.string()}};
  TFileDialogForm form(r);
  EXPECT_EQ(form.Caption(), "Browse For Folder");
  EXPECT_EQ(Find<TLabel>(&form, "Title")->Caption(), r.title);
  EXPECT_EQ(f.Entries(form), (std::vector<std::string>{"[..]", "[deeper]"}));
  form.OpenFolder(f.dir.parent_path().string());
  EXPECT_EQ(form.Folder(), f.dir.string());
  EXPECT_EQ(f.Entries(form), (std::vector<std::string>{"[Another]", "[sub]"}));
  EXPECT_TRUE(Snap(form, "file_dialog_folder.png"));
  f.OpenEntry(form, "[sub]");
  InjectText("deeper");  // a folder typed, relative to the one shown
  InjectKeyStroke(VK_RETURN);
  TCommonDialogAnswer a;
  EXPECT_TRUE(form.Answer(a));
  EXPECT_EQ(a.fields["Directory"], (f.dir / "sub" / "deeper").string());
}

TEST(FileDialogForm, FilterTextPairsDescriptionsWithPatterns) {
  const auto filters = ParseFileFilter("Models (*.mdl;*.ckt)|*.mdl;*.ckt|All|*.*");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].description, "Models (*.mdl;*.ckt)");
  EXPECT_EQ(filters[0].patterns, "*.mdl;*.ckt");
  EXPECT_EQ(filters[1].patterns, "*.*");
  EXPECT_EQ(ParseFileFilter("").size(), 1u);  // none given: all files
}
