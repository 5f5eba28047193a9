/*
 * Reads the compiled project through the host's interfaces: parameters, the current SIM
 * implementation, SPICE designators, model file locations, pins and net names. Most searches go
 * through FindByIndex, which walks a count-and-get pair of methods and returns the first match.
 * Lookups on a component usually find its SIM implementation first, and those on an implementation
 * reach the component through OwnerOf. GetSchPinNetName goes from a schematic pin to the project
 * pin at the same spot and takes its name from GetNetItemName.
 */
#include "ProjectLookups.h"
#include <functional>
#include "ClientHolder.h"
#include "ParameterData.h"
#include "SchPinList.h"
#include "SimLookups.h"
#include "SpiceText.h"
#include "ServerText.h"

namespace {
using server_text::Text;

// Works for any owner that offers a count method and a get method, passed as member pointers. A
// nil owner gives an empty result, and an empty item is skipped before match sees it, so the match
// functions may use their pointer unchecked. The walk stops at the first match, so host order
// decides between duplicates.
template <class Owner, class Item>
TIntf<Item> FindByIndex(Owner* owner, HRESULT (Owner::*count)(int32_t&), HRESULT (Owner::*get)(int32_t, Item**),
                        const std::function<bool(Item*)>& match) {
  int32_t n = 0;
  if (!owner) return {};
  CheckHost((owner->*count)(n), "count");
  for (int32_t i = 0; i < n; ++i) {
    TIntf<Item> item;
    CheckHost((owner->*get)(i, item.Put()), "item");
    if (item && match(item.Get())) return item;
  }
  return {};
}

bool ParameterNamed(IParameter* p, const std::string& name) {
  return SameText(Text([&](WideString& w) { return p->GetName(w); }, "GetName"), name);
}

TIntf<IComponent> OwnerOf(IComponentImplementation* implementation) {
  TIntf<IComponent> owner;
  if (implementation) CheckHost(implementation->GetOwner(owner.Put()), "GetOwner");
  return owner;
}

std::string DesignatorOf(IComponent* component) {
  return component ? Text([&](WideString& w) { return component->GetDesignator(w); }, "GetDesignator") : "";
}

// The project pin stands for the schematic pin: name and designator alike,
// and its connection point one length away along the orientation.
bool Matches(IPin* project, const std::string& name, const std::string& designator, int32_t x, int32_t y,
             int32_t length, int32_t orientation) {
  if (!SameText(Text([&](WideString& w) { return project->GetName(w); }, "GetName"), name) ||
      !SameText(Text([&](WideString& w) { return project->GetPinDesignator(w); }, "GetPinDesignator"), designator))
    return false;
  // The length and orientation are the schematic pin's, while the location moved is the project
  // pin's. With length 20, a project pin at (100, 50) becomes (80, 50) for orientation 0, (100,
  // 30) for 1, (120, 50) for 2 and (100, 70) for 3. The result must equal x and y exactly, with no
  // tolerance.
  int32_t px = 0, py = 0;
  CheckHost(project->GetLocation(px, py), "GetLocation");
  switch (orientation) {
    case 1: py -= length; break;
    case 2: px += length; break;
    case 3: py += length; break;
    default: px -= length; break;
  }
  return px == x && py == y;
}
}  // namespace

TIntf<IParameter> FindImplementationParameter(IComponentImplementation* implementation, const std::string& name) {
  return FindByIndex<IComponentImplementation, IParameter>(implementation, &IComponentImplementation::GetParameterCount,
                                                           &IComponentImplementation::GetParameter,
                                                           [&](IParameter* p) { return ParameterNamed(p, name); });
}

std::string GetImplementationParameterValue(IComponentImplementation* implementation, const std::string& name) {
  auto p = FindImplementationParameter(implementation, name);
  return p ? Text([&](WideString& w) { return p->GetValue(w); }, "GetValue") : std::string();
}

