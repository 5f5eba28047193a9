// The dialog bases as they load: the sizeable dialog's frame and help button,
// the wizard's missing one, centring in the work area, and F1 with the help
// message that follows it.
#include <gtest/gtest.h>
#include <unistd.h>
#include <fstream>
#include <functional>
#include "ClientHolder.h"
#include "ExternalForms.h"
#include "FakeHost.h"
#include "FormBases.h"
#include "MessageBoxes.h"
#include "OptionsForms.h"
#include "PageFormFixture.h"
#include "Registry.h"
#include "SettingsPaths.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "WinClock.h"
#include "WinDialogs.h"
#include "WinInject.h"
#include "WinInput.h"
#include "WinMessageBox.h"
#include "WinMetrics.h"
#include "WinVersion.h"
#include "WinWindows.h"

namespace {
// The host's main window is a real one here: dialogs are owned by it.
class TMainWindowClient : public FakeClient {
public:
  TForm main{nullptr};
  HRESULT GetMainWindowHandle(THostWindow& h) override {
    h = THostWindow(main.Handle());
    return S_OK;
  }
};

void FormBasesTestPump() { Application().ProcessMessages(); }

// A dialog built in code: an edit, then the dialog's end of creation.
template <class TBase>
class TCodeDialog : public TBase {
public:
  TCodeDialog(TFormBorderStyle border) : TBase(nullptr) {
    this->SetBorderStyle(border);
    this->SetCaption("Options");
    this->SetClientSize(300, 120);
    edit = new TEdit(this);
    edit->SetName("Edit1");
    edit->SetParent(this);
    edit->SetBounds(10, 10, 120, 21);
    this->CreateDialog(0);
  }
  int shownHelp = 0, popups = 0;
  TEdit* edit;
  void ShowHelpForControl(TControl*) override { ++shownHelp; }
  // Popup help is counted where the help message arrives.
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_HELP && !this->F1Pressed()) ++popups;
    TBase::Dispatch(m);
  }
};
}  // namespace

TEST(FormBases, ASizeableDialogKeepsItsFrameAndTheWizardHasNoHelpButton) {
  TMainWindowClient client;
  SetClient(&client);
  {
    TCodeDialog<TServerDialog> sizeable(bsSizeable);
    EXPECT_TRUE(sizeable.WasSizeable());
    EXPECT_EQ(sizeable.BorderStyle(), bsDialog);
    EXPECT_EQ(sizeable.ClientWidth(), 300);
    const LONG style = GetWindowLongA(sizeable.Handle(), GWL_STYLE);
    const LONG exStyle = GetWindowLongA(sizeable.Handle(), GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_TRUE(exStyle & WS_EX_CONTEXTHELP);
    EXPECT_EQ(GetWindow(sizeable.Handle(), GW_OWNER), client.main.Handle()) << "owned by the host's main window";
    TCodeDialog<TServerDialog> fixed(bsDialog);
    EXPECT_FALSE(fixed.WasSizeable());
    EXPECT_FALSE(GetWindowLongA(fixed.Handle(), GWL_STYLE) & WS_THICKFRAME);
    TCodeDialog<TWizardDialog> wizard(bsDialog);
    EXPECT_FALSE(GetWindowLongA(wizard.Handle(), GWL_EXSTYLE) & WS_EX_CONTEXTHELP);
  }
  SetClient(nullptr);
}

// Centred by halves rounded toward zero; larger than the work area on an axis,
// the window takes the work area's edge there instead of going off it.
TEST(FormBases, CentringUsesTheWorkAreaAndKeepsALargeWindowsCaptionInReach) {
  TForm form(nullptr);
  form.SetBorderStyle(bsNone);
  HWND w = form.Handle();
  struct TCase {
    RECT work;
    int width, height;
    POINT at;
  } cases[] = {
      {{0, 0, 1024, 740}, 100, 51, {462, 344}},      {{-1, 10, 1024, 740}, 100, 51, {461, 349}},
      {{0, 0, 1024, 740}, 1200, 51, {0, 344}},       {{20, 30, 1024, 740}, 100, 900, {472, 30}},
      {{-1200, 0, -200, 740}, 101, 51, {-750, 344}},  // -750.5 toward zero
  };
  for (const TCase& c : cases) {
    SetWindowPos(w, 0, 5, 5, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE);
    CentreWindowInWorkArea(w, c.work);
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, c.at.x) << c.width;
    EXPECT_EQ(r.top, c.at.y) << c.height;
    EXPECT_EQ(r.right - r.left, c.width);
  }
}

