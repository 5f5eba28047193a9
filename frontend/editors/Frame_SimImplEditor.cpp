/*
 * Holds the registry of editor frame classes, the routines frames share, and the manager that
 * hands frames to a dialog. Registration adds an entry per kind, subkind and qualifier; a manager
 * indexes those entries as a tree, and FindEditor makes a frame on first request and keeps it in
 * the entry. A frame works on its own copy of the parameters: Create fills it, DefineParameters
 * fits it to what the frame needs, and the load and store routines move values between it and the
 * controls.
 */
#include "Frame_SimImplEditor.h"
#include <algorithm>
#include <charconv>
#include "MessageBoxes.h"
#include "SpiceText.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TreeList.h"
#include "XPEdits2.h"

namespace {
// The registry of frame classes, one per process, freed with the unit.
struct TImplEditorRegistry {
  // The objects in List are plain pointers to what Entries owns, so an entry must stay in both for
  // as long as the list is used.
  TStringList List;
  std::vector<std::unique_ptr<TEditorKind>> Entries;
  TImplEditorRegistry() {
    List.Sorted = true;
    List.Duplicates = TDuplicates::dupAccept;
  }
};
TImplEditorRegistry& Registry() {
  // Built on first use, so a registration running during static initialisation of another unit
  // still finds it ready.
  static TImplEditorRegistry registry;
  return registry;
}

// Sorted must be on for Find to work; accepted duplicates let two entries share a qualifier.
std::unique_ptr<TStringList> NewIndexList() {
  auto list = std::make_unique<TStringList>();
  list->Sorted = true;
  list->Duplicates = TDuplicates::dupAccept;
  return list;
}

// Words at blanks and line breaks; text in single or double quotes stays one
// word, quotes included, so a stored word with a blank comes back whole.
std::vector<std::string> SplitAtBlanks(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  char quote = 0;
  // The added blank ends the last word, so it is stored inside the loop like the others.
  for (char c : text + " ") {
    if (quote) {
      item += c;
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
      item += c;
    } else if (!IsBlankChar(c)) item += c;
    else if (!item.empty()) items.push_back(std::exchange(item, {}));
  }
  // Something is left here only when a quote was never closed; Trim then drops the blank added
  // above.
  if (!item.empty()) items.push_back(Trim(item));
  return items;
}
}  // namespace

std::string QuoteParameterName(const std::string& name) {
  std::string upper = UpperCase(name);
  // Value becomes VALUE, while Set Position becomes "SET POSITION" with its quotes.
  return upper.find_first_of(" -") == std::string::npos ? upper : "\"" + upper + "\"";
}

void RegisterImplEditor(const std::string& kind, const std::string& subKind, TSimImplEditorClass frameClass,
                        const std::string& qualifier) {
  auto entry = std::make_unique<TEditorKind>();
  entry->Kind = kind;
  entry->SubKind = subKind;
  entry->FrameClass = std::move(frameClass);
  entry->Qualifier = qualifier;
  // The pointer is taken before the move below empties entry; the object itself stays put when the
  // vector grows.
  Registry().List.AddObject(kind + ":" + subKind + ":" + qualifier, entry.get());
  Registry().Entries.push_back(std::move(entry));
}

const TStringList& ImplEditorRegistry() { return Registry().List; }

void TSimImplEditor::Create(const std::string& qualifier, TImplementationData* data) {
  Modified = false;
  OnShowRequest = nullptr;
  Data = data;
  Qualifier = qualifier;
  Parameters = data->GetParametersCopy();
  PortMapping = std::make_unique<TPortMapping>(data->PortMap, &data->Pins);
  // Comes last because overrides read and change Parameters, which must exist by then. It is also
  // why this is not done in the constructor, where a derived override would not be reached.
  DefineParameters();
}

// Numbers the pins by their place in GetModelPins, starting at 1: two pins give @DESIGNATOR %1 %2.
void TSimImplEditor::DesignatorAndPins(std::string& text) {
  TStringList pins;
  GetModelPins(pins);
  text = "@" + QuoteParameterName("Designator");
  for (int i = 1; i <= pins.Count(); ++i) text += " %" + std::to_string(i);
}

void TSimImplEditor::ParameterReference(const std::string& name, bool optional, std::string& text) {
  text = (optional ? "&" : "@") + QuoteParameterName(name);
}

void TSimImplEditor::KeywordAssignment(const std::string& name, const std::string& keyword, std::string& text) {
  text = QuoteParameterName(keyword) + "=@" + QuoteParameterName(name);
}

