/*
 * Checks how a page form is embedded in a panel of another dialog, how pages report that they are
 * modified, and how a module hands out pages and document option views. A wrapper object owns the
 * form and is what the panel or the caller holds, so the raw form pointers kept by the tests are
 * good only while that wrapper lives. Key strokes are injected and take effect when the message
 * queue is pumped, so each stroke is pumped before focus or counts are read. The key counter and
 * the replaced window procedure are globals shared by the tests that subclass a dialog, which
 * reset the counter first and put the procedure back at the end.
 */
#include <gtest/gtest.h>
#include "ClientHolder.h"
#include "FakeHost.h"
#include "OptionsForms.h"
#include "PageFormFixture.h"
#include "ServerModule.h"
#include "StdCtrls.h"
#include "WinGdi.h"
#include "WinInject.h"
#include "WinInput.h"
#include "WinPaint.h"
#include "WinWindows.h"

namespace {
void Pump() { Application().ProcessMessages(); }

// A host-side dialog: an edit, the holder, another edit, in that tab order.
struct TOuterDialog {
  // The controls are created in tab order, which puts the holder at TabOrder 1 between the two
  // edits. The tests rely on its bounds too: the 200 by 100 size is what an embedded page takes
  // on, and the top at 40 decides which stripes of the parent show through.
  TOuterDialog() {
    form = new TForm(nullptr);
    form->SetBounds(0, 0, 400, 300);
    before = new TEdit(form);
    before->SetParent(form);
    before->SetBounds(8, 8, 100, 21);
    holder = new TExternalFormComponent(form);
    holder->SetParent(form);
    holder->SetBounds(8, 40, 200, 100);
    after = new TEdit(form);
    after->SetParent(form);
    after->SetBounds(8, 160, 100, 21);
    form->Show();
    Pump();
  }
  ~TOuterDialog() { delete form; }
  TForm* form;
  TEdit *before, *after;
  TExternalFormComponent* holder;
};

// Counts the dialog keys a window hears.
int g_dialogKeys = 0;
// The procedure that CountingProc replaced. There is one slot, so only one window can be counted
// at a time.
WNDPROC g_oldProc = nullptr;
// Counts the key and still passes every message on, so the dialog behaves as it would without the
// counter.
LRESULT CountingProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == CM_DIALOGKEY) ++g_dialogKeys;
  return CallWindowProcA(g_oldProc, h, msg, w, l);
}

// Lists the direct children in Z order from the top, as control objects instead of handles. A
// control whose window was recreated therefore still compares equal, as long as it kept its place.
std::vector<TControl*> ChildWindows(HWND parent) {
  std::vector<TControl*> list;
  for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) list.push_back(FindControl(h));
  return list;
}
}  // namespace

TEST(ExternalForm, EmbeddingShowsThePageInThePanelAndKeepsThePanelsPlace) {
  TOuterDialog d;
  auto zBefore = ChildWindows(d.form->Handle());
  auto* page = new TPageForm(nullptr);
  TIntf<IExternalForm> wrapper(new TOptionsPage(std::unique_ptr<TOptionsForm>(page)));
  d.holder->SetExternalForm(wrapper.Get());
  Pump();
  EXPECT_EQ(page->BorderStyle(), bsNone);
  ASSERT_TRUE(page->HandleAllocated());
  EXPECT_EQ(GetParent(page->Handle()), d.holder->Handle());
  EXPECT_TRUE(IsWindowVisible(page->Handle()));
  EXPECT_EQ(page->Width(), 200);  // the panel's size
  RECT pageRect, holderRect;
  GetWindowRect(page->Handle(), &pageRect);
  GetWindowRect(d.holder->Handle(), &holderRect);
  EXPECT_EQ(pageRect.left, holderRect.left);
  EXPECT_EQ(pageRect.top, holderRect.top);
  // The panel's window is new, but it stands where the old one stood.
  EXPECT_EQ(d.holder->TabOrder(), 1);
  auto zAfter = ChildWindows(d.form->Handle());
  ASSERT_EQ(zAfter.size(), zBefore.size());
  EXPECT_EQ(zAfter, zBefore);
  EXPECT_EQ(d.form->Controls(1), d.holder);

  // The same form again changes nothing.
  HWND window = page->Handle();
  d.holder->SetExternalForm(wrapper.Get());
  EXPECT_EQ(page->Handle(), window);

  // An empty holder detaches the page: its window goes and it is hidden.
  wrapper->SetHolder(nullptr);
  EXPECT_FALSE(page->HandleAllocated());
  EXPECT_FALSE(page->Visible());
  EXPECT_FALSE(IsWindow(window));
  // The panel outlives the local wrapper reference, so it is emptied here before the dialog goes.
  d.holder->SetExternalForm(nullptr);
}

