/*
 * Answers a library report's questions about one component's simulation model. The constructor
 * loads the component and picks its implementation; the field values are read from that loaded
 * data, and the circuit calls search with the same pair. The titles are searched for once and
 * kept, while a preview is painted by a fresh painter that makes its own search.
 */
#include "SimModelReportInfo.h"
#include <array>
#include "CharacteristicCircuits.h"
#include "ClientHolder.h"
#include "SchObjects.h"
#include "ServerModule.h"
#include "SimModelMetafilePainter.h"

namespace {
// The order here is the order of the cases in FieldValue, so a new caption needs a case at the
// same index and a larger array size.
constexpr std::array<const char*, 7> kCaptions = {"Model Name", "Model Type", "Model Location", "Netlist",
                                                  "Kind",       "SubKind",    "Spice Prefix"};

// The host's library-report service lets the server's circuits in.
bool LibraryReportAllows(const char16_t* server) {
  auto client = GetClient();
  auto service = client ? client.As<ILibraryReportService>() : TIntf<ILibraryReportService>();
  // Stays false without a client or without the service, so the circuits are then refused.
  bool allowed = false;
  if (service) CheckHost(service->GetServerAllowed(server, allowed), "GetServerAllowed");
  return allowed;
}

HRESULT Nil(IInterface** out) {
  if (out) *out = nullptr;
  return S_OK;
}
}  // namespace

std::string SimModelTypeDescription() {
  auto manager = GetModelTypeManager().As<IModelTypeManager>();
  TIntf<IModelType> type;
  if (manager) CheckHost(manager->FindModelType(u"SIM", type.Put()), "FindModelType");
  WideString description;
  if (type) CheckHost(type->GetDescription(description), "GetDescription");
  // An empty description is treated like a missing type, so the report never shows a blank model
  // type.
  return description.empty() ? "Simulation" : WideToUtf8(description);
}

TSimModelReportInfo::TSimModelReportInfo(int32_t library, int32_t component, const std::string& modelName) {
  if (auto server = GetSchServer())
    CheckHost(server->LoadLibraryComponentById(library, component, component_.Put()), "LoadLibraryComponentById");
  for (auto& impl : GetComponentImplementations(component_.Get())) {
    WideString type, name;
    CheckHost(impl->GetModelType(type), "GetModelType");
    CheckHost(impl->GetModelName(name), "GetModelName");
    // Both comparisons ignore case. The first match is loaded and later implementations of the
    // same name are not looked at.
    if (SameText(WideToUtf8(type), "SIM") && SameText(WideToUtf8(name), modelName)) {
      implementation_ = std::make_unique<TImplementationData_Sch>(impl.Get(), component_.Get());
      implementation_->Load();
      break;
    }
  }
}

TSimModelReportInfo::~TSimModelReportInfo() {
  // The implementation data was made from the component's pointers, so it goes before the
  // component is destroyed.
  implementation_.reset();
  // The component goes back to the schematic server.
  auto server = component_ ? GetSchServer() : TIntf<ISch_ServerInterface>();
  if (server) server->DestroySchObject(component_.Get());
}

std::string TSimModelReportInfo::FieldValue(int32_t index) const {
  const auto* i = implementation_.get();
  if (!i) return {};
  switch (index) {
    case 0: return i->ModelName;
    case 1: return SimModelTypeDescription();
    case 2: return i->ModelLocation;
    case 3: return i->Netlist;
    case 4: return i->Kind;
    case 5: return i->SubKind;
    case 6: return i->SpicePrefix;
    default: return {};
  }
}

HRESULT TSimModelReportInfo::GetFieldCount(int32_t& count) {
  count = int32_t(kCaptions.size());
  return S_OK;
}

HRESULT TSimModelReportInfo::GetFieldCaption(int32_t index, WideString& caption) {
  bool inside = index >= 0 && size_t(index) < kCaptions.size();
  caption = inside ? Utf8ToWide(kCaptions[size_t(index)]) : WideString();
  return inside ? S_OK : E_FAIL;
}

HRESULT TSimModelReportInfo::GetFieldValue(int32_t index, WideString& value) {
  // An index outside 0 to 6 gives an empty text and raises no error, unlike GetFieldCaption, which
  // answers E_FAIL.
  return HostCall([&] { value = Utf8ToWide(FieldValue(index)); });
}

HRESULT TSimModelReportInfo::Reserved5(int32_t, IInterface** out) { return Nil(out); }
HRESULT TSimModelReportInfo::Reserved7(IInterface** out) { return Nil(out); }

HRESULT TSimModelReportInfo::GetCircuitCount(int32_t& count) {
  count = 0;
  return HostCall([&] {
    // The permission is asked again on later calls, so the count can be 0 although titles were
    // found before.
    if (!component_ || !implementation_ || !LibraryReportAllows(u"Sim")) return;
    if (!circuitsBuilt_) {
      std::vector<TCharacteristicCircuit*> fitting;
      GetCharacteristicCircuitManager().FindForComponent(component_.Get(), implementation_->Implementation(), fitting);
      for (auto* circuit : fitting) circuits_.push_back(circuit->Title);
      circuitsBuilt_ = true;
    }
    count = int32_t(circuits_.size());
  });
}

// Reads the titles that GetCircuitCount found, so that call comes first; until then any index
// gives an empty name and E_FAIL.
HRESULT TSimModelReportInfo::GetCircuitName(int32_t index, WideString& name) {
  bool inside = index >= 0 && size_t(index) < circuits_.size();
  name = inside ? Utf8ToWide(circuits_[size_t(index)]) : WideString();
  return inside ? S_OK : E_FAIL;
}

// The metafile painter over the same component and implementation finds the
// same circuits in the same order.
HRESULT TSimModelReportInfo::PaintCircuitPreview(int32_t index, const WideString& fileName, bool grey,
                                                 int32_t sizeIndex) {
  if (!component_ || !implementation_) return E_FAIL;
  TIntf<TSimModelMetafilePainter> painter(new TSimModelMetafilePainter);
  const HRESULT set = painter->SetComponent(component_.Get(), implementation_->Implementation());
  if (!Succeeded(set)) return set;
  // Checked against the painter's own list rather than circuits_, so painting needs no earlier
  // GetCircuitCount.
  if (index < 0 || size_t(index) >= painter->Circuits().size()) return E_FAIL;
  return painter->PaintToFile(index, grey, sizeIndex, fileName);
}
