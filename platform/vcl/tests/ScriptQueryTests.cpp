// The script queries as the host sends them: the registered message to a
// form's window, answered by this copy of the library; and the modal loops
// and dialogs asking the input provider for more.
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include "ComCtrls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Menus.h"
#include "ScriptQueries.h"
#include "StdCtrls.h"
#include "VclTestSupport.h"
#include "WinClock.h"
#include "WinDialogs.h"
#include "WinInject.h"
#include "WinInput.h"
#include "WinWindows.h"

namespace {
// A form with one control of each sort the queries deal with. The components belong to the form,
// so deleting it frees them too.
struct TQueryForm {
  // The clock is made virtual before the form is ever shown, so what the tests time does not
  // depend on the machine.
  TQueryForm() {
    UseVirtualClock(true, 1000);
    form->SetName("Queried");
    form->SetCaption("Queried");
    form->SetBorderStyle(bsDialog);
    form->Position = poScreenCenter;
    form->SetClientSize(360, 220);
    // Width and height are 0 because a label sizes itself to its caption, set on the next line.
    Place(label, "Label1", 8, 12, 0, 0);
    label->SetCaption("&Name:");
    label->FocusControl = edit;
    Place(edit, "Edit1", 60, 8, 120, 21);
    Place(list, "List1", 8, 40, 100, 60);
    // Six items in a list 60 pixels high, so that the last ones need scrolling to be reached.
    for (const char* s : {"alpha", "beta", "gamma", "delta", "epsilon", "zeta"}) list->Items()->Add(s);
    Place(combo, "Combo1", 200, 8, 120, 21);
    combo->Style = csDropDownList;
    for (const char* s : {"red", "green", "blue"}) combo->Items()->Add(s);
    Place(pages, "Pages", 120, 40, 230, 130);
    one->SetName("SheetOne");
    one->SetCaption("One");
    one->SetPageControl(pages);
    two->SetName("SheetTwo");
    two->SetCaption("Two");
    two->SetPageControl(pages);
    Place(ok, "OK", 270, 186, 75, 25);
    ok->ModalResult = mrOk;
    menu->SetName("Menu1");
    // The item gets no name, so it stays out of the named components. Its handler gives the modal
    // test a visible effect: the edit is emptied.
    menu->Items()->Add(NewItem(form, "&Clear", [this](TObject*) { edit->SetText(""); }));
    form->SetPopupMenu(menu);
  }
  // Leftover input is dropped first so that none of it reaches a later test; the real clock
  // returns once the form is gone.
  ~TQueryForm() {
    ClearInjected();
    delete form;
    UseVirtualClock(false);
  }
  template <class T>
  void Place(T* c, const char* name, int x, int y, int w, int h) {
    c->SetName(name);
    c->SetParent(form);
    c->SetBounds(x, y, w, h);
  }
  // Sends one query and returns it filled in. The message carries a pointer to the local q, which
  // is valid because SendMessageA returns only after the window has answered. The result 1 says
  // that the window handled the message; whether anything matched is in found and error.
  TScriptQuery Ask(TScriptQueryKind kind, const std::string& path, const std::string& item = "") {
    TScriptQuery q;
    q.kind = kind;
    q.path = path;
    // The last argument names a property or an item, depending on the kind.
    if (kind == TScriptQueryKind::Property) q.property = item;
    else q.item = item;
    EXPECT_EQ(SendMessageA(form->Handle(), ScriptQueryMessage(), 0, LPARAM(&q)), 1);
    return q;
  }
  // Takes a screen rectangle as the queries answer it. The click is merely queued, so a caller has
  // to pump messages, or be inside a loop that does, before looking at its effect.
  void ClickMiddle(const RECT& r) { InjectClick(0, (r.left + r.right) / 2, (r.top + r.bottom) / 2); }

  // Must stay the first member: the initialisers below pass it as owner, and members are built in
  // the order of declaration.
  TForm* form = new TForm(nullptr);
  TLabel* label = new TLabel(form);
  TEdit* edit = new TEdit(form);
  TListBox* list = new TListBox(form);
  TComboBox* combo = new TComboBox(form);
  TPageControl* pages = new TPageControl(form);
  TTabSheet* one = new TTabSheet(form);
  TTabSheet* two = new TTabSheet(form);
  TButton* ok = new TButton(form);
  TPopupMenu* menu = new TPopupMenu(form);
};

}  // namespace

