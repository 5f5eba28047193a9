/*
 * Gives the library's forms their shared behaviour: help on F1 and on hints, the host's and
 * localized fonts, translated texts, dialog placement, centring and error reporting.
 * InstallFormBases sets hooks in the control library, and the functions here with the FormBases
 * prefix are mostly what those hooks call; RemoveFormBases takes the hooks out again.
 * TFormWithHelp finds help topics and applies fonts, and TServerDialog builds on it for
 * resource-loaded dialogs, whose CreateDialog must run before the first show for the saved
 * placement to be restored. Features of other modules are reached through FormLibraryServices,
 * whose entries are tested before use.
 */
#include "FormBases.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "ClientApi.h"
#include "ClientHolder.h"
#include "ErrorReports.h"
#include "ExtCtrls.h"
#include "ExternalForms.h"
#include "FormLibraryServices.h"
#include "FormStreams.h"
#include "Graphics.h"
#include "HostTranslation.h"
#include "MessageBoxes.h"
#include "ResourceStreams.h"
#include "ScriptQueries.h"
#include "SettingsPaths.h"
#include "StatusBar.h"
#include "SysUtils.h"
#include "Themes.h"
#include "WinInput.h"
#include "WinWindows.h"

TFormLibraryServices& FormLibraryServices() {
  // Created at first use, so another module can fill in its entries whatever the order of static
  // initialisation.
  static TFormLibraryServices services;
  return services;
}

