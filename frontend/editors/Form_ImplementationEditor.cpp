/*
 * Runs the modal dialog that edits one simulation model of a component. The constructor finds the
 * controls and loads data_, Fill shows the data, and WriteBack stores it after OK. SelectFrame is
 * the hub: it swaps in the editor frame for the chosen kind and subkind, and that frame then holds
 * the parameters, port map and netlist template being edited, while data_ keeps the stored values
 * and the model file last read. Flags such as loading_ and fillingNetlist_ stop the event handlers
 * while code sets controls. Two subclasses supply browsing, parsing and pictures for a schematic
 * or a library model.
 */
#include "Form_ImplementationEditor.h"
#include <algorithm>
#include <cstring>
#include "CharacteristicCircuits.h"
#include "ClientApi.h"
#include "ClientHolder.h"
#include "DropDownColumns.h"
#include "ExternalForms.h"
#include "FormStreams.h"
#include "Frame_GeneralImplEditor.h"
#include "ImplEditorFrames.h"
#include "MessageBoxes.h"
#include "ModelPainters.h"
#include "NetlistTemplateParsers.h"
#include "ParameterList.h"
#include "PellarWizards.h"
#include "ResourceStreams.h"
#include "SIMetrixDetection.h"
#include "SchObjects.h"
#include "SimLookups.h"
#include "SimModelPainterView.h"
#include "SpiceDialects.h"
#include "SpiceText.h"
#include "StdCtrls.h"
#include "StringHelpers.h"
#include "TextEditors.h"
#include "TreeList.h"
#include "WinXPButtons.h"
#include "XPSplit.h"
#include "XPTabs.h"
#include "XPTabs2.h"
#include "XPTreeList.h"

namespace {
template <class T>
T* DialogControl(TComponent* root, const char* name) {
  // A missing name and a control of another class both end as a null cast and throw, so the
  // pointers the constructor keeps are not null.
  auto* c = dynamic_cast<T*>(root->FindComponent(name));
  if (!c) throw EResNotFound(std::string("The Sim Model dialog has no control ") + name);
  return c;
}

void ImplementationEditorRegister() {
  // The initialiser of the static runs the registrations once per process, however many dialogs
  // are opened. The constructor calls this before CreateDialog, which needs the control classes to
  // be known when it builds the form.
  static const bool done = [] {
    RegisterXPButtonsFormClasses();
    RegisterXPTabsFormClasses();
    RegisterXPTabs2FormClasses();
    RegisterXPTreeListFormClasses();
    RegisterXPSplitFormClasses();
    return true;
  }();
  (void)done;
}

// The values are compared with the TabIndex of commonTabs_, so their order must follow the order
// of the tabs in the form.
enum TCommonTab { ctNetlistTemplate, ctNetlistPreview, ctModelFile };

// The template is one text whose lines are joined by backslash and "n".
std::vector<std::string> TemplateLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The separator is two characters, a backslash and an "n", not a line feed, hence the step of 2
  // past each find.
  for (size_t at; (at = text.find("\\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  // The rest is added even when it is empty, so an empty text gives one empty line and a trailing
  // separator keeps its last line. NetlistEditorText can then join the lines back to the same
  // text.
  lines.push_back(text.substr(start));
  return lines;
}

// "a", "a and b", "a, b, and c".
std::string JoinedNames(const std::vector<std::string>& names) {
  // Two names are a case of their own because the loop would put a comma between them, as in "a,
  // and b". One name passes through the loop unchanged, and no names give an empty text.
  if (names.size() == 2) return names[0] + " and " + names[1];
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0 && i + 1 == names.size()) text += "and ";
    text += names[i];
    if (i + 1 < names.size()) text += ", ";
  }
  return text;
}

// The model's definition block: from the description comment above it to
// its ".ENDS", or its ".MODEL" line with the "+" lines after it.
bool DefinitionBlock(const TStringList& lines, const std::string& model, int& first, int& last, int& definition) {
  definition = FindModelDefinitionLine(lines, model);
  // On failure first and last are left as the caller set them. On success all three are zero-based
  // line numbers, with first <= definition <= last, and last is part of the block.
  if (definition < 0) return false;
  last = definition;
  if (UpperCase(lines.Strings(definition)).find(".SUBCKT") != std::string::npos) {
    // A subcircuit without an end line is taken to run to the last line of the file.
    int end = FindSubcircuitEndLine(lines, definition);
    last = end >= 0 ? end : lines.Count() - 1;
  } else
    while (last + 1 < lines.Count() && StartsText("+", Trim(lines.Strings(last + 1)))) ++last;
  std::string comment;
  int commentLine = GetModelDescriptionComment(lines, definition, comment);
  // A comment line found below the definition is not counted as its description; the block then
  // starts at the definition itself.
  first = commentLine >= 0 && commentLine < definition ? commentLine : definition;
  return true;
}

// The wizard's result: items delimited by ",", each may stand in "|" quotes.
std::vector<std::pair<std::string, std::string>> WizardResultItems(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> items;
  std::string item;
  bool quoted = false;
  // The added comma closes the last item. Bars switch quoting on and off and are themselves
  // dropped, so Name=a,Description=|x, y| gives "Name" with "a" and "Description" with "x, y".
  for (char c : text + ",") {
    if (c == '|') quoted = !quoted;
    else if (c == ',' && !quoted) {
      // The split is at the first "=", so a value may contain more of them. Items without one are
      // skipped, and the name is trimmed while the value keeps its spaces.
      size_t eq = item.find('=');
      if (eq != std::string::npos) items.emplace_back(Trim(item.substr(0, eq)), item.substr(eq + 1));
      item.clear();
    } else item += c;
  }
  return items;
}
// A non-empty value of the name, ignoring case.
bool FindItem(const std::vector<std::pair<std::string, std::string>>& items, const char* name, std::string& value) {
  // The first match with a value wins. When nothing matches, value is left untouched, so a caller
  // that reuses one string for several names must go by the returned flag.
  for (auto& [n, v] : items)
    if (SameText(n, name) && !v.empty()) {
      value = v;
      return true;
    }
  return false;
}

// Puts an external form into a panel, filling it; the holder is the dialog's.
TExternalFormComponent* EmbedExternalForm(TComponent* owner, TWinControl* panel, IExternalForm* form) {
  auto* holder = new TExternalFormComponent(owner);
  holder->SetParent(panel);
  holder->SetAlign(alClient);
  holder->SetExternalForm(form);
  // The holder was aligned before it had the form: the form takes its size
  // now, and follows it from here on.
  form->SetBounds(0, 0, holder->Width(), holder->Height());
  return holder;
}

// A location is bare when extracting its file name gives back the whole text: "models.lib" is,
// "C:\Sim\models.lib" is not. The plain extraction steps in when the VFS one finds no name. Both
// callers test for an empty location first.
bool IsBareFileName(const std::string& location) {
  return SameText(VFS_ExtractFileName(location).empty() ? ExtractFileName(location) : VFS_ExtractFileName(location),
                  location);
}
}  // namespace