// F1 is handled as a key (the help of the focused control) and the help
// message that follows it is ignored once; the next help message shows popup help.
TEST(FormBases, F1ShowsTheControlsHelpAndTheFollowingHelpMessageIsIgnoredOnce) {
  TMainWindowClient client;
  SetClient(&client);
  {
    TCodeDialog<TServerDialog> dialog(bsDialog);
    dialog.Show();
    dialog.edit->SetFocus();
    FormBasesTestPump();
    InjectKeyStroke(VK_F1);
    FormBasesTestPump();
    EXPECT_EQ(dialog.shownHelp, 1);
    EXPECT_EQ(dialog.popups, 0);
    EXPECT_FALSE(dialog.F1Pressed());
    HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, 0, HANDLE(dialog.edit->Handle()), 0, {0, 0}};
    SendMessageA(dialog.edit->Handle(), WM_HELP, 0, LPARAM(&info));
    EXPECT_EQ(dialog.popups, 1);
    // A modified F1 is offered to the host's shortcuts, and is no help;
    // the host's follow-up runs only for a key it took.
    client.bar.taken = {"112 100"};
    InjectKeyStroke(VK_F1, MK_SHIFT);
    InjectKeyStroke(VK_F1, MK_CONTROL);
    FormBasesTestPump();
    EXPECT_EQ(client.bar.offered, (std::vector<std::string>{"112 100", "112 010"}));
    EXPECT_EQ(client.bar.afterShortcut, 1);
    EXPECT_EQ(dialog.shownHelp, 1);
    EXPECT_EQ(dialog.popups, 1);
    dialog.HelpEnabled = false;
    InjectKeyStroke(VK_F1);
    FormBasesTestPump();
    EXPECT_EQ(dialog.shownHelp, 1);
    ClearInjected();
  }
  SetClient(nullptr);
}

// A common dialog starts centred on the screen by the library's own hook
// procedure; with the bases installed it is centred on the work area of the
// active window's monitor, before Vista by the hook procedure, from Vista on
// by the redirector that owns it.
TEST(FormBases, CommonDialogsAreCentredOnTheActiveMonitor) {
  TMainWindowClient client;
  SetClient(&client);
  struct TSeen {
    RECT at;
    std::string ownerClass;
    bool ownerEnabled;
  };
  std::vector<TSeen> seen;
  SetCommonDialogProvider([&](const TCommonDialogRequest& r, TCommonDialogAnswer& a) {
    TSeen s{};
    GetWindowRect(r.window, &s.at);
    char name[64] = "";
    GetClassNameA(r.owner, name, sizeof name);
    s.ownerClass = name;
    s.ownerEnabled = IsWindowEnabled(r.owner);
    seen.push_back(s);
    a.accepted = false;
    return true;
  });
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const SIZE size = CommonDialogSize(TCommonDialogKind::Open);
  const LONG screenTop = (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2,
             workTop = (work.top + work.bottom - size.cy) / 2;
  ASSERT_NE(screenTop, workTop) << "the work area must differ from the screen for this test";
  struct TCase {
    bool installed;
    DWORD major;
    const char* ownerClass;
    LONG top;
  } cases[] = {
      {false, 5, "TCodeDialog", screenTop}, {true, 5, "TCodeDialog", workTop}, {true, 6, "TRedirectorWindow", workTop}};
  for (const TCase& c : cases) {
    if (c.installed) InstallFormBases();
    SetReportedVersion(c.major, 0, 6000);
    {
      TCodeDialog<TServerDialog> dialog(bsDialog);
      dialog.Show();
      FormBasesTestPump();
      seen.clear();
      TOpenDialog open(nullptr);
      EXPECT_FALSE(open.Execute());
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0].at.top, c.top) << c.major << c.installed;
      EXPECT_EQ(seen[0].at.left, (work.left + work.right - size.cx) / 2);
      EXPECT_EQ(seen[0].ownerClass.find(c.ownerClass), 0u) << seen[0].ownerClass;
      EXPECT_FALSE(seen[0].ownerEnabled) << "a modal dialog disables its owner";
      EXPECT_TRUE(IsWindowEnabled(dialog.Handle()));
    }
    if (c.installed) RemoveFormBases();
  }
  SetReportedVersion(5, 1, 2600);
  SetCommonDialogProvider(nullptr);
  // The redirector alone covers the active form; its first message with a
  // window of its own centres that window.
  {
    TCodeDialog<TServerDialog> dialog(bsDialog);
    dialog.Show();
    TRedirectorWindow redirector(&dialog);
    RECT formRect{}, redirectorRect{}, ownedRect{};
    GetWindowRect(dialog.Handle(), &formRect);
    GetWindowRect(redirector.Handle(), &redirectorRect);
    EXPECT_EQ(redirectorRect.left, formRect.left);
    EXPECT_EQ(redirectorRect.bottom, formRect.bottom);
    EXPECT_FALSE(IsWindowVisible(redirector.Handle()));
    SendMessageA(redirector.Handle(), WM_NULL, 0, 0);
    EXPECT_FALSE(redirector.CentredDialog());
    HWND owned = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 200, 100, redirector.Handle(), 0, 0, nullptr);
    SendMessageA(redirector.Handle(), WM_NULL, 0, 0);
    EXPECT_TRUE(redirector.CentredDialog());
    GetWindowRect(owned, &ownedRect);
    EXPECT_EQ(ownedRect.left, (work.left + work.right - 200) / 2);
    EXPECT_EQ(ownedRect.top, (work.top + work.bottom - 100) / 2);
    DestroyWindow(owned);
  }
  SetClient(nullptr);
}

