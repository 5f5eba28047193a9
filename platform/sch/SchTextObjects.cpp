#include "SchTextObjects.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include "SysUtils.h"
#include "WinFileWriter.h"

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
                                    {"Polygon", ePolygon},
                                    {"Wire", eWire},
                                    {"NetLabel", eNetLabel},
                                    {"PowerObject", ePowerObject},
                                    {"Port", ePort},
                                    {"SheetEntry", eSheetEntry}};
// Wires and the named net objects lie on the sheet, outside any component.
bool IsSheetObject(int32_t kind) {
  return kind == eWire || kind == eNetLabel || kind == ePowerObject || kind == ePort || kind == eSheetEntry;
}

// A component made before it joins a library lies on the library with all
// its objects once it does.
void SetDocumentPathOf(ISch_BasicContainer* object, const std::string& path) {
  auto* data = SchData(object);
  if (!data) return;
  data->DocumentPath = path;
  for (auto& child : data->Children()) SetDocumentPathOf(child.Get(), path);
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
    SetDocumentPathOf(child, DocumentPath);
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

// Placement in a component, shared by pins and primitives.
template <class I>
class TSchPlaced : public TSchObject<I> {
public:
  using TSchObject<I>::TSchObject;
  HRESULT GetLocation(int32_t& x, int32_t& y) override {
    this->Int("X", x);
    return this->Int("Y", y);
  }
  HRESULT SetLocation(int32_t x, int32_t y) override {
    this->SetInt("X", x);
    return this->SetInt("Y", y);
  }
  HRESULT GetOwnerPartId(int32_t& v) override { return this->Int("OwnerPartId", v); }
  HRESULT SetOwnerPartId(int32_t v) override { return this->SetInt("OwnerPartId", v); }
  HRESULT GetOwnerPartDisplayMode(int32_t& v) override { return this->Int("OwnerPartDisplayMode", v); }
  HRESULT SetOwnerPartDisplayMode(int32_t v) override { return this->SetInt("OwnerPartDisplayMode", v); }
};

// The drawing settings every primitive keeps.
template <class I>
class TSchPrimitive : public TSchPlaced<I> {
public:
  using TSchPlaced<I>::TSchPlaced;
  HRESULT GetColor(int32_t& v) override { return this->Int("Color", v); }
  HRESULT SetColor(int32_t v) override { return this->SetInt("Color", v); }
  HRESULT GetAreaColor(int32_t& v) override { return this->Int("AreaColor", v); }
  HRESULT SetAreaColor(int32_t v) override { return this->SetInt("AreaColor", v); }
  HRESULT GetLineWidth(int32_t& v) override { return this->Int("LineWidth", v); }
  HRESULT SetLineWidth(int32_t v) override { return this->SetInt("LineWidth", v); }
  HRESULT GetLineStyle(int32_t& v) override { return this->Int("LineStyle", v); }
  HRESULT SetLineStyle(int32_t v) override { return this->SetInt("LineStyle", v); }
  HRESULT GetIsSolid(bool& v) override { return this->Flag("IsSolid", v); }
  HRESULT SetIsSolid(bool v) override { return this->SetFlag("IsSolid", v); }
  HRESULT GetTransparent(bool& v) override { return this->Flag("Transparent", v); }
  HRESULT SetTransparent(bool v) override { return this->SetFlag("Transparent", v); }
};

// Rectangles and lines: a location and a second corner.
template <class I>
class TSchCornered : public TSchPrimitive<I> {
public:
  using TSchPrimitive<I>::TSchPrimitive;
  HRESULT GetCorner(int32_t& x, int32_t& y) override {
    this->Int("CornerX", x);
    return this->Int("CornerY", y);
  }
  HRESULT SetCorner(int32_t x, int32_t y) override {
    this->SetInt("CornerX", x);
    return this->SetInt("CornerY", y);
  }
};

class TSchEllipse : public TSchPrimitive<ISch_Ellipse> {
public:
  TSchEllipse() : TSchPrimitive(eEllipse) {}
  HRESULT GetRadius(int32_t& v) override { return Int("Radius", v); }
  HRESULT SetRadius(int32_t v) override { return SetInt("Radius", v); }
  HRESULT GetSecondaryRadius(int32_t& v) override { return Int("SecondaryRadius", v); }
  HRESULT SetSecondaryRadius(int32_t v) override { return SetInt("SecondaryRadius", v); }
};

// Vertex 0 is the location ("X", "Y"); vertex i after it is "X<i>", "Y<i>".
template <class I>
class TSchVertices : public TSchPrimitive<I> {
public:
  using TSchPrimitive<I>::TSchPrimitive;
  // A document's count may claim more vertices than the object has fields
  // (two a vertex): what is read and cleared is bounded by the fields there are.
  HRESULT GetVerticesCount(int32_t& v) override {
    const HRESULT r = this->Int("VertexCount", v);
    if (v > 0 && size_t(v) > this->fields_.size()) v = int32_t(this->fields_.size());
    return r;
  }
  HRESULT SetVerticesCount(int32_t n) override {
    if (n < 0) return E_FAIL;
    int32_t old = 0;
    GetVerticesCount(old);
    for (int32_t i = std::max(n, 1); i < old; ++i) {
      this->fields_.erase(Key("X", i));
      this->fields_.erase(Key("Y", i));
    }
    return this->SetInt("VertexCount", n);
  }
  HRESULT GetVertex(int32_t i, int32_t& x, int32_t& y) override {
    if (i < 0 || i >= this->IntField("VertexCount")) return E_FAIL;
    x = this->IntField(Key("X", i));
    y = this->IntField(Key("Y", i));
    return S_OK;
  }
  HRESULT SetVertex(int32_t i, int32_t x, int32_t y) override {
    if (i < 0 || i >= this->IntField("VertexCount")) return E_FAIL;
    this->SetInt(Key("X", i), x);
    return this->SetInt(Key("Y", i), y);
  }

private:
  static std::string Key(const char* axis, int32_t i) { return i == 0 ? axis : axis + std::to_string(i); }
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
  HRESULT SetCurrentPartId(int32_t v) override { return SetInt("CurrentPartId", v); }
  HRESULT SetLibReference(const WideString& v) override { return Put("LibReference", v); }
  HRESULT SetDescription(const WideString& v) override { return Put("Description", v); }
  HRESULT SetPartCount(int32_t v) override { return SetInt("PartCount", v); }
  HRESULT SetDisplayMode(int32_t v) override { return SetInt("DisplayMode", v); }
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
};

class TSchPin : public TSchPlaced<ISch_Pin> {
public:
  TSchPin() : TSchPlaced(ePin) {}
  HRESULT GetDesignator(WideString& v) override { return Get("Designator", v); }
  HRESULT GetName(WideString& v) override { return Get("Name", v); }
  HRESULT GetLength(int32_t& v) override { return Int("Length", v); }
  HRESULT GetOrientation(int32_t& v) override { return Int("Orientation", v); }
  HRESULT SetDesignator(const WideString& v) override { return Put("Designator", v); }
  HRESULT SetName(const WideString& v) override { return Put("Name", v); }
  HRESULT SetLength(int32_t v) override { return SetInt("Length", v); }
  HRESULT SetOrientation(int32_t v) override { return v >= 0 && v <= 3 ? SetInt("Orientation", v) : E_FAIL; }
  HRESULT GetSymbolInner(int32_t& v) override { return Int("SymbolInner", v); }
  HRESULT SetSymbolInner(int32_t v) override { return SetInt("SymbolInner", v); }
  HRESULT GetSymbolOuter(int32_t& v) override { return Int("SymbolOuter", v); }
  HRESULT SetSymbolOuter(int32_t v) override { return SetInt("SymbolOuter", v); }
  HRESULT GetElectrical(int32_t& v) override { return Int("Electrical", v); }
  HRESULT SetElectrical(int32_t v) override { return SetInt("Electrical", v); }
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
  HRESULT SetModelType(const WideString& v) override { return Put("ModelType", v); }
  HRESULT GetIsCurrent(bool& v) override { return Flag("IsCurrent", v); }
  HRESULT SetIsCurrent(bool v) override { return SetFlag("IsCurrent", v); }
  HRESULT GetUseComponentLibrary(bool& v) override { return Flag("UseComponentLibrary", v); }
  HRESULT SetUseComponentLibrary(bool v) override { return SetFlag("UseComponentLibrary", v); }
  HRESULT GetDatalinksLocked(bool& v) override { return Flag("DatalinksLocked", v); }
  HRESULT SetDatalinksLocked(bool v) override { return SetFlag("DatalinksLocked", v); }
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
};

// Wires and the named net objects: kept with their fields, never drawn.
class TSchGraphic : public TSchPlaced<ISch_GraphicalObject> {
public:
  explicit TSchGraphic(int32_t kind) : TSchPlaced(kind) {}
};

class TSchSheet : public TSchObject<ISch_Document> {
public:
  explicit TSchSheet(std::string path) : TSchObject(0) { DocumentPath = std::move(path); }
  HRESULT GetFileName(WideString& f) override {
    f = Utf8ToWide(DocumentPath);
    return S_OK;
  }
  HRESULT GetIsLibrary(bool& library) override {
    library = false;
    return S_OK;
  }
  HRESULT SaveToFile(const WideString& path) override {
    return WriteSchDocument(this, path.empty() ? DocumentPath : W(path));
  }
};

class TSchLibrary : public TSchObject<ISch_Lib> {
public:
  explicit TSchLibrary(std::string path) : TSchObject(0) { DocumentPath = std::move(path); }
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    if (out && iid == ISch_Document::IID) {
      *out = static_cast<ISch_Document*>(this);
      AddRef();
      return S_OK;
    }
    return TSchObject::QueryInterface(iid, out);
  }
  HRESULT GetFileName(WideString& f) override {
    f = Utf8ToWide(DocumentPath);
    return S_OK;
  }
  HRESULT GetIsLibrary(bool& library) override {
    library = true;
    return S_OK;
  }
  HRESULT SaveToFile(const WideString& path) override {
    return WriteSchDocument(this, path.empty() ? DocumentPath : W(path));
  }
  HRESULT GetCurrentSchComponent(ISch_Component** out) override {
    ISch_BasicContainer* current = Holds(current_.Get()) ? current_.Get() : nullptr;
    for (size_t i = 0; !current && i < children_.size(); ++i)
      if (Kind(children_[i].Get()) == eSchComponent) current = children_[i].Get();
    return ReturnIntf(static_cast<ISch_Component*>(current), out);
  }
  HRESULT SetCurrentSchComponent(ISch_Component* component) override {
    if (!component || !Holds(component)) return E_FAIL;
    current_ = TIntf<ISch_BasicContainer>(component);
    return S_OK;
  }
  HRESULT AddSchComponent(ISch_Component* component) override {
    if (!component) return E_POINTER;
    if (!Holds(component)) AddChild(component);
    current_ = TIntf<ISch_BasicContainer>(component);
    return S_OK;
  }
  HRESULT BeginEdit() override {
    ++edits_;
    return S_OK;
  }
  HRESULT EndEdit() override {
    if (edits_ == 0) return E_FAIL;
    --edits_;
    return S_OK;
  }
  HRESULT GetEditCount(int32_t& count) override {
    count = edits_;
    return S_OK;
  }

private:
  bool Holds(ISch_BasicContainer* object) const {
    for (auto& c : children_)
      if (c.Get() == object) return true;
    return false;
  }
  static int32_t Kind(ISch_BasicContainer* object) {
    int32_t kind = -1;
    object->GetObjectId(kind);
    return kind;
  }
  TIntf<ISch_BasicContainer> current_;
  int32_t edits_ = 0;
};