// Finds the controls, binds the events and loads the data, but shows nothing yet. Filling reaches
// methods that the subclasses override, such as NewPartPicture, and a call from this constructor
// would not get to them; that is why Fill is a separate step on the finished object.
TImplementationEditorDialog::TImplementationEditorDialog(std::unique_ptr<TImplementationData> data, int context)
    : TServerDialog(nullptr), data_(std::move(data)), context_(context) {
  ImplementationEditorRegister();
  RegisterImplEditorFrames();
  CreateDialog(HInstance());
  pages_ = DialogControl<TXPPageControl>(this, "TabControl_Main");
  generalPage_ = DialogControl<TXPTabSheet>(this, "TabSheet_General");
  parametersPage_ = DialogControl<TXPTabSheet>(this, "TabSheet_Parameters");
  portMapPage_ = DialogControl<TXPTabSheet>(this, "TabSheet_PortMap");
  circuitsPage_ = DialogControl<TXPTabSheet>(this, "TabSheet_CharacteristicCircuits");
  kind_ = DialogControl<TComboBox>(this, "ComboBox_Kind");
  prefix_ = DialogControl<TComboBox>(this, "ComboBox_SpicePrefix");
  subKinds_ = DialogControl<TListBox>(this, "ListBox_SubKinds");
  modelName_ = DialogControl<TEdit>(this, "Edit_ModelName");
  description_ = DialogControl<TEdit>(this, "Edit_Description");
  fileName_ = DialogControl<TEdit>(this, "Edit_Filename");
  fullPath_ = DialogControl<TEdit>(this, "Edit_FullPath");
  browse_ = DialogControl<TXPBitBtn>(this, "Button_BrowseModel");
  create_ = DialogControl<TXPBitBtn>(this, "Button_CreateModel");
  choose_ = DialogControl<TXPBitBtn>(this, "Button_Choose");
  previous_ = DialogControl<TXPBitBtn>(this, "Button_PreviousPart");
  next_ = DialogControl<TXPBitBtn>(this, "Button_NextPart");
  circuitsButton_ = DialogControl<TXPBitBtn>(this, "Button_CharacteristicCircuits");
  ok_ = DialogControl<TXPBitBtn>(this, "Button_OK");
  cancel_ = DialogControl<TXPBitBtn>(this, "Button_Cancel");
  any_ = DialogControl<TRadioButton>(this, "RadioButton_Any");
  inFile_ = DialogControl<TRadioButton>(this, "RadioButton_InFile");
  fullPathRadio_ = DialogControl<TRadioButton>(this, "RadioButton_FullPath");
  useRavelin_ = DialogControl<TRadioButton>(this, "RadioButton_UseRavelin");
  foundIn_ = DialogControl<TLabel>(this, "Label_FoundIn");
  foundInPath_ = DialogControl<TLabel>(this, "Label_ModelLocationPath");
  incompatibilities_ = DialogControl<TLabel>(this, "Label_Incompatibilities");
  partId_ = DialogControl<TLabel>(this, "Label_PartID");
  editorHolder_ = DialogControl<TPanel>(this, "Panel_EditorHolder");
  partImage_ = DialogControl<TPanel>(this, "Panel_PartImage");
  modelPreview_ = DialogControl<TPanel>(this, "Panel_ModelPreview");
  previewPanel_ = DialogControl<TPanel>(this, "Panel_Preview");
  pinGrid_ = DialogControl<TXPTreeList>(this, "TreeList_PinMapping");
  circuits_ = DialogControl<TXPTreeList>(this, "TreeList_Circuits");
  excludePart_ = DialogControl<TCheckBox>(this, "CheckBox_ExcludePart");
  commonTabs_ = DialogControl<TXPTabSet>(this, "TabSet_CommonInfo");
  netlistEditor_ = DialogControl<TTextEditor>(this, "Editor_Netlist");
  previewEditor_ = DialogControl<TTextEditor>(this, "Editor_Preview");
  previewErrors_ = DialogControl<TTextEditor>(this, "Editor_PreviewErrors");
  modelEditor_ = DialogControl<TTextEditor>(this, "Editor_Model");
  previewSplitter_ = DialogControl<TXPSplitter>(this, "Splitter_Preview");

  // The order of creation gives the column numbers that FillPinGrid and ReadPinGrid use: 0 for the
  // schematic pin, 1 for the model pin and 2 for the hidden designator, which is the key of the
  // row.
  auto* schematicPin = pinGrid_->CreateColumn();
  schematicPin->SetCaption("Schematic Pin");
  auto* modelPin = pinGrid_->CreateColumnOf<TdxTreeListPickColumn>();
  modelPin->SetCaption("Model Pin");
  modelPin->DropDownListStyle = true;
  pinGrid_->CreateColumn()->SetVisible(false);  // the pin's designator
  pinGrid_->SetOptions(pinGrid_->Options() | aoImmediateEditor);
  pinGrid_->OnEditing = [](TObject*, TdxTreeListNode*, bool& allow) { allow = true; };
  // An edited cell goes into the frame's port mapping at once, so a later refill of the grid shows
  // it again.
  pinGrid_->OnEdited = [this](TObject*, TdxTreeListNode*) { ReadPinGrid(); };
  circuits_->CreateColumn()->SetCaption("Compatible Circuits");
  circuits_->SetOptions(circuits_->Options() & ~aoEditing);

  // Turns a member function into the callback that the controls take. The closure holds the plain
  // dialog pointer, so it must not be called after the dialog is gone.
  auto bind = [this](void (TImplementationEditorDialog::*handler)(TObject*)) {
    return [this, handler](TObject* sender) { (this->*handler)(sender); };
  };
  kind_->OnSelect = bind(&TImplementationEditorDialog::KindChange);
  subKinds_->OnClick = bind(&TImplementationEditorDialog::SubKindClick);
  modelName_->OnChange = bind(&TImplementationEditorDialog::ModelNameChange);
  fileName_->OnChange = bind(&TImplementationEditorDialog::LocationEditChange);
  fullPath_->OnChange = bind(&TImplementationEditorDialog::LocationEditChange);
  // One handler serves all four buttons, since ApplyLocationChoice looks up for itself which one
  // is checked.
  for (TRadioButton* r : {any_, inFile_, fullPathRadio_, useRavelin_})
    r->OnClick = bind(&TImplementationEditorDialog::LocationRadioClick);
  prefix_->OnSelect = bind(&TImplementationEditorDialog::SpicePrefixChange);
  netlistEditor_->OnChange = bind(&TImplementationEditorDialog::NetlistChange);
  commonTabs_->OnChange = bind(&TImplementationEditorDialog::CommonTabChange);
  previous_->OnClick = bind(&TImplementationEditorDialog::PreviousPartClick);
  next_->OnClick = bind(&TImplementationEditorDialog::NextPartClick);
  excludePart_->OnClick = bind(&TImplementationEditorDialog::ExcludePartClick);
  browse_->OnClick = bind(&TImplementationEditorDialog::BrowseModelClick);
  create_->OnClick = bind(&TImplementationEditorDialog::CreateModelClick);
  choose_->OnClick = bind(&TImplementationEditorDialog::ChooseClick);
  ok_->OnClick = bind(&TImplementationEditorDialog::OKClick);
  pages_->OnChange = bind(&TImplementationEditorDialog::MainPageChange);
  circuitsButton_->OnClick = bind(&TImplementationEditorDialog::CharacteristicCircuitsClick);
  circuits_->OnChangeNode = [this](TObject* s, TdxTreeListNode*, TdxTreeListNode*) { CircuitRowChange(s); };

  // Creation: the data loads once; empty kinds take the defaults.
  loading_ = true;
  manager_ = std::make_unique<TSimImplementationEditorManager>(this, data_.get());
  data_->Load();
  // The defaults go into the dialog's own fields only; data_ keeps its empty kind until WriteBack
  // stores the selection.
  currentKind_ = data_->Kind.empty() ? TSimImplementationEditorManager::DefaultKind() : data_->Kind;
  currentSubKind_ = data_->SubKind.empty() ? TSimImplementationEditorManager::DefaultSubKind() : data_->SubKind;
  wizards_ = std::make_unique<TPellarWizardManager>();
}

TImplementationEditorDialog::~TImplementationEditorDialog() {
  // The frames go with the manager, before the controls they sit in.
  if (frame_) frame_->SetParent(nullptr);
  frame_ = nullptr;
  manager_.reset();
}