// Installed, the bases name an old-style system colour as the system colour,
// make hints without a shadow and give inserted controls the host font.
TEST(FormBases, TheInstalledAdjustmentsNameOldSystemColoursAndMakeShadowlessHints) {
  EXPECT_EQ(ColorToString(TColor(0x8000000F)), "$8000000F");
  InstallFormBases();
  struct TCase {
    uint32_t color;
    const char* name;
  } cases[] = {{0x8000000Fu, "clBtnFace"},
               {0xFF00000Fu, "clBtnFace"},
               {0x80123456u, "$FF123456"},
               {0x00FF0000u, "clBlue"},
               {0x81000005u, "$81000005"}};
  for (const TCase& c : cases) EXPECT_EQ(ColorToString(TColor(c.color)), c.name) << c.name;
  ASSERT_TRUE(Application().HintWindowClass);
  std::unique_ptr<THintWindow> hint(Application().HintWindowClass(nullptr));
  EXPECT_TRUE(dynamic_cast<TNoShadowHintWindow*>(hint.get()));
  EXPECT_FALSE(GetClassLongPtrA(hint->Handle(), GCL_STYLE) & CS_DROPSHADOW);
  THintWindow plain(nullptr);
  EXPECT_TRUE(GetClassLongPtrA(plain.Handle(), GCL_STYLE) & CS_DROPSHADOW);
  RemoveFormBases();
  EXPECT_FALSE(Application().HintWindowClass);
  EXPECT_EQ(ColorToString(TColor(0x8000000F)), "$8000000F");
}

namespace {
class TPanelDialog : public TServerDialog {
public:
  TPanelDialog() : TServerDialog(nullptr) {
    SetBorderStyle(bsDialog);
    SetClientSize(300, 200);
    before = new TEdit(this);
    before->SetParent(this);
    before->SetBounds(8, 8, 100, 21);
    before->SetTabStop(true);
    holder = new TExternalFormComponent(this);
    holder->SetParent(this);
    holder->SetBounds(8, 40, 200, 80);
    holder->SetTabStop(true);
    after = new TEdit(this);
    after->SetParent(this);
    after->SetBounds(8, 140, 100, 21);
    after->SetTabStop(true);
    CreateDialog(0);
  }
  TEdit *before, *after;
  TExternalFormComponent* holder;
};
}  // namespace

// Tab from the control before an external-form panel focuses the embedded
// form's first tab stop; Tab out of its last goes on to the dialog's next.
TEST(FormBases, TabEntersAnEmbeddedFormAtItsFirstControlAndLeavesItForTheNext) {
  TMainWindowClient client;
  SetClient(&client);
  {
    TPanelDialog dialog;
    auto* page = new TPageForm(nullptr);
    TIntf<IExternalForm> wrapper(new TOptionsPage(std::unique_ptr<TOptionsForm>(page)));
    dialog.holder->SetExternalForm(wrapper.Get());
    dialog.Show();
    dialog.before->SetFocus();
    FormBasesTestPump();
    const TWinControl* expected[] = {page->first, page->second, dialog.after, dialog.before};
    for (const TWinControl* control : expected) {
      InjectKeyStroke(VK_TAB);
      FormBasesTestPump();
      EXPECT_EQ(FindControl(GetFocus()), control) << (control ? control->Name() : "");
    }
    InjectKeyStroke(VK_TAB, MK_SHIFT);
    FormBasesTestPump();
    EXPECT_EQ(FindControl(GetFocus()), dialog.after);
    dialog.holder->SetExternalForm(nullptr);
    ClearInjected();
  }
  SetClient(nullptr);
}

