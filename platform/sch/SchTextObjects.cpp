#include "SchTextObjects.h"
#include <fstream>
#include "SysUtils.h"

namespace {
std::string W(const WideString& s) { return WideToUtf8(s); }

// Kind names as the text files write them, with their factory codes.
struct TKindName {
  const char* name;
  int32_t kind;
};
constexpr TKindName kKindNames[] = {{"Component", eSchComponent},
                                    {"Pin", ePin},
                                    {"Parameter", eParameter},
                                    {"Implementation", eImplementation},
                                    {"Rectangle", eRectangle},
                                    {"Line", eLine},
                                    {"Ellipse", eEllipse},
                                    {"Polyline", ePolyline},
                                    {"Wire", eWire},
                                    {"NetLabel", eNetLabel},
                                    {"PowerObject", ePowerObject},
                                    {"Port", ePort},
                                    {"SheetEntry", eSheetEntry}};
// Wires and the named net objects lie on the sheet, outside any component.
bool IsSheetObject(int32_t kind) {
  return kind == eWire || kind == eNetLabel || kind == ePowerObject || kind == ePort || kind == eSheetEntry;
}

template <class I>
class TSchObject : public TInterfacedObject<I>, public TSchObjectData {
public:
  explicit TSchObject(int32_t kind) : kind_(kind) {}
  HRESULT GetObjectId(int32_t& kind) override {
    kind = kind_;
    return S_OK;
  }
  HRESULT GetChildCount(int32_t& count) override {
    count = int32_t(children_.size());
    return S_OK;
  }
  HRESULT GetChild(int32_t index, ISch_BasicContainer** out) override {
    if (index < 0 || size_t(index) >= children_.size()) {
      if (out) *out = nullptr;
      return E_FAIL;
    }
    return ReturnIntf(children_[size_t(index)].Get(), out);
  }
  HRESULT AddChild(ISch_BasicContainer* child) override {
    if (!child) return E_POINTER;
    children_.emplace_back(child);
    if (auto* d = SchData(child)) d->DocumentPath = DocumentPath;
    return S_OK;
  }
  HRESULT RemoveChild(ISch_BasicContainer* child) override {
    for (auto it = children_.begin(); it != children_.end(); ++it)
      if (it->Get() == child) {
        children_.erase(it);
        return S_OK;
      }
    return E_FAIL;
  }
  HRESULT GetOwnerDocumentPath(WideString& path) override {
    path = Utf8ToWide(DocumentPath);
    return S_OK;
  }
  int32_t Kind() const { return kind_; }

private:
  int32_t kind_;
};

class TSchComponent : public TSchObject<ISch_Component> {
public:
  TSchComponent() : TSchObject(eSchComponent) {}
  HRESULT GetLibReference(WideString& v) override { return Get("LibReference", v); }
  HRESULT GetDesignatorText(WideString& v) override { return Get("Designator", v); }
  HRESULT GetDescription(WideString& v) override { return Get("Description", v); }
  HRESULT GetPartCount(int32_t& v) override { return Int("PartCount", v); }
  HRESULT GetCurrentPartId(int32_t& v) override { return Int("CurrentPartId", v); }
  HRESULT GetDisplayMode(int32_t& v) override { return Int("DisplayMode", v); }
  HRESULT GetLibraryIdentifierKind(uint8_t& v) override {
    v = uint8_t(IntField("LibraryIdentifierKind"));
    return S_OK;
  }
  HRESULT GetSourceLibraryName(WideString& v) override { return Get("SourceLibraryName", v); }
  HRESULT GetLibraryIdentifier(WideString& v) override { return Get("LibraryIdentifier", v); }
  HRESULT GetLibraryItemId(WideString& v) override { return Get("LibraryItemId", v); }
  HRESULT SetDesignatorText(const WideString& v) override { return Put("Designator", v); }
  HRESULT SetCurrentPartId(int32_t v) override {
    SetField("CurrentPartId", std::to_string(v));
    return S_OK;
  }
};

class TSchParameter : public TSchObject<ISch_Parameter> {
public:
  TSchParameter() : TSchObject(eParameter) {}
  HRESULT GetName(WideString& v) override { return Get("Name", v); }
  HRESULT GetText(WideString& v) override { return Get("Text", v); }
  HRESULT SetName(const WideString& v) override { return Put("Name", v); }
  HRESULT SetText(const WideString& v) override { return Put("Text", v); }
  HRESULT GetParamType(int32_t& v) override { return Int("Type", v); }
  HRESULT SetParamType(int32_t v) override { return SetInt("Type", v); }
  HRESULT GetReadOnlyState(int32_t& v) override { return Int("ReadOnlyState", v); }
  HRESULT SetReadOnlyState(int32_t v) override { return SetInt("ReadOnlyState", v); }

private:
  HRESULT SetInt(const char* key, int32_t v) {
    SetField(key, std::to_string(v));
    return S_OK;
  }
};

class TSchPin : public TSchObject<ISch_Pin> {
public:
  TSchPin() : TSchObject(ePin) {}
  HRESULT GetDesignator(WideString& v) override { return Get("Designator", v); }
  HRESULT GetName(WideString& v) override { return Get("Name", v); }
  HRESULT GetOwnerPartId(int32_t& v) override { return Int("OwnerPartId", v); }
  HRESULT GetLength(int32_t& v) override { return Int("Length", v); }
  HRESULT GetLocation(int32_t& x, int32_t& y) override {
    Int("X", x);
    return Int("Y", y);
  }
  HRESULT GetOrientation(int32_t& v) override { return Int("Orientation", v); }
};

class TSchImplementation : public TSchObject<ISch_Implementation> {
public:
  TSchImplementation() : TSchObject(eImplementation) {}
  HRESULT GetModelName(WideString& v) override { return Get("ModelName", v); }
  HRESULT SetModelName(const WideString& v) override { return Put("ModelName", v); }
  HRESULT GetModelType(WideString& v) override { return Get("ModelType", v); }
  HRESULT GetDescription(WideString& v) override { return Get("Description", v); }
  HRESULT SetDescription(const WideString& v) override { return Put("Description", v); }
  HRESULT GetPortMap(WideString& v) override { return Get("PortMap", v); }
  HRESULT SetPortMap(const WideString& v) override { return Put("PortMap", v); }
  HRESULT GetIsCurrent(bool& v) override { return Flag("IsCurrent", v); }
  HRESULT GetUseComponentLibrary(bool& v) override { return Flag("UseComponentLibrary", v); }
  HRESULT SetUseComponentLibrary(bool v) override {
    SetField("UseComponentLibrary", v ? "True" : "False");
    return S_OK;
  }
  // Links are the fields "DatafileLink<n>" with entity, location and kind
  // as three more fields each.
  HRESULT GetDatafileLinkCount(int32_t& count) override {
    count = 0;
    while (!Field(LinkKey(count, "Entity")).empty() || !Field(LinkKey(count, "Location")).empty()) ++count;
    return S_OK;
  }
  HRESULT GetDatafileLink(int32_t i, WideString& entity, WideString& location, WideString& kind) override {
    int32_t count = 0;
    GetDatafileLinkCount(count);
    if (i < 0 || i >= count) return E_FAIL;
    entity = Utf8ToWide(Field(LinkKey(i, "Entity")));
    location = Utf8ToWide(Field(LinkKey(i, "Location")));
    kind = Utf8ToWide(Field(LinkKey(i, "Kind")));
    return S_OK;
  }
  HRESULT ClearDatafileLinks() override {
    for (auto it = fields_.begin(); it != fields_.end();)
      it = it->first.rfind("DatafileLink", 0) == 0 ? fields_.erase(it) : std::next(it);
    return S_OK;
  }
  HRESULT AddDatafileLink(const WideString& entity, const WideString& location, const WideString& kind) override {
    int32_t n = 0;
    GetDatafileLinkCount(n);
    SetField(LinkKey(n, "Entity"), W(entity));
    SetField(LinkKey(n, "Location"), W(location));
    SetField(LinkKey(n, "Kind"), W(kind));
    return S_OK;
  }

private:
  static std::string LinkKey(int32_t i, const char* part) { return "DatafileLink" + std::to_string(i) + part; }
  HRESULT Flag(const char* key, bool& v) const {
    v = SameText(Field(key), "True");
    return S_OK;
  }
};

class TSchGraphic : public TSchObject<ISch_GraphicalObject> {
public:
  explicit TSchGraphic(int32_t kind) : TSchObject(kind) {}
};

class TSchDocument : public TSchObject<ISch_Document> {
public:
  TSchDocument(std::string path, bool library) : TSchObject(0), library_(library) { DocumentPath = std::move(path); }
  HRESULT GetFileName(WideString& f) override {
    f = Utf8ToWide(DocumentPath);
    return S_OK;
  }
  HRESULT GetIsLibrary(bool& library) override {
    library = library_;
    return S_OK;
  }

private:
  bool library_;
};

int32_t KindOfName(const std::string& name) {
  for (auto& k : kKindNames)
    if (name == k.name) return k.kind;
  return -1;
}
}  // namespace