// Fills the lists first, then the texts and the location choice, and calls SelectFrame last
// because it reads all of them. Items are appended without clearing the lists, so a second call on
// the same dialog would double them.
void TImplementationEditorDialog::Fill() {
  // The window made while the base was being built takes the variant's class.
  if (HandleAllocated()) RecreateWnd();
  loading_ = true;
  // The blank entry must stay first: SelectFrame falls back to index 0 when the frame's prefix is
  // not in the list. With the letters except N and P the list has 25 entries.
  prefix_->Items()->Add("");
  for (char c = 'A'; c <= 'Z'; ++c)
    if (c != 'N' && c != 'P') prefix_->Items()->Add(std::string(1, c));
  const TStringList& kinds = manager_->Kinds();
  for (int i = 0; i < kinds.Count(); ++i) kind_->Items()->Add(kinds.Strings(i));
  // The list shows one row more than there are kinds, up to 20: 5 kinds give 6 rows, 30 kinds give
  // 20.
  kind_->DropDownCount = std::min(kinds.Count() + 1, 20);
  int kindIndex = kind_->Items()->IndexOf(currentKind_);
  kind_->SetItemIndex(kindIndex >= 0 ? kindIndex : (kinds.Count() ? 0 : -1));
  // A stored kind that is not in the list was replaced by the first one above. Reading the
  // selection back keeps currentKind_ equal to what is shown, so the subkinds listed next belong
  // to it.
  if (kind_->ItemIndex() >= 0) currentKind_ = kind_->Items()->Strings(kind_->ItemIndex());
  ListSubKinds(currentKind_, currentSubKind_);
  pages_->SetActivePage(generalPage_);
  partImage_->SetCaption("No Part Preview Available");
  BuildCircuitList();
  loading_ = false;
  description_->SetText(data_->Description);
  // loading_ is off here, so a change event may run ModelNameChange while frame_ is still null.
  // The refresh methods it reaches all test for that.
  modelName_->SetText(data_->ModelName);
  useRavelin_->SetEnabled(IsLibraryFile(data_->SourceLibraryName));
  // Stays empty without a library manager or when the lookup fails; the caption then names the
  // source library held in the data.
  std::string library;
  if (auto manager = GetLibraryManager().As<ILibraryManager>()) {
    WideString found;
    if (Succeeded(manager->FindComponentLibrary(data_->LibraryIdKind, Utf8ToWide(data_->LibraryId),
                                                Utf8ToWide(data_->LibraryItemId), found)))
      library = WideToUtf8(found);
  }
  useRavelin_->SetCaption("Use SIM model from component library " +
                          ExtractFileName(library.empty() ? data_->SourceLibraryName : library));
  // Checking a button or setting a path below would otherwise start ApplyLocationChoice or a
  // forced read of the model file before SelectFrame has chosen a frame.
  loading_ = true;
  // The component library flag wins over a stored location. After that an empty location means any
  // place, a bare file name goes to the file name field, and anything with a folder goes to the
  // full path field. GetModelLocation maps the buttons back the same way.
  if (data_->UseComponentLibrary) useRavelin_->SetChecked(true);
  else if (data_->ModelLocation.empty()) any_->SetChecked(true);
  else if (IsBareFileName(data_->ModelLocation)) {
    inFile_->SetChecked(true);
    fileName_->SetText(data_->ModelLocation);
  } else {
    fullPathRadio_->SetChecked(true);
    fullPath_->SetText(data_->ModelLocation);
  }
  loading_ = false;
  SelectFrame();
}

void TImplementationEditorDialog::ListSubKinds(const std::string& kind, const std::string& subKind,
                                               bool firstWhenAbsent) {
  subKinds_->Items()->Clear();
  // An unknown kind answers null, which leaves the list empty and the selection at -1.
  if (const TStringList* subs = manager_->SubKindsOf(kind))
    for (int i = 0; i < subs->Count(); ++i) subKinds_->Items()->Add(subs->Strings(i));
  int at = subKinds_->Items()->IndexOf(subKind);
  // Without a match the first subkind is chosen, unless firstWhenAbsent is false: then nothing is
  // selected, so that a kind taken from a model file does not get a subkind the file never named.
  subKinds_->SetItemIndex(at >= 0 || !firstWhenAbsent ? at : (subKinds_->Items()->Count() ? 0 : -1));
}

bool TImplementationEditorDialog::SelectedRadio(TRadioButton* radio) const { return radio->Checked(); }

bool TImplementationEditorDialog::FrameRequiresModel() const { return frame_ && frame_->RequiresModel(); }

void TImplementationEditorDialog::SelectFrame() {
  if (frame_) {
    // The outgoing frame must take over what its controls show before it leaves the dialog, or the
    // entries made since its last save would be lost from its parameters.
    frame_->SaveControls();
    frame_->SetVisible(false);
    frame_->SetParent(nullptr);
  }
  frame_ = nullptr;
  const std::string kind = kind_->ItemIndex() >= 0 ? kind_->Items()->Strings(kind_->ItemIndex()) : "";
  const std::string subKind =
      subKinds_->ItemIndex() >= 0 ? subKinds_->Items()->Strings(subKinds_->ItemIndex()) : std::string();
  currentKind_ = kind;
  currentSubKind_ = subKind;
  // Without an editor for this choice frame_ stays null and the controls below keep their earlier
  // contents. The other methods test frame_ for this reason, and CheckOK refuses to close the
  // dialog.
  frame_ = manager_->FindEditor(kind, subKind, modelName_->Text());
  if (!frame_) return;
  frame_->SetParent(editorHolder_);
  frame_->SetAlign(alClient);
  frame_->SetColor(clWindow);
  frame_->SetVisible(true);
  // The model is read before the controls are loaded, because a frame that takes its pins from the
  // model gets its parameters defined there. ArrangeControls then has to come before LoadControls,
  // since it sets the items that the loaded values select from.
  RefreshModelFile(false);
  frame_->ArrangeControls();
  frame_->LoadControls();
  frame_->OnShowRequest = [this](void*) { pages_->SetActivePage(parametersPage_); };
  frame_->UncheckedExits = {ok_, cancel_};
  std::string text;
  frame_->GetNetlistTemplate(text);
  SetNetlistEditorText(text);
  netlistEditor_->ReadOnly = !frame_->CanEditNetlist();
  std::string prefix;
  frame_->GetSpicePrefix(prefix);
  // A prefix that is not in the list is shown as the blank entry. Without the flag that blank
  // would pass through SpicePrefixChange and replace the prefix the frame really has.
  fillingPrefix_ = true;
  int at = prefix_->Items()->IndexOf(prefix);
  prefix_->SetItemIndex(at >= 0 ? at : 0);
  fillingPrefix_ = false;
  prefix_->SetEnabled(frame_->CanEditSpicePrefix());
  if (frame_->RequiresModel()) {
    modelName_->SetEnabled(true);
    // ApplyLocationChoice only switches these buttons off, for a library context, and does not
    // switch them on. They must therefore be enabled here, after a frame that needed no model.
    for (TRadioButton* r : {any_, inFile_, fullPathRadio_}) r->SetEnabled(true);
    ApplyLocationChoice();
  } else {
    SetEditEnabled(fileName_, false);
    SetEditEnabled(fullPath_, false);
    choose_->SetEnabled(false);
    for (TRadioButton* r : {any_, inFile_, fullPathRadio_, useRavelin_}) r->SetEnabled(false);
    foundInPath_->SetCaption("");
    ShowFoundIn();
  }
  create_->SetEnabled(wizards_->FindByKind(kind, subKind) != nullptr);
  // The pin grid depends on the model pins and port mapping of the frame, so it is rebuilt after
  // every change of frame.
  RebuildPortMap();
  SetCaption(" Sim Model - " + kind + (subKind.empty() ? "" : " / " + subKind));
  RefreshBottomTab();
  RefreshCompatibility();
}

void TImplementationEditorDialog::SetEditEnabled(TEdit* edit, bool enabled) {
  edit->SetEnabled(enabled);
  edit->Font()->SetColor(enabled ? clWindowText : clGrayText);
}

// Starts with the name, both location fields and the Choose button enabled, and then switches off
// what the current choice does not use. A library context comes before the buttons and locks them
// too. Frames that need no model are left alone, as SelectFrame has already disabled everything
// for them.
void TImplementationEditorDialog::ApplyLocationChoice() {
  if (!FrameRequiresModel()) return;
  modelName_->SetEnabled(true);
  SetEditEnabled(fileName_, true);
  SetEditEnabled(fullPath_, true);
  choose_->SetEnabled(true);
  if (LibraryContext()) {
    SetEditEnabled(fileName_, false);
    SetEditEnabled(fullPath_, false);
    choose_->SetEnabled(false);
    for (TRadioButton* r : {any_, inFile_, fullPathRadio_, useRavelin_}) r->SetEnabled(false);
  } else if (any_->Checked()) {
    SetEditEnabled(fileName_, false);
    SetEditEnabled(fullPath_, false);
  } else if (inFile_->Checked()) {
    SetEditEnabled(fullPath_, false);
    choose_->SetEnabled(false);
  } else if (fullPathRadio_->Checked()) {
    SetEditEnabled(fileName_, false);
  } else if (useRavelin_->Checked()) {
    modelName_->SetEnabled(false);
    SetEditEnabled(fileName_, false);
    SetEditEnabled(fullPath_, false);
    choose_->SetEnabled(false);
  }
  // The read is forced because the same model name can lead to another file once the location
  // choice has changed.
  RefreshModelFile(true);
  RefreshBottomTab();
}