TEST(ExternalForm, TabAtThePagesEdgeIsForwardedOnceToTheSurroundingForm) {
  TOuterDialog d;
  auto* page = new TPageForm(nullptr);
  TIntf<IExternalForm> wrapper(new TOptionsPage(std::unique_ptr<TOptionsForm>(page)));
  d.holder->SetExternalForm(wrapper.Get());
  Pump();
  g_dialogKeys = 0;
  g_oldProc = WNDPROC(SetWindowLongPtrA(d.form->Handle(), GWLP_WNDPROC, LONG_PTR(&CountingProc)));
  d.before->SetFocus();
  InjectKeyStroke(VK_TAB);
  Pump();
  EXPECT_EQ(FindControl(GetFocus()), page->first);  // into the page's first tab stop
  InjectKeyStroke(VK_TAB);
  Pump();
  EXPECT_EQ(FindControl(GetFocus()), page->second);  // within the page
  // Taken just before the stroke that leaves the page, so the difference covers that stroke alone
  // and not the ones that led here.
  int heard = g_dialogKeys;
  InjectKeyStroke(VK_TAB);
  Pump();
  EXPECT_EQ(FindControl(GetFocus()), d.after);  // out at its end
  EXPECT_EQ(g_dialogKeys - heard, 1);
  page->first->SetFocus();
  heard = g_dialogKeys;
  InjectKeyStroke(VK_TAB, MK_SHIFT);
  Pump();
  EXPECT_EQ(FindControl(GetFocus()), d.before);  // back out at its start
  EXPECT_EQ(g_dialogKeys - heard, 1);
  SetWindowLongPtrA(d.form->Handle(), GWLP_WNDPROC, LONG_PTR(g_oldProc));
  d.holder->SetExternalForm(nullptr);
}

TEST(ExternalForm, TransparentPanelShowsTheParentsPainting) {
  TOuterDialog d;
  // Paints bands of ten rows, blue first: rows 40 to 49 are blue and 50 to 59 are red, so a wrong
  // offset of ten rows would swap the colours.
  d.form->OnPaint = [&](TObject*) {
    TCanvas* c = d.form->Canvas();
    c->Brush()->SetColor(clRed);
    c->FillRect(Rect(0, 0, 400, 300));
    c->Brush()->SetColor(clBlue);
    for (int y = 0; y < 300; y += 20) c->FillRect(Rect(0, y, 400, y + 10));
  };
  EXPECT_EQ(d.holder->Perform(CM_SETTRANSPARENT, 1), 1);
  EXPECT_TRUE(d.holder->Transparent());
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's context because a new memory context holds a monochrome bitmap, and a
  // bitmap compatible with that would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 100);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // Sent directly with the memory context, so the background lands in the bitmap and the test
  // doesn't depend on what the screen shows.
  SendMessageA(d.holder->Handle(), WM_ERASEBKGND, WPARAM(dc), 0);
  // The panel stands at y 40: its row 0 is the parent's row 40 (blue), row 10 is 50 (red).
  EXPECT_EQ(GetPixel(dc, 5, 0), COLORREF(ColorToRGB(clBlue)));
  EXPECT_EQ(GetPixel(dc, 5, 10), COLORREF(ColorToRGB(clRed)));
  EXPECT_EQ(d.holder->Perform(CM_SETTRANSPARENT, 0), 1);
  EXPECT_FALSE(d.holder->Transparent());
  // A bitmap can't be deleted while it is selected into a context, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST(OptionsForm, ModifiedByFlagOrControlsAndNotWhileLoading) {
  TPageForm page(nullptr);
  auto* holder = new TExternalFormComponent(&page);  // not asked: 1025 is its transparency
  holder->SetParent(&page);
  bool modified = true;
  page.GetModified(modified);
  EXPECT_FALSE(modified);
  page.SetModified(false);
  EXPECT_FALSE(holder->Transparent());
  page.first->SetChecked(true);  // the control now says it is modified
  page.GetModified(modified);
  // With the form's own flag clear, the result must be whatever the control itself answers to the
  // same message.
  EXPECT_EQ(modified, page.first->Perform(WM_USER + 1, 1) != 0);
  page.SetModified(false);  // clears the controls too
  page.GetModified(modified);
  EXPECT_FALSE(modified);
  page.SetModified(true);
  page.GetModified(modified);
  EXPECT_TRUE(modified);
  page.SetModified(false);
  page.markDuringLoad = true;
  page.LoadFromPreferences();
  EXPECT_FALSE(page.Loading());
  page.GetModified(modified);
  EXPECT_FALSE(modified);
}

