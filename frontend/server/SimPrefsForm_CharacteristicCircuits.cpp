/*
 * Lets the user choose a device function, list its circuits and edit one, beside a drawing of the
 * placeholder symbol and a preview of the model. Each list node maps to a row in rows_, the page's
 * working set: StoreControls moves the controls into the current row, FillControls moves the row
 * back and works out the dependent values. The circuit manager is left alone until
 * DoSaveToPreferences applies changed rows, takes out removed ones and saves. The preview holds a
 * bare pointer to its circuit, so HandPreview must move it away before that circuit is freed.
 */
#include "SimPrefsForm_CharacteristicCircuits.h"
#include <algorithm>
#include <set>
#include "CharacteristicCircuitRuns.h"
#include "ClientApi.h"
#include "ClientHolder.h"
#include "ExtCtrls.h"
#include "FormStreams.h"
#include "Graphics.h"
#include "KestraServerModule.h"
#include "MessageBoxes.h"
#include "PortMapping.h"
#include "ProjectLookups.h"
#include "ResourceStreams.h"
#include "SchObjects.h"
#include "ServerText.h"
#include "SimLookups.h"
#include "SimPreferences.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "WinXPButtons.h"
#include "XPEdits2.h"
#include "XPExtEdits.h"
#include "XPSplit.h"
#include "XPTreeList.h"