void TImplementationEditorDialog::GetModelLocation(std::string& location) {
  // Empty both for any location and for the component library; WriteBack stores the
  // UseComponentLibrary flag separately to tell the two apart. The library model variant overrides
  // this and works out a path of its own.
  location = inFile_->Checked() ? fileName_->Text() : fullPathRadio_->Checked() ? fullPath_->Text() : "";
}

std::string TImplementationEditorDialog::ModelFileKind() {
  const std::string name = modelName_->Text();
  // The test on the name comes first and outranks the prefix. After it, a prefix starting with X
  // in either case gives "ckt", and anything else gives "mdl", including an empty prefix or no
  // frame.
  if (ImplementationData::IsSimetrixModelName(name)) return "lb";
  std::string prefix;
  if (frame_) frame_->GetSpicePrefix(prefix);
  prefix = Trim(prefix);
  return !prefix.empty() && (prefix[0] == 'X' || prefix[0] == 'x') ? "ckt" : "mdl";
}

// Brings data_->ModelFile in line with the name, prefix and location now shown, then refreshes
// what depends on it. The flag force goes on to UpdateModelFile and also decides whether the
// bottom tab is redrawn.
void TImplementationEditorDialog::RefreshModelFile(bool force) {
  if (frame_ && !modelName_->Text().empty() && frame_->RequiresModel()) {
    std::string prefix, location;
    frame_->GetSpicePrefix(prefix);
    prefix = Trim(prefix);
    GetModelLocation(location);
    // A frame that takes its pins from the model counts as a subcircuit whatever its prefix is.
    const bool subcircuit = (!prefix.empty() && (prefix[0] == 'X' || prefix[0] == 'x')) || frame_->PinsFromModel();
    data_->UpdateModelFile(useRavelin_->Checked(), modelName_->Text(), context_ == 1 || context_ == 2, force,
                           subcircuit, location);
    // A newly read model may have other pins and parameters. They are defined first, then loaded
    // into the controls, and the grid is refilled with the new pins to choose from.
    if (frame_->PinsFromModel()) {
      frame_->DefineParameters();
      frame_->LoadControls();
      FillPinGrid();
    }
  } else if (frame_ && frame_->RequiresModel()) {
    // No name, no model: the file read for the last name is not this one's.
    data_->ModelFile.reset();
  }
  // ShowModelFile, reached from here, calls this method with force false. If it passed true, the
  // two would call each other without end.
  if (force) RefreshBottomTab();
  ShowFoundIn();
  RefreshCompatibility();
}

void TImplementationEditorDialog::ShowFoundIn() {
  const std::string path = data_->ModelFile && FrameRequiresModel() ? data_->ModelFile->FoundIn : "";
  // A long path loses characters in its middle, for an ellipsis, until it fits.
  TCanvas* canvas = foundInPath_->Canvas();
  canvas->Font()->Assign(foundInPath_->Font());
  const int room = foundInPath_->Width() - 4;
  std::string shown = path;
  // Each round cuts again from the full path, one character more than before. With "abcdefghij"
  // and a cut of 4, keep is 6 and head is 3, which shows "abc...hij". The loop ends at the first
  // text that fits, or with one character of the path left.
  for (size_t cut = 1; canvas->TextWidth(shown) > room && cut < path.size(); ++cut) {
    const size_t keep = path.size() - cut, head = keep / 2;
    shown = path.substr(0, head) + "..." + path.substr(path.size() - (keep - head));
  }
  foundInPath_->SetCaption(shown);
  const TColor colour = path.empty() ? clGrayText : clWindowText;
  foundIn_->Font()->SetColor(colour);
  foundInPath_->Font()->SetColor(colour);
}

void TImplementationEditorDialog::RebuildPortMap() {
  // Parts are numbered from 1, so the Previous button is off at part 1 and the Next button is off
  // at PartCount.
  partId_->SetCaption("Part " + std::to_string(currentPart_) + "/" + std::to_string(data_->PartCount));
  previous_->SetEnabled(currentPart_ > 1);
  next_->SetEnabled(currentPart_ < data_->PartCount);
  // Setting the check box can raise its click event, which would write the exclusion into data_
  // and refill the grid in the middle of this rebuild.
  fillingExclude_ = true;
  excludePart_->SetEnabled(data_->PartCount > 1);
  excludePart_->SetChecked(data_->IsPartExcluded(currentPart_));
  fillingExclude_ = false;
  ShowPartImage();
  RefreshModelPreview();
  FillPinGrid();
}

void TImplementationEditorDialog::ShowPartImage() {
  // The picture, the view and its holder are made on first use and kept. If one of them can't be
  // made its pointer stays empty, the holder is hidden so that the panel's caption shows, and the
  // next call tries again.
  if (!partPicture_) partPicture_ = NewPartPicture();
  auto sch = GetSchServer();
  if (!partView_ && partPicture_ && sch && Succeeded(sch->CreateComponentPainterView(partView_.Put())) && partView_)
    if (auto form = partView_.As<IExternalForm>()) partHolder_ = EmbedExternalForm(this, partImage_, form.Get());
  auto view = partView_.As<ISch_ComponentPainterView>();
  if (partHolder_) partHolder_->SetVisible(view && partPicture_);
  if (!view || !partPicture_) return;
  // The part is set before the component is handed over, so the view gets a picture already turned
  // to the current part.
  partPicture_->SetCurrentPartId(currentPart_);
  view->SetComponent(partPicture_.Get());
}

void TImplementationEditorDialog::FillPinGrid() {
  pinGrid_->ClearNodes();
  if (!frame_) return;
  TStringList modelPins, designators, captions;
  frame_->GetModelPins(modelPins);
  // Designators and captions are asked for with the same part and the same exclusions, because the
  // loop below pairs them by index.
  data_->Pins.GetPinDesignators(currentPart_, designators, data_->ExcludedParts);
  data_->Pins.GetPinCaptions(currentPart_, captions, data_->ExcludedParts);
  auto* column = static_cast<TdxTreeListPickColumn*>(pinGrid_->Columns(1));
  // "Not Connected" takes index 0, which makes the index of every other entry its model pin number
  // counted from 1. Model pins A and K become "1 (A)" and "2 (K)", at indexes 1 and 2.
  column->Items = {"Not Connected"};
  TStringList pinNames;
  for (int i = 0; i < modelPins.Count(); ++i)
    column->Items.push_back(std::to_string(i + 1) + " (" + modelPins.Strings(i) + ")");
  for (int i = 0; i < designators.Count(); ++i) {
    TdxTreeListNode* row = pinGrid_->Add();
    row->SetStrings(2, designators.Strings(i));
    row->SetStrings(0, captions.Strings(i));
    // An index of 0 or below, or one beyond the model's pins, is shown as not connected, for
    // instance when the mapping was made for a model with more pins.
    int at = frame_->PortMapping->ModelPinIndex(designators.Strings(i));
    row->SetStrings(1, at > 0 && size_t(at) < column->Items.size() ? column->Items[size_t(at)] : "Not Connected");
  }
}

void TImplementationEditorDialog::ReadPinGrid() {
  if (!frame_) return;
  for (int i = 0; i < pinGrid_->Count(); ++i) {
    TdxTreeListNode* row = pinGrid_->Items(i);
    std::string chosen = TrimLeft(row->Strings(1));
    // Undoes the text made by FillPinGrid: "2 (K)" is cut at the bracket to "2 " and trimmed to
    // "2". "Not Connected" has no bracket and is stored as "NC".
    std::string pin = Trim(chosen.substr(0, chosen.find_first_of("()")));
    if (chosen == "Not Connected") pin = "NC";
    frame_->PortMapping->SetModelPin(row->Strings(2), pin);
  }
}

std::string TImplementationEditorDialog::NetlistEditorText() {
  std::string text;
  // The separator goes before every line but the first, which is the inverse of TemplateLines.
  for (int i = 0; i < netlistEditor_->Lines()->Count(); ++i)
    text += (i ? "\\n" : "") + netlistEditor_->Lines()->Strings(i);
  return text;
}

void TImplementationEditorDialog::SetNetlistEditorText(const std::string& text) {
  // Clearing the editor and adding lines changes its text step by step. Without the flag,
  // NetlistChange could store a half-filled template in the frame.
  fillingNetlist_ = true;
  netlistEditor_->Lines()->Clear();
  for (auto& line : TemplateLines(text)) netlistEditor_->Lines()->Add(line);
  netlistEditor_->Invalidate();
  fillingNetlist_ = false;
}

