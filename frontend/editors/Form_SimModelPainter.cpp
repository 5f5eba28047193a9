/*
 * Previews a simulation model by placing it in a characteristic circuit, running that circuit and
 * drawing the resulting chart. Each setter clears the old subject, lists the circuits that suit
 * the new one and ends in Refresh, which builds a temporary netlist and runs it. The outcome is
 * left in run_ and message_, and Paint draws from those two alone. message_ is also a gate:
 * Refresh builds only while it equals kNoPreviewAvailable, so a caller wanting a new run resets it
 * first. The form adds a button whose menu is rebuilt from the painter's state at each click.
 */
#include "Form_SimModelPainter.h"

#include "CharacteristicCircuitRuns.h"
#include "ClientHolder.h"
#include "FormStreams.h"
#include "KestraServerModule.h"
#include "Menus.h"
#include "ResourceStreams.h"
#include "ServerModule.h"
#include "SysUtils.h"
#include "WinInput.h"
#include "WinXPButtons.h"

namespace {
constexpr const char* kPainterOptionsGlyph = "SIMMODELPAINTER_OPTIONS";

// The AutoFit preference lives with the server module; a control without one
// (a test's) keeps its own.
bool& PainterAutoFitFallback() {
  // One static value serves all controls in the process; it starts off and is not saved.
  static bool value = false;
  return value;
}
bool PainterAutoFit() { return KestraServerModule() ? GetServerPreferences().AutoFit : PainterAutoFitFallback(); }
void SetPainterAutoFit(bool on) {
  if (!KestraServerModule()) {
    PainterAutoFitFallback() = on;
    return;
  }
  GetServerPreferences().AutoFit = on;
  KestraServerModule()->SaveKestraPreferences();
}
// The host's library-report service decides whether the report items show.
bool PainterLibraryReportsOffered() {
  auto client = GetClient();
  auto service = client ? client.As<ILibraryReportService>() : TIntf<ILibraryReportService>();
  // Stays false without a client or the service, which keeps the report items out of the menu.
  bool allowed = false;
  if (service) CheckHost(service->GetServerAllowed(u"SIM", allowed), "GetServerAllowed");
  return allowed;
}
}  // namespace

TSimModelPainterControl::TSimModelPainterControl(TComponent* owner) : TPanel(owner) {
  BevelOuter = bvNone;
  ShowCaption = false;
  SetCaption("");
}

// The run, a member, closes its document when it goes.
TSimModelPainterControl::~TSimModelPainterControl() = default;

// Ends the run and resets message_, which lets the next Refresh build again. circuits_ and
// currentIndex_ are left alone, so each setter has to refill them afterwards.
void TSimModelPainterControl::ClearSubject(TSubject kind) {
  message_ = kNoPreviewAvailable;
  subject_ = kind;
  fixedCircuit_ = nullptr;
  model_ = {};
  component_.Reset();
  implementation_.Reset();
  previewModelName_.clear();
  previewModelFile_.clear();
  run_.Release();
}

// Shows exactly this circuit, with no search for compatible ones. Null gives an empty list, index
// -1 and the plain "no preview" message.
void TSimModelPainterControl::SetCircuit(TCharacteristicCircuit* circuit) {
  ClearSubject(circuit ? TSubject::Circuit : TSubject::None);
  fixedCircuit_ = circuit;
  circuits_.clear();
  if (circuit) circuits_.push_back(circuit);
  currentIndex_ = circuit ? 0 : -1;
  Refresh();
}

void TSimModelPainterControl::SetModel(const TLibraryModel& model) {
  const TCharacteristicCircuit* current = CurrentCircuit();
  // The title is copied because ListCircuits empties the list; it lets the same circuit stay
  // current when the model changes.
  const std::string title = current ? current->Title : std::string();
  ClearSubject(TSubject::Model);
  model_ = model;
  ListCircuits(title);
}

void TSimModelPainterControl::SetComponent(ISch_Component* component, ISch_Implementation* implementation) {
  const TCharacteristicCircuit* current = CurrentCircuit();
  const std::string title = current ? current->Title : std::string();
  ClearSubject(TSubject::Component);
  component_ = TIntf<ISch_Component>(component);
  implementation_ = TIntf<ISch_Implementation>(implementation);
  ListCircuits(title);
}