namespace {

// Either factory may stay empty; the page then has no such view, which is why preview_ and symbol_
// are tested before use.
struct TCharCircuitViewFactories {
  TCharacteristicCircuitPreviewFactory preview;
  TCharacteristicCircuitSymbolFactory symbol;
};
// A function-local static is built at its first use, so a factory can be registered during static
// initialization of another source file.
TCharCircuitViewFactories& CharCircuitViewFactories() {
  static TCharCircuitViewFactories factories;
  return factories;
}

// A missing control and one of the wrong class both throw here, so the constructor can use the
// results without null tests.
template <class T>
T* CharCircuitsControl(TComponent* root, const char* name) {
  auto* c = dynamic_cast<T*>(root->FindComponent(name));
  if (!c) throw EResNotFound(std::string("The preference page has no control ") + name);
  return c;
}

// A Names cell is a comma list; the stored map separates by ":" and "|".
std::vector<std::string> CharCircuitNames(const std::string& cell) {
  std::vector<std::string> names;
  size_t start = 0;
  // start may equal the size after a trailing comma; substr then gives an empty string, not an
  // exception. Blank items are dropped, so " A,,B ," gives A and B.
  while (start <= cell.size()) {
    size_t comma = cell.find(',', start);
    std::string name = Trim(cell.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!name.empty()) names.push_back(name);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return names;
}

// The reverse of CharCircuitNames for trimmed names without commas: A and B give "A,B".
std::string CharCircuitJoin(const std::vector<std::string>& items) {
  std::string text;
  for (const auto& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}

// Case is ignored. The -1 for no match can go straight to SetItemIndex, where it means no
// selection.
int CharCircuitsComboIndex(TComboBox* combo, const std::string& text) {
  for (int i = 0; i < combo->Items()->Count(); ++i)
    if (SameText(combo->Items()->Strings(i), text)) return i;
  return -1;
}

// The project's document paths of a host document kind ("SCH", "NSX").
std::vector<std::string> CharCircuitsProjectDocuments(IProject* project, const char* kind) {
  std::vector<std::string> paths;
  // A row whose project could not be opened arrives here as null and gets an empty list, not an
  // error.
  if (!project) return paths;
  int32_t count = 0;
  CheckHost(project->GetDocumentCount(count), "GetDocumentCount");
  for (int32_t i = 0; i < count; ++i) {
    WideString path;
    CheckHost(project->GetDocumentPath(i, path), "GetDocumentPath");
    if (SameText(GetDocumentKindOf(WideToUtf8(path)), kind)) paths.push_back(WideToUtf8(path));
  }
  return paths;
}

// The compiled sheet of that file name, and its components with a SIM
// implementation that does not leave their part out.
std::vector<TIntf<IComponent>> CharCircuitsSheetComponents(IProject* project, const std::string& sheet) {
  std::vector<TIntf<IComponent>> found;
  if (!project || sheet.empty()) return found;
  int32_t documents = 0;
  CheckHost(project->GetLogicalDocumentCount(documents), "GetLogicalDocumentCount");
  for (int32_t d = 0; d < documents; ++d) {
    TIntf<IDocument> document;
    CheckHost(project->GetLogicalDocument(d, document.Put()), "GetLogicalDocument");
    // The sheet is matched by file name alone, without folder or case. The first match ends the
    // search, even if it yields no components.
    if (!document || !SameText(ExtractFileName(server_text::Text(
                                   [&](WideString& w) { return document->GetFileName(w); }, "GetFileName")),
                               sheet))
      continue;
    int32_t count = 0;
    CheckHost(document->GetComponentCount(count), "GetComponentCount");
    for (int32_t c = 0; c < count; ++c) {
      TIntf<IComponent> component;
      CheckHost(document->GetComponent(c, component.Put()), "GetComponent");
      auto implementation = FindCurrentSimImplementation(component.Get());
      // The compiled component is its one part.
      if (implementation && !IsImplementationPartExcluded(implementation.Get(), 1)) found.push_back(component);
    }
    break;
  }
  return found;
}

// The schematic object of a sheet's component, found by its designator.
TIntf<ISch_Component> CharCircuitsSheetSymbol(IProject* project, const std::string& sheet,
                                              const std::string& designator) {
  // The result serves drawing alone, so a server or document that cannot be reached gives an empty
  // interface and the caller hides the symbol view. The first sheet of that name decides; a later
  // one is not tried.
  auto server = GetSchServer();
  if (!server || designator.empty()) return {};
  for (const auto& path : CharCircuitsProjectDocuments(project, "SCH")) {
    if (!SameText(ExtractFileName(path), sheet)) continue;
    TIntf<ISch_Document> document;
    if (!Succeeded(server->GetSchDocumentByPath(Utf8ToWide(path), document.Put())) || !document) return {};
    int32_t count = 0;
    document->GetChildCount(count);
    for (int32_t i = 0; i < count; ++i) {
      TIntf<ISch_BasicContainer> child;
      if (!Succeeded(document->GetChild(i, child.Put())) || !child) continue;
      auto component = child.As<ISch_Component>();
      WideString text;
      if (component && Succeeded(component->GetDesignatorText(text)) && SameText(WideToUtf8(text), designator))
        return component;
    }
    return {};
  }
  return {};
}

// Typing into an edit refills the page: a text set again unchanged would move the caret.
void CharCircuitsSetText(TControl* control, const std::string& text) {
  if (control->Text() != text) control->SetText(text);
}

// The placeholder's pins as the host compiled them, each marked whether it
// belongs to the placed part (a pin of no part belongs to every part).
struct TPlaceholderPin {
  std::string designator, owner, name;
  bool ofCurrentPart;
  TIntf<IPin> pin;
};
std::vector<TPlaceholderPin> CharCircuitsPins(IComponent* component) {
  int32_t count = 0, current = 1;
  CheckHost(component->GetPinCount(count), "GetPinCount");
  component->GetCurrentPartId(current);  // a host without parts answers part 1
  std::vector<TPlaceholderPin> pins;
  for (int32_t i = 0; i < count; ++i) {
    TIntf<IPin> pin;
    CheckHost(component->GetPin(i, pin.Put()), "GetPin");
    if (!pin) continue;
    // Zero stands for a pin shared by all parts. With current part 2, pins of parts 0 and 2 are
    // marked and those of part 1 are not, but they stay in the list because DefaultPinMap takes
    // alternative names from them.
    int32_t part = 0;
    pin->GetOwnerPartId(part);
    pins.push_back({server_text::Text([&](WideString& w) { return pin->GetPinDesignator(w); }, "GetPinDesignator"),
                    server_text::Text([&](WideString& w) { return pin->GetOwnerDesignator(w); }, "GetOwnerDesignator"),
                    server_text::Text([&](WideString& w) { return pin->GetName(w); }, "GetName"),
                    part == 0 || part == current, pin});
  }
  return pins;
}
}  // namespace

// The constructor reads the factory once, so a change reaches pages built afterwards and not one
// already open.
void SetCharacteristicCircuitPreviewFactory(TCharacteristicCircuitPreviewFactory factory) {
  CharCircuitViewFactories().preview = std::move(factory);
}
void SetCharacteristicCircuitSymbolFactory(TCharacteristicCircuitSymbolFactory factory) {
  CharCircuitViewFactories().symbol = std::move(factory);
}

// The steps depend on each other: the resource needs the registered classes, the handlers need the
// controls, and the page settings need both. The lists stay empty until LoadControls.
TSimPrefsForm_CharacteristicCircuits::TSimPrefsForm_CharacteristicCircuits(TComponent* owner)
    : TSimPrefsForm_Base(owner) {
  // The form resource names its controls by class, so the classes have to be registered before it
  // is read.
  RegisterXPButtonsFormClasses();
  RegisterXPEditsFormClasses();
  RegisterXPExtEditsFormClasses();
  RegisterXPTreeListFormClasses();
  RegisterXPSplitFormClasses();
  if (!InitInheritedComponent(this, HInstance()))
    throw EResNotFound("Resource TSIMPREFSFORM_CHARACTERISTICCIRCUITS not found");
  deviceFunctions_ = CharCircuitsControl<TComboBox>(this, "ComboBox_ProjectDeviceFunction");
  schematics_ = CharCircuitsControl<TComboBox>(this, "ComboBox_SchematicFileName");
  components_ = CharCircuitsControl<TComboBox>(this, "ComboBox_Designator");
  circuits_ = CharCircuitsControl<TXPTreeList>(this, "TreeList_Circuits");
  pinMap_ = CharCircuitsControl<TXPTreeList>(this, "TreeList_NetlistPinMap");
  project_ = CharCircuitsControl<TXPFileNameEdit>(this, "Edit_ProjectFileName");
  title_ = CharCircuitsControl<TXPEdit>(this, "Edit_Title");
  netlist_ = CharCircuitsControl<TXPEdit>(this, "Edit_Netlist");
  deviceFunction_ = CharCircuitsControl<TXPEdit>(this, "Edit_DeviceFunction");
  remove_ = CharCircuitsControl<TXPBitBtn>(this, "Button_Remove");
  addPins_ = CharCircuitsControl<TXPBitBtn>(this, "Button_AddSchPinsFromCurrentPart");
  listPanel_ = CharCircuitsControl<TPanel>(this, "Panel_Circuits");
  symbolPanel_ = CharCircuitsControl<TPanel>(this, "Panel_SymbolPainter");
  previewPanel_ = CharCircuitsControl<TPanel>(this, "Panel_ModelPainter");
  symbolSection_ = CharCircuitsControl<TXPCollapseSection>(this, "CollapseSection_Symbol");
  previewSection_ = CharCircuitsControl<TXPCollapseSection>(this, "CollapseSection_Preview");

  const struct {
    const char* name;
    void (TSimPrefsForm_CharacteristicCircuits::*click)(TObject*);
  } buttons[] = {{"Button_Add", &TSimPrefsForm_CharacteristicCircuits::Button_AddClick},
                 {"Button_Remove", &TSimPrefsForm_CharacteristicCircuits::Button_RemoveClick},
                 {"Button_GenerateNetlist", &TSimPrefsForm_CharacteristicCircuits::Button_GenerateNetlistClick},
                 {"Button_DefaultPinMap", &TSimPrefsForm_CharacteristicCircuits::Button_DefaultPinMapClick},
                 {"Button_AddSchPinsFromCurrentPart",
                  &TSimPrefsForm_CharacteristicCircuits::Button_AddSchPinsFromCurrentPartClick}};
  // The member pointer is copied into each handler because the table is gone when the constructor
  // ends.
  for (const auto& b : buttons)
    CharCircuitsControl<TXPBitBtn>(this, b.name)->OnClick = [this, click = b.click](TObject* s) { (this->*click)(s); };

  // One sorted column of captions; the map's three columns, Names alone editable.
  circuits_->CreateColumn()->SetWidth(circuits_->ClientWidth());
  circuits_->SetShowHeader(false);
  // Single selection matches current_, which can name one row at a time.
  circuits_->SetOptions(circuits_->Options() & ~(aoEditing | aoMultiSelect));
  for (const char* caption : {"Number", "Names", "NetName"}) pinMap_->CreateColumn()->SetCaption(caption);
  // Number and NetName keep their captions' room; Names takes what the grid has left.
  TBitmap measure;
  measure.Canvas()->Font()->Assign(pinMap_->Font());
  for (int c : {0, 2}) pinMap_->Columns(c)->SetWidth(measure.Canvas()->TextWidth(pinMap_->Columns(c)->Caption()) + 24);
  pinMap_->Columns(2)->SetWidth(std::max(pinMap_->Columns(2)->Width(), 90));
  pinMap_->OnResize = [this](TObject*) {
    // With a client width of 400, Number at 70 and NetName at 90, Names gets 400 - 70 - 90 - 4 =
    // 236. In a narrow grid it stops shrinking at 40.
    const int rest = pinMap_->ClientWidth() - pinMap_->Columns(0)->Width() - pinMap_->Columns(2)->Width() - 4;
    pinMap_->Columns(1)->SetWidth(std::max(40, rest));
  };
  // Called once by hand so that Names has its width before the first resize.
  pinMap_->OnResize(pinMap_);
  pinMap_->SetOptions((pinMap_->Options() | aoEditing) & ~aoMultiSelect);
  pinMap_->OnEditing = [this](TObject*, TdxTreeListNode*, bool& allow) {
    allow = pinMap_->FocusedColumn() == pinMap_->Columns(1);
  };
  pinMap_->OnEdited = [this](TObject*, TdxTreeListNode* node) {
    // A name holding the map's separators would split the stored entry.
    const std::string cell = node->Strings(1);
    if (cell.find_first_of(":|") != std::string::npos) {
      TCircuitInfo* row = CurrentRow();
      TNetlistPinMapInfo stored;
      // The row has not been stored since the edit, so it still holds the names from before. They
      // are looked up by pin number and put back: "A:B" typed over "IN,VIN" becomes "IN,VIN"
      // again. Returning before DetailChanged keeps the bad text out of the row.
      if (row) stored.SetText(row->Get(cfNetlistPinMap));
      std::string kept;
      for (const auto& pin : stored.Pins)
        if (pin.Number == node->Strings(0)) kept = CharCircuitJoin(pin.Names);
      node->SetStrings(1, kept);
      ShowErrorBox("A pin name cannot contain ':' or '|'");
      return;
    }
    DetailChanged(false);
  };

  circuits_->OnChangeNode = [this](TObject*, TdxTreeListNode*, TdxTreeListNode* node) { SelectNode(node); };
  deviceFunctions_->OnSelect = [this](TObject*) { DeviceFunctionChanged(); };
  // The sheet, the component and the project decide what other controls show, so these handlers
  // ask for a refill. Title and device function are just stored.
  schematics_->OnSelect = [this](TObject*) { DetailChanged(true); };
  components_->OnSelect = [this](TObject*) { DetailChanged(true); };
  project_->OnChange = [this](TObject*) { DetailChanged(true); };
  title_->OnChange = [this](TObject*) { DetailChanged(false); };
  deviceFunction_->OnChange = [this](TObject*) { DetailChanged(false); };

  // The subject chooses the circuit selected first and supplies the component whose pin names
  // Button_AddSchPinsFromCurrentPartClick adds.
  subject_ = CharacteristicCircuitSubject();
  // The rows are built over the shared manager but hold the edits themselves until the page is
  // applied.
  rows_ = std::make_unique<TCircuitInfoManager>(GetCharacteristicCircuitManager());
  project_->InitialDir = GetOculonFolder();
  if (auto& make = CharCircuitViewFactories().preview) preview_ = make(previewPanel_);
  if (auto& make = CharCircuitViewFactories().symbol) symbol_ = make(symbolPanel_);
  ApplyPageSettings();
}

TSimPrefsForm_CharacteristicCircuits::~TSimPrefsForm_CharacteristicCircuits() {
  // Has to come first, while the controls still have their sizes and states.
  StorePageSettings();
  // The controls outlive this body; nothing of theirs may call back into it.
  circuits_->OnChangeNode = nullptr;
  pinMap_->OnEditing = nullptr;
  pinMap_->OnEdited = nullptr;
  for (auto* combo : {deviceFunctions_, schematics_, components_}) combo->OnSelect = nullptr;
  for (auto* edit : {static_cast<TCustomXPEdit*>(project_), static_cast<TCustomXPEdit*>(title_),
                     static_cast<TCustomXPEdit*>(deviceFunction_)})
    edit->OnChange = nullptr;
  // Both views let go of what they show before the rows and removed rows that own the circuits are
  // freed below.
  HandPreview(nullptr);
  if (symbol_) symbol_->SetComponent(nullptr);
  circuits_->ClearNodes();
  nodeRows_.clear();
  current_ = nullptr;
  removed_.clear();
  subject_ = {};
  rows_.reset();
}

void TSimPrefsForm_CharacteristicCircuits::ApplyPageSettings() {
  // Without the server module there are no preferences to read, and the page keeps its designed
  // layout.
  if (!KestraServerModule()) return;
  const TSimPreferences& p = GetServerPreferences();
  if (p.SplitterLeft > 0) {
    // A stored width is held to the page as a drag is: the details keep
    // the splitter's least size beside it.
    auto* splitter = CharCircuitsControl<TSplitter>(this, "Splitter1");
    const int most = ClientWidth() - splitter->Width() - splitter->MinSize;
    // With a page of 800, a splitter of 4 and a least size of 30, most is 766: a stored 900
    // becomes 766 and a stored 10 becomes 30. The outer max makes the least size win when the page
    // is too narrow for both sides.
    listPanel_->SetWidth(std::max(splitter->MinSize, std::min(p.SplitterLeft, most)));
  }
  symbolSection_->SetCollapsed(p.SymbolCollapsed);
  previewSection_->SetCollapsed(p.PreviewCollapsed);
}

// Called from the destructor, so the layout is kept even when the page was not applied. Just the
// preferences object in memory changes here.
void TSimPrefsForm_CharacteristicCircuits::StorePageSettings() {
  if (!KestraServerModule()) return;
  TSimPreferences& p = GetServerPreferences();
  p.SplitterLeft = listPanel_->Width();
  p.SymbolCollapsed = symbolSection_->Collapsed();
  p.PreviewCollapsed = previewSection_->Collapsed();
}

HRESULT TSimPrefsForm_CharacteristicCircuits::GetModified(bool& modified) {
  // A pending removal counts as a change although no remaining row shows it. The base class is
  // asked when the circuits themselves are unchanged.
  modified = !removed_.empty() || (rows_ && rows_->AnyModified());
  if (modified) return S_OK;
  return TSimPrefsForm_Base::GetModified(modified);
}

// Null when no node is selected, a case the callers have to handle. The row belongs to rows_, or
// to removed_ once it is taken out.
TCircuitInfo* TSimPrefsForm_CharacteristicCircuits::CurrentRow() const {
  auto it = nodeRows_.find(current_);
  return it == nodeRows_.end() ? nullptr : it->second;
}

// ---- the device functions and the circuit list

void TSimPrefsForm_CharacteristicCircuits::LoadControls() {
  TSimPrefsForm_Base::LoadControls();
  // Adding pins needs a source for their names: either a placed component or a model to load one
  // from.
  addPins_->SetEnabled(subject_.HasModel || subject_.Component);
  ClearControls();
  // This starts the whole chain: the chosen device function fills the circuit list, which selects
  // a node, which fills the detail controls.
  FillDeviceFunctions();
}

void TSimPrefsForm_CharacteristicCircuits::FillDeviceFunctions() {
  TStringList* items = deviceFunctions_->Items();
  items->Clear();
  for (const auto& key : rows_->Keys()) items->Add(key);
  items->Add("Unknown");
  int chosen = 0;
  if (subject_.Circuit) {
    // A circuit without a key is listed under "Unknown". A key that is not in the list gives -1,
    // which max turns into the first entry.
    const std::string key = subject_.Circuit->Key().empty() ? "Unknown" : subject_.Circuit->Key();
    chosen = std::max(0, CharCircuitsComboIndex(deviceFunctions_, key));
  }
  deviceFunctions_->SetItemIndex(chosen);
  DeviceFunctionChanged();
}

void TSimPrefsForm_CharacteristicCircuits::DeviceFunctionChanged() {
  const int index = deviceFunctions_->ItemIndex();
  // With nothing chosen the index is -1 and the list is asked for an empty key.
  FillCircuitList(index >= 0 ? deviceFunctions_->Items()->Strings(index) : std::string());
}

// The caption and the map entry are made together because CurrentRow finds a row through nodeRows_
// alone.
TdxTreeListNode* TSimPrefsForm_CharacteristicCircuits::AddNode(TCircuitInfo* row) {
  TdxTreeListNode* node = circuits_->Add();
  node->SetStrings(0, row->Caption());
  nodeRows_[node] = row;
  return node;
}

void TSimPrefsForm_CharacteristicCircuits::FillCircuitList(const std::string& key) {
  // Deselecting comes first: it stores pending edits and closes the old row's project while its
  // node and map entry still exist.
  SelectNode(nullptr);
  circuits_->ClearNodes();
  nodeRows_.clear();
  TdxTreeListNode* chosen = nullptr;
  for (TCircuitInfo* row : rows_->FindByKey(key)) {
    TdxTreeListNode* node = AddNode(row);
    if (subject_.Circuit && row->Circuit() == subject_.Circuit) chosen = node;
  }
  // Sorting precedes the fallback below, so Items(0) is the first caption in order and not the
  // first row added.
  circuits_->SortBy(circuits_->Columns(0), csUp);
  // The subject's circuit is preselected once. After that, changing the device function selects
  // the top of the list.
  if (chosen) subject_.Circuit = nullptr;
  else chosen = circuits_->Items(0);
  SelectNode(chosen);
}

void TSimPrefsForm_CharacteristicCircuits::SelectNode(TdxTreeListNode* node) {
  // Focusing a node below raises OnChangeNode, which calls this method again; selecting_ stops
  // that. The same node twice does nothing, but null is let through so that the controls are
  // cleared each time.
  if (selecting_ || (node && node == current_)) return;
  selecting_ = true;
  try {
    // Must run before current_ moves, since it writes to the current row: afterwards the old
    // circuit's text would land in the new one.
    StoreControls();
    if (TCircuitInfo* row = CurrentRow()) row->CloseProject();
    current_ = node;
    if (node) {
      circuits_->SetFocusedNode(node);
      circuits_->SetFocusedColumnIndex(0);
      node->SetSelected(true);
      FillControls();
    } else {
      ClearControls();
    }
  } catch (...) {
    // The guard is lifted on failure too, or no later selection would get through.
    selecting_ = false;
    throw;
  }
  selecting_ = false;
}

// ---- the detail controls

void TSimPrefsForm_CharacteristicCircuits::DetailChanged(bool refill) {
  // While code fills the controls their change events arrive here as well. Without the loading_
  // test a half-filled page would be written over the row.
  if (loading_ || !CurrentRow()) return;
  StoreControls();
  if (refill) FillControls();
}

// Writes one entry per pin as number, names and net, each separated by ":", and joins the entries
// with "|". Pin 1 with names IN,VIN on net 5 and an unnamed, unconnected pin 2 give
// "1:IN:VIN:5|2::NC".
std::string TSimPrefsForm_CharacteristicCircuits::GridPinMapText() const {
  std::string text;
  for (int i = 0; i < pinMap_->Count(); ++i) {
    TdxTreeListNode* node = pinMap_->Items(i);
    if (!text.empty()) text += '|';
    text += node->Strings(0) + ":";
    const auto names = CharCircuitNames(node->Strings(1));
    // A pin without names still gets an empty name field, so the net does not move into the place
    // of the name.
    if (names.empty()) text += ":";
    for (const auto& name : names) text += name + ":";
    text += node->Strings(2).empty() ? std::string("NC") : node->Strings(2);
  }
  return text;
}

void TSimPrefsForm_CharacteristicCircuits::StoreControls() {
  TCircuitInfo* row = CurrentRow();
  if (!row) return;
  const std::string projectFile = project_->Text();
  row->Set(cfProjectFileName, projectFile);
  std::string netlist = netlist_->Text();
  // The edit shows the netlist relative to the project, but the row stores the full path. With
  // project /p/amp.prj, the text amp.nsx is resolved below /p/. If the VFS gives no answer, the
  // joined path is expanded as an ordinary file name.
  if (!netlist.empty() && netlist[0] != '/') {
    const std::string base = ExtractFilePath(projectFile);
    const std::string full = VFS_ExpandRelativePath(base, netlist);
    netlist = full.empty() ? ExpandFileName(base + netlist) : full;
  }
  row->Set(cfNetlistFileName, netlist);
  // Lists a missing project leaves empty keep what the row holds.
  if (schematics_->Items()->Count() > 0) row->Set(cfSchFileName, schematics_->Text());
  if (components_->Items()->Count() > 0) row->Set(cfReplaceComponent, components_->Text());
  row->Set(cfTitle, title_->Text());
  row->Set(cfDeviceFunction, deviceFunction_->Text());
  row->Set(cfNetlistPinMap, GridPinMapText());
  // A copy that matches its circuit again is dropped: the view lets go of it first.
  if (row->Circuit() && previewCircuit_ == &row->Current() && previewCircuit_ != row->Circuit() &&
      row->Current().SameAs(*row->Circuit()))
    HandPreview(row->Circuit());
  row->UpdateModifiedState();
  // Storing may have changed which object Current() returns, from the circuit to a working copy or
  // back, so the preview is given it again. A preview that shows nothing is left that way.
  if (previewCircuit_) HandPreview(const_cast<TCharacteristicCircuit*>(&row->Current()));
  RefreshRowView();
}

// All changes of the shown circuit go through here, so previewCircuit_ matches what the view holds
// and comparing pointers is enough to skip a repeat.
void TSimPrefsForm_CharacteristicCircuits::HandPreview(TCharacteristicCircuit* circuit) {
  if (!preview_ || circuit == previewCircuit_) return;
  previewCircuit_ = circuit;
  preview_->SetCircuit(circuit);
}

void TSimPrefsForm_CharacteristicCircuits::RefreshRowView() {
  TCircuitInfo* row = CurrentRow();
  if (!row) return;
  current_->SetStrings(0, row->Caption());
  TStringList* items = deviceFunctions_->Items();
  const std::string key = row->Key();
  // Editing the device function can give the row a key the combo does not list yet.
  if (!key.empty() && CharCircuitsComboIndex(deviceFunctions_, key) < 0) {
    // Keys stay sorted, "Unknown" last.
    int at = 0;
    while (at < items->Count() - 1 && CompareText(items->Strings(at), key) < 0) ++at;
    const int chosen = deviceFunctions_->ItemIndex();
    items->Insert(at, key);
    // An insertion at or before the selected entry pushes it down by one, so the index follows it
    // and the same text stays chosen.
    if (chosen >= at) deviceFunctions_->SetItemIndex(chosen + 1);
  }
  const auto keys = rows_->Keys();
  // Drops entries that no row uses any more. Going backwards keeps the unvisited indexes valid,
  // and stopping at the chosen entry keeps the selection and its index, even if its own key has no
  // rows left.
  for (int i = items->Count() - 1; i > deviceFunctions_->ItemIndex(); --i) {
    const std::string& item = items->Strings(i);
    if (SameText(item, "Unknown")) continue;
    if (std::none_of(keys.begin(), keys.end(), [&](const std::string& k) { return SameText(k, item); }))
      items->Delete(i);
  }
}

void TSimPrefsForm_CharacteristicCircuits::ClearControls() {
  // The old value is put back at the end, so a call made during another load does not lift that
  // load's guard early.
  const bool was = loading_;
  loading_ = true;
  CharCircuitsSetText(project_, "");
  for (auto* combo : {schematics_, components_}) {
    combo->Items()->Clear();
    combo->SetItemIndex(-1);
    combo->SetText("");
  }
  for (auto* edit : {title_, netlist_, deviceFunction_}) CharCircuitsSetText(edit, "");
  pinMap_->ClearNodes();
  if (symbol_) symbol_->SetVisible(false);
  // The view is hidden but keeps its circuit, so code that is about to free a row calls
  // HandPreview as well.
  if (preview_) preview_->SetVisible(false);
  remove_->SetEnabled(false);
  loading_ = was;
}

// Finds the component whose SPICE designator is chosen in the Designator list, on the chosen
// sheet. On false the placeholder is left as it came in.
bool TSimPrefsForm_CharacteristicCircuits::FindPlaceholder(TPlaceholder& placeholder) {
  TCircuitInfo* row = CurrentRow();
  if (!row) return false;
  auto project = row->GetProject();
  for (auto& component : CharCircuitsSheetComponents(project.Get(), schematics_->Text())) {
    if (!SameText(GetComponentSpiceDesignatorText(component.Get()), components_->Text())) continue;
    placeholder.component = component;
    placeholder.implementation = FindCurrentSimImplementation(component.Get());
    const std::string prefix = GetComponentSpicePrefix(placeholder.implementation.Get());
    std::string d = server_text::Text([&](WideString& w) { return component->GetDesignator(w); }, "GetDesignator");
    // First letters are compared without case, and the prefix is added if they differ: Q1 with
    // prefix Q stays Q1, while U3 with prefix X becomes XU3.
    if (!d.empty() && !prefix.empty() && std::toupper((unsigned char)d[0]) != std::toupper((unsigned char)prefix[0]))
      d = prefix + d;
    placeholder.designator = d;
    return true;
  }
  return false;
}

// The counterpart of GridPinMapText. NC is shown as an empty net cell and an empty cell is stored
// as NC, so an untouched grid gives the same net back.
void TSimPrefsForm_CharacteristicCircuits::FillGrid(const std::string& pinMapText) {
  TNetlistPinMapInfo map;
  map.SetText(pinMapText);
  pinMap_->ClearNodes();
  for (const auto& pin : map.Pins) {
    TdxTreeListNode* node = pinMap_->Add();
    node->SetStrings(0, pin.Number);
    node->SetStrings(1, CharCircuitJoin(pin.Names));
    node->SetStrings(2, SameText(pin.NetName, "NC") ? std::string() : pin.NetName);
  }
}

// Works from the top down because each step reads the one before: the project gives the sheets,
// the sheet its components, the chosen component the template, model type and default pin map.
// Derived values are written to the row on the way, so this method changes data as well as
// controls.
void TSimPrefsForm_CharacteristicCircuits::FillControls() {
  TCircuitInfo* row = CurrentRow();
  if (!row) return;
  const bool was = loading_;
  loading_ = true;
  try {
    remove_->SetEnabled(true);
    CharCircuitsSetText(project_, row->Get(cfProjectFileName));
    auto project = row->GetProject();

    schematics_->Items()->Clear();
    for (const auto& path : CharCircuitsProjectDocuments(project.Get(), "SCH"))
      schematics_->Items()->Add(ExtractFileName(path));
    int sheet = CharCircuitsComboIndex(schematics_, row->Get(cfSchFileName));
    // A stored sheet the project does not have is replaced by its first sheet, in the row too.
    // With no sheets at all the row keeps its name.
    if (sheet < 0 && schematics_->Items()->Count() > 0) {
      sheet = 0;
      row->Set(cfSchFileName, schematics_->Items()->Strings(0));
    }
    schematics_->SetItemIndex(sheet);
    if (sheet < 0) schematics_->SetText("");

    components_->Items()->Clear();
    // Reads the sheet from the combo, so the sheet has to be selected before this line.
    for (auto& component : CharCircuitsSheetComponents(project.Get(), schematics_->Text()))
      components_->Items()->Add(GetComponentSpiceDesignatorText(component.Get()));
    const int component = CharCircuitsComboIndex(components_, row->Get(cfReplaceComponent));
    // Unlike the sheet, a component that is not found is not replaced by the first one; the combo
    // is left blank.
    components_->SetItemIndex(component);
    if (component < 0) components_->SetText("");

    CharCircuitsSetText(title_, row->Get(cfTitle));

    const auto netlists = CharCircuitsProjectDocuments(project.Get(), "NSX");
    // With the project open its first NSX document is the netlist, or none if it has no such
    // document. Without a project the stored name stays.
    if (project) row->Set(cfNetlistFileName, netlists.empty() ? std::string() : netlists.front());
    CharCircuitsSetText(netlist_, row->RelativeNetlistFileName());

    TPlaceholder placeholder;
    const bool found = FindPlaceholder(placeholder);
    // If the names differ, the row keeps the template, prefix and model type it already has.
    if (found && SameText(placeholder.designator, components_->Text())) {
      IComponentImplementation* implementation = placeholder.implementation.Get();
      const std::string netlistTemplate = GetImplementationNetlistTemplate(implementation);
      const std::string prefix = GetComponentSpicePrefix(implementation);
      row->Set(cfNetlistTemplate, netlistTemplate);
      row->Set(cfSpicePrefix, prefix);
      std::string modelType;
      // A template that uses no model needs no file search, and the model type is then stored as
      // empty. Prefix X looks for a CKT file, any other prefix for an MDL file.
      if (server_text::UsesModel(netlistTemplate)) {
        const std::string file = GetModelFileLocation(implementation, prefix == "X" ? "CKT" : "MDL");
        GetModelTypeFromFile(
            server_text::Text([&](WideString& w) { return implementation->GetModelName(w); }, "GetModelName"), file,
            modelType);
      }
      row->Set(cfModelType, modelType);
      // An existing device function is left alone, so a refill does not overwrite what the user
      // typed.
      if (row->Get(cfDeviceFunction).empty())
        row->Set(cfDeviceFunction, GetImplementationDeviceFunction(implementation));
    }
    CharCircuitsSetText(deviceFunction_, row->Get(cfDeviceFunction));
    // The default is offered while the row has no map; a map edited by the user survives each
    // refill.
    if (row->Get(cfNetlistPinMap).empty() && found) row->Set(cfNetlistPinMap, DefaultPinMap(placeholder));
    FillGrid(row->Get(cfNetlistPinMap));

    // The compiled component is no schematic object: the view draws the
    // sheet's component of the same designator, as the schematic server reads it.
    TIntf<ISch_Component> symbol;
    if (found)
      symbol = CharCircuitsSheetSymbol(
          project.Get(), schematics_->Text(),
          server_text::Text([&](WideString& w) { return placeholder.component->GetDesignator(w); }, "GetDesignator"));
    if (symbol_) {
      symbol_->SetComponent(symbol.Get());
      symbol_->SetVisible(symbol.Get() != nullptr);
    }
    ShowPreview();
    row->UpdateModifiedState();
    RefreshRowView();
  } catch (...) {
    loading_ = was;
    throw;
  }
  loading_ = was;
}

void TSimPrefsForm_CharacteristicCircuits::ShowPreview() {
  if (!preview_) return;
  TCircuitInfo* row = CurrentRow();
  HandPreview(row ? const_cast<TCharacteristicCircuit*>(&row->Current()) : nullptr);
  preview_->SetVisible(row != nullptr);
}

// Builds text in the format of GridPinMapText from the pins of the placed part. The caller has to
// make sure that a row is current, since its reference node is read without a test. A placeholder
// other than the one chosen gives an empty map.
std::string TSimPrefsForm_CharacteristicCircuits::DefaultPinMap(const TPlaceholder& placeholder) {
  if (!placeholder.component || !SameText(placeholder.designator, components_->Text())) return {};
  const TPortMapping map(
      server_text::Text([&](WideString& w) { return placeholder.implementation->GetPortMap(w); }, "GetPortMap"),
      nullptr);
  const std::string reference = CurrentRow()->SpiceReferenceNode();
  const auto pins = CharCircuitsPins(placeholder.component.Get());
  std::string text;
  for (const auto& p : pins) {
    if (!p.ofCurrentPart) continue;
    // The other parts may call the same pin otherwise; each further name finds it on another symbol.
    std::vector<std::string> names{p.name};
    // A pin counts as the same one when both its designator and its owner match. If pin 3 is
    // called A on this part and IN on another, the entry begins "3:A:IN:"; names that differ just
    // in case are not repeated.
    for (const auto& q : pins)
      if (!q.ofCurrentPart && q.designator == p.designator && q.owner == p.owner &&
          std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, q.name); }))
        names.push_back(q.name);
    const std::string net = GetNetItemName(p.pin.Get()), model = map.ModelPinOf(p.designator);
    // The tests run in this order: a pin without a model pin or a known net is NC, even on the
    // reference net. A pin on the reference net becomes 0, the SPICE ground node, and any other
    // keeps its net name.
    const std::string mapped = model.empty() || SameText(model, "NC") || net == "?" ? std::string("NC")
                               : SameText(net, reference)                           ? std::string("0")
                                                                                    : net;
    if (!text.empty()) text += '|';
    text += p.designator + ":";
    for (const auto& n : names) text += n + ":";
    text += mapped;
  }
  return text;
}