namespace {
// Errors named as another library's copies of the storage classes are.
class EOleError : public Exception {
  using Exception::Exception;
};
class EOleSysError : public EOleError {
  using EOleError::EOleError;
};
class EPTStgException : public Exception {
  using Exception::Exception;
};
}  // namespace

// Errors of the kinds the host reports go to it, by class or ancestor name;
// any other is an error box; a fault without a message is named by its code.
TEST(FormBases, UnhandledErrorsOfTheHostsKindsGoToItOthersToAnErrorBox) {
  std::vector<std::string> boxes;
  SetMessageBoxProvider([&](const TMessageBoxRequest& r) {
    boxes.push_back(r.text);
    return IDOK;
  });
  struct TCase {
    std::function<void()> raise;
    const char* box;  // null: the host's
  } cases[] = {
      {[] { throw EInvalidOperation("Cannot focus a disabled window"); }, nullptr},
      {[] { throw std::bad_alloc(); }, nullptr},
      {[] { throw EStringListError("List index out of bounds (3)"); }, nullptr},
      {[] { throw EOleSysError("Class not registered"); }, nullptr},
      {[] { throw EPTStgException("Storage damaged"); }, nullptr},
      {[] { throw EExternal("", 0xC0000094); }, nullptr},
      {[] { throw EConvertError("'x' is not a valid integer value"); }, "'x' is not a valid integer value"},
  };
  for (const TCase& c : cases) {
    boxes.clear();
    try {
      c.raise();
    } catch (const std::exception& e) {
      HandleApplicationError(e);
    }
    if (c.box) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], c.box);
    } else {
      EXPECT_TRUE(boxes.empty()) << boxes[0];
    }
  }
  SetMessageBoxProvider(nullptr);
}

namespace {
// A client whose process launcher records what runs.
class TProcessRecordingClient : public TMainWindowClient {
public:
  struct TLauncher : TInterfacedObjectNoRef<IProcessLauncher> {
    std::vector<std::string> runs;
    HRESULT RunProcess(const char* process, char* parameters, int32_t, IServerView*) override {
      runs.push_back(std::string(process) + " " + parameters);
      return S_OK;
    }
  } launcher;
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    if (iid == IProcessLauncher::IID && out)
      return ReturnIntf<IProcessLauncher>(&launcher, reinterpret_cast<IProcessLauncher**>(out));
    return TMainWindowClient::QueryInterface(iid, out);
  }
};
}  // namespace

// A hint about to show for a control of a dialog points the dynamic help at
// the control's topic, when it has one.
TEST(FormBases, AHintPointsTheDynamicHelpAtItsControlsTopic) {
  const std::string map = ChangeFileExt(ControlHelpFile(LibraryHelpFile()), ".id");
  ForceDirectories(ExtractFilePath(map));
  const bool hadMap = FileExists(map);
  if (!hadMap) std::ofstream(map) << "Dlg_Edit1=150\n";
  TProcessRecordingClient client;
  SetClient(&client);
  InstallFormBases();
  UseVirtualClock(true, 1000);
  {
    TCodeDialog<TServerDialog> dialog(bsDialog);
    dialog.edit->SetHint("The name");
    dialog.edit->SetShowHint(true);
    dialog.Show();
    FormBasesTestPump();
    client.launcher.runs.clear();
    InjectMouseMove(dialog.edit->Handle(), 5, 5);
    FormBasesTestPump();
    InjectAdvanceClock(Application().HintPause + 10);
    FormBasesTestPump();
    Application().CancelHint();
    ClearInjected();
  }
  UseVirtualClock(false);
  RemoveFormBases();
  SetClient(nullptr);
  if (!hadMap) DeleteFile(map);
  ASSERT_EQ(client.launcher.runs.size(), 1u);
  EXPECT_EQ(client.launcher.runs[0],
            "HelpAdvisor:ShowDynamicHelp Address=" + ChangeFileExt(ControlHelpFile(LibraryHelpFile()), ".chm") +
                "::/Dlg_Edit1.htm");
}

// In the host's test mode a message dialog of the class library waits for
// nobody: it writes its line and ends the process with code 1.
TEST(FormBasesDeathTest, InTestModeAMessageDialogWritesItsLineAndEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the line is written to stdout; the test sees stderr
        InstallFormBases();
        TRegistry(HKEY_LOCAL_MACHINE).OpenKey(kTestModeKey, true);
        ConfirmYesNo("Replace the file?");
      },
      testing::ExitedWithCode(1), "Running modal dialog TMessageForm Confirm\n");
}