// Length with keyword L gives ?LENGTH|L=@LENGTH|; an empty keyword repeats the name, giving
// LENGTH=@LENGTH.
void TSimImplEditor::OptionalKeywordAssignment(const std::string& name, const std::string& keyword, std::string& text) {
  const std::string q = QuoteParameterName(name);
  text = "?" + q + "|" + QuoteParameterName(keyword.empty() ? name : keyword) + "=@" + q + "|";
}

// Rise Time with default 4u gives ?"RISE TIME"/&"RISE TIME"//4U/; the default is upper-cased too,
// which SPICE reads alike.
void TSimImplEditor::ParameterOrDefault(const std::string& name, const std::string& defaultValue, std::string& text) {
  const std::string q = QuoteParameterName(name);
  text = "?" + q + "/&" + q + "//" + QuoteParameterName(defaultValue) + "/";
}

void TSimImplEditor::RemoveUnknownParameters(const TStringList& names) {
  std::vector<const TParameterData*> gone;
  for (int i = 0; i < Parameters->Count(); ++i) {
    const TParameterData* p = Parameters->Items(i);
    bool known = false;
    for (int k = 0; k < names.Count() && !known; ++k) known = SameText(names.Strings(k), p->Name);
    // Component-level parameters stay even when the names do not list them. The rest are gathered
    // first, since removing inside the loop would shift the indexes.
    if (!p->ComponentLevel && !known) gone.push_back(p);
  }
  for (auto* p : gone) Parameters->Remove(p);
  Modified = true;
}

void TSimImplEditor::AddParameter(const std::string& name, const std::string& defaultValue, bool componentLevel) {
  // A parameter already there keeps its value and level, so defaults never overwrite stored data.
  if (Parameters->FindByName(name)) return;
  auto item = std::make_unique<TParameterData>();
  item->Name = name;
  item->Value = defaultValue;
  item->ComponentLevel = componentLevel;
  Parameters->Add(std::move(item));
  Modified = true;
}

void TSimImplEditor::SetParameterValue(const std::string& name, const std::string& value) {
  if (auto* p = Parameters->FindByName(name)) p->Value = value;
}

// Unlike SetParameterValue this also replaces the level; both ignore a name that is not in the
// list, and neither touches Modified.
void TSimImplEditor::StoreParameter(const std::string& name, const std::string& value, bool componentLevel) {
  if (auto* p = Parameters->FindByName(name)) {
    p->Value = value;
    p->ComponentLevel = componentLevel;
  }
}

void TSimImplEditor::GetParameterValue(const std::string& name, std::string& value) {
  value = GetParameterValueText(*Parameters, name);
}

void TSimImplEditor::LoadParameter(const std::string& name, std::string& value, TCheckBox* checkBox) {
  const TParameterData* p = Parameters->FindByName(name);
  // A missing parameter gives an empty text and an unchecked box, so nothing from an earlier load
  // stays on show.
  value = p ? p->Value : std::string();
  if (checkBox) checkBox->SetChecked(p && p->ComponentLevel);
}

void TSimImplEditor::LoadEdit(const std::string& name, TCustomEdit* edit, TCheckBox* checkBox) {
  std::string value;
  LoadParameter(name, value, checkBox);
  edit->SetText(value);
}

void TSimImplEditor::LoadComboBox(const std::string& name, TComboBox* comboBox, TCheckBox* checkBox) {
  std::string value;
  LoadParameter(name, value, checkBox);
  // A value not among the items gives index -1, which leaves the box with no selection.
  comboBox->SetItemIndex(comboBox->Items()->IndexOf(value));
}

void TSimImplEditor::LoadSpinEdit(const std::string& name, TCustomXPSpinEdit* spinEdit, TCheckBox* checkBox) {
  std::string value;
  LoadParameter(name, value, checkBox);
  const std::string text = Trim(value);
  int64_t number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be consumed: 12 passes, but 12k stops at the k and is refused.
  if (!text.empty() && error == std::errc() && end == text.data() + text.size()) spinEdit->SetText(text);
}

bool TSimImplEditor::CheckValueEdit(TCustomEdit* edit) {
  const std::string text = edit->Text().substr(0, 255);
  if (IsSpiceNumberText(text) || IsBracedExpression(text)) return true;
  // Taking the focus back from OK or Cancel would swallow the click there.
  TWinControl* next = Screen().ActiveControl();
  // True here means only that the focus may move on, not that the text is a valid value.
  if (next && std::find(UncheckedExits.begin(), UncheckedExits.end(), next) != UncheckedExits.end()) return true;
  ShowErrorBox(text + " is not a valid value!");
  if (OnShowRequest) OnShowRequest(OnShowRequestData);
  if (edit->CanFocus()) edit->SetFocus();
  return false;
}