void TImplementationEditorDialog::FillPreviewParameters(TParameterDataList& list) {
  // Starts from the frame's parameters and adds the values that live outside them. Apart from the
  // designator these come from the controls and the frame, not from data_, so the preview follows
  // edits that are not yet stored.
  if (frame_) list.Assign(frame_->Parameters.get());
  std::string location, prefix;
  GetModelLocation(location);
  if (frame_) frame_->GetSpicePrefix(prefix);
  list.AddValue("Netlist", NetlistEditorText());
  list.AddValue("Model", modelName_->Text());
  list.AddValue("ModelLocation", location);
  list.AddValue("Spice Prefix", prefix);
  list.AddValue("Designator", data_->Designator);
  list.AddValue("Port Map", frame_ ? frame_->PortMapping->AsText() : "");
}

// Evaluates the frame's netlist template into lines and puts errors before warnings in messages.
// It reads the frame's parameters and port mapping, not the controls, so a caller that needs the
// latest entries first calls SaveControls and ReadPinGrid, as RefreshBottomTab does. Without a
// frame both lists come back empty.
void TImplementationEditorDialog::BuildPreview(TStringList& lines, TStringList& messages) {
  lines.Clear();
  messages.Clear();
  if (!frame_) return;
  std::string text;
  frame_->GetNetlistTemplate(text);
  TStringList warnings, errors;
  auto parser = NewTemplateParser(text, &warnings, &errors);
  TParameterDataList parameters;
  FillPreviewParameters(parameters);
  // The parser already has the template text from its construction, so the copy that
  // FillPreviewParameters added is taken out of the parameters.
  parameters.Remove(parameters.FindByName("Netlist"));
  parser->Parse();
  parser->Evaluate(lines, &parameters);
  // At most one of the two notes about net names is added; in the library editor the parser is not
  // asked.
  if (data_->InLibraryEditor) errors.Add("[Net names not available in library editor]");
  else if (!parser->NetNamesAvailable()) errors.Add("[Net names not available, project/document not compiled]");
  for (int i = 0; i < errors.Count(); ++i) messages.Add(errors.Strings(i));
  for (int i = 0; i < warnings.Count(); ++i) messages.Add(warnings.Strings(i));
}

void TImplementationEditorDialog::RefreshBottomTab() {
  const int tab = commonTabs_->TabIndex();
  netlistEditor_->SetVisible(tab == ctNetlistTemplate);
  previewPanel_->SetVisible(tab == ctNetlistPreview);
  modelEditor_->SetVisible(tab == ctModelFile);
  if (tab == ctNetlistTemplate) {
    // Only a template that can't be edited is fetched again. One that can be edited already stands
    // in the editor as it was typed.
    if (frame_ && !frame_->CanEditNetlist()) {
      std::string text;
      frame_->GetNetlistTemplate(text);
      SetNetlistEditorText(text);
    }
  } else if (tab == ctNetlistPreview) {
    // Brings the entries of the frame and the pin grid into the parameters and the mapping, which
    // is where BuildPreview reads them.
    if (frame_) frame_->SaveControls();
    ReadPinGrid();
    TStringList lines, messages;
    BuildPreview(lines, messages);
    previewEditor_->Lines()->Assign(&lines);
    previewErrors_->Lines()->Assign(&messages);
    // The error box and its splitter stand below the preview only when there is something to say.
    const bool errors = messages.Count() > 0;
    // With a height of 200 and messages to show, the error box takes 150 to 200, the splitter 146
    // to 150 and the preview 0 to 146. Without messages the preview has all 200.
    const int w = previewPanel_->ClientWidth(), h = previewPanel_->ClientHeight(), errorsHeight = errors ? 50 : 0;
    // Alignment is switched off first, since an aligned control is placed by its parent and would
    // not keep the bounds set below.
    for (TControl* c : std::initializer_list<TControl*>{previewEditor_, previewErrors_, previewSplitter_})
      c->SetAlign(alNone);
    previewErrors_->SetVisible(errors);
    previewSplitter_->SetVisible(errors);
    previewErrors_->SetBounds(0, h - errorsHeight, w, errorsHeight);
    previewSplitter_->SetBounds(0, h - errorsHeight - 4, w, 4);
    previewEditor_->SetBounds(0, 0, w, errors ? h - errorsHeight - 4 : h);
    previewEditor_->Invalidate();
  } else ShowModelFile();
}

void TImplementationEditorDialog::ShowModelFile() {
  modelEditor_->ClearRangeColors();
  modelEditor_->Lines()->Clear();
  if (!FrameRequiresModel()) {
    modelEditor_->Lines()->Add("[No Model Required]");
    return;
  }
  // This may replace the model file, so the pointer to it must be taken after the call and not
  // before.
  RefreshModelFile(false);
  const auto* file = data_->ModelFile.get();
  // A file object without lines stands for a search that found nothing; a null pointer means that
  // no model has been read.
  if (!file || !file->Lines) {
    modelEditor_->Lines()->Add("[Error - Model Not Found]");
    return;
  }
  modelEditor_->Lines()->Assign(file->Lines.get());
  int first = 0, last = 0, definition = 0;
  // When the name has no definition in the file, the text stays on show without colours or
  // scrolling.
  if (!DefinitionBlock(*file->Lines, modelName_->Text(), first, last, definition)) return;
  auto position = [&](int line) {
    int p = 0;
    for (int i = 0; i < line; ++i) p += int(file->Lines->Strings(i).size()) + 2;
    return p;
  };
  const int total = position(file->Lines->Count());
  // The whole text is greyed first and the block is then set back to the normal colour; in the
  // other order the grey would cover the block.
  modelEditor_->SetRangeColor(0, total, clSilver);
  modelEditor_->SetRangeColor(position(first), position(last + 1) - position(first), modelEditor_->Font()->Color());
  modelEditor_->SetCaretPosition(position(first));
  const int visible = modelEditor_->VisibleLines(), block = last - first + 1;
  // A block smaller than the window is centred: with 20 visible lines, a block of 6 and first at
  // 30, the top line is 23. Near the start of the file the result is held at 0, and a larger block
  // begins at the top of the window.
  modelEditor_->SetTopLine(block < visible ? std::max(0, first - (visible - block) / 2) : first);
}

void TImplementationEditorDialog::RefreshCompatibility() {
  // Hidden before anything else, so that every early return below leaves no old warning on show.
  incompatibilities_->SetVisible(false);
  if (!frame_ || !IsSIMetrixInstalled()) return;
  TStringList lines, messages;
  BuildPreview(lines, messages);
  if (const auto* file = data_->ModelFile.get(); file && file->Lines) {
    // The model's own lines are added to the netlist so that both are checked for dialect. They
    // start at definition and not at first, which leaves the description comment out.
    int first = 0, last = 0, definition = 0;
    if (DefinitionBlock(*file->Lines, modelName_->Text(), first, last, definition))
      for (int i = definition; i <= last; ++i) lines.Add(file->Lines->Strings(i));
  }
  TSpiceVariantSet set = GetIncompatibleSpiceVariants(lines);
  std::vector<std::string> names;
  for (TSpiceVariant v : {svVeldmark, svSIMetrix, svSIMPLIS})
    if (set & SpiceVariantBit(v)) names.push_back(SpiceVariantName(v));
  if (names.empty()) return;
  incompatibilities_->SetCaption("This model may be incompatible with " + JoinedNames(names));
  incompatibilities_->SetVisible(true);
}

void TImplementationEditorDialog::RefreshModelPreview() {
  auto view = modelView_.As<ISimModelPainterView>();
  if (!view || !frame_) return;
  // The view collects parameters from call to call, so it is emptied first. The subject is set
  // after the new ones are in place.
  view->ClearParameters();
  TParameterDataList parameters;
  FillPreviewParameters(parameters);
  for (int i = 0; i < parameters.Count(); ++i)
    view->AddParameter(Utf8ToWide(parameters.Items(i)->Name), Utf8ToWide(parameters.Items(i)->Value));
  SetPreviewSubject(modelView_.Get());
}