namespace {
constexpr DWORD kFormBasesContextHelpStyle = 0x400, kFormBasesSizingFrameStyle = 0x40000;
// The edge a WM_SIZING drag moves.
enum : WPARAM { WMSZ_LEFT = 1, WMSZ_RIGHT, WMSZ_TOP, WMSZ_TOPLEFT, WMSZ_TOPRIGHT, WMSZ_BOTTOM, WMSZ_BOTTOMLEFT };

// The search starts with the control itself, so a form passed in finds itself.
TFormWithHelp* FormWithHelpOf(TControl* control) {
  for (TControl* c = control; c; c = c->Parent())
    if (auto* form = dynamic_cast<TFormWithHelp*>(c)) return form;
  return nullptr;
}

// The deepest control under a screen point, graphic controls included.
TControl* FormBasesControlAt(POINT at) {
  TWinControl* window = FindControl(WindowFromPoint(at));
  // The point may lie over a window of another program or library, which has no control here.
  if (!window) return nullptr;
  TControl* found = window;
  for (TWinControl* parent = window; parent;) {
    TControl* child = parent->ControlAtPos(parent->ScreenToClient(at), true, true);
    if (!child) break;
    found = child;
    // A graphic control has no children, so the cast gives null and ends the descent.
    parent = dynamic_cast<TWinControl*>(child);
  }
  return found;
}

// The dynamic help follows the control a hint shows for, on a form with help.
void FormBasesPointDynamicHelp(TControl* control) {
  TFormWithHelp* form = FormWithHelpOf(control);
  if (!form || !control) return;
  std::string topic, helpFile;
  // Without a topic the dynamic help keeps showing what it had.
  if (form->GetHelpContext(control, topic, helpFile) == 0) return;
  ShowHelpTopic(helpFile, topic, true);
}

void FormBasesShowHint(std::string&, bool&, THintInfo& info) {
  TControl* control = info.HintControl;
  // A graphic control has no help container role of its own, so the window control it sits on is
  // asked.
  if (control && !dynamic_cast<TWinControl*>(control)) control = control->Parent();
  FormBasesPointDynamicHelp(control);
}

THintWindow* FormBasesNewHintWindow(TComponent* owner) { return new TNoShadowHintWindow(owner); }

void FormBasesControlInserted(TWinControl*, TControl* control) {
  // The form's own decision counts here, so a form that declined the host's font keeps its fonts
  // for later controls too.
  if (TFormWithHelp* form = FormWithHelpOf(control); form && form->AppliesHostFont()) form->ApplyHostFont(control);
}

// In the host's test mode no form of ours waits for a user.
void FormBasesStopInTestMode(TCustomForm* form) {
  if (!dynamic_cast<TFormWithHelp*>(form) || !IsTestModeOn()) return;
  std::printf("Running modal dialog %s %s\n", form->ClassName().c_str(), form->Caption().c_str());
  ExitProcessWithCode(1);
}

TIntf<ITranslationManager> FormBasesTranslationManager() {
  TIntf<IInterface> manager;
  Client_GetTranslationManager(manager);
  // The result is empty when the client supplies no manager; each caller tests for that.
  return manager.As<ITranslationManager>();
}

// The translation context of a component: a form's class name without its
// first letter, any other component's name.
std::string FormBasesTranslationContext(TComponent* component) {
  if (dynamic_cast<TCustomForm*>(component)) return component->ClassName().substr(1);
  return component->Name();
}

// Form texts as they are read: with localized dialogs a translation replaces
// the designed text; without, a caption's translation becomes the hint.
std::string FormBasesReadString(TReader& reader, const std::function<std::string()>& read) {
  std::string text = read();
  TComponent* component = reader.Component();
  // Text read outside a form resource has no context to translate in.
  if (!reader.Owner() || !component) return text;
  auto manager = FormBasesTranslationManager();
  if (!manager) return text;
  WideString translated;
  bool found = false;
  // A caption "Open" is asked for as "Caption.'Open'", within a context such as "OptionsForm" for
  // the class TOptionsForm.
  const std::string key = reader.PropName() + ".'" + text + "'";
  CheckHost(manager->Translate(Utf8ToWide(FormBasesTranslationContext(component)), Utf8ToWide(key), translated, found),
            "Translate");
  if (!found) return text;
  if (Client_GetUseLocalizedDialogs()) return WideToUtf8(translated);
  if (SameText(reader.PropName(), "Caption"))
    if (auto* control = dynamic_cast<TControl*>(component)) {
      control->SetHint(WideToUtf8(translated));
      control->SetShowHint(true);
    }
  return text;
}

// An older marking of system colours (high byte 0x80) is named as the system colour.
std::string FormBasesColorToString(TColor color, const std::function<std::string(TColor)>& convert) {
  // As signed numbers, the values below -0x7F000000 are 0x80000000 to 0x80FFFFFF. 0x8000000F
  // becomes 0xFF00000F; other colours pass unchanged.
  if (int32_t(color) < -0x7F000000) color = TColor((uint32_t(color) & 0x00FFFFFFu) | 0xFF000000u);
  return convert(color);
}

// A script reaches the caption's buttons as the dialog's items "Help",
// "Close", "Minimize" and "Maximize": the part of the frame whose hit test
// answers for each, however tall the frame's caption is drawn.
bool FormBasesFindHelpButton(TControl* control, const std::string& item, RECT& rect, std::string& error) {
  static const struct {
    const char* name;
    LRESULT code;
  } kButtons[] = {{"Help", HTHELP}, {"Close", HTCLOSE}, {"Minimize", HTMINBUTTON}, {"Maximize", HTMAXBUTTON}};
  auto* dialog = dynamic_cast<TServerDialog*>(control);
  const auto* button =
      std::find_if(std::begin(kButtons), std::end(kButtons), [&](auto& b) { return SameText(item, b.name); });
  if (!dialog || button == std::end(kButtons)) {
    error = "no caption button \"" + item + "\" of the dialog";
    return false;
  }
  RECT window{};
  GetWindowRect(dialog->Handle(), &window);
  const TPoint client = dialog->ClientToScreen(Point(0, 0));
  // The rectangle starts inside out, with left at the window's right edge, so the first matching
  // pixel sets all four sides and an untouched one shows that no button was found.
  RECT found{window.right, window.bottom, window.left, window.top};
  // Only the rows above the client area are probed, pixel by pixel, as the caption lies there.
  for (int y = window.top; y < client.y; ++y)
    for (int x = window.left; x < window.right; ++x)
      if (SendMessageA(dialog->Handle(), WM_NCHITTEST, 0, MAKELPARAM(x, y)) == button->code) {
        found.left = std::min(found.left, LONG(x)), found.top = std::min(found.top, LONG(y));
        // Right and bottom are exclusive, hence the + 1.
        found.right = std::max(found.right, LONG(x + 1)), found.bottom = std::max(found.bottom, LONG(y + 1));
      }
  if (found.left >= found.right) {
    error = std::string("the dialog has no ") + (button->code == HTHELP ? "help" : button->name) + " button";
    return false;
  }
  // The answer is relative to the client area, so its top is negative. With the client origin at
  // (104, 130), a button covering x 300 to 317 and y 105 to 122 gives {196, -25, 214, -7}.
  rect = {found.left - client.x, found.top - client.y, found.right - client.x, found.bottom - client.y};
  return true;
}

void FormBasesOfferShortcut(WORD key, TShiftState shift) {
  auto client = GetClient();
  TIntf<IUserInterfaceManager> ui;
  if (client) CheckHost(client->GetUserInterfaceManager(ui.Put()), "GetUserInterfaceManager");
  // Without a client or its user interface manager the key has no taker and nothing happens.
  if (!ui) return;
  bool taken = false;
  CheckHost(ui->OfferShortcut(key, shift & ssShift, shift & ssCtrl, shift & ssAlt, taken), "OfferShortcut");
  // The manager is told of the end just for a shortcut it took.
  if (taken) CheckHost(ui->AfterShortcut(), "AfterShortcut");
}

// Whether the host's translations are there, as the host said when the bases were installed.
bool& FormBasesTranslationsEnabled() {
  static bool enabled = false;
  return enabled;
}

// A component new in its owner takes its localized fonts when the host
// translates and the owner does not take the host's font instead.
void FormBasesComponentInserted(TComponent* owner, TComponent* component) {
  if (!FormBasesTranslationsEnabled() || !Client_GetUseSystemLocaleLanguage()) return;
  auto* form = dynamic_cast<TFormWithHelp*>(owner);
  // A form with help answers for itself; for another owner the host's general setting decides.
  if (form ? form->AppliesHostFont() : TFormWithHelp::HostFontEnabled()) return;
  ApplyLocalizedFonts(component);
}

// After a component of a form resource is read: a translated hint of its
// own becomes its hint, and panels paint their own background.
void FormBasesComponentRead(TReader& reader, TComponent* component) {
  if (auto* panel = dynamic_cast<TCustomPanel*>(component)) panel->SetParentBackground(false);
  auto* control = dynamic_cast<TControl*>(component);
  // A component without a name has no translation context, and one read outside an owner is not
  // part of a form.
  if (!reader.Owner() || !control || component->Name().empty()) return;
  auto manager = FormBasesTranslationManager();
  if (!manager) return;
  WideString translated;
  bool found = false;
  CheckHost(manager->Translate(Utf8ToWide(FormBasesTranslationContext(component)), u"Hint.''", translated, found),
            "Translate");
  if (found) control->SetHint(WideToUtf8(translated));
}

// Packs a font into the record the host can change; FormBasesRebuildFont is its counterpart and
// must cover the same fields.
LOGFONTA FormBasesLogFont(const TFont& font) {
  LOGFONTA record{};
  // Height is carried over, not size, so no conversion between points and pixels is needed on the
  // way back.
  record.lfHeight = font.Height();
  record.lfWeight = font.Style() & fsBold ? FW_BOLD : FW_NORMAL;
  record.lfItalic = font.Style() & fsItalic ? 1 : 0;
  record.lfUnderline = font.Style() & fsUnderline ? 1 : 0;
  record.lfStrikeOut = font.Style() & fsStrikeOut ? 1 : 0;
  record.lfCharSet = font.Charset();
  record.lfPitchAndFamily = BYTE(font.Pitch());
  // The face name field holds 32 characters with the closing zero; a longer name is cut.
  std::snprintf(record.lfFaceName, sizeof record.lfFaceName, "%s", font.Name().c_str());
  return record;
}

void FormBasesRebuildFont(TFont* font, const LOGFONTA& record) {
  // The record comes back from the host, so the name is read up to the field's size even if no
  // zero closes it.
  font->SetName(std::string(record.lfFaceName, strnlen(record.lfFaceName, sizeof record.lfFaceName)));
  font->SetHeight(record.lfHeight);
  unsigned style = 0;
  // A font here is bold or not: weight 700 and above counts as bold, 600 does not.
  if (record.lfWeight >= FW_BOLD) style |= fsBold;
  if (record.lfItalic) style |= fsItalic;
  if (record.lfUnderline) style |= fsUnderline;
  if (record.lfStrikeOut) style |= fsStrikeOut;
  font->SetStyle(TFontStyles(style));
  font->SetCharset(record.lfCharSet);
  // The low two bits hold the pitch; the rest of the byte is the font family.
  font->SetPitch(TFontPitch(record.lfPitchAndFamily & 3));
}

int FormBasesShowModal(TCustomForm* form, const std::function<int()>& show) {
  // The check comes before the dialog is shown, because in test mode the process ends there and
  // show is not reached.
  FormBasesStopInTestMode(form);
  return show();
}
}  // namespace

