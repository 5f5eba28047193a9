/*
 * Turns one schematic sheet into a document of components, pins and nets that callers read through
 * interfaces. CompileSchematicDocument walks the sheet's objects once, building the components and
 * collecting wires and connection points; it then groups the points with TUnion and makes one net
 * for each group. Ownership runs downward by counted references, from the document to its
 * components and nets, while the pointers back up are plain. A pin is held by its component, and a
 * connected pin by its net too; its own pointer to the net is plain, which avoids a reference
 * cycle.
 */
#include "QuaystoneCompiler.h"
#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <vector>
#include "QuaystoneText.h"
#include "QuaystoneWorkspace.h"
#include "SchTextObjects.h"
#include "SysUtils.h"

namespace {
using quaystone::W;
HRESULT Put(const std::string& s, WideString& out) {
  out = Utf8ToWide(s);
  return S_OK;
}
// Clears the caller's pointer on a bad index, so a failed call leaves no stale interface in it.
// The sign is tested before the cast, since -1 as size_t would be a huge index.
template <class T, class I>
HRESULT ItemOf(const std::vector<TIntf<T>>& list, int32_t index, I** out) {
  if (index < 0 || size_t(index) >= list.size()) {
    if (out) *out = nullptr;
    return E_FAIL;
  }
  return ReturnIntf<I>(list[size_t(index)].Get(), out);
}

class TNet;

class TParameter : public TInterfacedObject<IParameter> {
public:
  TParameter(std::string name, std::string value) : name_(std::move(name)), value_(std::move(value)) {}
  HRESULT GetName(WideString& n) override { return Put(name_, n); }
  HRESULT GetValue(WideString& v) override { return Put(value_, v); }

private:
  std::string name_, value_;
};

class TPin : public TInterfacedObject<IPin> {
public:
  TPin(std::string name, std::string designator, std::string owner, int32_t part, int32_t x, int32_t y)
      : name_(std::move(name)),
        designator_(std::move(designator)),
        owner_(std::move(owner)),
        part_(part),
        x_(x),
        y_(y) {}
  HRESULT GetName(WideString& n) override { return Put(name_, n); }
  HRESULT GetPinDesignator(WideString& d) override { return Put(designator_, d); }
  HRESULT GetOwnerDesignator(WideString& d) override { return Put(owner_, d); }
  // These are the coordinates PinEnd worked out, the point where the pin connects, and not the
  // location stored in the sheet.
  HRESULT GetLocation(int32_t& x, int32_t& y) override {
    x = x_;
    y = y_;
    return S_OK;
  }
  HRESULT GetNetName(WideString& n) override {
    n.clear();  // compiled pins carry no net name of their own
    return S_OK;
  }
  HRESULT GetNet(INet** out) override;
  HRESULT GetOwnerPartId(int32_t& part) override {
    part = part_;
    return S_OK;
  }
  int32_t X() const { return x_; }
  int32_t Y() const { return y_; }
  TNet* Net = nullptr;  // owned by the document, which outlives its pins' use

private:
  std::string name_, designator_, owner_;
  int32_t part_, x_, y_;
};

class TNet : public TInterfacedObject<INet> {
public:
  explicit TNet(int32_t number) : number_(number) {}
  HRESULT GetNetNumber(int32_t& n) override {
    n = number_;
    return S_OK;
  }
  HRESULT GetPinCount(int32_t& c) override {
    c = int32_t(Pins.size());
    return S_OK;
  }
  HRESULT GetPin(int32_t i, IPin** out) override { return ItemOf(Pins, i, out); }
  HRESULT GetNamedObjectCount(int32_t list, int32_t& c) override {
    // A list number outside 0 to 3 counts as empty here, while GetNamedObjectText fails for it.
    c = list >= 0 && list < 4 ? int32_t(Named[size_t(list)].size()) : 0;
    return S_OK;
  }
  HRESULT GetNamedObjectText(int32_t list, int32_t i, WideString& t) override {
    if (list < 0 || list >= 4 || i < 0 || size_t(i) >= Named[size_t(list)].size()) return E_FAIL;
    return Put(Named[size_t(list)][size_t(i)], t);
  }
  std::vector<TIntf<TPin>> Pins;
  // Indexed by the numbers NamedList returns. One text is added for each named object, so a name
  // placed twice on a net appears twice.
  std::array<std::vector<std::string>, 4> Named;

private:
  int32_t number_;
};

// Defined down here because turning a TNet pointer into an INet needs the complete class. Net
// stays null for a pin of a part that is not shown.
HRESULT TPin::GetNet(INet** out) { return ReturnIntf<INet>(Net, out); }

class TNetlistComponent;
class TImplementation : public TInterfacedObject<IComponentImplementation> {
public:
  TImplementation(TSchObjectData& source, IComponent* owner, std::string folder)
      : data_(source), owner_(owner), folder_(std::move(folder)) {}
  HRESULT GetModelName(WideString& n) override { return Put(data_.Field("ModelName"), n); }
  HRESULT GetModelType(WideString& t) override { return Put(data_.Field("ModelType"), t); }
  HRESULT GetIsCurrent(bool& c) override {
    c = SameText(data_.Field("IsCurrent"), "True");
    return S_OK;
  }
  HRESULT GetPortMap(WideString& m) override { return Put(data_.Field("PortMap"), m); }
  HRESULT GetOwner(IComponent** out) override { return ReturnIntf(owner_, out); }
  HRESULT GetParameterCount(int32_t& c) override {
    c = int32_t(Parameters.size());
    return S_OK;
  }
  HRESULT GetParameter(int32_t i, IParameter** out) override { return ItemOf(Parameters, i, out); }
  // The link's location beside the sheet; else a file of the model's name and kind there.
  HRESULT GetDatafileLocation(int32_t link, const WideString& modelName, const WideString& kind,
                              WideString& location) override {
    // Link 0 reads the field DatafileLink0Location. When that is empty, model name OPA and kind
    // MDL give OPA.mdl; a path without a leading slash is taken from the sheet's folder. A file
    // that does not exist yields an empty location and still S_OK, so the caller has to test the
    // text.
    std::string linked = data_.Field("DatafileLink" + std::to_string(link) + "Location");
    std::string file = !linked.empty() ? linked : W(modelName) + "." + LowerCase(W(kind));
    std::string full = file[0] == '/' ? file : folder_ + file;
    return Put(FileExists(full) ? full : std::string(), location);
  }
  // The links start as the sheet's; the netlister's changes stay in the compiled project.
  HRESULT GetDatafileLinkCount(int32_t& c) override {
    // No count is stored: links are numbered from 0, and the first one whose three fields are all
    // empty ends the list. With links 0, 1 and 3 filled the count is 2.
    c = 0;
    while (!Link(c, "Entity").empty() || !Link(c, "Location").empty() || !Link(c, "Kind").empty()) ++c;
    return S_OK;
  }
  HRESULT SetDatafileLinkCount(int32_t count) override {
    int32_t now = 0;
    GetDatafileLinkCount(now);
    // Shrinking empties all three fields of the dropped links, since one text left behind would
    // still count. Going from 3 to 1 clears links 1 and 2.
    for (int32_t i = count; i < now; ++i)
      for (const char* part : {"Entity", "Location", "Kind"}) data_.SetField(LinkKey(i, part), "");
    // A new link holds a blank until it is set, so that it counts.
    for (int32_t i = now; i < count; ++i) data_.SetField(LinkKey(i, "Kind"), " ");
    return S_OK;
  }
  HRESULT GetDatafileLink(int32_t i, WideString& entity, WideString& kind) override {
    int32_t c = 0;
    GetDatafileLinkCount(c);
    if (i < 0 || i >= c) return E_FAIL;
    Put(Link(i, "Entity"), entity);
    // Trim takes off the blank that SetDatafileLinkCount puts in a new link, so an unset kind
    // reads as empty.
    return Put(Trim(Link(i, "Kind")), kind);
  }
  HRESULT SetDatafileLink(int32_t i, const WideString& entity, const WideString& kind) override {
    // Only an existing link can be set, so the count has to be raised with SetDatafileLinkCount
    // first. The Location field is left as it was.
    int32_t c = 0;
    GetDatafileLinkCount(c);
    if (i < 0 || i >= c) return E_FAIL;
    data_.SetField(LinkKey(i, "Entity"), W(entity));
    data_.SetField(LinkKey(i, "Kind"), W(kind));
    return S_OK;
  }
  std::vector<TIntf<TParameter>> Parameters;

private:
  static std::string LinkKey(int32_t i, const char* part) { return "DatafileLink" + std::to_string(i) + part; }
  std::string Link(int32_t i, const char* part) const { return data_.Field(LinkKey(i, part)); }
  TSchObjectData data_;  // a copy of the sheet object's fields
  IComponent* owner_;    // the component holds its implementations
  std::string folder_;
};

class TDocument;
class TNetlistComponent : public TInterfacedObject<IComponent> {
public:
  TNetlistComponent(std::string designator, int32_t part, IDocument* document)
      : designator_(std::move(designator)), part_(part), document_(document) {}
  HRESULT GetOwnerDocument(IDocument** out) override { return ReturnIntf(document_, out); }
  HRESULT GetDesignator(WideString& d) override { return Put(designator_, d); }
  HRESULT GetImplementationCount(int32_t& c) override {
    c = int32_t(Implementations.size());
    return S_OK;
  }
  HRESULT GetImplementation(int32_t i, IComponentImplementation** out) override {
    return ItemOf(Implementations, i, out);
  }
  HRESULT GetParameterCount(int32_t& c) override {
    c = int32_t(Parameters.size());
    return S_OK;
  }
  HRESULT GetParameter(int32_t i, IParameter** out) override { return ItemOf(Parameters, i, out); }
  HRESULT GetPinCount(int32_t& c) override {
    c = int32_t(Pins.size());
    return S_OK;
  }
  HRESULT GetPin(int32_t i, IPin** out) override { return ItemOf(Pins, i, out); }
  HRESULT GetCurrentPartId(int32_t& part) override {
    part = part_;
    return S_OK;
  }
  std::vector<TIntf<TImplementation>> Implementations;
  std::vector<TIntf<TParameter>> Parameters;
  std::vector<TIntf<TPin>> Pins;

private:
  std::string designator_;
  int32_t part_;
  IDocument* document_;  // the document holds its components
};

class TDocument : public TInterfacedObject<IDocument> {
public:
  explicit TDocument(std::string file) : file_(std::move(file)) {}
  HRESULT GetFileName(WideString& f) override { return Put(file_, f); }
  HRESULT GetComponentCount(int32_t& c) override {
    c = int32_t(Components.size());
    return S_OK;
  }
  HRESULT GetComponent(int32_t i, IComponent** out) override { return ItemOf(Components, i, out); }
  HRESULT GetNetCount(int32_t& c) override {
    c = int32_t(Nets.size());
    return S_OK;
  }
  HRESULT GetNet(int32_t i, INet** out) override { return ItemOf(Nets, i, out); }
  HRESULT AddViolation(int32_t kind, const WideString& text) override {
    // The violation goes to the shared message panel and is not kept in the document; its kind
    // travels as the message's image index.
    return Workspace().Messages().AddMessage(u"[Error]", text, u"Compiler", Utf8ToWide(file_), u"", u"", kind, 0, 0, 0);
  }
  std::vector<TIntf<TNetlistComponent>> Components;
  std::vector<TIntf<TNet>> Nets;

private:
  std::string file_;
};

std::string ParameterText(ISch_BasicContainer* p, const char* key) {
  auto* d = SchData(p);
  return d ? d->Field(key) : std::string();
}

// The point where a pin connects: its length away from its location.
void PinEnd(const TSchObjectData& pin, int32_t& x, int32_t& y) {
  x = pin.IntField("X");
  y = pin.IntField("Y");
  int32_t length = pin.IntField("Length");
  // Values other than 1, 2 and 3 extend toward greater x. A pin at (100, 200) of length 30
  // connects at (130, 200) for 0, (100, 230) for 1, (70, 200) for 2 and (100, 170) for 3.
  switch (pin.IntField("Orientation")) {
    case 1: y += length; break;
    case 2: x -= length; break;
    case 3: y -= length; break;
    default: x += length; break;
  }
}

// Both ends count as on the wire. From (0, 0) to (100, 0), the point (40, 0) matches and (40, 10)
// does not. A slanted wire matches at its two ends only.
bool OnWire(const TSchObjectData& wire, int32_t x, int32_t y) {
  int32_t x1 = wire.IntField("X1"), y1 = wire.IntField("Y1"), x2 = wire.IntField("X2"), y2 = wire.IntField("Y2");
  if (x1 == x2) return x == x1 && y >= std::min(y1, y2) && y <= std::max(y1, y2);
  if (y1 == y2) return y == y1 && x >= std::min(x1, x2) && x <= std::max(x1, x2);
  return (x == x1 && y == y1) || (x == x2 && y == y2);
}

// Disjoint sets over indices: an element that is its own parent stands for its set. Find shortens
// the path it walks, and joining two elements of one set changes nothing. After three Adds,
// Join(0, 2) sets parent[0] to 2, so Find gives 2 for both.
struct TUnion {
  std::vector<size_t> parent;
  size_t Add() {
    parent.push_back(parent.size());
    return parent.size() - 1;
  }
  size_t Find(size_t i) { return parent[i] == i ? i : parent[i] = Find(parent[i]); }
  void Join(size_t a, size_t b) { parent[Find(a)] = Find(b); }
};

// The -1 doubles as the test for "not a named object" when the sheet's children are sorted.
int32_t NamedList(int32_t kind) {
  switch (kind) {
    case eNetLabel: return nlNetLabels;
    case ePowerObject: return nlPowerObjects;
    case ePort: return nlPorts;
    case eSheetEntry: return nlSheetEntries;
    default: return -1;
  }
}
}  // namespace