// Three names are answered without any search, whatever the implementation holds. For the others
// its own parameters are tried first, and the component's only if those fail.
bool ImplementationHasParameter(IComponentImplementation* implementation, const std::string& name) {
  if (!implementation) return false;
  if (SameText(name, "Designator") || SameText(name, "MODEL") || SameText(name, "MODELLOCATION")) return true;
  if (FindImplementationParameter(implementation, name)) return true;
  auto owner = OwnerOf(implementation);
  return bool(FindByIndex<IComponent, IParameter>(owner.Get(), &IComponent::GetParameterCount,
                                                  &IComponent::GetParameter,
                                                  [&](IParameter* p) { return ParameterNamed(p, name); }));
}

std::string GetImplementationDeviceFunction(IComponentImplementation* i) {
  return GetImplementationParameterValue(i, "DeviceFunction");
}

// The current flag is tested first, so the model type is read only for current implementations. A
// current one of another type is passed over and the walk goes on.
TIntf<IComponentImplementation> FindCurrentSimImplementation(IComponent* component) {
  return FindByIndex<IComponent, IComponentImplementation>(
      component, &IComponent::GetImplementationCount, &IComponent::GetImplementation, [](IComponentImplementation* i) {
        bool current = false;
        CheckHost(i->GetIsCurrent(current), "GetIsCurrent");
        return current && SameText(Text([&](WideString& w) { return i->GetModelType(w); }, "GetModelType"), "SIM");
      });
}

std::string GetComponentSpicePrefix(IComponentImplementation* i) {
  return GetImplementationParameterValue(i, "Spice Prefix");
}
std::string GetComponentCurrentSpicePrefix(IComponent* c) {
  // The temporary holder lives until the whole expression ends, so the raw pointer stays valid
  // during the call. Without a current SIM implementation the pointer is nil and the prefix comes
  // out empty.
  return GetComponentSpicePrefix(FindCurrentSimImplementation(c).Get());
}
std::string GetImplementationNetlistTemplate(IComponentImplementation* i) {
  return DecodeNetlistText(GetImplementationParameterValue(i, "Netlist"));
}

void GetComponentSpiceDesignator(IComponent* component, std::string& error, std::string& designator) {
  designator = SpiceDesignator(GetComponentCurrentSpicePrefix(component), DesignatorOf(component), error);
}
// For callers that want just the text: the error is dropped here.
std::string GetComponentSpiceDesignatorText(IComponent* component) {
  std::string error, designator;
  GetComponentSpiceDesignator(component, error, designator);
  return designator;
}
// Uses the prefix of the implementation given, even when it is not the current one, unlike
// GetComponentSpiceDesignator, which looks up the current SIM implementation.
void GetImplementationSpiceDesignator(IComponentImplementation* implementation, std::string& error,
                                      std::string& designator) {
  designator =
      SpiceDesignator(GetComponentSpicePrefix(implementation), DesignatorOf(OwnerOf(implementation).Get()), error);
}

std::string GetModelFileLocation(IComponentImplementation* implementation, const std::string& kind) {
  if (!implementation) return {};
  std::string model = Text([&](WideString& w) { return implementation->GetModelName(w); }, "GetModelName");
  // The model's name decides the kind here. TReaderKestraLib puts "SIMetrix_" before names from
  // "LB" files, so such a name asked for with kind "MDL" is still looked up as "LB".
  bool library = StartsText("SIMetrix_", model) || StartsText("SIMPLIS_", model);
  return Text(
      [&](WideString& w) {
        return implementation->GetDatafileLocation(0, Utf8ToWide(model), Utf8ToWide(library ? "LB" : kind), w);
      },
      "GetDatafileLocation");
}

bool IsImplementationPartExcluded(IComponentImplementation* implementation, int part) {
  // Part numbers of 0 or below are never excluded, and the parameter is not even read for them.
  return part > 0 && IsPartListed(GetImplementationParameterValue(implementation, "Excluded Parts"), part);
}