void TSimModelPainterControl::SetModelFile(const std::string& modelName, const std::string& modelFile) {
  const TCharacteristicCircuit* current = CurrentCircuit();
  const std::string title = current ? current->Title : std::string();
  ClearSubject(TSubject::ModelFile);
  previewModelName_ = modelName;
  previewModelFile_ = modelFile;
  ListCircuits(title);
}

// A subject kind without a search, or a component lacking either interface, ends with an empty
// list.
void TSimModelPainterControl::ListCircuits(const std::string& keepTitle) {
  currentIndex_ = -1;
  circuits_.clear();
  const auto& manager = GetCharacteristicCircuitManager();
  switch (subject_) {
    case TSubject::Model: manager.FindForModel(model_, circuits_); break;
    case TSubject::Component:
      if (component_ && implementation_) manager.FindForComponent(component_.Get(), implementation_.Get(), circuits_);
      break;
    case TSubject::ModelFile: manager.FindForModelFile(previewModelName_, previewModelFile_, circuits_); break;
    default: break;
  }
  if (circuits_.empty()) {
    // This text differs from kNoPreviewAvailable, so the Refresh below builds nothing and the text
    // stays for Paint.
    message_ = "No compatible circuits";
  } else {
    // The first circuit is the fallback. With titles A, B and C, keeping "b" gives index 1, as
    // case is ignored, and keeping "D" gives 0. Among equal titles the earliest wins.
    currentIndex_ = 0;
    for (size_t i = 0; i < circuits_.size(); ++i)
      if (SameText(circuits_[i]->Title, keepTitle)) {
        currentIndex_ = int(i);
        break;
      }
  }
  Refresh();
}

void TSimModelPainterControl::AddParameter(const std::string& name, const std::string& value) {
  // The list is made on first use and outlives a change of subject; only ClearParameters drops it.
  // Adding a value does not rerun the preview, so it shows from the next refresh on.
  if (!extraParameters_) extraParameters_ = std::make_unique<TParameterDataList>();
  extraParameters_->AddValue(name, value);
}

TCharacteristicCircuit* TSimModelPainterControl::CircuitAt(int index) const {
  return index >= 0 && size_t(index) < circuits_.size() ? circuits_[size_t(index)] : nullptr;
}

TCharacteristicCircuit* TSimModelPainterControl::CurrentCircuit() const {
  if (circuits_.empty()) return nullptr;
  return currentIndex_ < 0 ? circuits_[0] : CircuitAt(currentIndex_);
}

// With three circuits, 5 returns 2 and -3 returns -3, both without a change. Storing -1 starts no
// new run, so the chart on screen stays.
int TSimModelPainterControl::SetCurrentCircuitIndex(int index) {
  if (index < -1) return index;
  if (index > int(circuits_.size()) - 1) return int(circuits_.size()) - 1;
  if (index != currentIndex_) {
    currentIndex_ = index;
    if (index != -1) RefreshPreview();
  }
  return index;
}

void TSimModelPainterControl::RefreshPreview() {
  message_ = kNoPreviewAvailable;
  Refresh();
}

// Each stage needs the one before: a current circuit, a successful build, an existing netlist
// file, a successful run. The builders and Run receive message_ itself, so a text they put there
// stops the later stages and is what Paint has to show.
void TSimModelPainterControl::Refresh() {
  // The old run must end before the build, since a circuit reuses its temporary file names.
  run_.Release();
  if (message_ == kNoPreviewAvailable) {
    std::string netlist;
    if (TCharacteristicCircuit* circuit = CurrentCircuit()) {
      bool built = false;
      switch (subject_) {
        case TSubject::Circuit:
          // A fixed circuit has no model to insert, so copying its files is the whole build.
          circuit->CopyToTempFiles();
          built = true;
          break;
        case TSubject::Model: built = BuildForLibraryPart(*circuit, model_, 1, message_, extraParameters_.get()); break;
        case TSubject::Component:
          built =
              BuildForComponent(*circuit, component_.Get(), implementation_.Get(), message_, extraParameters_.get(), 1);
          break;
        case TSubject::ModelFile:
          // The extra parameters are not passed on for this kind of subject.
          built = BuildForModelFile(*circuit, previewModelName_, previewModelFile_, message_);
          break;
        case TSubject::None: break;
      }
      if (built) netlist = circuit->TempNetlistFileName();
    }
    if (message_ == kNoPreviewAvailable && !netlist.empty() && FileExists(netlist) && run_.Run(netlist, message_) &&
        PainterAutoFit())
      run_.FitWaveforms();
  }
  Invalidate();
}