void TImplementationEditorDialog::BuildCircuitList() {
  circuits_->ClearNodes();
  // The view is made once and reused by later calls. If that fails, modelView_ stays empty and the
  // next call tries again.
  if (!modelView_) {
    auto form = NewPainterView();
    modelView_ = form.As<IInterface>();
    if (!form) return;
    EmbedExternalForm(this, modelPreview_, form.Get());
    if (auto view = modelView_.As<ISimModelPainterView>()) view->HideCircuitChoice();
  }
  auto view = modelView_.As<ISimModelPainterView>();
  if (!view) return;
  // During Fill there is no frame yet and this does nothing; the parameters arrive later, when
  // SelectFrame rebuilds the port map.
  RefreshModelPreview();
  // These defaults give an empty list with no focused row if the view leaves them unset.
  int32_t count = 0, current = -1;
  view->CircuitCount(count);
  view->CurrentCircuitIndex(current);
  for (int32_t i = 0; i < count; ++i) {
    TCharacteristicCircuit* circuit = nullptr;
    view->CircuitAt(i, circuit);
    TdxTreeListNode* row = circuits_->Add();
    // A missing circuit still gets a row, with an empty title. Row numbers thus stay equal to
    // circuit numbers, which CircuitRowChange relies on when it passes the row's index to the
    // view.
    row->SetStrings(0, circuit ? circuit->Title : std::string());
    if (i == current) circuits_->SetFocusedNode(row);
  }
}

// ---- events ----
void TImplementationEditorDialog::KindChange(TObject*) {
  if (loading_) return;
  currentKind_ = kind_->ItemIndex() >= 0 ? kind_->Items()->Strings(kind_->ItemIndex()) : "";
  // The empty subkind matches nothing in the list, so the new kind starts with its first subkind.
  ListSubKinds(currentKind_, "");
  SelectFrame();
}
void TImplementationEditorDialog::SubKindClick(TObject*) {
  if (!loading_) SelectFrame();
}
void TImplementationEditorDialog::ModelNameChange(TObject*) {
  if (loading_) return;
  RefreshModelFile(true);
  // For such a frame another model means other pins and parameters, so the whole frame is selected
  // again; for the rest the refreshed file is enough.
  if (frame_ && frame_->PinsFromModel()) SelectFrame();
}
void TImplementationEditorDialog::LocationEditChange(TObject*) {
  if (!loading_) RefreshModelFile(true);
}
void TImplementationEditorDialog::LocationRadioClick(TObject*) {
  if (!loading_) ApplyLocationChoice();
}
void TImplementationEditorDialog::SpicePrefixChange(TObject*) {
  if (fillingPrefix_ || loading_ || !frame_) return;
  if (frame_->CanEditSpicePrefix())
    frame_->SetSpicePrefix(prefix_->ItemIndex() >= 0 ? prefix_->Items()->Strings(prefix_->ItemIndex()) : "");
  RebuildPortMap();
}
void TImplementationEditorDialog::NetlistChange(TObject*) {
  if (fillingNetlist_ || loading_ || !frame_) return;
  if (frame_->CanEditNetlist()) frame_->SetNetlistTemplate(NetlistEditorText());
  RebuildPortMap();
  if (frame_->RequiresModel()) {
    for (TRadioButton* r : {any_, inFile_, fullPathRadio_}) r->SetEnabled(true);
    ApplyLocationChoice();
  }
}
void TImplementationEditorDialog::CommonTabChange(TObject*) { RefreshBottomTab(); }
void TImplementationEditorDialog::PreviousPartClick(TObject*) {
  // The rows are read before currentPart_ changes, because RebuildPortMap clears the grid and
  // fills it for the new part.
  ReadPinGrid();
  currentPart_ = std::max(1, currentPart_ - 1);
  RebuildPortMap();
}
void TImplementationEditorDialog::NextPartClick(TObject*) {
  ReadPinGrid();
  // The inner maximum keeps the part at 1 even when the data reports no parts.
  currentPart_ = std::min(std::max(1, data_->PartCount), currentPart_ + 1);
  RebuildPortMap();
}
void TImplementationEditorDialog::ExcludePartClick(TObject*) {
  if (fillingExclude_) return;
  data_->SetPartExcluded(currentPart_, excludePart_->Checked());
  // The exclusions decide which designators the grid lists, so it is filled again.
  FillPinGrid();
}

// Takes over the browsed model and, where its definition can be read, derives the kind and subkind
// from it. Nothing changes when browsing is cancelled.
void TImplementationEditorDialog::BrowseModelClick(TObject*) {
  std::string name = modelName_->Text(), path;
  if (!BrowseModel(name, path)) return;
  TStringList lines;
  // The library variant returns an empty path. No lines are read then, so the selected kind and
  // the description stay as they are.
  if (!path.empty()) LoadLinesThroughVfs(path, lines);
  int definition = FindModelDefinitionLine(lines, name);
  if (definition >= 0) {
    std::string line = lines.Strings(definition);
    std::string kind, subKind;
    if (UpperCase(line).find(".SUBCKT") != std::string::npos) kind = "General", subKind = "Spice Subcircuit";
    else {
      std::string rest = line, token;
      // The third token of a ".MODEL" line is its type, cut at an opening bracket. ".MODEL Q1
      // NPN(BF=100)" gives "NPN", which selects Transistor and BJT. A type outside the table
      // leaves kind empty and the selection unchanged.
      for (int i = 0; i < 3; ++i) NextSpiceToken(rest, true, token);
      token = UpperCase(token.substr(0, token.find('(')));
      const std::pair<const char*, std::pair<const char*, const char*>> kinds[] = {
          {"D", {"General", "Diode"}},        {"NPN", {"Transistor", "BJT"}},     {"PNP", {"Transistor", "BJT"}},
          {"NMOS", {"Transistor", "MOSFET"}}, {"PMOS", {"Transistor", "MOSFET"}}, {"NJF", {"Transistor", "JFET"}},
          {"PJF", {"Transistor", "JFET"}},    {"NMF", {"Transistor", "MESFET"}},  {"PMF", {"Transistor", "MESFET"}}};
      for (auto& k : kinds)
        if (token == k.first) kind = k.second.first, subKind = k.second.second;
    }
    if (!kind.empty()) {
      // Keeps the list changes from selecting a frame for a half-made choice; the one SelectFrame
      // below runs once kind, subkind and name are all set.
      loading_ = true;
      kind_->SetItemIndex(kind_->Items()->IndexOf(kind));
      ListSubKinds(kind, subKind, false);
      loading_ = false;
    }
  }
  modelName_->SetText(name);
  SelectFrame();
  RefreshModelFile(true);
  std::string comment;
  // A description that the user has entered is kept; only an empty one or the placeholder text is
  // replaced. The comment is looked up last, so it is not read when it would not be used.
  if (definition >= 0 && (description_->Text().empty() || description_->Text() == "Model Description") &&
      GetModelDescriptionComment(lines, definition, comment) >= 0)
    description_->SetText(comment);
}

void TImplementationEditorDialog::CreateModelClick(TObject*) {
  std::vector<char> buffer(1024, 0);
  RunWizardDialog(currentKind_, currentSubKind_, buffer.data());
  // The wizard's text ends at its first zero byte within the buffer.
  const std::string result(buffer.data(), strnlen(buffer.data(), buffer.size()));
  auto items = WizardResultItems(result);
  std::string value;
  // Each item is optional, and a field without one in the wizard's answer keeps its text.
  if (FindItem(items, "Name", value)) modelName_->SetText(value);
  if (FindItem(items, "Description", value)) description_->SetText(value);
  if (FindItem(items, "FileLocation", value)) {
    fullPath_->SetText(value);
    // Choosing a file location implies the full path option. ApplyLocationChoice then reads the
    // model from there, which the test for model lines below depends on.
    fullPathRadio_->SetChecked(true);
    ApplyLocationChoice();
  }
  if (!result.empty() && data_->ModelFile && data_->ModelFile->Lines) {
    pages_->SetActivePage(portMapPage_);
    ShowInfoBox("You now need to check the pin mapping.");
  }
}