void ApplyLocalizedFonts(TComponent* component) {
  ForEachPublishedObject(component, [](const std::string&, TPersistent* object) {
    auto* font = dynamic_cast<TFont*>(object);
    if (!font) return;
    LOGFONTA record = FormBasesLogFont(*font);
    // The client changes the record in place, and the font is rebuilt just when it reports a
    // change to apply.
    if (Client_UpdateFont(&record)) FormBasesRebuildFont(font, record);
  });
  // Goes on through owned components, so calling it on a form reaches the fonts of what the form
  // owns.
  for (int i = 0; i < component->ComponentCount(); ++i) ApplyLocalizedFonts(component->Components(i));
}

// ---- TFormWithHelp.
TFormWithHelp::TFormWithHelp(TComponent* owner) : TForm(owner) {
  // The host's settings are read as the form is created, before its resource is read, because
  // Loaded needs them. The host's font is fetched just when it will be applied.
  applyHostFont_ = UseHostFont();
  localizeFonts_ = UseLocalizedFonts();
  if (applyHostFont_) GetHostFont(&hostFont_);
  formHelpFile_ = LibraryHelpFile();
}
TFormWithHelp::~TFormWithHelp() = default;

bool TFormWithHelp::HostFontEnabled() {
  TFontSettings settings;
  // A failing call is ignored here and leaves the default settings; GetHostFont raises an error
  // for the same failure.
  if (auto client = GetClient()) client->GetFontSettings(0, settings);
  return settings.enabled;
}
bool TFormWithHelp::UseHostFont() { return HostFontEnabled(); }
bool TFormWithHelp::UseLocalizedFonts() { return Client_GetUseSystemLocaleLanguage(); }
void TFormWithHelp::GetHostFont(TFont* font) {
  TFontSettings settings;
  if (auto client = GetClient()) CheckHost(client->GetFontSettings(0, settings), "GetFontSettings");
  // An empty name or a size of 0 leaves what the font had; style, colour and character set are
  // overwritten in each case.
  if (!settings.name.empty()) font->SetName(WideToUtf8(settings.name));
  if (settings.size > 0) font->SetSize(settings.size);
  font->SetStyle(TFontStyles(settings.style));
  font->SetColor(TColor(settings.color));
  font->SetCharset(settings.charset);
}