TIntf<IDocument> CompileSchematicDocument(const std::string& path) {
  auto sheet = ReadSchDocument(path);
  // A sheet that gives no object yields a null document, which TProject::Compiled leaves out.
  if (!sheet) return {};
  TIntf<TDocument> doc(new TDocument(path));
  const std::string folder = ExtractFilePath(path);
  struct TPoint {
    int32_t x, y;
    TPin* pin;          // null for a named object's point
    int32_t list = -1;  // the named object's list
    std::string text;
  };
  // The plain pin pointers in here stay valid because each such pin is also held by its component,
  // which the document holds.
  std::vector<TPoint> points;
  // These point into objects of the sheet, so sheet has to live until the wires have been matched
  // below.
  std::vector<TSchObjectData*> wires;
  int32_t count = 0;
  sheet->GetChildCount(count);
  for (int32_t i = 0; i < count; ++i) {
    TIntf<ISch_BasicContainer> child;
    sheet->GetChild(i, child.Put());
    int32_t kind = 0;
    child->GetObjectId(kind);
    auto* data = SchData(child.Get());
    if (kind == eWire) wires.push_back(data);
    else if (NamedList(kind) >= 0)
      points.push_back({data->IntField("X"), data->IntField("Y"), nullptr, NamedList(kind), data->Field("Text")});
    if (kind != eSchComponent) continue;
    // A sheet written before parts were kept shows part 1, and pins of no part belong to every part.
    const int32_t shown = std::max(data->IntField("CurrentPartId"), 1);
    TIntf<TNetlistComponent> component(new TNetlistComponent(data->Field("Designator"), shown, doc.Get()));
    std::vector<TIntf<TPin>> otherParts;
    for (auto& part : data->Children()) {
      int32_t k = 0;
      part->GetObjectId(k);
      auto* pd = SchData(part.Get());
      if (k == eParameter) component->Parameters.emplace_back(new TParameter(pd->Field("Name"), pd->Field("Text")));
      else if (k == ePin) {
        int32_t x = 0, y = 0;
        PinEnd(*pd, x, y);
        // With part 2 shown, pins of owner 0 or 2 get a connection point, while a pin of owner 1
        // is set aside and stays without a net.
        const int32_t owner = pd->IntField("OwnerPartId");
        TIntf<TPin> pin(new TPin(pd->Field("Name"), pd->Field("Designator"), data->Field("Designator"), owner, x, y));
        // The other parts' pins are not drawn on the sheet, so they connect to nothing;
        // they come last, so that a lookup by designator finds the placed pin.
        if (owner != 0 && owner != shown) {
          otherParts.push_back(pin);
          continue;
        }
        component->Pins.push_back(pin);
        points.push_back({x, y, pin.Get(), -1, ""});
      } else if (k == eImplementation) {
        TIntf<TImplementation> impl(new TImplementation(*pd, component.Get(), folder));
        for (auto& p : pd->Children())
          impl->Parameters.emplace_back(new TParameter(ParameterText(p.Get(), "Name"), ParameterText(p.Get(), "Text")));
        component->Implementations.push_back(impl);
      }
    }
    component->Pins.insert(component->Pins.end(), otherParts.begin(), otherParts.end());
    doc->Components.push_back(component);
  }
  // Points are joined where they coincide or lie on one wire.
  TUnion sets;
  // One set element for each point, so a point's index is also its index in sets.
  for (size_t i = 0; i < points.size(); ++i) sets.Add();
  // Points at the same coordinates connect without a wire, for instance two pin ends that touch.
  for (size_t i = 0; i < points.size(); ++i)
    for (size_t j = i + 1; j < points.size(); ++j)
      if (points[i].x == points[j].x && points[i].y == points[j].y) sets.Join(i, j);
  for (auto* wire : wires) {
    // SIZE_MAX means no point found yet. The first point on the wire becomes the anchor: with
    // points 0, 3 and 5 on it, 3 and 5 join 0. A point lying on two wires merges the groups of
    // both.
    size_t first = SIZE_MAX;
    for (size_t i = 0; i < points.size(); ++i)
      if (OnWire(*wire, points[i].x, points[i].y)) first == SIZE_MAX ? void(first = i) : sets.Join(i, first);
  }
  // Nets are made only after the last join, because a join can change which index stands for a
  // group. The plain pointers hold while doc->Nets grows, since the nets themselves do not move.
  std::map<size_t, TNet*> nets;
  for (size_t i = 0; i < points.size(); ++i) {
    // A new key starts as null, and net refers to the map's slot, so the assignment below records
    // the net for the group's later points. If points 0 and 2 are joined and 1 is alone, 0 and 2
    // share net 1 and point 1 gets net 2. A pin that touches nothing still gets a net of its own.
    TNet*& net = nets[sets.Find(i)];
    if (!net) {
      doc->Nets.emplace_back(new TNet(int32_t(doc->Nets.size() + 1)));
      net = doc->Nets.back().Get();
    }
    if (points[i].pin) {
      net->Pins.emplace_back(points[i].pin);
      points[i].pin->Net = net;
    } else net->Named[size_t(points[i].list)].push_back(points[i].text);
  }
  return TIntf<IDocument>(doc.Get());
}