// ---- the buttons

void TSimPrefsForm_CharacteristicCircuits::Button_AddClick(TObject*) {
  // Stores the edits of the row shown so far before the list grows.
  SelectNode(nullptr);
  // The new row has no circuit in the manager yet, so Circuit() is null for it until it is
  // applied.
  TCircuitInfo* row = rows_->Add(std::make_unique<TCircuitInfo>(nullptr));
  SelectNode(AddNode(row));
}

void TSimPrefsForm_CharacteristicCircuits::Button_RemoveClick(TObject*) {
  TCircuitInfo* row = CurrentRow();
  if (!row) return;
  TdxTreeListNode* node = current_;
  const int index = node->Index();
  StoreControls();
  row->CloseProject();
  // The view lets go of the row's circuit before the row leaves.
  HandPreview(nullptr);
  // Cleared before the node goes, so that a selection event raised by the deletion finds no
  // current row to store into.
  current_ = nullptr;
  // The row is kept, not freed, because the manager's circuit is taken out when the page is
  // applied.
  removed_.push_back(rows_->Extract(row));
  nodeRows_.erase(node);
  circuits_->DeleteNode(node);
  const int count = circuits_->Count();
  // After the deletion the old index names the following row. If the last of three was removed,
  // index 2 is cut to 1 and the new last row is selected.
  SelectNode(count == 0 ? nullptr : circuits_->Items(std::min(index, count - 1)));
  if (!current_) ClearControls();
}