// Follows two trees, the controls placed on a control and the components owned by one, since a
// child may be in either. A control in both gets the same font twice, which changes nothing.
void TFormWithHelp::ApplyHostFont(TComponent* component) {
  if (auto* control = dynamic_cast<TControl*>(component)) {
    control->Font()->Assign(&hostFont_);
    if (auto* parent = dynamic_cast<TWinControl*>(control))
      for (int i = 0; i < parent->ControlCount(); ++i) ApplyHostFont(parent->Controls(i));
  }
  for (int i = 0; i < component->ComponentCount(); ++i) ApplyHostFont(component->Components(i));
}

void TFormWithHelp::Loaded() {
  TForm::Loaded();
  // The fonts read from the resource are in place by now; applied earlier, the host's font would
  // be overwritten by them.
  if (applyHostFont_) ApplyHostFont(this);
  SetShowHint(true);
}

int TFormWithHelp::ShowModal() {
  FormBasesStopInTestMode(this);
  return TForm::ShowModal();
}

std::string TFormWithHelp::GetHelpName(TControl* control) { return control ? control->Name() : std::string(); }

int TFormWithHelp::GetHelpContext(TControl* control, std::string& topic, std::string& helpFile) {
  if (!control) return 0;
  const bool formLike = dynamic_cast<TCustomForm*>(control) != nullptr;
  // Forms have their topics in the library's ".chm" map, other containers in the "wth.hlp" one:
  // "C:\Help\Main.chm" leads to "C:\Help\Mainwth.hlp". Each kind keeps its own map, so neither is
  // read again once filled.
  helpFile = formLike ? formHelpFile_ : ControlHelpFile(formHelpFile_);
  // The prefix is empty because "Dlg_" is added here: a page named GridPage is looked up as
  // "Dlg_GridPage".
  return FindHelpContext("Dlg_" + GetHelpName(control), "", topic, formLike ? formMap_ : controlMap_, helpFile);
}

bool TFormWithHelp::HasContext(TControl* control) {
  std::string topic, file;
  return GetHelpContext(control, topic, file) != 0;
}

// Depth first: the first help container below parent that has a context (a
// page control as its active page).
TWinControl* TFormWithHelp::FindHelpContainerWithContext(TWinControl* parent) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(parent->Controls(i));
    if (!child) continue;
    if (IsHelpContainer(child)) {
      TWinControl* target = HelpContainerTarget(child);
      // A page control without an active page is passed over with everything in it.
      if (!target) continue;
      if (HasContext(target)) return target;
      if (TWinControl* inner = FindHelpContainerWithContext(target)) return inner;
    } else if (TWinControl* inner = FindHelpContainerWithContext(child)) {
      return inner;
    }
  }
  return nullptr;
}

void TFormWithHelp::ShowHelpForControl(TControl* control) {
  // Goes from the nearest container around the control to more general ones until a topic is
  // found: that container, one inside it, the form itself, and last the fallback popup. Pages
  // stand in for their page controls.
  TWinControl* container = nullptr;
  for (TControl* c = control; c && !container; c = c->Parent())
    if (IsHelpContainer(c)) container = static_cast<TWinControl*>(c);
  // When the nearest container is the form, a container within the form that has a topic is
  // preferred to the form's own.
  if (!container || container == this) container = FindHelpContainerWithContext(this);
  else container = HelpContainerTarget(container);
  // A container without a topic is searched for one inside it; if that fails too, the form takes
  // its place.
  if (container && !HasContext(container)) container = FindHelpContainerWithContext(container);
  if (!container) container = this;
  std::string topic, helpFile;
  int context = GetHelpContext(container, topic, helpFile);
  // The second call overwrites topic and helpFile along with the context, so the three always
  // belong together.
  if (context == 0 && container != this) context = GetHelpContext(this, topic, helpFile);
  if (context != 0) {
    ShowHelpTopic(ChangeFileExt(helpFile, ".chm"), topic, false);
    return;
  }
  POINT at{};
  GetCursorPos(&at);
  // No topic was found, so the general popup file is shown at the mouse.
  ShowPopupHelp(ResolveHelpFileName(kFallbackPopupHelpFile), 1, at);
}

void TFormWithHelp::ShowControlPopupHelp(POINT at) {
  ResetStatusBar();
  TControl* control = FormBasesControlAt(at);
  if (!control) return;
  TCustomForm* form = nullptr;
  for (TControl* c = control; c && !form; c = c->Parent()) form = dynamic_cast<TCustomForm*>(c);
  if (!form) return;
  std::string helpFile = ControlHelpFile(formHelpFile_), topic;
  // Both names are kept because a form's name can differ from its class, as for a second instance.
  // A button OkButton on OptionsForm1 of class TOptionsForm is tried as
  // "Dlg_OptionsForm1_OkButton", then as "Dlg_OptionsForm_OkButton".
  const std::string formName = form->Name(), className = form->ClassName().substr(1);
  auto lookUp = [&](TControl* c) {
    int context = FindHelpContext(c->Name(), formName, topic, controlMap_, helpFile);
    if (context == 0 && !SameText(className, formName))
      context = FindHelpContext(c->Name(), className, topic, controlMap_, helpFile);
    return context;
  };
  int context = lookUp(control);
  // A part of a compound control may have no topic of its own, so its parent is tried. The form is
  // left out, as it is no control of the form.
  if (context == 0 && control->Parent() && control->Parent() != form) context = lookUp(control->Parent());
  ShowPopupHelp(helpFile, context, at);
}