std::string TSchObjectData::Field(const std::string& key) const {
  auto it = fields_.find(key);
  return it == fields_.end() ? std::string() : it->second;
}
int TSchObjectData::IntField(const std::string& key) const { return StrToIntDef(Field(key), 0); }
HRESULT TSchObjectData::Get(const char* key, WideString& out) const {
  out = Utf8ToWide(Field(key));
  return S_OK;
}
HRESULT TSchObjectData::Int(const char* key, int32_t& out) const {
  out = IntField(key);
  return S_OK;
}
HRESULT TSchObjectData::Put(const char* key, const WideString& value) {
  SetField(key, W(value));
  return S_OK;
}

TIntf<ISch_BasicContainer> NewSchObject(int32_t kind) {
  switch (kind) {
    case eSchComponent: return TIntf<ISch_BasicContainer>(new TSchComponent);
    case ePin: return TIntf<ISch_BasicContainer>(new TSchPin);
    case eParameter: return TIntf<ISch_BasicContainer>(new TSchParameter);
    case eImplementation: return TIntf<ISch_BasicContainer>(new TSchImplementation);
    case eRectangle:
    case eLine:
    case eEllipse:
    case ePolyline:
    case eWire:
    case eNetLabel:
    case ePowerObject:
    case ePort:
    case eSheetEntry: return TIntf<ISch_BasicContainer>(new TSchGraphic(kind));
    default: return {};
  }
}

