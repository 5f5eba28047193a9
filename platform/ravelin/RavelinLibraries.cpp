/*
 * Serves model types from a fixed table and reads an integrated library as text on each call.
 * Components parses the library's list, Models asks the schematic server for one component's
 * implementations, and the public methods index into those fresh lists. Nothing is cached between
 * calls, so an index holds only while the library file stays unchanged. An index out of range
 * gives E_FAIL with emptied outputs, while a model file that is not found gives S_FALSE.
 */
#include "RavelinLibraries.h"
#include <fstream>
#include "SysUtils.h"

namespace {
std::string W(const WideString& s) { return WideToUtf8(s); }

struct TTypeName {
  const char *name, *description;
};
constexpr TTypeName kModelTypes[] = {
    {"SIM", "Simulation"}, {"PCBLIB", "Footprint"}, {"SI", "Signal Integrity"}, {"PCB3DLIB", "PCB3D"}};

class TModelType : public TInterfacedObject<IModelType> {
public:
  explicit TModelType(const TTypeName& t) : type_(t) {}
  HRESULT GetName(WideString& n) override {
    n = Utf8ToWide(type_.name);
    return S_OK;
  }
  HRESULT GetDescription(WideString& d) override {
    d = Utf8ToWide(type_.description);
    return S_OK;
  }

private:
  TTypeName type_;
};

// Backslashes become slashes before the path is joined to the folder of file: beside
// /d/lib.IntLib, "sub\x.SchLib" gives /d/sub/x.SchLib. An empty path stays empty, so a missing
// link does not turn into the folder itself.
std::string ResolveBeside(const std::string& file, const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  return ExpandFileName(ExtractFilePath(file) + p);
}

// On success item points into list, so the caller must keep the list in a variable for as long as
// it uses the item.
template <class T>
HRESULT Item(const std::vector<T>& list, int32_t index, const T*& item) {
  item = index >= 0 && size_t(index) < list.size() ? &list[size_t(index)] : nullptr;
  return item ? S_OK : E_FAIL;
}
}  // namespace

// Names match in any letter case. An unknown name passes null to ReturnIntf, so the caller gets no
// type object.
HRESULT TModelTypeManager::FindModelType(const WideString& name, IModelType** out) {
  for (auto& t : kModelTypes)
    if (SameText(t.name, W(name))) return ReturnIntf<IModelType>(TIntf<IModelType>(new TModelType(t)).Get(), out);
  return ReturnIntf<IModelType>(nullptr, out);
}

std::vector<TLibraryManager::TEntry> TLibraryManager::Components(const std::string& library) const {
  std::vector<TEntry> list;
  std::ifstream is(library);
  for (std::string line; std::getline(is, line);) {
    line = Trim(line);
    if (!StartsText("Component=", line)) continue;
    // 10 is the length of "Component=". "Component=sub\x.SchLib|RES" leaves "sub\x.SchLib|RES",
    // which the bar at position 12 splits into library and reference.
    std::string value = line.substr(10);
    size_t bar = value.find('|');
    // Skipped lines take no index: positions count well-formed components, not lines of the file.
    if (bar == std::string::npos) continue;
    list.push_back({ResolveBeside(library, Trim(value.substr(0, bar))), Trim(value.substr(bar + 1))});
  }
  return list;
}