void TFormWithHelp::Dispatch(TMessage& m) {
  if (m.Msg == CM_CHILDKEY && m.WParam == WPARAM(VK_F1) && HelpEnabled) {
    // Windows sends WM_HELP after F1 as well. The flag tells that message from one sent by the
    // caption's help button.
    f1Pressed_ = true;
    // A modified F1 is the host's to take as a shortcut; a plain one is help.
    const TShiftState shift = KeyboardShiftState();
    if (shift & (ssShift | ssCtrl | ssAlt)) FormBasesOfferShortcut(VK_F1, shift);
    else ShowHelpForControl(reinterpret_cast<TControl*>(m.LParam));
    m.Result = 1;
    return;
  }
  if (m.Msg == WM_HELP && HelpEnabled) {
    const auto* info = reinterpret_cast<const HELPINFO*>(m.LParam);
    // Without a preceding F1 the message comes from the help button, and the popup is for the
    // control clicked. The flag is then cleared for the next message.
    if (!f1Pressed_ && info) ShowControlPopupHelp(info->MousePos);
    f1Pressed_ = false;
    m.Result = 1;
    return;
  }
  TForm::Dispatch(m);
}

// ---- TServerDialog.
TServerDialog::TServerDialog(TComponent* owner) : TFormWithHelp(owner) {}

void TServerDialog::CreateDialog(HMODULE module) {
  // The translation manager hears where the form's texts start and end.
  struct TContext {
    TIntf<ITranslationManager> manager = FormBasesTranslationManager();
    // If this call fails the error leaves the constructor, so no context was begun and the
    // destructor does not run.
    explicit TContext(const std::string& name) {
      if (manager) CheckHost(manager->BeginContext(Utf8ToWide(name)), "BeginContext");
    }
    ~TContext() {
      // The context is ended even when reading the form throws. The result is not checked, since
      // raising an error from a destructor would end the process.
      if (manager) manager->BeginContext(u"");
    }
  };
  bool read = false;
  {
    // The inner block limits the context to the reading, so that the theme and placement steps
    // after it run outside.
    TContext context(FormBasesTranslationContext(this));
    read = InitInheritedComponent(this, module);
  }
  // Reading a resource calls Loaded at its end; without a resource it is called here, so the fonts
  // and the border are still set up.
  if (!read) Loaded();
  if (auto theme = FormLibraryServices().ApplyXPFormTheme) theme(this);
  // This gives the first position; a saved placement replaces it when the dialog is shown.
  CentreOnActiveMonitor(this);
  if (KeepsPlacement()) {
    // The designed size keeps every control in view: the least it shrinks to.
    Constraints.MinWidth = Width();
    Constraints.MinHeight = Height();
    // Restored as it first shows: a derived dialog's class, whose section
    // the placement is saved in, is not yet its class while a base creates it.
    placementPending_ = true;
  }
}

bool TServerDialog::KeepsPlacement() {
  // Loaded turns a sizeable border into a dialog border, so the designed style has to be
  // remembered in wasSizeable_.
  return RemembersPlacement() && (wasSizeable_ || BorderStyle() == bsSizeable || BorderStyle() == bsSizeToolWin);
}

void TServerDialog::Loaded() {
  TFormWithHelp::Loaded();
  if (BorderStyle() == bsSizeable) {
    // The dialog keeps the look of bsDialog, while CreateParams adds the sizing frame back because
    // of this flag. It must be set before the window is recreated.
    wasSizeable_ = true;
    SetBorderStyle(bsDialog);
  }
  // An existing window keeps its old frame until it is made anew.
  if (HandleAllocated()) RecreateWnd();
  if (ThemeServices().ThemesEnabled()) SetColor(clBtnFace);
  // The client size is measured before the border icons change and the window is recreated, then
  // set again, so that the controls keep the room they have.
  const int clientWidth = ClientWidth(), clientHeight = ClientHeight();
  BorderIcons = GetDialogBorderIcons();
  if (HandleAllocated()) RecreateWnd();
  SetClientSize(clientWidth, clientHeight);
}

void TServerDialog::CreateParams(TCreateParams& params) {
  TFormWithHelp::CreateParams(params);
  // The bit is cleared as well as set, because the base may have put it there from the border
  // icons.
  if (HasContextHelpButton()) params.ExStyle |= kFormBasesContextHelpStyle;
  else params.ExStyle &= ~kFormBasesContextHelpStyle;
  if (wasSizeable_) params.Style |= kFormBasesSizingFrameStyle;
  // Owned by the host's main window, the dialog stays above it. If the host has no window yet, the
  // base's choice remains.
  if (HasHostOwner())
    if (THostWindow owner = GetMainWindowHandle()) params.WndParent = HWND(owner);
}