// Both variables start with values the page must overwrite: true becomes false and 0 becomes -1,
// which shows that the calls write their answers even without a form.
TEST(OptionsForm, PageForwardsAndWithoutAFormAnswersNotModified) {
  TIntf<IOptionsPage> empty(new TOptionsPage(nullptr));
  bool modified = true;
  int32_t value = 0;
  EXPECT_EQ(empty->GetModified(modified), S_OK);
  EXPECT_FALSE(modified);
  EXPECT_EQ(empty->GetPageInteger(value), S_OK);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(empty->SetModified(true), S_OK);
  EXPECT_EQ(empty->SaveToPreferences(), S_OK);

  auto* form = new TPageForm(nullptr);
  TIntf<IOptionsPage> page(new TOptionsPage(std::unique_ptr<TOptionsForm>(form)));
  page->SetModified(true);
  page->GetModified(modified);
  EXPECT_TRUE(modified);
  EXPECT_TRUE(page.As<IExternalForm>());
}

namespace {
class TOptionsViewForm : public TDocumentOptionsForm {
public:
  using TDocumentOptionsForm::TDocumentOptionsForm;
  std::string seen;
  bool Option2() override { return true; }
  // Joins both strings so that a swapped or dropped argument would show.
  void Option8(const std::string& a, const std::string& b) override { seen = a + "," + b; }
};
class TPagesModule : public TServerModule {
public:
  explicit TPagesModule(IClient* client) : TServerModule(client, "Pages") {}
  // Handed to the forms of Page1 to report their destruction; it must outlive them.
  bool* freed = nullptr;
  // Borrowed: the caller owns the form, so this is valid only while the view around it lives.
  TOptionsViewForm* lastView = nullptr;

protected:
  TIntf<IServerDocument> NewDocument(const std::string&, const std::string&, bool) override { return {}; }
  void RegisterPreferencePages() override {
    // The lambda reads the flag pointer when a page is made, not when it is registered, so a test
    // can set it after the module exists.
    RegisterPreferencePage("Page1", [this] { return std::unique_ptr<TOptionsForm>(new TPageForm(nullptr, freed)); });
    RegisterPreferencePage<TPageForm>("Page2");
  }
  std::unique_ptr<TDocumentOptionsForm> GetDocumentOptionsForm(const std::string& name) override {
    if (name != "Doc") return nullptr;
    auto form = std::make_unique<TOptionsViewForm>(nullptr);
    lastView = form.get();
    return form;
  }
};
}  // namespace

