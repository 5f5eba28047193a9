#include "ImplementationData.h"
#include <functional>
#include "ClientHolder.h"
#include "SchObjects.h"
#include "SpiceText.h"

namespace {
std::string Text(const std::function<HRESULT(WideString&)>& get, const char* operation) {
  WideString w;
  CheckHost(get(w), operation);
  return WideToUtf8(w);
}

// The host's own component parameters, never model parameters.
bool IsHostComponentParameter(const std::string& name) {
  return SameText(name, "Comment") || SameText(name, "ConfigurationParameters") || SameText(name, "ConfiguratorName");
}

std::unique_ptr<TParameterData> ParameterOf(ISch_Parameter* p, const std::string& name, bool componentLevel) {
  auto item = std::make_unique<TParameterData>();
  item->Name = name;
  item->Value = Text([&](WideString& w) { return p->GetText(w); }, "GetText");
  int32_t type = 0, readOnly = 0;
  CheckHost(p->GetParamType(type), "GetParamType");
  CheckHost(p->GetReadOnlyState(readOnly), "GetReadOnlyState");
  item->ValueType = type >= 0 && type <= 3 ? type : 0;
  item->ReadOnlyState = readOnly;
  item->ComponentLevel = componentLevel;
  return item;
}
}  // namespace

TImplementationData::TImplementationData() {
  if (auto view = GetCurrentView()) CheckHost(view->GetOwnerDocument(Document.Put()), "GetOwnerDocument");
  if (!Document) return;
  WideString file;
  CheckHost(Document->GetFileName(file), "GetFileName");
  std::string kind = GetDocumentKindOf(WideToUtf8(file));
  InLibraryEditor = SameText(kind, "SchLib") || SameText(kind, "Lib");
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
    if (links > 0) {
      WideString entity, location, kind;
      CheckHost(i->GetDatafileLink(0, entity, location, kind), "GetDatafileLink");
      ModelLocation = WideToUtf8(location);
    }
    PortMap = Text([&](WideString& w) { return i->GetPortMap(w); }, "GetPortMap");
    CheckHost(i->GetUseComponentLibrary(UseComponentLibrary), "GetUseComponentLibrary");
  }
  LoadParameters();
  Netlist = DecodeNetlistText(Netlist);
}

void TImplementationData_Sch::LoadParameters() {
  for (auto& p : GetComponentParameters(component_.Get())) {
    std::string name = Text([&](WideString& w) { return p->GetName(w); }, "GetName");
    if (!IsHostComponentParameter(name)) Parameters.Add(ParameterOf(p.Get(), name, true));
  }
  const std::pair<const char*, std::string*> reserved[] = {{"Netlist", &Netlist},
                                                           {"Kind", &Kind},
                                                           {"SubKind", &SubKind},
                                                           {"Spice Prefix", &SpicePrefix},
                                                           {"Excluded Parts", &ExcludedParts}};
  for (auto& p : GetComponentParameters(implementation_.Get())) {
    std::string name = Text([&](WideString& w) { return p->GetName(w); }, "GetName");
    std::string* field = nullptr;
    for (auto& r : reserved)
      if (SameText(name, r.first)) field = r.second;
    if (field) *field = Text([&](WideString& w) { return p->GetText(w); }, "GetText");
    else Parameters.Add(ParameterOf(p.Get(), name, false));  // a component parameter of the name wins
  }
}