bool TServerDialog::CloseQuery() {
  if (!TFormWithHelp::CloseQuery()) return false;
  // The placement is saved once the base has agreed to close; a refused close saves nothing.
  if (KeepsPlacement())
    if (auto save = FormLibraryServices().SaveFormPlacement) save(this, true, true);
  return true;
}

void TServerDialog::SetVisible(bool v) {
  // Taken before the base changes the state, so that showing a dialog already visible does not
  // count as a new showing.
  const bool showing = v && !Visible();
  if (showing && placementPending_) {
    // Cleared before loading, so the placement is restored at the first show alone and a later one
    // keeps where the user moved it. Loading comes before the base shows the window, which then
    // appears in its final place.
    placementPending_ = false;
    if (auto load = FormLibraryServices().LoadFormPlacement) load(this, true, true);
  }
  TFormWithHelp::SetVisible(v);
  if (showing) FormBasesPointDynamicHelp(this);
}

bool TServerDialog::TabToNextControl(bool goForward) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return false;
  // The focused window or the nearest one up its chain that is ours: a
  // control inside an embedded form stands behind the panel that holds it.
  auto at = list.end();
  // A window that is not ours gives a null control, which matches nothing in the list, and the
  // search goes on with its parent.
  for (HWND h = GetFocus(); h && at == list.end(); h = GetParent(h))
    at = std::find(list.begin(), list.end(), FindControl(h));
  const int n = int(list.size());
  // With no current control the start lies just outside the list: going forward the first step
  // reaches 0, going back it reaches n - 1.
  int i = at == list.end() ? (goForward ? -1 : n) : int(at - list.begin());
  for (int step = 0; step < n; ++step) {
    // Adding n keeps the remainder from going negative: of five controls, one step back from 0 is
    // (0 - 1 + 5) % 5 = 4.
    i = (i + (goForward ? 1 : -1) + n) % n;
    TWinControl* next = list[size_t(i)];
    if (!next->TabStop() || !next->CanFocus()) continue;
    auto* panel = dynamic_cast<TExternalFormComponent*>(next);
    // The panel itself is skipped in favour of the embedded form's first control, which lies in a
    // tab order this list does not contain.
    if (panel && panel->ExternalForm()) panel->ExternalForm()->FocusFirstControl();
    else next->SetFocus();
    return true;
  }
  return false;
}

// A control put into the dialog takes its fonts: the host's, and the
// localized ones when the dialog localizes.
void TServerDialog::ControlInserted(TComponent* component) {
  if (AppliesHostFont()) ApplyHostFont(component);
  if (LocalizesFonts()) ApplyLocalizedFonts(component);
}

void TServerDialog::Notification(TComponent* component, TOperation operation) {
  TFormWithHelp::Notification(component, operation);
  // While the form is being read the components are left alone, as their designed fonts are still
  // to come; Loaded applies the host's font afterwards.
  if (operation == opInsert && component != this && !(ComponentState() & csLoading)) ControlInserted(component);
}

void TServerDialog::Dispatch(TMessage& m) {
  if (m.Msg == WM_SIZING && m.LParam) {
    // A drag of the frame stops at the least size, on the edge it moves.
    auto* r = reinterpret_cast<RECT*>(m.LParam);
    const bool fromLeft = m.WParam == WMSZ_LEFT || m.WParam == WMSZ_TOPLEFT || m.WParam == WMSZ_BOTTOMLEFT;
    const bool fromTop = m.WParam == WMSZ_TOP || m.WParam == WMSZ_TOPLEFT || m.WParam == WMSZ_TOPRIGHT;
    // With a least width of 400, dragging the left edge to 600 while the right is at 900 puts left
    // at 500. Moving the right side instead would shift the whole window.
    if (r->right - r->left < Constraints.MinWidth) {
      if (fromLeft) r->left = r->right - Constraints.MinWidth;
      else r->right = r->left + Constraints.MinWidth;
    }
    if (r->bottom - r->top < Constraints.MinHeight) {
      if (fromTop) r->top = r->bottom - Constraints.MinHeight;
      else r->bottom = r->top + Constraints.MinHeight;
    }
    // Tells Windows that the rectangle was changed and is to be used.
    m.Result = 1;
    return;
  }
  // LParam is non-zero for a control put in and zero for one taken out. This message covers
  // controls placed on the dialog but owned elsewhere, which Notification does not hear of.
  if (m.Msg == CM_CONTROLCHANGE && m.LParam) {
    TFormWithHelp::Dispatch(m);
    ControlInserted(reinterpret_cast<TControl*>(m.WParam));
    return;
  }
  // Tab is handled here so that embedded forms are entered properly. Such a form's panel sends its
  // Tab here too, after making itself the active control. Ctrl+Tab and Alt+Tab go to the base.
  if (m.Msg == CM_DIALOGKEY && m.WParam == WPARAM(VK_TAB) && !(TShiftState(m.LParam) & (ssAlt | ssCtrl))) {
    TabToNextControl(!(TShiftState(m.LParam) & ssShift));
    m.Result = 1;
    return;
  }
  TFormWithHelp::Dispatch(m);
}