TSchObjectData* SchData(ISch_BasicContainer* object) { return dynamic_cast<TSchObjectData*>(object); }

TIntf<ISch_BasicContainer> ReplicateSchObject(ISch_BasicContainer* object) {
  auto* data = SchData(object);
  int32_t kind = 0;
  if (!data || !Succeeded(object->GetObjectId(kind))) return {};
  auto copy = NewSchObject(kind);
  auto* target = SchData(copy.Get());
  if (!target) return {};
  *static_cast<TSchObjectData*>(target) = *data;
  target->DocumentPath.clear();
  target->Children().clear();
  for (auto& child : data->Children()) copy->AddChild(ReplicateSchObject(child.Get()).Get());
  return copy;
}

TIntf<ISch_Document> ReadSchDocument(const std::string& path) {
  std::ifstream is(path, std::ios::binary);
  if (!is) return {};
  TIntf<TSchDocument> doc(new TSchDocument(path, SameText(ExtractFileExt(path), ".SchLib")));
  // An implementation's parameters follow it; every other object belongs
  // to the component above it.
  TIntf<ISch_BasicContainer> component, implementation, current;
  std::string line;
  while (std::getline(is, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      std::string name = Trim(line);
      if (name.empty() || name[0] == '#') continue;
      current = NewSchObject(KindOfName(name));
      if (!current) continue;  // a kind this server does not keep: its fields are skipped
      SchData(current.Get())->DocumentPath = path;
      int32_t kind = KindOfName(name);
      if (IsSheetObject(kind)) {
        doc->AddChild(current.Get());
        component.Reset();
        implementation.Reset();
      } else if (kind == eSchComponent) {
        doc->AddChild(current.Get());
        component = current;
        implementation.Reset();
      } else if (kind == eParameter && implementation) implementation->AddChild(current.Get());
      else if (component) {
        component->AddChild(current.Get());
        if (kind == eImplementation) implementation = current;
      }
    } else if (current) SchData(current.Get())->SetField(Trim(line.substr(0, eq)), line.substr(eq + 1));
  }
  return TIntf<ISch_Document>(doc.Get());
}