void TSimImplEditor::PlaceRow(const std::string& caption, TLabel* label, TControl* edit, TCheckBox* checkBox,
                              TLabel* headerLabel, int row, int column, bool narrow) {
  const int w = narrow ? 86 : 130;
  // Wide edits start at 120 in column 1 and 380 in column 2; a check box in the row moves the
  // latter to 553, clear of the first column's box. Rows are 25 apart, with row 1 at 20.
  int left = (column - 1) * (w + 130) + 120;
  if (checkBox && column > 1) left += (narrow ? 84 : 128) + 45;
  edit->SetBounds(left, row * 25 - 5, w, edit->Height());
  if (label) {
    label->SetCaption(caption);
    label->SetLeft(edit->Left() - 100);
    label->SetTop(edit->Top() + 4);
  }
  if (!checkBox) return;
  checkBox->SetBounds(checkBox->Left(), edit->Top(), narrow ? 84 : 128, edit->Height());
  if (headerLabel) {
    // Only the first row captions the shared header, centred in the 20 pixels above it; the boxes
    // below then carry no caption of their own.
    if (row == 1) {
      headerLabel->SetTop((20 - headerLabel->Height()) / 2);
      headerLabel->SetCaption("Component parameter");
    }
    headerLabel->SetLeft(edit->Left() + w + 10);
    // Half the header's width puts the box near its middle. The width is read after the caption is
    // set, as an auto-sizing label changes with its text.
    checkBox->SetLeft(edit->Left() + w + headerLabel->Width() / 2);
    checkBox->SetCaption("");
  } else {
    checkBox->SetLeft(edit->Left() + w + 10);
    checkBox->SetCaption("Component parameter");
  }
}

// Flattens the rows into one blank-separated text: rows 0, 1 and 2u, 5 become 0 1 2u 5, which
// LoadTreeListPairs splits back into pairs.
void TSimImplEditor::StoreTreeListPairs(const std::string& name, TdxTreeList* treeList, bool componentLevel) {
  std::string text;
  for (int i = 0; i < treeList->Count(); ++i)
    for (int column = 0; column < 2; ++column) text += (text.empty() ? "" : " ") + treeList->Items(i)->Strings(column);
  StoreParameter(name, text, componentLevel);
}

void TSimImplEditor::LoadTreeListPairs(const std::string& name, TdxTreeList* treeList, TCheckBox* checkBox) {
  std::string value;
  LoadParameter(name, value, checkBox);
  treeList->ClearNodes();
  auto items = SplitAtBlanks(value);
  for (size_t k = 0; k < items.size(); k += 2) {
    TdxTreeListNode* node = treeList->Add();
    node->SetStrings(0, items[k]);
    // An odd number of words leaves the last row's second column unset.
    if (k + 1 < items.size()) node->SetStrings(1, items[k + 1]);
  }
}

// Replaces the mapping object, so a pointer to the old one must not be kept across this call.
void TSimImplEditor::RebuildPortMapping() { PortMapping = std::make_unique<TPortMapping>(Data->PortMap, &Data->Pins); }

void TBaseResistorImplEditorFrame::GetModelPins(TStringList& list) {
  list.Clear();
  list.Add("1");
  list.Add("2");
}

void TBaseCapacitorImplEditor::GetModelPins(TStringList& list) {
  list.Clear();
  list.Add("POS");
  list.Add("NEG");
}

// Anode first, as SPICE expects for a diode; this order decides which pins %1 and %2 stand for.
void TBaseDiodeImplEditorFrame::GetModelPins(TStringList& list) {
  list.Clear();
  list.Add("A");
  list.Add("K");
}

void TBaseDiodeImplEditorFrame::DiodeTemplate(std::string& text) {
  DesignatorAndPins(text);
  text += " @MODEL";
}

void TBaseSubcircuitImplEditorFrame::GetModelPins(TStringList& list) {
  list.Clear();
  const auto* file = Data ? Data->ModelFile.get() : nullptr;
  // Without a model file the list stays empty, and the template then has no pin references.
  for (int i = 0; file && i < file->PinCount(); ++i) list.Add(file->PinName(i));
}