void TImplementationEditorDialog::ChooseClick(TObject*) {
  std::vector<char> buffer(65535, 0);
  const std::string request = "Dialog=DDBBrowser|Caption=Choose Model Location|DocumentKind1=SIM";
  // The same buffer carries the request out and the answer back. It was filled with zeros, so the
  // copied request ends with a zero byte.
  std::copy(request.begin(), request.end(), buffer.begin());
  RunClientProcess("Client:RunCommonDialog", buffer.data(), int32_t(buffer.size()));
  TParameterList answer;
  answer.ParseParameterString(buffer.data());
  std::string result, path;
  // The path is taken only when the answer says "True"; otherwise the full path field keeps its
  // text and the refreshes below work on the old location.
  if (answer.FindValue("Result", result) && SameText(result, "True") && answer.FindValue("Path", path))
    fullPath_->SetText(path);
  RefreshModelFile(false);
  RefreshBottomTab();
  RefreshCompatibility();
}

// Checks in a fixed order and stops with a message at the first failure: location fields, pin
// count, model name, model file, and the frame's own parameters at the end. It expects the pin
// grid to have been read already, as OKClick does.
bool TImplementationEditorDialog::CheckOK() {
  if (!frame_) return false;
  // The page is switched before the focus is set, because a control on a hidden page can't take
  // it. The result is false in every case, so a check can return it directly.
  auto fail = [&](const std::string& message, TWinControl* focus, bool generalPage) {
    if (generalPage) pages_->SetActivePage(generalPage_);
    ShowErrorBox(message);
    if (focus && focus->CanFocus()) focus->SetFocus();
    return false;
  };
  if (inFile_->Checked() && fileName_->Text().empty()) return fail("You must specify a filename.", fileName_, true);
  if (fullPathRadio_->Checked() && (fullPath_->Text().empty() || IsBareFileName(fullPath_->Text())))
    return fail("You must specify a full path.", fullPath_, true);
  if (!any_->Checked() && !inFile_->Checked() && !fullPathRadio_->Checked() && !useRavelin_->Checked())
    return fail("Error in Model File Path.", nullptr, false);
  TStringList designators, modelPins;
  // The pins the grid maps: those of the part, of part 0 and of the excluded parts.
  data_->Pins.GetPinDesignators(currentPart_, designators, data_->ExcludedParts);
  frame_->GetModelPins(modelPins);
  // A part with no pins at all passes. One with 2 pins fails for a model that needs 3, while more
  // pins than the model has are accepted.
  if (designators.Count() > 0 && designators.Count() < modelPins.Count())
    return fail("The part contains less pins than this type of model requires. Press OK to continue.", nullptr, false);
  const auto* file = data_->ModelFile.get();
  const std::string name = modelName_->Text();
  // Without a name there is no model to look for, whether or not a file was
  // read; a piecewise-linear source may hold its pairs instead, which its own
  // check decides.
  const bool piecewiseLinear =
      subKinds_->ItemIndex() >= 0 && subKinds_->Items()->Strings(subKinds_->ItemIndex()) == "Piecewise Linear";
  // The placeholder text "Model Name" counts as no name.
  if (frame_->RequiresModel() && !piecewiseLinear && (name.empty() || name == "Model Name"))
    return fail("You must specify a model for this editor kind/subkind.", modelName_, true);
  if (frame_->RequiresModel() && file && !file->Lines) {
    pages_->SetActivePage(generalPage_);
    // Picks the message by what is wrong: if the file exists, the model's name is not in it; if
    // not, the location is at fault, and the focus goes to the field that holds it.
    auto missingAt = [&](const std::string& path) {
      return FileExists(path) ? fail("Model not found! Please check the spelling of the Model Name.", modelName_, true)
                              : fail("Model not found! Please check that the Model Location is correct.",
                                     inFile_->Checked() ? fileName_ : fullPath_, true);
    };
    // Such a source may do without a model file, so its own check replaces the messages below,
    // followed by the frame's parameters.
    if (subKinds_->ItemIndex() >= 0 && subKinds_->Items()->Strings(subKinds_->ItemIndex()) == "Piecewise Linear")
      return CheckPiecewiseLinear() && frame_->ValidateParameters();
    if (any_->Checked())
      return fail("Model not found! Please check that the Model Name and Location are correct.", nullptr, true);
    if (fullPathRadio_->Checked()) return missingAt(fullPath_->Text());
    if (useRavelin_->Checked()) {
      if (!file->FoundIn.empty() && FileExists(file->FoundIn))
        return fail("Model not found! The model cannot be found in the specified Integrated Library.", nullptr, true);
      ShowErrorBox("Model not found! Please check that the required Integrated Library is installed.");
    } else if (inFile_->Checked()) {
      std::string resolved;
      if (auto manager = GetLibraryManager().As<ILibraryManager>()) {
        WideString found;
        if (Succeeded(manager->FindLibraryFile(2, Utf8ToWide(fileName_->Text()), u"", found)))
          resolved = WideToUtf8(found);
      }
      return missingAt(resolved);
    }
  }
  return frame_->ValidateParameters();
}

// Accepts a piecewise-linear source whose model was not found, provided that its data file exists
// or the netlist holds pairs of its own. The chosen location button decides which of these is
// looked at.
bool TImplementationEditorDialog::CheckPiecewiseLinear() {
  constexpr const char* kLocationFault = "Model not found! Please check that the Model Location is correct.";
  if (inFile_->Checked()) {
    TIntf<IWorkspace> workspace;
    GetWorkspaceInterface(workspace);
    TIntf<IProject> project;
    if (workspace) CheckHost(workspace->GetFocusedProject(project.Put()), "GetFocusedProject");
    WideString projectFile;
    if (project) CheckHost(project->GetFullPath(projectFile), "GetFullPath");
    const std::string folder = ExtractFilePath(WideToUtf8(projectFile));
    // Without a project folder the bare file name can't be resolved, so the user is told and the
    // check passes.
    if (folder.empty()) {
      ShowInfoBox(
          "Unable to verify model location as this schematic document is not stored in a Project file. Please check "
          "model location is correct prior to running a simulation.");
      return true;
    }
    // The comma expression shows the message and yields false, so the box appears only when the
    // file is missing.
    return FileExists(folder + fileName_->Text()) || (ShowErrorBox(kLocationFault), false);
  }
  if (fullPathRadio_->Checked()) return FileExists(fullPath_->Text()) || (ShowErrorBox(kLocationFault), false);
  // The pairs may have just been typed, so the controls are saved before the preview is built from
  // the parameters.
  frame_->SaveControls();
  ReadPinGrid();
  TStringList lines, messages;
  BuildPreview(lines, messages);
  // The pairs are judged by the evaluated netlist: an empty "PWL()" in a line means that none were
  // filled in.
  for (int i = 0; i < lines.Count(); ++i)
    if (lines.Strings(i).find("PWL()") != std::string::npos) {
      ShowErrorBox("Time-Value pairs not found! Please ensure that you define some Time-Value pairs.");
      return false;
    }
  return true;
}

void TImplementationEditorDialog::OKClick(TObject*) {
  ReadPinGrid();
  // When a check fails no modal result is set, and the dialog stays open.
  if (CheckOK()) SetModalResult(mrOk);
}

// Uses frame_ without a test. That holds because it runs only after OK, and CheckOK does not pass
// without a frame.
void TImplementationEditorDialog::WriteBack() {
  data_->SetKind(kind_->ItemIndex() >= 0 ? kind_->Items()->Strings(kind_->ItemIndex()) : "");
  data_->SetSubKind(subKinds_->ItemIndex() >= 0 ? subKinds_->Items()->Strings(subKinds_->ItemIndex()) : "");
  data_->SetDescription(description_->Text());
  data_->SetModelName(modelName_->Text());
  std::string location, prefix, text;
  GetModelLocation(location);
  data_->SetModelLocation(location);
  frame_->GetSpicePrefix(prefix);
  data_->SetSpicePrefix(prefix);
  frame_->GetNetlistTemplate(text);
  data_->SetNetlist(text);
  data_->SetPortMap(frame_->PortMapping->AsText());
  data_->UseComponentLibrary = useRavelin_->Checked();
  // The controls must be saved into the frame's parameters before those are handed to data_, and
  // Save comes last so that it has every value set above.
  frame_->SaveControls();
  data_->SetEditedParameters(*frame_->Parameters);
  data_->Save();
}