void TSimPrefsForm_CharacteristicCircuits::Button_GenerateNetlistClick(TObject*) {
  TCircuitInfo* row = CurrentRow();
  if (!row) return;
  // The netlist has to be generated from what is on screen, so pending text goes to the row first.
  // On success the refill picks up the project's netlist document.
  StoreControls();
  if (row->RegenerateNetlist()) FillControls();
  else ShowErrorBox("Netlist generation failed!");
}

void TSimPrefsForm_CharacteristicCircuits::Button_DefaultPinMapClick(TObject*) {
  TCircuitInfo* row = CurrentRow();
  TPlaceholder placeholder;
  if (!row || !FindPlaceholder(placeholder)) return;
  // Replaces the whole grid, including names added by hand. The explicit store is needed because
  // filling the grid does not go through OnEdited.
  FillGrid(DefaultPinMap(placeholder));
  StoreControls();
}

// Adds the target component's pin names to the map, going through the model: placeholder pin,
// model pin, target pin. If placeholder pin 3 is model pin 2 and the target has model pin 2 on its
// pin 5, called OUT, then row 3 gains the name OUT.
void TSimPrefsForm_CharacteristicCircuits::Button_AddSchPinsFromCurrentPartClick(TObject*) {
  TPlaceholder placeholder;
  if (!(subject_.HasModel || subject_.Component) || !CurrentRow() || !FindPlaceholder(placeholder)) return;
  TIntf<ISch_Component> target = subject_.Component;
  TIntf<ISch_Implementation> implementation = subject_.Implementation;
  // A component given by the subject belongs to someone else; one loaded from the library here has
  // to be destroyed here.
  const bool loaded = !target && subject_.HasModel;
  if (loaded) {
    target = TCharacteristicCircuit::LoadLibraryComponent(subject_.Model);
    implementation = target ? FindCurrentSchSimImplementation(target.Get()) : TIntf<ISch_Implementation>();
  }
  // Destroys the loaded component on each way out, including the early return and an exception
  // from CheckHost. For a component that was not loaded it holds nothing and does nothing.
  struct TReleased {
    TIntf<ISch_Component> component;
    ~TReleased() {
      if (component)
        if (auto server = GetSchServer()) server->DestroySchObject(component.Get());
    }
  } released{loaded ? target : TIntf<ISch_Component>()};
  if (!target || !implementation) return;
  WideString targetText, placeholderText;
  CheckHost(implementation->GetPortMap(targetText), "GetPortMap");
  CheckHost(placeholder.implementation->GetPortMap(placeholderText), "GetPortMap");
  const TPortMapping targetMap(WideToUtf8(targetText), nullptr), placeholderMap(WideToUtf8(placeholderText), nullptr);
  const auto targetPins = GetComponentPins(target.Get());
  for (const auto& pin : CharCircuitsPins(placeholder.component.Get())) {
    if (!pin.ofCurrentPart) continue;
    const std::string& designator = pin.designator;
    const std::string model = placeholderMap.ModelPinOf(designator);
    // A pin without a model pin has no counterpart on the target.
    if (model.empty() || SameText(model, "NC")) continue;
    TdxTreeListNode* node = nullptr;
    for (int i = 0; i < pinMap_->Count() && !node; ++i)
      if (pinMap_->Items(i)->Strings(0) == designator) node = pinMap_->Items(i);
    // Pins the grid does not list are passed over; no rows are added.
    if (!node) continue;
    auto names = CharCircuitNames(node->Strings(1));
    auto schPins = targetMap.SchPinsOf(model);
    // One model pin can be mapped to several schematic pins, and each of them contributes its
    // name.
    for (int s = 0; s < schPins->Count(); ++s)
      for (auto& targetPin : targetPins) {
        WideString d, n;
        CheckHost(targetPin->GetDesignator(d), "GetDesignator");
        if (!SameText(WideToUtf8(d), schPins->Strings(s))) continue;
        CheckHost(targetPin->GetName(n), "GetName");
        const std::string name = WideToUtf8(n);
        if (std::none_of(names.begin(), names.end(), [&](const std::string& x) { return SameText(x, name); }))
          names.push_back(name);
      }
    // Sorts the whole list without regard to case, so names that were there before may change
    // places as well.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    node->SetStrings(1, CharCircuitJoin(names));
  }
  // The cells were set by code, so the result has to be stored explicitly.
  StoreControls();
}