TIntf<IPin> FindPinByDesignator(IComponent* component, const std::string& designator) {
  return FindByIndex<IComponent, IPin>(component, &IComponent::GetPinCount, &IComponent::GetPin, [&](IPin* p) {
    return SameText(Text([&](WideString& w) { return p->GetPinDesignator(w); }, "GetPinDesignator"), designator);
  });
}

// Finds the component's pin wired to the model pin pinId. A parameter list, when given, supplies
// the port map in place of the implementation's own, so values held in the list take effect.
TIntf<IPin> FindProjectPinByPortMap(IComponentImplementation* implementation, const std::string& pinId,
                                    const TParameterDataList* parameters) {
  if (!implementation) return {};
  std::string map = parameters ? GetParameterValueText(*parameters, "Port Map")
                               : Text([&](WideString& w) { return implementation->GetPortMap(w); }, "GetPortMap");
  auto owner = OwnerOf(implementation);
  TIntf<IPin> pin;
  // The walk goes on past a pair whose schematic pin the component lacks.
  while (!pin) {
    std::string designator = GetPortMapDesignator(map, pinId);
    if (designator.empty()) break;
    pin = FindPinByDesignator(owner.Get(), designator);
    // Each turn drops the text up to the end of the front pair, whichever pair gave the
    // designator, so the map shrinks and the loop must end. The comma left in front does no harm,
    // as the next search starts at "(". With no "(" left, the search for ")" starts at npos, finds
    // nothing and ends the walk.
    size_t close = map.find(')', map.find('('));
    if (close == std::string::npos) break;
    map.erase(0, close + 1);
  }
  return pin;
}

// Tries the sources in a fixed order: the pin's own net name, net labels, power objects, ports, a
// name built from the net's first pin, sheet entries, and last the net number. Changing the order
// would change the names given to nets that have several of these.
std::string GetNetItemName(IPin* item) {
  if (!item) return {};
  std::string own = Text([&](WideString& w) { return item->GetNetName(w); }, "GetNetName");
  if (!own.empty()) return own;
  TIntf<INet> net;
  CheckHost(item->GetNet(net.Put()), "GetNet");
  // A pin without a net is named by its bare designator.
  if (!net) return Text([&](WideString& w) { return item->GetPinDesignator(w); }, "GetPinDesignator");
  // Gives the first text of one of the net's object lists, or an empty string when the list has
  // none, so the caller can move on to the next list.
  auto named = [&](int32_t list) {
    int32_t n = 0;
    CheckHost(net->GetNamedObjectCount(list, n), "GetNamedObjectCount");
    return n > 0 ? Text([&](WideString& w) { return net->GetNamedObjectText(list, 0, w); }, "GetNamedObjectText")
                 : std::string();
  };
  for (int32_t list : {nlNetLabels, nlPowerObjects, nlPorts})
    if (std::string text = named(list); !text.empty()) return text;
  int32_t pins = 0;
  CheckHost(net->GetPinCount(pins), "GetPinCount");
  if (pins > 0) {
    TIntf<IPin> first;
    CheckHost(net->GetPin(0, first.Put()), "GetPin");
    std::string owner = Text([&](WideString& w) { return first->GetOwnerDesignator(w); }, "GetOwnerDesignator");
    std::string own = Text([&](WideString& w) { return first->GetPinDesignator(w); }, "GetPinDesignator");
    // Owner "U1" with pin "3" gives "NetU1_3"; an empty pin designator leaves "NetU1". The name
    // rests on which pin the host lists first.
    std::string text = "Net";
    text += owner;
    if (!own.empty()) text.append("_").append(own);
    return text;
  }
  // Reached only for a net without pins, since the branch above returns.
  if (std::string text = named(nlSheetEntries); !text.empty()) return text;
  int32_t number = 0;
  CheckHost(net->GetNetNumber(number), "GetNetNumber");
  std::string digits = std::to_string(number);
  std::string text = "N";
  // Pads to four digits: 7 gives "N0007" and 12345 gives "N12345". The size test is needed because
  // the subtraction is unsigned and would wrap to a huge count for longer numbers.
  text.append(digits.size() < 4 ? 4 - digits.size() : 0, '0').append(digits);
  return text;
}