void TImplementationEditorDialog::MainPageChange(TObject*) {
  if (pages_->ActivePage() == circuitsPage_) BuildCircuitList();
}
void TImplementationEditorDialog::CharacteristicCircuitsClick(TObject*) {
  if (auto view = modelView_.As<ISimModelPainterView>()) view->ManageCircuits();
  // Managing the circuits can change their number and order, so the rows are built again to match
  // the view.
  BuildCircuitList();
}
void TImplementationEditorDialog::CircuitRowChange(TObject*) {
  auto view = modelView_.As<ISimModelPainterView>();
  TdxTreeListNode* row = circuits_->FocusedNode();
  int32_t answer = 0;
  if (view && row) view->SetCurrentCircuitIndex(row->Index(), answer);
}

void TImplementationEditorDialog::Dispatch(TMessage& m) {
  // The base class handles the message first, so the controls have their new size when the frame
  // is arranged and the path is shortened to the label's new width.
  TServerDialog::Dispatch(m);
  if (m.Msg == WM_SIZE && frame_) {
    frame_->ArrangeControls();
    ShowFoundIn();
  }
}

// ---- the two variants ----
TImplementationEditorDialog_Sch::TImplementationEditorDialog_Sch(ISch_Implementation* implementation,
                                                                 ISch_Component* component, int context)
    : TImplementationEditorDialog(std::make_unique<TImplementationData_Sch>(implementation, component), context) {}

bool TImplementationEditorDialog_Sch::BrowseModel(std::string& modelName, std::string& path) {
  auto manager = GetLibraryManager().As<ILibraryManager>();
  if (!manager) return false;
  bool accepted = false;
  WideString name, file;
  CheckHost(manager->BrowseModel(Data()->LibraryIdKind, Utf8ToWide(Data()->LibraryId), Utf8ToWide(modelName),
                                 u"CKT\nMDL\nLB", 1, accepted, name, file),
            "BrowseModel");
  // A cancelled choice leaves modelName and path untouched, while a failed call is reported
  // through CheckHost and not as a cancel.
  if (!accepted) return false;
  modelName = WideToUtf8(name);
  path = WideToUtf8(file);
  return true;
}

void TImplementationEditorDialog_Sch::SetPreviewSubject(IInterface* view) {
  if (auto painter = TIntf<IInterface>(view).As<ISimModelPainterView>())
    painter->SetComponent(Sch().Component(), Sch().Implementation());
}

std::unique_ptr<TAbstractNetlistTemplateParser> TImplementationEditorDialog_Sch::NewTemplateParser(
    const std::string& text, TStringList* warnings, TStringList* errors) {
  return std::make_unique<TNetlistTemplateParser_Sch>(text, Sch().Implementation(), CurrentPart(), Sch().Component(),
                                                      false, nullptr, 0, warnings, errors);
}

TIntf<ISch_Component> TImplementationEditorDialog_Sch::NewPartPicture() {
  // A copy: turning the picture to another part must not move the placed
  // component to that part on the sheet.
  auto sch = GetSchServer();
  TIntf<ISch_BasicContainer> copy;
  // Without a server or a component, or when copying fails, the result is empty and ShowPartImage
  // shows no picture.
  if (!sch || !Sch().Component() || !Succeeded(sch->ReplicateSchObject(Sch().Component(), copy.Put()))) return {};
  return copy.As<ISch_Component>();
}

// The context is fixed at 2, one of the two values for which RefreshModelFile passes true as the
// third argument of UpdateModelFile.
TImplementationEditorDialog_Model::TImplementationEditorDialog_Model(IModelImplementation* model,
                                                                     ILibraryComponent* component,
                                                                     ILibraryDocument* document)
    : TImplementationEditorDialog(std::make_unique<TImplementationData_Model>(model, component, document), 2) {}

// Ignores the location buttons and builds the path from the library's model folder, the name in
// the edit field and the file kind. Folder "C:\Lib", name "Q1N" and prefix "Q" give
// "C:\Lib\Q1N.mdl". The location stays empty if the frame needs no model, a name is missing or the
// folder can't be found.
void TImplementationEditorDialog_Model::GetModelLocation(std::string& location) {
  location.clear();
  if (!FrameRequiresModel() || Data()->ModelName.empty() || !Model().LibraryDocument()) return;
  std::string name = DialogControl<TEdit>(this, "Edit_ModelName")->Text();
  if (name.empty()) return;
  WideString folder;
  if (!Succeeded(Model().LibraryDocument()->GetModelFolder(u"SIM", folder))) return;
  location = VFS_AddTrailingBackslash(WideToUtf8(folder)) + name + "." + ModelFileKind();
}

bool TImplementationEditorDialog_Model::BrowseModel(std::string& modelName, std::string& path) {
  if (!Model().LibraryDocument()) return false;
  WideString name = Utf8ToWide(modelName);
  bool accepted = false;
  CheckHost(Model().LibraryDocument()->BrowseModel(u"SIM", name, accepted), "BrowseModel");
  if (!accepted) return false;
  modelName = WideToUtf8(name);
  // The library document gives only a name. The empty path tells BrowseModelClick that there is no
  // file to derive a kind from.
  path.clear();
  return true;
}

// Asks the schematic server for the component again on each call and keeps nothing. The result is
// empty without a server or component or when loading fails, which the callers have to allow for.
TIntf<ISch_Component> TImplementationEditorDialog_Model::LoadLibraryComponent() {
  auto sch = GetSchServer();
  if (!sch || !Model().LibraryComponent()) return {};
  WideString path, libRef;
  Model().LibraryComponent()->GetLibraryPath(path);
  Model().LibraryComponent()->GetLibReference(libRef);
  TIntf<ISch_Component> component;
  if (!Succeeded(sch->LoadLibraryComponent(path, libRef, component.Put()))) return {};
  return component;
}

TIntf<ISch_Implementation> TImplementationEditorDialog_Model::LibraryModelOf(ISch_Component* component) {
  WideString wanted;
  if (Model().ModelImplementation()) Model().ModelImplementation()->GetModelName(wanted);
  for (auto& implementation : GetComponentImplementations(component)) {
    WideString name, type;
    CheckHost(implementation->GetModelName(name), "GetModelName");
    CheckHost(implementation->GetModelType(type), "GetModelType");
    // Name and type are compared without regard to case, and the type must be "SIM" so that
    // another kind of model with the same name is passed over. Without a match the component's
    // current simulation model is used.
    if (SameText(WideToUtf8(type), "SIM") && SameText(WideToUtf8(name), WideToUtf8(wanted))) return implementation;
  }
  return FindCurrentSchSimImplementation(component);
}

void TImplementationEditorDialog_Model::SetPreviewSubject(IInterface* view) {
  auto painter = TIntf<IInterface>(view).As<ISimModelPainterView>();
  if (!painter) return;
  if (auto component = LoadLibraryComponent()) painter->SetModel(component.Get());
}

std::unique_ptr<TAbstractNetlistTemplateParser> TImplementationEditorDialog_Model::NewTemplateParser(
    const std::string& text, TStringList* warnings, TStringList* errors) {
  // The parser holds the loaded component and its model for as long as it lives.
  TIntf<ISch_Component> component = LoadLibraryComponent();
  // Without a loaded component the model stays empty too, and the parser is then made with null
  // for both.
  TIntf<ISch_Implementation> model = component ? LibraryModelOf(component.Get()) : TIntf<ISch_Implementation>();
  return std::make_unique<TNetlistTemplateParser_Model>(text, model.Get(), CurrentPart(), component.Get(), false,
                                                        nullptr, 0, warnings, errors);
}

TIntf<ISch_Component> TImplementationEditorDialog_Model::NewPartPicture() { return LoadLibraryComponent(); }

namespace {
template <class Dialog>
bool RunImplementationEditor(std::unique_ptr<Dialog> dialog) {
  // Fill runs here because the dialog must be fully constructed. Any result but OK returns false
  // without WriteBack, so the edits go away with the dialog; true means that they were written
  // back.
  dialog->Fill();
  if (dialog->ShowModal() != mrOk) return false;
  dialog->WriteBack();
  return true;
}
}  // namespace

bool ExecuteSchImplementationEditor(ISch_Implementation* implementation, ISch_Component* component, int context) {
  return RunImplementationEditor(std::make_unique<TImplementationEditorDialog_Sch>(implementation, component, context));
}

bool ExecuteModelImplementationEditor(IModelImplementation* model, ILibraryComponent* component,
                                      ILibraryDocument* document) {
  return RunImplementationEditor(std::make_unique<TImplementationEditorDialog_Model>(model, component, document));
}