// A component's rectangle, graphic controls too, is where a click reaches it.
TEST(ScriptQueries, ComponentRectanglesAreWhereTheControlsAre) {
  TQueryForm f;
  f.form->Show();
  Pump();
  const std::pair<const char*, TControl*> named[] = {
      {"Label1", f.label}, {"Edit1", f.edit}, {"List1", f.list}, {"Combo1", f.combo}, {"Pages", f.pages}, {"OK", f.ok}};
  for (auto& [name, control] : named) {
    SCOPED_TRACE(name);
    TScriptQuery q = f.Ask(TScriptQueryKind::Component, name);
    ASSERT_TRUE(q.found) << q.error;
    EXPECT_EQ(q.component.className, control->ClassName());
    // The answer is in screen coordinates. Edit1 spans 60 to 180 and 8 to 29 in the form, so its
    // middle maps back to the client point (120, 18).
    TPoint middle{(q.component.rect.left + q.component.rect.right) / 2,
                  (q.component.rect.top + q.component.rect.bottom) / 2};
    EXPECT_EQ(f.form->ControlAtPos(f.form->ScreenToClient(middle), true, true), control);
  }
  // Every named component, the menu's too; the hidden sheet is not showing.
  TScriptQuery all = f.Ask(TScriptQueryKind::Components, "");
  std::map<std::string, TScriptComponent> byName;
  for (auto& c : all.components) byName[c.name] = c;
  // The label, edit, list, combo, page control, two sheets, button and menu make nine. An unnamed
  // component in the answer would add an empty key and make it ten.
  EXPECT_EQ(byName.size(), 9u);
  EXPECT_TRUE(byName["SheetOne"].visible);
  EXPECT_FALSE(byName["SheetTwo"].visible);
  EXPECT_FALSE(byName["Menu1"].control);
  TScriptQuery missing = f.Ask(TScriptQueryKind::Component, "Edit2");
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(missing.error, "no component \"Edit2\"");
}