int32_t KindOfName(const std::string& name) {
  for (auto& k : kKindNames)
    if (name == k.name) return k.kind;
  return -1;
}

bool SchTextHasLineBreak(ISch_BasicContainer* object) {
  auto* data = SchData(object);
  if (!data) return false;
  for (auto& [key, value] : data->Fields())
    if (key.find_first_of("\r\n=") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
      return true;
  for (auto& child : data->Children())
    if (SchTextHasLineBreak(child.Get())) return true;
  return false;
}

void SchTextWriteObject(std::string& out, ISch_BasicContainer* object) {
  int32_t kind = 0;
  object->GetObjectId(kind);
  auto* data = SchData(object);
  if (data && kind == eSchKeptAsRead) {
    out += data->Verbatim;
    return;
  }
  std::string name = SchKindName(kind);
  if (!data || name.empty()) return;
  out += name + "\n";
  for (auto& [key, value] : data->Fields()) out += key + "=" + value + "\n";
  for (auto& child : data->Children()) SchTextWriteObject(out, child.Get());
  if (kind == eImplementation) out += std::string(kEndImplementation) + "\n";
}
}  // namespace

std::string SchKindName(int32_t kind) {
  for (auto& k : kKindNames)
    if (kind == k.kind) return k.name;
  return {};
}