void TBaseSubcircuitImplEditorFrame::DefineParameters() {
  // Must run first because it clears Modified; the changes below set it again.
  TSimImplEditor::DefineParameters();
  const auto* file = Data ? Data->ModelFile.get() : nullptr;
  if (!file) return;
  TStringList names;
  for (int i = 0; i < file->ParameterCount(); ++i) names.Add(file->ParameterName(i));
  // Removing and then adding leaves the file's parameters plus component-level ones, with stored
  // values kept.
  RemoveUnknownParameters(names);
  for (int i = 0; i < names.Count(); ++i) AddParameter(names.Strings(i), "", false);
}

void TBaseSubcircuitImplEditorFrame::GetNetlistTemplate(std::string& text) {
  DesignatorAndPins(text);
  text += " @MODEL";
  const auto* file = Data ? Data->ModelFile.get() : nullptr;
  if (!file) return;
  std::string collected;
  for (int i = 0; i < Parameters->Count(); ++i) {
    const std::string& name = Parameters->Items(i)->Name;
    // Skips component-level parameters that survived the removal but that the subcircuit does not
    // declare.
    if (!file->DeclaresParameter(name)) continue;
    std::string assignment;
    OptionalKeywordAssignment(name, name, assignment);
    collected += assignment + " ";
  }
  // PARAMS: is added only when at least one assignment follows; a lone GAIN gives
  // ?GAIN|GAIN=@GAIN| after it.
  if (!Trim(collected).empty()) text += " #|PARAMS:| " + collected;
}

TSimImplementationEditorManager::TSimImplementationEditorManager(TComponent* dialog, TImplementationData* data)
    : dialog_(dialog), data_(data) {
  kinds_.Sorted = true;
  kinds_.Duplicates = TDuplicates::dupAccept;
  // Kind -> its subkinds -> their qualifiers, whose objects are the entries.
  auto child = [&](TStringList& list, const std::string& key) {
    int at = -1;
    if (list.Find(key, at) && at >= 0) return static_cast<TStringList*>(list.Objects(at));
    lists_.push_back(NewIndexList());
    list.AddObject(key, lists_.back().get());
    return lists_.back().get();
  };
  const TStringList& registry = ImplEditorRegistry();
  for (int i = 0; i < registry.Count(); ++i) {
    auto* entry = static_cast<TEditorKind*>(registry.Objects(i));
    child(*child(kinds_, entry->Kind), entry->SubKind)->AddObject(entry->Qualifier, entry);
  }
}

// Entries belong to the registry and outlive this manager, so the pointer is cleared to make the
// next manager build a new frame.
TSimImplementationEditorManager::~TSimImplementationEditorManager() {
  for (TEditorKind* entry : created_) {
    delete entry->Frame;
    entry->Frame = nullptr;
  }
}

// The list returned belongs to this manager and is valid only while it lives.
const TStringList* TSimImplementationEditorManager::SubKindsOf(const std::string& kind) const {
  int at = -1;
  if (!kinds_.Find(kind, at)) return nullptr;
  return static_cast<TStringList*>(kinds_.Objects(at));
}

TSimImplEditor* TSimImplementationEditorManager::FindEditor(const std::string& kind, const std::string& subKind,
                                                            const std::string& qualifier) {
  const TStringList* subKinds = SubKindsOf(kind);
  int at = -1;
  if (!subKinds || !subKinds->Find(subKind, at)) return nullptr;
  auto* qualifiers = static_cast<TStringList*>(subKinds->Objects(at));
  TEditorKind* entry = nullptr;
  // A lone entry is taken whatever qualifier was asked for.
  if (qualifiers->Count() == 1) entry = static_cast<TEditorKind*>(qualifiers->Objects(0));
  // With several entries, the asked qualifier is tried first, ignoring case, then the empty one as
  // the general fallback; if neither is registered the result is null.
  for (const std::string& q : {qualifier, std::string()})
    for (int i = 0; !entry && i < qualifiers->Count(); ++i)
      if (SameText(qualifiers->Strings(i), q)) entry = static_cast<TEditorKind*>(qualifiers->Objects(i));
  if (!entry) return nullptr;
  if (!entry->Frame) {
    std::unique_ptr<TSimImplEditor> frame(entry->FrameClass(dialog_));
    // The frame gets the entry's own qualifier, which after a fallback differs from the one asked
    // for. Until release, the unique_ptr frees the frame if Create throws.
    frame->Create(entry->Qualifier, data_);
    entry->Frame = frame.release();
    created_.push_back(entry);
  }
  return entry->Frame;
}