// An empty result can mean no client, no schematic server, a component that would not load, or one
// without models of this type; callers cannot tell these apart.
std::vector<TLibraryManager::TModel> TLibraryManager::Models(const TEntry& entry, const std::string& type) const {
  std::vector<TModel> models;
  TIntf<IServerModule> module;
  if (!client_ || !Succeeded(client_->GetServerModuleByName(u"SCH", module.Put())) || !module) return models;
  auto sch = module.As<ISch_ServerInterface>();
  TIntf<ISch_Component> component;
  if (!sch ||
      !Succeeded(sch->LoadLibraryComponent(Utf8ToWide(entry.schLib), Utf8ToWide(entry.libRef), component.Put())))
    return models;
  int32_t count = 0;
  component->GetChildCount(count);
  for (int32_t i = 0; i < count; ++i) {
    TIntf<ISch_BasicContainer> child;
    component->GetChild(i, child.Put());
    auto impl = child.As<ISch_Implementation>();
    WideString modelType, name, e, location, k;
    // Children that are not implementations come back null from As and are passed over here.
    if (!impl || !Succeeded(impl->GetModelType(modelType)) || !SameText(W(modelType), type)) continue;
    impl->GetModelName(name);
    // A model without a readable link is still listed, with an empty location, so it counts in
    // GetModelCount while LocateModelFile skips its link.
    if (!Succeeded(impl->GetDatafileLink(0, e, location, k))) location.clear();
    models.push_back({W(name), ResolveBeside(entry.schLib, W(location))});
  }
  return models;
}

// A library that cannot be opened yields no lines, so it reports 0 components with S_OK.
HRESULT TLibraryManager::GetComponentCount(const WideString& library, int32_t& count) {
  count = int32_t(Components(W(library)).size());
  return S_OK;
}

HRESULT TLibraryManager::GetComponentName(const WideString& library, int32_t index, WideString& name) {
  auto list = Components(W(library));
  const TEntry* e = nullptr;
  HRESULT r = Item(list, index, e);
  name = e ? Utf8ToWide(e->libRef) : WideString();
  return r;
}

HRESULT TLibraryManager::GetComponentSource(const WideString& library, int32_t index, WideString& schLib,
                                            WideString& libRef) {
  auto list = Components(W(library));
  const TEntry* e = nullptr;
  HRESULT r = Item(list, index, e);
  schLib = e ? Utf8ToWide(e->schLib) : WideString();
  libRef = e ? Utf8ToWide(e->libRef) : WideString();
  return r;
}

HRESULT TLibraryManager::GetModelCount(const WideString& library, int32_t index, const WideString& type,
                                       int32_t& count) {
  auto list = Components(W(library));
  const TEntry* e = nullptr;
  HRESULT r = Item(list, index, e);
  count = e ? int32_t(Models(*e, W(type)).size()) : 0;
  return r;
}

HRESULT TLibraryManager::GetModelName(const WideString& library, int32_t index, const WideString& type, int32_t model,
                                      WideString& name) {
  name.clear();
  auto list = Components(W(library));
  const TEntry* e = nullptr;
  if (!Succeeded(Item(list, index, e))) return E_FAIL;
  auto models = Models(*e, W(type));
  const TModel* m = nullptr;
  // The name was cleared on entry, so a bad component index and a bad model index both leave it
  // empty.
  HRESULT r = Item(models, model, m);
  if (m) name = Utf8ToWide(m->name);
  return r;
}

HRESULT TLibraryManager::LocateModelFile(const WideString& library, const WideString& modelName, const WideString& kind,
                                         WideString& location) {
  location.clear();
  const std::string lib = W(library), model = W(modelName);
  // The component's own link first, then a file named after the model beside the library.
  for (auto& entry : Components(lib))
    for (auto& m : Models(entry, "SIM"))
      if (SameText(m.name, model) && !m.location.empty() && FileExists(m.location)) {
        location = Utf8ToWide(m.location);
        return S_OK;
      }
  // The name comes from library content: it must not lead out of the library's folder.
  if (model.find_first_of("/\\") != std::string::npos || model.find("..") != std::string::npos) return S_FALSE;
  // The library path is made absolute first, so a bare file name still has a folder. /d/lib.IntLib
  // with q1 and MDL gives /d/q1.mdl.
  std::string beside = ExtractFilePath(ExpandFileName(lib)) + model + "." + LowerCase(W(kind));
  if (!FileExists(beside)) return S_FALSE;
  location = Utf8ToWide(beside);
  return S_OK;
}