std::string SchDocumentText(ISch_BasicContainer* document) {
  std::string text;
  if (auto* data = SchData(document))
    for (auto& child : data->Children()) SchTextWriteObject(text, child.Get());
  return text;
}

HRESULT WriteSchDocument(ISch_BasicContainer* document, const std::string& path) {
  auto* data = SchData(document);
  if (!data || path.empty()) return E_FAIL;
  if (SchTextHasLineBreak(document)) return E_FAIL;
  const std::string text = SchDocumentText(document);
  // A document keeps its permissions; a link in its place is replaced.
  struct stat st {};
  const bool kept = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (!WriteReplacingFile(path, text, nullptr, kept ? st.st_mode & 07777 : 0644)) return E_FAIL;
  if (path == data->DocumentPath) data->SavedText = text;
  return S_OK;
}

std::string TSchObjectData::Field(const std::string& key) const {
  auto it = fields_.find(key);
  return it == fields_.end() ? std::string() : it->second;
}
int TSchObjectData::IntField(const std::string& key) const { return StrToIntDef(Field(key), 0); }
HRESULT TSchObjectData::Get(const char* key, WideString& out) const {
  out = Utf8ToWide(Field(key));
  return S_OK;
}
HRESULT TSchObjectData::Int(const std::string& key, int32_t& out) const {
  out = IntField(key);
  return S_OK;
}
HRESULT TSchObjectData::SetInt(const std::string& key, int32_t value) {
  SetField(key, std::to_string(value));
  return S_OK;
}
HRESULT TSchObjectData::Flag(const char* key, bool& out) const {
  out = SameText(Field(key), "True");
  return S_OK;
}
HRESULT TSchObjectData::SetFlag(const char* key, bool value) {
  SetField(key, value ? "True" : "False");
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
    case eRectangle: return TIntf<ISch_BasicContainer>(new TSchCornered<ISch_Rectangle>(kind));
    case eLine: return TIntf<ISch_BasicContainer>(new TSchCornered<ISch_Line>(kind));
    case eEllipse: return TIntf<ISch_BasicContainer>(new TSchEllipse);
    case ePolyline: return TIntf<ISch_BasicContainer>(new TSchVertices<ISch_Polyline>(kind));
    case ePolygon: return TIntf<ISch_BasicContainer>(new TSchVertices<ISch_Polygon>(kind));
    case eWire:
    case eNetLabel:
    case ePowerObject:
    case ePort:
    case eSheetEntry: return TIntf<ISch_BasicContainer>(new TSchGraphic(kind));
    case eSchKeptAsRead: return TIntf<ISch_BasicContainer>(new TSchObject<ISch_BasicContainer>(kind));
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
  TIntf<ISch_Document> doc;
  if (SameText(ExtractFileExt(path), ".SchLib")) doc = TIntf<ISch_Document>(new TSchLibrary(path));
  else doc = TIntf<ISch_Document>(new TSchSheet(path));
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
      if (name == kEndImplementation) {
        // What follows belongs to the component again.
        implementation.Reset();
        current.Reset();
        continue;
      }
      int32_t kind = KindOfName(name);
      if (kind < 0) {
        // A kind this server does not keep stays where it was, as it was,
        // with the fields that follow it.
        current = NewSchObject(eSchKeptAsRead);
        SchData(current.Get())->Verbatim = line + "\n";
        (implementation ? implementation
         : component    ? component
                        : TIntf<ISch_BasicContainer>(doc.Get()))
            ->AddChild(current.Get());
        continue;
      }
      current = NewSchObject(kind);
      if (!current) continue;
      SchData(current.Get())->DocumentPath = path;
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
    } else if (current) {
      auto* data = SchData(current.Get());
      if (!data->Verbatim.empty()) data->Verbatim += line + "\n";
      else data->SetField(Trim(line.substr(0, eq)), line.substr(eq + 1));
    }
  }
  SchData(doc.Get())->SavedText = SchDocumentText(doc.Get());
  return doc;
}

bool SchDocumentModified(ISch_BasicContainer* document) {
  auto* data = SchData(document);
  return data && SchDocumentText(document) != data->SavedText;
}