void TNoShadowHintWindow::CreateParams(TCreateParams& params) {
  THintWindow::CreateParams(params);
  params.WindowClass.style &= ~CS_DROPSHADOW;
  // The shadow is a style of the registered window class, so a class name of its own is needed;
  // under the base's name an existing registration with the shadow could be used.
  params.WinClassName = "TNoShadowHintWindow";
}

// ---- Centring.
void CentreWindowInWorkArea(HWND window, const RECT& work) {
  RECT r{};
  if (!GetWindowRect(window, &r)) return;
  const int width = r.right - r.left, height = r.bottom - r.top;
  // On a work area from 1920 to 3840 a window 800 wide starts at (1920 + 3840 - 800) / 2 = 2480.
  // One larger than the area starts at its low edge, so the caption stays reachable.
  auto place = [](int low, int high, int size) { return size > high - low ? low : (low + high - size) / 2; };
  SetWindowPos(window, 0, place(work.left, work.right, width), place(work.top, work.bottom, height), 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
}

void CentreWindowOnMonitor(HWND window, HMONITOR monitor) {
  MONITORINFO info{};
  // GetMonitorInfoA fails unless the size is filled in beforehand.
  info.cbSize = sizeof info;
  if (!monitor || !GetMonitorInfoA(monitor, &info)) return;
  CentreWindowInWorkArea(window, info.rcWork);
}

void CentreOnActiveMonitor(TCustomForm* form) {
  if (form) CentreWindowOnMonitor(form->Handle(), MonitorFromWindow(GetActiveWindow(), MONITOR_DEFAULTTONEAREST));
}

// ---- Common dialogs.
TRedirectorWindow::TRedirectorWindow(TCustomForm* activeForm) : TWinControl(nullptr) {
  // Without an active form the window is empty and lies at the screen's origin.
  RECT r{};
  if (activeForm && activeForm->HandleAllocated()) {
    ParentWindow = activeForm->Handle();
    GetWindowRect(activeForm->Handle(), &r);
  }
  SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void TRedirectorWindow::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  // The base's style is replaced, not extended: as a popup the window is owned by the active form
  // instead of being its child, and without WS_VISIBLE it is not seen.
  params.Style = WS_POPUP;
  params.ExStyle = WS_EX_TOOLWINDOW;
  params.WinClassName = "TRedirectorWindow";
}

void TRedirectorWindow::Dispatch(TMessage& m) {
  // The system dialog gives no notice of its creation here, so each message to this window, its
  // owner, is a chance to look for it among the top-level windows.
  if (!centred_ && HandleAllocated())
    for (HWND w = GetTopWindow(0); w; w = GetWindow(w, GW_HWNDNEXT))
      if (GetWindow(w, GW_OWNER) == Handle()) {
        // Set before the move, since moving the dialog can send its owner further messages.
        centred_ = true;
        CentreWindowOnMonitor(w, MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST));
        break;
      }
  TWinControl::Dispatch(m);
}

bool TFakeDialog::TaskModalDialog(TCommonDialogRequest& request, TCommonDialogAnswer& answer, std::string&) {
  // The request arrives with the library's own hook procedure filled in; noting it is the whole
  // purpose of this dialog.
  found_ = request.hook;
  answer = {};
  return true;  // answered: cancelled, never shown
}

TDialogHookProc TFakeDialog::FindDialogHookProc() {
  TFakeDialog fake(nullptr);
  fake.Execute();
  return fake.found_;
}

namespace {
struct TFormBasesDialogState {
  // Both the comparison in FormBasesRunCommonDialog and the call in FormBasesDialogProc depend on
  // this being set first.
  TDialogHookProc libraryProc = nullptr;
  HMONITOR startMonitor = 0;  // before Vista: the active window's as the dialog started
};
TFormBasesDialogState& FormBasesDialogState() {
  static TFormBasesDialogState state;
  return state;
}

// The library's procedure runs first; then the dialog is centred on the
// active monitor as it starts and, before Vista, on the monitor noted at
// its start once it reports its initialisation done.
uintptr_t FormBasesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const TFormBasesDialogState& state = FormBasesDialogState();
  // The library's answer is what is returned; the centring below does not alter it.
  const uintptr_t result = state.libraryProc ? state.libraryProc(dialog, message, wParam, lParam) : 0;
  if (message == WM_INITDIALOG)
    CentreWindowOnMonitor(dialog, MonitorFromWindow(GetActiveWindow(), MONITOR_DEFAULTTONEAREST));
  else if (message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == CDN_INITDONE &&
           state.startMonitor)
    CentreWindowOnMonitor(dialog, state.startMonitor);
  return result;
}

