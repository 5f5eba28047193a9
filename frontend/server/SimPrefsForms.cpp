/*
 * Builds the preference page for SIMetrix and moves its three settings between the controls and
 * the module's preferences. The base constructor takes the preferences first; the page's
 * constructor then reads the form resource and looks up its controls by name, so the load, save
 * and default methods can use the pointers without checks. Defaults and auto-detection change the
 * controls and mark the page modified; DoSaveToPreferences is what writes to the preferences.
 */
#include "SimPrefsForms.h"
#include "ClientHolder.h"
#include "FormStreams.h"
#include "KestraServerModule.h"
#include "MessageBoxes.h"
#include "ResourceStreams.h"
#include "SIMetrixDetection.h"
#include "SysUtils.h"
#include "WinXPButtons.h"
#include "XPExtEdits.h"
#include "XPGroups.h"

namespace {
// Gives the named control or throws, never null. A control that exists with another class fails
// the cast and is reported the same way as a missing one.
template <class T>
T* SimPrefsFormsControl(TComponent* root, const char* name) {
  auto* c = dynamic_cast<T*>(root->FindComponent(name));
  if (!c) throw EResNotFound(std::string("The preference page has no control ") + name);
  return c;
}
}  // namespace

TSimPrefsForm_Base::TSimPrefsForm_Base(TComponent* owner) : TOptionsForm(owner) {
  SetBorderStyle(bsNone);
  BorderIcons = 0;
  SetClientWidth(433);
  SetClientHeight(369);
  SimPreferences = GetServerSimPreferences();
}

// Throws when the preferences or their SIMetrix part are missing, so callers use the result
// without a null test.
TIntf<ISIMetrixPreferences> TSimPrefsForm_Base::SIMetrixPreferences() const {
  TIntf<ISIMetrixPreferences> sx;
  if (SimPreferences) CheckHost(SimPreferences->GetSIMetrixPreferences(sx.Put()), "GetSIMetrixPreferences");
  if (!sx) throw Exception("The simulation preferences are not available");
  return sx;
}

TSimPrefsForm_SIMetrix::TSimPrefsForm_SIMetrix(TComponent* owner) : TSimPrefsForm_Base(owner) {
  // The form's classes register when the control library starts; a page made
  // before that still finds them.
  RegisterXPButtonsFormClasses();
  RegisterXPGroupsFormClasses();
  RegisterXPExtEditsFormClasses();
  // The lookups below find controls that this call creates from the resource, so it has to come
  // first.
  if (!InitInheritedComponent(this, HInstance())) throw EResNotFound("Resource TSIMPREFSFORM_SIMETRIX not found");
  location_ = SimPrefsFormsControl<TXPDirectoryEdit>(this, "DirectoryEdit_SIMetrixLocation");
  clearGraphs_ = SimPrefsFormsControl<TXPCheckBox>(this, "CheckBox_ClearExistingGraphsBeforeRun");
  displayGraphs_ = SimPrefsFormsControl<TXPCheckBox>(this, "CheckBox_DisplayGraphSheets");
  SimPrefsFormsControl<TXPBitBtn>(this, "Button_AutoDetect")->OnClick = [this](TObject* s) {
    Button_AutoDetectClick(s);
  };
}

void TSimPrefsForm_SIMetrix::LoadControls() {
  TSimPrefsForm_Base::LoadControls();
  auto sx = SIMetrixPreferences();
  WideString path;
  bool clear = true, display = false;
  CheckHost(sx->GetInstallPath(path), "GetInstallPath");
  CheckHost(sx->GetClearGraphs(clear), "GetClearGraphs");
  CheckHost(sx->GetDisplayGraphs(display), "GetDisplayGraphs");
  location_->SetText(WideToUtf8(path));
  clearGraphs_->SetCheckedValue(clear);
  displayGraphs_->SetCheckedValue(display);
}

void TSimPrefsForm_SIMetrix::DoSaveToPreferences() {
  auto sx = SIMetrixPreferences();
  CheckHost(sx->SetInstallPath(Utf8ToWide(location_->Text())), "SetInstallPath");
  CheckHost(sx->SetClearGraphs(clearGraphs_->Checked()), "SetClearGraphs");
  CheckHost(sx->SetDisplayGraphs(displayGraphs_->Checked()), "SetDisplayGraphs");
}

void TSimPrefsForm_SIMetrix::DoSetDefaults() {
  TSimPrefsForm_Base::DoSetDefaults();
  location_->SetText("");
  clearGraphs_->SetCheckedValue(true);
  displayGraphs_->SetCheckedValue(false);
  // The user's own change, as a click in the page would be.
  SetModified(true);
}

void TSimPrefsForm_SIMetrix::Button_AutoDetectClick(TObject*) {
  std::string path;
  FindSIMetrixInstallation(true, false, path);
  // A search that finds nothing usable leaves the path in the control as it was.
  if (IsValidSIMetrixFolder(path)) {
    location_->SetText(path);
    SetModified(true);
  } else {
    ShowErrorBox("Could not find a valid SIMetrix installation");
  }
}

// Each call makes a new page. It has no owner component, so the returned pointer alone frees it.
TServerModule::TOptionsFormClass SimPrefsForm_SIMetrixClass() {
  return [] { return std::unique_ptr<TOptionsForm>(new TSimPrefsForm_SIMetrix(nullptr)); };
}