// Items by text or index: a click at the answered rectangle picks that item,
// scrolled into view or dropped down first where it has to be.
TEST(ScriptQueries, ItemRectanglesPickTheirItems) {
  TQueryForm f;
  f.form->Show();
  Pump();
  // The cases share one form and run in order. Each one picks something other than what the case
  // before it left selected (the list goes to 1, 5, 0, the pages to Two and back to One), so a
  // click without effect cannot pass.
  struct {
    const char* path;
    const char* item;
    std::function<bool()> picked;
  } cases[] = {
      {"List1", "beta", [&] { return f.list->ItemIndex() == 1; }},
      {"List1", "zeta", [&] { return f.list->ItemIndex() == 5; }},  // below the visible rows
      {"List1", "0", [&] { return f.list->ItemIndex() == 0; }},
      {"Pages", "Two", [&] { return f.pages->ActivePage() == f.two; }},
      {"Pages", "0", [&] { return f.pages->ActivePage() == f.one; }},
      {"Combo1", "blue", [&] { return f.combo->ItemIndex() == 2 && !f.combo->DroppedDown(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + "[" + c.item + "]");
    // Asking is not passive: it may scroll the list or drop the combo down, so the rectangle has
    // to be clicked before anything else moves it.
    TScriptQuery q = f.Ask(TScriptQueryKind::Item, c.path, c.item);
    ASSERT_TRUE(q.found) << q.error;
    f.ClickMiddle(q.itemRect);
    Pump();
    EXPECT_TRUE(c.picked());
  }
  // With six items the last index is 5, so "6" is just out of range and, matching no text either,
  // is refused.
  const struct {
    const char* path;
    TScriptQueryKind kind;
    const char* item;
    const char* error;
  } refused[] = {{"List1", TScriptQueryKind::Item, "omega", "no item \"omega\""},
                 {"List1", TScriptQueryKind::Item, "6", "no item \"6\""},
                 {"Pages", TScriptQueryKind::Item, "Three", "no tab \"Three\""},
                 {"Edit1", TScriptQueryKind::Item, "x", "no items"},
                 {"List1", TScriptQueryKind::Cell, "1,1", "no cells"}};
  for (const auto& r : refused) {
    TScriptQuery q = f.Ask(r.kind, r.path, r.item);
    EXPECT_FALSE(q.found);
    EXPECT_EQ(q.error, r.error);
  }
}

// Published properties read back as a form definition would write them.
TEST(ScriptQueries, PropertiesReadAsText) {
  TQueryForm f;
  f.edit->SetText("12.5");
  f.edit->Font()->SetName("Courier New");
  // Dotted names lead through sub-objects, as in Font.Name and Items.Count. References read as the
  // component's name, enumerations as their constant.
  const struct {
    const char *path, *property, *value;
  } cases[] = {{"Edit1", "Text", "12.5"},          {"Edit1", "Font.Name", "Courier New"},
               {"Edit1", "ReadOnly", "False"},      {"Label1", "FocusControl", "Edit1"},
               {"List1", "ItemIndex", "-1"},        {"List1", "Items.Count", "6"},
               {"Pages", "ActivePage", "SheetOne"}, {"SheetTwo", "PageIndex", "1"},
               {"OK", "ModalResult", "mrOk"},       {"OK", "Width", "75"},
               {"", "BorderStyle", "bsDialog"},     {"", "Caption", "Queried"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + "." + c.property);
    TScriptQuery q = f.Ask(TScriptQueryKind::Property, c.path, c.property);
    ASSERT_TRUE(q.found) << q.error;
    EXPECT_EQ(q.value, c.value);
  }
  // Edit1 exists, so the error is about the property and names the class that lacks it.
  TScriptQuery q = f.Ask(TScriptQueryKind::Property, "Edit1", "Colour");
  EXPECT_FALSE(q.found);
  EXPECT_EQ(q.error, "no published property Colour of class TEdit");
}

// A modal form and a popup menu ask for input when they fall idle; the
// provider's answer drives them and its failure ends them.
TEST(ScriptQueries, ModalLoopsAskTheInputProvider) {
  TQueryForm f;
  std::vector<std::string> waiting;
  // Counts the provider's calls across both loops. Call 0 comes from the form, call 1 from the
  // menu opened by the typed text, and calls 2 and 3 after the menu has closed.
  int step = 0;
  TInputProvider old = SetInputProvider([&](const std::string& what, bool display, std::string* failure) {
    waiting.push_back(what + (display ? " (display)" : ""));
    switch (step++) {
      case 0: InjectText("abc"); return true;
      case 1: {  // the menu's loop: its row by caption, '&' left out
        TScriptQuery q;
        q.kind = TScriptQueryKind::Item;
        q.item = "Clear";
        // The popup menu holds the mouse capture while it is open, which is how its window is
        // found here.
        SendMessageA(GetCapture(), ScriptQueryMessage(), 0, LPARAM(&q));
        EXPECT_TRUE(q.found) << q.error;
        // No pumping here: the menu's own loop, which is waiting for this call to return, takes
        // the click.
        f.ClickMiddle(q.itemRect);
        return true;
      }
      case 2: return true;  // nothing this time: asked again
      // Returning false ends the waiting loop, and the text given here comes out as the message of
      // the exception that ShowModal raises.
      default: *failure = "the script ended"; return false;
    }
  });
  // The injected text goes to the focused control, so the edit has to be the active one.
  f.form->SetActiveControl(f.edit);
  f.edit->OnChange = [&](TObject*) {
    // Typing fires this for "a" and "ab" too, and clearing the edit fires it once more; the
    // comparison opens the menu just once.
    if (f.edit->Text() == "abc") f.menu->Popup(10, 10);
  };
  try {
    f.form->ShowModal();
    FAIL();
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "the script ended");
  }
  // The provider refers to locals of this test, so the previous one is put back before they go.
  SetInputProvider(std::move(old));
  EXPECT_EQ(f.edit->Text(), "");
  ASSERT_EQ(waiting.size(), 4u);
  EXPECT_EQ(waiting[0], "window \"Queried\" (class TForm) (display)");
  EXPECT_EQ(waiting[3], waiting[0]);
}

// A common dialog with no answer yet asks for more input and looks again.
TEST(ScriptQueries, CommonDialogsWaitForALaterAnswer) {
  bool answerGiven = false;
  int asked = 0;
  // The result says whether there is an answer yet, so the fields filled in here count only once
  // answerGiven is true.
  SetCommonDialogProvider([&](const TCommonDialogRequest&, TCommonDialogAnswer& a) {
    a.accepted = true;
    a.fields["FileName"] = "/decks/late.nsx";
    return answerGiven;
  });
  TInputProvider old = SetInputProvider([&](const std::string& what, bool display, std::string*) {
    EXPECT_EQ(what, "the Open dialog \"Deck\"");
    EXPECT_FALSE(display);
    // The first call leaves the dialog without an answer and the second provides one, so Execute
    // has to ask twice before it can accept.
    answerGiven = ++asked == 2;
    return true;
  });
  TOpenDialog open(nullptr);
  open.Title = "Deck";
  EXPECT_TRUE(open.Execute());
  EXPECT_EQ(open.FileName, "/decks/late.nsx");
  EXPECT_EQ(asked, 2);
  SetInputProvider(std::move(old));
  SetCommonDialogProvider(nullptr);
}