TEST(OptionsForm, ModuleMakesPagesOfTheRegisteredClassAndWrapsDocumentOptions) {
  FakeClient client;
  {
    auto module = NewServerModule<TPagesModule>(&client);
    bool freed = false;
    module->freed = &freed;
    auto prefs = module.As<IServerModulePreferences>();
    TIntf<IInterface> page;
    // Registered as "Page1": the lookup ignores case.
    ASSERT_EQ(prefs->CreateOptionsPage(u"page1", page.Put()), S_OK);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page.As<IOptionsPage>());
    EXPECT_TRUE(page.As<IExternalForm>());
    page.Reset();
    EXPECT_TRUE(freed);  // the module's own page goes at once
    ASSERT_EQ(prefs->CreateOptionsPage(u"Page2", page.Put()), S_OK);
    EXPECT_TRUE(page);

    TIntf<IInterface> view;
    ASSERT_EQ(module->CreateDocumentOptionsView(u"Doc", view.Put()), S_OK);
    auto options = view.As<IDocumentOptionsView>();
    ASSERT_TRUE(options);  // a view around the form, not the form itself
    // The form's link back must point to the very view object that the module returned.
    EXPECT_EQ(module->lastView->View, static_cast<TDocumentOptionsView*>(options.Get()));
    bool flag = false;
    options->Option2(flag);
    EXPECT_TRUE(flag);
    options->Option8(u"a", u"b");
    EXPECT_EQ(module->lastView->seen, "a,b");
    // An unknown name is no error: the call succeeds and leaves the view empty.
    EXPECT_EQ(module->CreateDocumentOptionsView(u"Other", view.Put()), S_OK);
    EXPECT_FALSE(view);
  }
  SetClient(nullptr);
}

TEST(ExternalForm, AWindowlessFormIsFreedAfterTheMessageOrAtUnload) {
  FakeClient client;
  // The host asks for forms not to be freed at once, so releasing the wrapper leaves the form
  // pending.
  client.freeFormsAtOnce = false;
  SetClient(&client);
  struct TCase {
    bool unload;
  };
  for (TCase c : {TCase{false}, TCase{true}}) {
    bool freed = false;
    TIntf<IExternalForm> wrapper(new TExternalForm(std::make_unique<TPageForm>(nullptr, &freed), false));
    wrapper.Reset();
    EXPECT_FALSE(freed) << "unload " << c.unload;
    EXPECT_EQ(PendingDestroyerCount(), 1u);
    // Either way out must free the form: the queued message, or the explicit call made at unload.
    if (c.unload) FreePendingDestroyers();
    else Pump();
    EXPECT_TRUE(freed) << "unload " << c.unload;
    EXPECT_EQ(PendingDestroyerCount(), 0u);
    Pump();  // nothing is left to arrive
  }
  // A form with a window goes through the library's release.
  bool freed = false;
  auto form = std::make_unique<TPageForm>(nullptr, &freed);
  // Creates the window, which sends the release down the other path than in the loop above.
  form->HandleNeeded();
  TIntf<IExternalForm> wrapper(new TExternalForm(std::move(form), false));
  wrapper.Reset();
  EXPECT_FALSE(freed);
  Pump();
  EXPECT_TRUE(freed);
  SetClient(nullptr);
}

TEST(ExternalForm, DialogKeysOfAForeignTreeGoToTheDialogHandle) {
  TOuterDialog d;
  // A lone form of ours whose window sits in the dialog's tree, taking no Tab.
  TForm inner(nullptr);
  // Set by window handle, so the form has no parent control through which a dialog key could
  // climb.
  inner.ParentWindow = d.holder->Handle();
  inner.SetBounds(0, 0, 100, 50);
  auto* edit = new TEdit(&inner);
  edit->SetParent(&inner);
  inner.Show();
  Pump();
  g_dialogKeys = 0;
  g_oldProc = WNDPROC(SetWindowLongPtrA(d.form->Handle(), GWLP_WNDPROC, LONG_PTR(&CountingProc)));
  Application().DialogHandle = d.form->Handle();
  edit->SetFocus();
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(g_dialogKeys, 1);
  Application().DialogHandle = 0;
  // With the handle cleared the dialog hears nothing more, so the count stays at 1.
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(g_dialogKeys, 1);
  SetWindowLongPtrA(d.form->Handle(), GWLP_WNDPROC, LONG_PTR(g_oldProc));
}