bool FormBasesRunCommonDialog(TCommonDialog*, TCommonDialogRequest& request, const std::function<bool()>& run) {
  TFormBasesDialogState& state = FormBasesDialogState();
  // Just the library's own hook is replaced. A dialog that brings another procedure keeps it and
  // is not centred through FormBasesDialogProc.
  if (request.hook == state.libraryProc) request.hook = FormBasesDialogProc;
  if (!IsWindowsVistaOrLater()) {
    // The monitor is noted now, because by the time the dialog reports that it is ready it may
    // itself be the active window.
    state.startMonitor = MonitorFromWindow(GetActiveWindow(), MONITOR_DEFAULTTONEAREST);
    const bool answered = run();
    state.startMonitor = 0;
    return answered;
  }
  // From Vista on, the dialog is centred by its owner instead. The redirector must live until run
  // returns, as the dialog belongs to its window.
  TRedirectorWindow redirector(Screen().ActiveForm());
  request.owner = redirector.Handle();
  return run();
}

// A message dialog in test mode writes its line and ends the run.
int FormBasesShowMessageDialog(const TMessageBoxRequest& request, const std::function<int()>& show) {
  if (IsTestModeOn()) {
    std::printf("Running modal dialog TMessageForm %s\n", request.caption.c_str());
    ExitProcessWithCode(1);
  }
  return show();
}
}  // namespace

// ---- Errors.
namespace {
// The kinds the host's error reporting takes, by class name so that an error
// of another library's copy of a class is known too: processor and system
// faults, heap, operating system, resources, lists, invalid operations and
// threads, and the storage errors of the document libraries.
constexpr const char* kFormBasesHostErrorClasses[] = {
    "EExternal",         "EHeapException", "EOutOfMemory", "bad_alloc",       "EOutOfResources",
    "EOSError",          "EResNotFound",   "EListError",   "out_of_range",    "EStringListError",
    "EInvalidOperation", "EThread",        "EOleError",    "EPTStgException",
};

bool FormBasesIsHostError(const std::exception& error) {
  // The ancestors are compared too, so a class derived from a listed one counts. A
  // std::out_of_range matches by its own name, a plain std::runtime_error does not match.
  for (const std::string& name : ErrorClassNames(error))
    for (const char* kind : kFormBasesHostErrorClasses)
      if (name == kind) return true;
  return false;
}
}  // namespace

void SetHostErrorInfo(const std::exception& error) {
  Client_SetErrorInfo(Utf8ToWide(ErrorMessage(error)), Utf8ToWide(CrashReport(error)),
                      const_cast<void*>(ErrorAddress(error)));
}

void HandleApplicationError(const std::exception& error) {
  // The details are stored before the host is called, so they are there while it handles the
  // error, and they are cleared once either way of showing it is done.
  SetHostErrorInfo(error);
  if (FormBasesIsHostError(error)) Client_HandleException(const_cast<std::exception*>(&error));
  else ShowErrorBox(ErrorMessage(error));
  Client_ClearErrorInfo(0, 0, 0);
}

// ---- Load and unload.
void InstallFormBases() {
  // The script item is registered once for the life of the module, because RemoveFormBases does
  // not take it back; a second install must not add it again.
  static const bool registered =
      (RegisterScriptItems({IsInstanceOf<TServerDialog>, false, FormBasesFindHelpButton}), true);
  (void)registered;
  // The library's procedure is looked up before the common dialog hook is set, so the fake dialog
  // does not run through FormBasesRunCommonDialog.
  FormBasesDialogState().libraryProc = TFakeDialog::FindDialogHookProc();
  SetCommonDialogHook(FormBasesRunCommonDialog);
  SetMessageDialogHook(FormBasesShowMessageDialog);
  SetInsertControlHook(FormBasesControlInserted);
  SetInsertComponentHook(FormBasesComponentInserted);
  SetReadStringHook(FormBasesReadString);
  SetComponentReadHook(FormBasesComponentRead);
  if (auto manager = FormBasesTranslationManager())
    CheckHost(manager->GetTranslationsEnabled(FormBasesTranslationsEnabled()), "GetTranslationsEnabled");
  SetColorToStringHook(FormBasesColorToString);
  SetShowModalHook(FormBasesShowModal);
  Application().HintWindowClass = FormBasesNewHintWindow;
  Application().OnShowHint = FormBasesShowHint;
  Application().OnException = [](TObject*, const std::exception& e) { HandleApplicationError(e); };
  InstallLinkHooks();
}

void RemoveFormBases() {
  // The hooks point to functions of this module, so they must all be gone before it is unloaded.
  SetCommonDialogHook(nullptr);
  SetMessageDialogHook(nullptr);
  // Reset after the common dialog hook is out, as that hook reads the state.
  FormBasesDialogState() = {};
  SetInsertControlHook(nullptr);
  SetInsertComponentHook(nullptr);
  SetReadStringHook(nullptr);
  SetComponentReadHook(nullptr);
  FormBasesTranslationsEnabled() = false;
  SetColorToStringHook(nullptr);
  SetShowModalHook(nullptr);
  Application().HintWindowClass = nullptr;
  Application().OnShowHint = nullptr;
  Application().OnException = nullptr;
  RemoveLinkHooks();
  ResetContextHelpState();
}