void GetSchPinNetName(ISch_Pin* pin, bool& hasNet, std::string& name) {
  hasNet = true;
  name.clear();
  if (!pin) return;
  const std::string pinName = Text([&](WideString& w) { return pin->GetName(w); }, "GetName");
  const std::string designator = Text([&](WideString& w) { return pin->GetDesignator(w); }, "GetDesignator");
  std::string sheet;
  WideString path;
  // A failure is accepted here, unlike in the calls below. The sheet then stays empty and findIn
  // does not filter by file name.
  if (Succeeded(pin->GetOwnerDocumentPath(path))) sheet = WideToUtf8(path);
  int32_t x = 0, y = 0, length = 0, orientation = 0;
  CheckHost(pin->GetLocation(x, y), "GetLocation");
  CheckHost(pin->GetLength(length), "GetLength");
  CheckHost(pin->GetOrientation(orientation), "GetOrientation");

  // Searches one document net by net, so a pin that belongs to no net is not found and ends up
  // with the "<designator>" answer.
  auto findIn = [&](IDocument* doc) -> TIntf<IPin> {
    if (!doc) return {};
    // A like pin at the same place on another sheet is not this one.
    if (!sheet.empty() && Text([&](WideString& w) { return doc->GetFileName(w); }, "GetFileName") != sheet) return {};
    int32_t nets = 0;
    CheckHost(doc->GetNetCount(nets), "GetNetCount");
    for (int32_t n = 0; n < nets; ++n) {
      TIntf<INet> net;
      CheckHost(doc->GetNet(n, net.Put()), "GetNet");
      auto found = FindByIndex<INet, IPin>(net.Get(), &INet::GetPinCount, &INet::GetPin, [&](IPin* p) {
        return Matches(p, pinName, designator, x, y, length, orientation);
      });
      if (found) return found;
    }
    return {};
  };
  TIntf<IPin> found;
  TIntf<IWorkspace> workspace;
  GetWorkspaceInterface(workspace);
  TIntf<IProject> project;
  if (workspace) CheckHost(workspace->GetFocusedProject(project.Put()), "GetFocusedProject");
  if (project) {
    TIntf<IDocument> top;
    CheckHost(project->GetTopLevelDocument(top.Put()), "GetTopLevelDocument");
    // A top level document, when there is one, is the only one searched. Otherwise the logical
    // documents are tried, and the physical ones only if those hold no match.
    if (top) found = findIn(top.Get());
    else {
      using TCount = HRESULT (IProject::*)(int32_t&);
      using TGet = HRESULT (IProject::*)(int32_t, IDocument**);
      // The two lists differ only in their methods, so pairs of member pointers let one loop serve
      // both, in this order.
      const std::pair<TCount, TGet> lists[] = {{&IProject::GetLogicalDocumentCount, &IProject::GetLogicalDocument},
                                               {&IProject::GetPhysicalDocumentCount, &IProject::GetPhysicalDocument}};
      for (auto& [count, get] : lists) {
        int32_t n = 0;
        CheckHost((project.Get()->*count)(n), "document count");
        for (int32_t i = 0; i < n && !found; ++i) {
          TIntf<IDocument> doc;
          CheckHost((project.Get()->*get)(i, doc.Put()), "document");
          found = findIn(doc.Get());
        }
        if (found) break;
      }
    }
  }
  if (found) {
    name = GetNetItemName(found.Get());
    return;
  }
  name.assign(1, '<');
  name += designator;
  name += '>';
  hasNet = false;
}