void TSimModelPainterControl::FitWaveforms() {
  run_.FitWaveforms();
  Invalidate();
}

void TSimModelPainterControl::ToggleAutoFit() {
  const bool on = !PainterAutoFit();
  SetPainterAutoFit(on);
  // Fitting works on the finished run, so switching it on needs no new one; switching it off runs
  // again to get the unfitted chart back.
  if (on) run_.FitWaveforms();
  else RefreshPreview();
  Invalidate();
}

void TSimModelPainterControl::ManageCircuits() {
  // The preferences may remove and free any circuit, the current one too:
  // only its title crosses the dialog, and the list is dropped before it opens.
  const TCharacteristicCircuit* current = CurrentCircuit();
  const std::string title = current ? current->Title : std::string();
  auto& manager = GetCharacteristicCircuitManager();
  // Valid only until the dialog opens; afterwards the circuit may be gone and must be found again
  // by title.
  TCharacteristicCircuit* selected = const_cast<TCharacteristicCircuit*>(current);
  const TSubject subject = subject_;
  circuits_.clear();
  currentIndex_ = -1;
  fixedCircuit_ = nullptr;
  // The page previews the same circuit under the same temporary names, so it
  // would be handed this run's SimData document and close it under us: the
  // run ends here, and the subject is shown again afterwards anyway.
  run_.Release();
  // Every subject but a library model takes the component call; for a circuit or a model file both
  // interfaces are null here.
  if (subject == TSubject::Model) manager.ShowPreferencesForModel(selected, "", model_);
  else manager.ShowPreferencesForComponent(selected, "", component_.Get(), implementation_.Get());
  switch (subject) {
    case TSubject::Circuit: {
      TCharacteristicCircuit* again = nullptr;
      // A fixed circuit is looked up again by title, and the first match ends the loop. If it was
      // removed or renamed, SetCircuit gets null and the subject becomes None.
      for (int i = 0; i < manager.Count() && !again; ++i)
        if (SameText(manager.Items(i)->Title, title)) again = manager.Items(i);
      SetCircuit(again);
      break;
    }
    case TSubject::None: Refresh(); break;
    default:
      // Without this reset an earlier "No compatible circuits" would keep Refresh from building,
      // even if the dialog has just added a suitable circuit.
      message_ = kNoPreviewAvailable;
      run_.Release();
      ListCircuits(title);
      break;
  }
}

std::string TSimModelPainterControl::SubjectLibraryPath() const {
  std::string library;
  if (subject_ == TSubject::Model) library = model_.SourceLibrary;
  else if (subject_ == TSubject::Component && component_) {
    WideString text;
    if (Succeeded(component_->GetSourceLibraryName(text))) library = WideToUtf8(text);
  }
  // Only an integrated library counts; any other library, or a missing library manager, gives an
  // empty path.
  return GetLibraryManager() && IsIntLibraryFile(library) ? library : std::string();
}

void TSimModelPainterControl::LibraryReport(bool pdf) {
  GetCharacteristicCircuitManager().BatchReport(SubjectLibraryPath(), pdf ? 1 : 0, extraParameters_.get());
}

void TSimModelPainterControl::Paint() {
  TCanvas& canvas = *Canvas();
  const TRect all = ClientRect();
  const std::string text = PreviewText(message_, run_.ChartCollection() != nullptr);
  if (!text.empty()) {
    PaintPreviewMessage(canvas, all, text);
    return;
  }
  // A run may leave a collection with no chart in it, which draws nothing:
  // the window colour stands under it, as erasing is left out.
  canvas.Brush()->SetColor(clWindow);
  canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
  canvas.FillRect(all);
  PaintPreviewChart(canvas, all, run_.ChartCollection(), 0.7);
}

void TSimModelPainterControl::Dispatch(TMessage& m) {
  // Paint covers every pixel; erasing first would only flicker.
  if (m.Msg == WM_ERASEBKGND) {
    // A nonzero result tells Windows that the background is already taken care of.
    m.Result = 1;
    return;
  }
  TPanel::Dispatch(m);
}