// ---- applying

void TSimPrefsForm_CharacteristicCircuits::DoSaveToPreferences() {
  // Takes in text still in the controls, so that the modified test below sees it.
  StoreControls();
  TCircuitInfo* row = CurrentRow();
  // The view is handed the row's own circuit (or none) before the working
  // copy it may show is freed.
  HandPreview(row ? row->Circuit() : nullptr);
  auto& manager = GetCharacteristicCircuitManager();
  bool changed = false;
  for (int i = 0; i < rows_->Count(); ++i)
    if (rows_->Items(i)->Modified()) {
      rows_->Items(i)->Apply(manager);
      changed = true;
    }
  for (auto& removed : removed_)
    if (removed->Circuit() && manager.Remove(removed->Circuit())) changed = true;
  removed_.clear();
  // A store that cannot be written is the host's failed apply, not an applied page.
  if (changed && !manager.Save()) throw Exception("Could not write " + manager.StoreFileName());
  if (row) {
    // Applying may have changed which circuit the row returns, so the preview is handed the
    // current one again.
    ShowPreview();
    RefreshRowView();
  }
}

void TSimPrefsForm_CharacteristicCircuits::DoSetDefaults() {
  TSimPrefsForm_Base::DoSetDefaults();
  // The preview and current_ are let go before the nodes, so that events raised while clearing
  // find no row to store into.
  HandPreview(nullptr);
  current_ = nullptr;
  circuits_->ClearNodes();
  nodeRows_.clear();
  ClearControls();
  // Pending removals are forgotten, so those circuits stay in the manager.
  removed_.clear();
}

TServerModule::TOptionsFormClass SimPrefsForm_CharacteristicCircuitsClass() {
  // Gives the host a function and not a page: each call builds a new form without an owner
  // component, and the returned pointer alone owns it.
  return [] { return std::unique_ptr<TOptionsForm>(new TSimPrefsForm_CharacteristicCircuits(nullptr)); };
}
