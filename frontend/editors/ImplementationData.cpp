/*
 * Carries a simulation model's settings between the schematic host and the editors. Load fills the
 * fields and the parameter list, either from a component and its implementation on a sheet or from
 * a library component and its model. Edited parameters come back through SetEditedParameters, and
 * Save writes the fields and, if there is such a list, makes the host's parameters match it. Five
 * reserved names are stored among the implementation's parameters but live in fields here. Both
 * classes pair names and fields by position.
 */
#include "ImplementationData.h"
#include <algorithm>
#include <functional>
#include "ClientHolder.h"
#include "SchObjects.h"
#include "SpiceText.h"

namespace {
// Runs one of the host's text getters and returns the result as UTF-8. The operation name goes to
// CheckHost, which sees the result code before the text is used.
std::string Text(const std::function<HRESULT(WideString&)>& get, const char* operation) {
  WideString w;
  CheckHost(get(w), operation);
  return WideToUtf8(w);
}
std::string NameOf(ISch_Parameter* p) {
  return Text([&](WideString& w) { return p->GetName(w); }, "GetName");
}

// The host's own component parameters, never model parameters.
bool IsHostComponentParameter(const std::string& name) {
  // The schematic load leaves these names out of the list, so its save must skip them as well;
  // otherwise it would take them for deleted and remove them from the component.
  return SameText(name, "Comment") || SameText(name, "ConfigurationParameters") || SameText(name, "ConfiguratorName");
}

// The order matters: the load and save code of both classes indexes an array of field pointers in
// step with this one. A new name needs its field at the same position in all four arrays.
constexpr const char* kReservedNames[] = {"Netlist", "Kind", "SubKind", "Spice Prefix", "Excluded Parts"};

std::unique_ptr<TParameterData> ParameterOf(ISch_Parameter* p, const std::string& name, bool componentLevel) {
  auto item = std::make_unique<TParameterData>();
  item->Name = name;
  item->Value = Text([&](WideString& w) { return p->GetText(w); }, "GetText");
  int32_t type = 0, readOnly = 0;
  CheckHost(p->GetParamType(type), "GetParamType");
  CheckHost(p->GetReadOnlyState(readOnly), "GetReadOnlyState");
  // A type outside 0 to 3 is stored as 0, so a 7 from the host comes back as 0 on save.
  item->ValueType = type >= 0 && type <= 3 ? type : 0;
  item->ReadOnlyState = readOnly;
  item->ComponentLevel = componentLevel;
  return item;
}

std::unique_ptr<TParameterData> NamedValue(const std::string& name, const std::string& value, bool componentLevel) {
  auto item = std::make_unique<TParameterData>();
  item->Name = name;
  item->Value = value;
  item->ComponentLevel = componentLevel;
  return item;
}

std::vector<std::string> PartItems(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  // The added comma closes the last item, so it needs no handling after the loop. Blanks and empty
  // items are dropped: "1, 3,,12" gives "1", "3" and "12", and an empty text gives none.
  for (char c : text + ",") {
    if (c == ',') {
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else if (!IsBlankChar(c)) item += c;
  }
  return items;
}

// The parameters of one container on a sheet, kept through the save, and
// the container they are set on.
struct TParameterContainer {
  // Not owned: the data object's own references keep the component and the implementation alive
  // during the save.
  ISch_BasicContainer* object;
  std::vector<TIntf<ISch_Parameter>> retained;
};

// Makes, changes, moves and removes the host's parameter objects during a save. It keeps a plain
// pointer to the server, so the caller has to hold the reference for as long as the writer is
// used.
class TSchParameterWriter {
public:
  explicit TSchParameterWriter(ISch_ServerInterface* server) : server_(server) {}
  // The retained parameter of the name, found ignoring case as the passes
  // matched it, takes the name as given; otherwise a new one is made.
  void SetOrCreate(const TParameterData& value, TParameterContainer& container) {
    TIntf<ISch_Parameter> target;
    // Only retained parameters are searched. A parameter has to be put in the retained list before
    // its value is set, or a second one of the same name is made.
    for (auto& p : container.retained)
      if (SameText(NameOf(p.Get()), value.Name)) target = p;
    if (!target) {
      TIntf<ISch_BasicContainer> object;
      CheckHost(server_->SchObjectFactory(eParameter, 0, object.Put()), "SchObjectFactory");
      target = object.As<ISch_Parameter>();
      if (!target) CheckHost(E_FAIL, "SchObjectFactory");
      CheckHost(container.object->AddChild(object.Get()), "AddChild");
      // Remembering the new parameter lets a later call with the same name update it.
      // SaveParameters relies on this when it sets a value on a parameter that it has just moved.
      container.retained.push_back(target);
    }
    CheckHost(target->SetName(Utf8ToWide(value.Name)), "SetName");
    CheckHost(target->SetText(Utf8ToWide(value.Value)), "SetText");
    CheckHost(target->SetParamType(value.ValueType), "SetParamType");
    CheckHost(target->SetReadOnlyState(value.ReadOnlyState), "SetReadOnlyState");
  }
  void Remove(ISch_Parameter* p, ISch_BasicContainer* from) {
    // Taken out of its container first, so that the container does not refer to a destroyed
    // object.
    CheckHost(from->RemoveChild(p), "RemoveChild");
    CheckHost(server_->DestroySchObject(p), "DestroySchObject");
  }
  void Move(ISch_Parameter* p, ISch_BasicContainer* from, TParameterContainer& to) {
    // The object itself does not change containers: its type, state, text and name are copied to a
    // parameter on the other side, and the old one is removed only after that has succeeded.
    TParameterData value;
    CheckHost(p->GetParamType(value.ValueType), "GetParamType");
    CheckHost(p->GetReadOnlyState(value.ReadOnlyState), "GetReadOnlyState");
    value.Value = Text([&](WideString& w) { return p->GetText(w); }, "GetText");
    value.Name = NameOf(p);
    SetOrCreate(value, to);
    Remove(p, from);
  }

private:
  ISch_ServerInterface* server_;
};

// Compares the interface pointers, not the names.
bool Holds(const std::vector<TIntf<ISch_Parameter>>& list, ISch_Parameter* p) {
  return std::any_of(list.begin(), list.end(), [&](auto& q) { return q.Get() == p; });
}
}  // namespace

bool IsReservedImplementationParameter(const std::string& name) {
  return std::any_of(std::begin(kReservedNames), std::end(kReservedNames),
                     [&](const char* r) { return SameText(name, r); });
}

TImplementationData::TImplementationData() {
  if (auto view = GetCurrentView()) CheckHost(view->GetOwnerDocument(Document.Put()), "GetOwnerDocument");
  // Without a view there is no document, and InLibraryEditor keeps its initial value.
  if (!Document) return;
  WideString file;
  CheckHost(Document->GetFileName(file), "GetFileName");
  std::string kind = GetDocumentKindOf(WideToUtf8(file));
  InLibraryEditor = SameText(kind, "SchLib") || SameText(kind, "Lib");
}

std::unique_ptr<TParameterDataList> TImplementationData::GetParametersCopy() const {
  auto copy = std::make_unique<TParameterDataList>();
  copy->Assign(&Parameters);
  return copy;
}

void TImplementationData::SetEditedParameters(const TParameterDataList& list) {
  // Save tests this pointer: none leaves the host's parameters alone, whereas an empty list means
  // that the ordinary ones are all to be removed.
  EditedParameters = std::make_unique<TParameterDataList>();
  EditedParameters->Assign(&list);
}

bool TImplementationData::IsPartExcluded(int partId) const {
  auto items = PartItems(ExcludedParts);
  // Whole items are compared, so an excluded part 12 does not exclude part 1.
  return std::find(items.begin(), items.end(), std::to_string(partId)) != items.end();
}

void TImplementationData::SetPartExcluded(int partId, bool excluded) {
  auto items = PartItems(ExcludedParts);
  const std::string id = std::to_string(partId);
  auto at = std::find(items.begin(), items.end(), id);
  bool present = at != items.end();
  // When nothing changes the text is left exactly as it was, with its own spacing and order.
  if (excluded == present) return;
  if (excluded) items.push_back(id);
  else items.erase(at);
  // The items are sorted as text, not as numbers: adding part 10 to "2,3" gives "10,2,3". The
  // lookups do not depend on the order.
  std::sort(items.begin(), items.end());
  std::string text;
  for (auto& item : items) text += (text.empty() ? "" : ",") + item;
  ExcludedParts = text;
}

void TImplementationData::UpdateModelFile(bool useLibrary, const std::string& modelName, bool libraryContext,
                                          bool force, bool isSubcircuit, const std::string& location) {
  // The loaded file is kept if it was found and the library flag, location and model name still
  // agree. The location may be the full path or the bare name, so a file found as C:\Lib\diode.mdl
  // matches "diode.mdl". A file that was not found is looked for again. A change of libraryContext
  // or isSubcircuit alone does not reload; that takes force.
  if (!force && ModelFile && ModelFile->UseLibrary == useLibrary && !ModelFile->FoundIn.empty() &&
      (ModelFile->FoundIn == location || ExtractFileName(ModelFile->FoundIn) == location) &&
      ModelFile->ModelName == modelName)
    return;
  // A SIMetrix model name decides the kind before isSubcircuit is looked at.
  std::string fileKind = ImplementationData::IsSimetrixModelName(modelName) ? "lb" : isSubcircuit ? "ckt" : "mdl";
  // The old file is released before the new one is built, and if building fails no outdated file
  // is left behind.
  ModelFile.reset();
  ModelFile = std::make_unique<ImplementationData::TModelFile>(useLibrary, libraryContext, fileKind, "SIM", location,
                                                               modelName, LibraryItemId, LibraryId, LibraryIdKind);
}

void TImplementationData_Sch::Load() {
  ISch_Component* c = component_.Get();
  ISch_Implementation* i = implementation_.Get();
  if (c) {
    CheckHost(c->GetLibraryIdentifierKind(LibraryIdKind), "GetLibraryIdentifierKind");
    SourceLibraryName = Text([&](WideString& w) { return c->GetSourceLibraryName(w); }, "GetSourceLibraryName");
    LibraryId = Text([&](WideString& w) { return c->GetLibraryIdentifier(w); }, "GetLibraryIdentifier");
    LibraryItemId = Text([&](WideString& w) { return c->GetLibraryItemId(w); }, "GetLibraryItemId");
    CheckHost(c->GetPartCount(PartCount), "GetPartCount");
    Designator = Text([&](WideString& w) { return c->GetDesignatorText(w); }, "GetDesignatorText");
  }
  Pins.Clear();
  for (auto& pin : GetComponentPins(c)) Pins.Add(TSchPin::CreateFromPin(pin.Get()));
  if (i) {
    Description = Text([&](WideString& w) { return i->GetDescription(w); }, "GetDescription");
    ModelName = Text([&](WideString& w) { return i->GetModelName(w); }, "GetModelName");
    int32_t links = 0;
    CheckHost(i->GetDatafileLinkCount(links), "GetDatafileLinkCount");
    ModelLocation.clear();
    // Only the first link is read, and only its location is kept. Without a link the location is
    // empty.
    if (links > 0) {
      WideString entity, location, kind;
      CheckHost(i->GetDatafileLink(0, entity, location, kind), "GetDatafileLink");
      ModelLocation = WideToUtf8(location);
    }
    PortMap = Text([&](WideString& w) { return i->GetPortMap(w); }, "GetPortMap");
    CheckHost(i->GetUseComponentLibrary(UseComponentLibrary), "GetUseComponentLibrary");
  }
  LoadParameters();
  // LoadParameters fills Netlist with the stored text, so the decoding has to follow it.
  Netlist = DecodeNetlistText(Netlist);
}

void TImplementationData_Sch::LoadParameters() {
  // The component is read before the implementation, which is what lets its parameter win when
  // both have the same name.
  for (auto& p : GetComponentParameters(component_.Get())) {
    std::string name = NameOf(p.Get());
    if (!IsHostComponentParameter(name)) Parameters.Add(ParameterOf(p.Get(), name, true));
  }
  std::string* fields[] = {&Netlist, &Kind, &SubKind, &SpicePrefix, &ExcludedParts};
  for (auto& p : GetComponentParameters(implementation_.Get())) {
    std::string name = NameOf(p.Get());
    std::string* field = nullptr;
    // The index of the matching reserved name picks the field; a name without a match leaves the
    // pointer null and becomes an ordinary parameter.
    for (size_t r = 0; r < std::size(kReservedNames); ++r)
      if (SameText(name, kReservedNames[r])) field = fields[r];
    if (field) *field = Text([&](WideString& w) { return p->GetText(w); }, "GetText");
    else Parameters.Add(ParameterOf(p.Get(), name, false));  // a component parameter of the name wins
  }
}

void TImplementationData_Sch::Save() {
  ISch_Implementation* i = implementation_.Get();
  if (!i) CheckHost(E_POINTER, "Implementation");
  // Declared out here so that the reference lasts until SaveParameters, which gets a plain
  // pointer, has finished. It is fetched only for edited parameters, so a save of the fields alone
  // needs no server.
  TIntf<ISch_ServerInterface> server;
  if (EditedParameters) {
    // Without the server no parameter could be made or destroyed: stop
    // before anything changes rather than delete what cannot be set again.
    server = GetSchServer();
    if (!server) CheckHost(E_FAIL, "GetSchServer");
    if (!component_) CheckHost(E_POINTER, "Component");
  }
  CheckHost(i->SetDescription(Utf8ToWide(Description)), "SetDescription");
  CheckHost(i->SetModelName(Utf8ToWide(ModelName)), "SetModelName");
  CheckHost(i->SetPortMap(Utf8ToWide(PortMap)), "SetPortMap");
  // All links are dropped and at most one is added back, so saving again does not pile them up.
  // Without a ModelFile the implementation ends up with no link.
  CheckHost(i->ClearDatafileLinks(), "ClearDatafileLinks");
  if (ModelFile)
    CheckHost(
        i->AddDatafileLink(Utf8ToWide(ModelName), Utf8ToWide(ModelLocation), ModelFile->IsSubcircuit ? u"ckt" : u"mdl"),
        "AddDatafileLink");
  CheckHost(i->SetUseComponentLibrary(UseComponentLibrary), "SetUseComponentLibrary");
  if (EditedParameters) SaveParameters(server.Get());
}

// Brings the host's parameters in line with the edited list in steps: sort the component's
// parameters into kept, moved and removed, do the same for the implementation's, write the
// reserved fields, then set each edited value. The sorting comes first because SetOrCreate finds
// only what has been retained.
void TImplementationData_Sch::SaveParameters(ISch_ServerInterface* server) {
  TSchParameterWriter writer(server);
  TParameterContainer component{component_.Get(), {}}, implementation{implementation_.Get(), {}};
  for (auto& p : GetComponentParameters(component.object)) {
    std::string name = NameOf(p.Get());
    if (IsHostComponentParameter(name)) continue;
    // A parameter on the component that the edited list holds at component level stays; one held
    // at the other level moves to the implementation; one not in the list is removed.
    const TParameterData* edited = EditedParameters->FindByName(name);
    if (edited && edited->ComponentLevel) component.retained.push_back(p);
    else if (edited) writer.Move(p.Get(), component.object, implementation);
    else writer.Remove(p.Get(), component.object);
  }
  for (auto& p : GetComponentParameters(implementation.object)) {
    if (Holds(implementation.retained, p.Get())) continue;  // moved here just now
    std::string name = NameOf(p.Get());
    const TParameterData* edited = EditedParameters->FindByName(name);
    // Reserved parameters stay whatever the list says, since their values come from the fields
    // below.
    if (IsReservedImplementationParameter(name) || (edited && !edited->ComponentLevel))
      implementation.retained.push_back(p);
    else if (edited) writer.Move(p.Get(), implementation.object, component);
    else writer.Remove(p.Get(), implementation.object);
  }
  const std::string* values[] = {&Netlist, &Kind, &SubKind, &SpicePrefix, &ExcludedParts};
  for (size_t r = 0; r < std::size(kReservedNames); ++r)
    writer.SetOrCreate(*NamedValue(kReservedNames[r], *values[r], false), implementation);
  // Gives kept and moved parameters their edited values and makes those that are new. A moved one
  // is found again because Move retained its copy.
  for (int k = 0; k < EditedParameters->Count(); ++k) {
    const TParameterData& item = *EditedParameters->Items(k);
    writer.SetOrCreate(item, item.ComponentLevel ? component : implementation);
  }
}

void TImplementationData_Model::Load() {
  UseComponentLibrary = true;
  if (document_) SourceLibraryName = Text([&](WideString& w) { return document_->GetFileName(w); }, "GetFileName");
  // The library's file name without its extension: C:\Lib\Parts.SchLib gives "Parts".
  LibraryId = ChangeFileExt(ExtractFileName(SourceLibraryName), "");
  LibraryIdKind = 1;
  if (component_) {
    LibraryItemId = Text([&](WideString& w) { return component_->GetIdentifier(w); }, "GetIdentifier");
    LoadLibraryPins();
  }
  if (model_) {
    Description = Text([&](WideString& w) { return model_->GetDescription(w); }, "GetDescription");
    ModelName = Text([&](WideString& w) { return model_->GetModelName(w); }, "GetModelName");
    int32_t links = 0;
    CheckHost(model_->GetDatafileLinkCount(links), "GetDatafileLinkCount");
    ModelLocation = links > 0 ? Text([&](WideString& w) { return model_->GetDatafileLinkLocation(0, w); },
                                     "GetDatafileLinkLocation")
                              : std::string();
    PortMap = Text([&](WideString& w) { return model_->GetPortMap(w); }, "GetPortMap");
  }
  int32_t count = 0;
  // Without a component the count stays 0 and the loop is skipped.
  if (component_) CheckHost(component_->GetParameterCount(count), "GetParameterCount");
  for (int32_t k = 0; k < count; ++k) {
    WideString name, value;
    CheckHost(component_->GetParameter(k, name, value), "GetParameter");
    // Only a name and a value are read here, so type and read-only state keep their initial
    // values.
    Parameters.Add(NamedValue(WideToUtf8(name), WideToUtf8(value), true));
  }
  // Reset so that, without a model, the loop below does not run with the component's count.
  count = 0;
  if (model_) CheckHost(model_->GetParameterCount(count), "GetParameterCount");
  std::string* fields[] = {&Netlist, &Kind, &SubKind, &SpicePrefix, &ExcludedParts};
  for (int32_t k = 0; k < count; ++k) {
    WideString nameW, valueW;
    CheckHost(model_->GetParameter(k, nameW, valueW), "GetParameter");
    std::string name = WideToUtf8(nameW), value = WideToUtf8(valueW);
    std::string* field = nullptr;
    for (size_t r = 0; r < std::size(kReservedNames); ++r)
      if (SameText(name, kReservedNames[r])) field = fields[r];
    if (field) *field = value;
    else Parameters.Add(NamedValue(name, value, false));
  }
}

// Takes the pins, part count and designator from the component's drawing in its library, which may
// have to be opened for the purpose. Without a client, a server or a path these members stay as
// they are.
void TImplementationData_Model::LoadLibraryPins() {
  std::string path = Text([&](WideString& w) { return component_->GetLibraryPath(w); }, "GetLibraryPath");
  std::string libRef = Text([&](WideString& w) { return component_->GetLibReference(w); }, "GetLibReference");
  auto client = GetClient();
  auto server = GetSchServer();
  if (!client || !server || path.empty()) return;
  // The user may have the library open: it is closed again only when this opened it.
  bool wasOpen = false;
  CheckHost(client->IsDocumentOpen(Utf8ToWide(path), wasOpen), "IsDocumentOpen");
  TIntf<IServerDocument> opened;
  if (!wasOpen) CheckHost(client->OpenDocument(u"SCHLIB", Utf8ToWide(path), true, opened.Put()), "OpenDocument");
  TIntf<ISch_Document> library;
  // Looked up by path, so it makes no difference whether the library was open already or has just
  // been opened.
  CheckHost(server->GetSchDocumentByPath(Utf8ToWide(path), library.Put()), "GetSchDocumentByPath");
  int32_t count = 0;
  if (library) CheckHost(library->GetChildCount(count), "GetChildCount");
  for (int32_t k = 0; k < count; ++k) {
    TIntf<ISch_BasicContainer> child;
    CheckHost(library->GetChild(k, child.Put()), "GetChild");
    auto component = child.As<ISch_Component>();
    if (!component) continue;
    if (!SameText(Text([&](WideString& w) { return component->GetLibReference(w); }, "GetLibReference"), libRef))
      continue;
    CheckHost(component->GetPartCount(PartCount), "GetPartCount");
    Designator = Text([&](WideString& w) { return component->GetDesignatorText(w); }, "GetDesignatorText");
    for (auto& pin : GetComponentPins(component.Get())) {
      auto item = TSchPin::CreateFromPin(pin.Get());
      // The pin data is kept but its link to the host's object is dropped, because the library may
      // be closed again below.
      item->Pin.Reset();
      Pins.Add(std::move(item));
    }
    // The first component with the reference is taken and the rest are not looked at.
    break;
  }
  if (opened) CheckHost(client->CloseDocument(opened.Get()), "CloseDocument");
}

void TImplementationData_Model::Save() {
  if (!model_ || !component_) CheckHost(E_POINTER, "ModelImplementation");
  CheckHost(model_->SetDescription(Utf8ToWide(Description)), "SetDescription");
  CheckHost(model_->SetModelName(Utf8ToWide(ModelName)), "SetModelName");
  CheckHost(model_->SetPortMap(Utf8ToWide(PortMap)), "SetPortMap");
  // Without an edited list the reserved fields are not written either.
  if (!EditedParameters) return;
  int32_t count = 0;
  CheckHost(component_->GetParameterCount(count), "GetParameterCount");
  // Counting down keeps the indices still to be visited valid after a delete: of four parameters,
  // removing number 2 does not move 0 and 1.
  for (int32_t k = count - 1; k >= 0; --k) {
    WideString name, value;
    CheckHost(component_->GetParameter(k, name, value), "GetParameter");
    if (IsHostComponentParameter(WideToUtf8(name))) continue;
    const TParameterData* edited = EditedParameters->FindByName(WideToUtf8(name));
    // A parameter that changed level is simply deleted here; the last loop sets it on the model,
    // so no separate move is needed.
    if (!edited || !edited->ComponentLevel) CheckHost(component_->DeleteParameter(k), "DeleteParameter");
  }
  CheckHost(model_->GetParameterCount(count), "GetParameterCount");
  for (int32_t k = count - 1; k >= 0; --k) {
    WideString name, value;
    CheckHost(model_->GetParameter(k, name, value), "GetParameter");
    if (IsReservedImplementationParameter(WideToUtf8(name))) continue;
    const TParameterData* edited = EditedParameters->FindByName(WideToUtf8(name));
    // The mirror of the test above: the model keeps only what the list holds below component
    // level, apart from the reserved names skipped before.
    if (!edited || edited->ComponentLevel) CheckHost(model_->DeleteParameter(k), "DeleteParameter");
  }
  const std::string* values[] = {&Netlist, &Kind, &SubKind, &SpicePrefix, &ExcludedParts};
  for (size_t r = 0; r < std::size(kReservedNames); ++r)
    CheckHost(model_->SetParameter(Utf8ToWide(kReservedNames[r]), Utf8ToWide(*values[r])), "SetParameter");
  for (int k = 0; k < EditedParameters->Count(); ++k) {
    const TParameterData& item = *EditedParameters->Items(k);
    // Parameters are set by name on the side their level asks for, after both sides have been
    // cleared of what no longer belongs there.
    HRESULT r = item.ComponentLevel ? component_->SetParameter(Utf8ToWide(item.Name), Utf8ToWide(item.Value))
                                    : model_->SetParameter(Utf8ToWide(item.Name), Utf8ToWide(item.Value));
    CheckHost(r, "SetParameter");
  }
}