namespace {
// Must run before the form resource is read, which needs the button class and the click handler by
// name. The static makes it happen once, however many forms are opened.
void SimModelPainterFormRegister() {
  static const bool done = [] {
    RegisterXPButtonsFormClasses();
    using F = TSimModelPainterForm;
    RegisterMethodTable({IsInstanceOf<F>, {PublishedMethod("Button_OptionsClick", &F::Button_OptionsClick)}});
    return true;
  }();
  (void)done;
}
template <class T>
T* SimModelPainterFormControl(TComponent* root, const char* name) {
  // A missing control and one of the wrong type both give null here and throw, so the form's
  // pointers are never null once it is constructed.
  auto* c = dynamic_cast<T*>(root->FindComponent(name));
  if (!c) throw EResNotFound(std::string("The model preview form has no control ") + name);
  return c;
}
}  // namespace

TSimModelPainterForm::TSimModelPainterForm(TComponent* owner) : TForm(owner) {
  SimModelPainterFormRegister();
  if (!InitInheritedComponent(this, HInstance())) throw EResNotFound("Resource TSIMMODELPAINTERFORM not found");
  options_ = SimModelPainterFormControl<TXPBitBtn>(this, "Button_Options");
  menu_ = SimModelPainterFormControl<TPopupMenu>(this, "PopupMenu_Options");
  options_->Glyph()->LoadFromResourceName(HInstance(), kPainterOptionsGlyph);
  // The painter is made in code rather than read from the resource; the form owns it and frees it.
  painter_ = new TSimModelPainterControl(this);
  painter_->SetName("Painter");
  painter_->SetParent(this);
  painter_->SetAlign(alClient);
  // The button sits on top of the picture.
  painter_->SendToBack();
}

void TSimModelPainterForm::Button_OptionsClick(TObject*) {
  BuildOptionsMenu();
  // The cursor position is in screen coordinates, which is what Popup expects.
  POINT p{0, 0};
  GetCursorPos(&p);
  menu_->Popup(p.x, p.y);
}

void TSimModelPainterForm::BuildOptionsMenu() {
  TMenuItem* items = menu_->Items();
  items->Clear();
  TSimModelPainterControl* painter = painter_;
  const bool hasData = painter->SimDataDocument() != nullptr, autoFit = PainterAutoFit();
  // A null action leaves the item without a handler, as the separators ("-") need.
  auto add = [&](const std::string& caption, std::function<void()> action, bool enabled = true) {
    TMenuItem* item =
        NewItem(menu_, caption, action ? TNotifyEvent([action](TObject*) { action(); }) : TNotifyEvent(), enabled);
    items->Add(item);
    return item;
  };
  add("Refresh", [painter] { painter->RefreshPreview(); });
  add(
      "Open Sim Data File",
      [painter] {
        if (auto client = GetClient(); client && painter->SimDataDocument())
          CheckHost(client->ShowDocument(painter->SimDataDocument()), "ShowDocument");
      },
      hasData);
  // Enabled only with data and with Auto Fit off, since Auto Fit already fits each successful run.
  add(
      "Fit Document", [painter] { painter->FitWaveforms(); }, hasData && !autoFit);
  add("Auto Fit", [painter] { painter->ToggleAutoFit(); })->Checked = autoFit;
  add("-", nullptr);
  if (painter->ShowCircuitChoice) add("Characteristic Circuits...", [painter] { painter->ManageCircuits(); });
  if (PainterLibraryReportsOffered()) {
    // Enabled for the two subject kinds from which SubjectLibraryPath can read a library.
    add(
        "Library Text Report", [painter] { painter->LibraryReport(false); }, painter->HasModelOrImplementation());
    add(
        "Library PDF Report", [painter] { painter->LibraryReport(true); }, false);
  }
  if (!painter->ShowCircuitChoice || painter->CircuitCount() == 0) return;
  add("-", nullptr);
  for (int i = 0; i < painter->CircuitCount(); ++i) {
    // The item keeps a position, not a circuit pointer, so a late click cannot reach a freed
    // circuit; a position past the end changes nothing.
    TMenuItem* item = add(painter->CircuitAt(i)->Title, [painter, i] { painter->SetCurrentCircuitIndex(i); });
    item->RadioItem = true;
    // Comparing circuits instead of indexes also marks the first item while the index is -1.
    item->Checked = painter->CircuitAt(i) == painter->CurrentCircuit();
  }
}

void TSimModelPainterForm::Dispatch(TMessage& m) {
  if (m.Msg == WM_ERASEBKGND) {
    m.Result = 1;
    return;
  }
  TForm::Dispatch(m);
}
