/*
 * Builds a transistor for a schematic library along two paths that meet in AddBjtSimModel, which
 * turns a pin map and the model's details into a simulation implementation. The creating path
 * draws pins, lines and an arrow from constant tables and uses a fixed pin map, since it assigns
 * the designators itself. The linking path works the map out from the pins of a component that
 * already exists.
 */
#include "AddBjtToSchLib.h"

#include "LinkModelToCurrentComponent.h"
#include "PinMaps.h"
#include "SchLibAccess.h"

namespace {

// 0xFF0000: blue is the highest of the three bytes, red the lowest.
constexpr int32_t kBlue = 16711680;

// Apart from letter case, the parameter names in here are those AddBjtSimModel sets, so a name
// changed here must be changed there too.
const char* const kBjtNetlist =
    "@DESIGNATOR %1 %2 %3 @MODEL &\"AREA FACTOR\" &\"STARTING CONDITION\" ?\"INITIAL B-E VOLTAGE\"|IC=@\"INITIAL "
    "B-E VOLTAGE\", @\"INITIAL C-E VOLTAGE\"| ?TEMPERATURE|TEMP=@TEMPERATURE|";

struct TBjtPin {
  const char* Name;
  const char* Designator;
  int32_t X, Y, Orientation;
};
// The designators follow the model's pin order, collector 1, base 2, emitter 3, and the fixed map
// in CreateBjtComponent relies on that.
const TBjtPin kBjtPins[] = {{"B", "2", 0, -1000000, 2}, {"C", "1", 1000000, 0, 1}, {"E", "3", 1000000, -2000000, 3}};
constexpr int32_t kBjtPinLength = 2000000;

struct TBjtLine {
  int32_t X1, Y1, X2, Y2;
};
// The upright bar at x = 0, the collector stroke starting at the collector pin's location, and the
// emitter stroke ending at the emitter pin's. A pin that moves needs its stroke moved as well.
const TBjtLine kBjtLines[] = {{0, -100000, 0, -1900000}, {1000000, 0, 0, -700000}, {0, -1300000, 1000000, -2000000}};
// The first vertex is the tip. It coincides with the emitter pin's location, so the arrow points
// outwards along the emitter stroke.
const int32_t kBjtArrow[][2] = {{1000000, -2000000}, {700000, -1500000}, {400000, -1900000}};

// Collector, base, emitter: the model's pins 1, 2 and 3; further pins go to the emitter.
const std::vector<TPinRole>& BjtPinRoles() {
  static const std::vector<TPinRole> roles = {{1, {"Collector", "C"}, {"*Collector*", "C*"}},
                                              {2, {"Base", "B"}, {"*Base*", "B*"}},
                                              {3, {"Emitter", "E"}, {"*Emitter*", "E*"}}};
  return roles;
}

}  // namespace

// The last argument is the model pin for pins without a role. With E, B, C on designators 1, 2, 3
// and a fourth pin, the map is "(3:1),(2:2),(1:3),(4:3)".
std::string BuildBjtPinMap(const std::vector<TComponentPin>& pins) { return BuildPinMap(pins, BjtPinRoles(), "3"); }

void BuildBjtPinMap(ISch_Component* component, std::string& portMap) {
  portMap = BuildBjtPinMap(ComponentPins(*component));
}

TIntf<ISch_Implementation> AddBjtSimModel(const std::string& portMap, const std::string& modelName,
                                          const std::string& description, const std::string& filePath) {
  return NewSimImplementation({{"Kind", "Transistor"},
                               {"SubKind", "BJT"},
                               {"Netlist", kBjtNetlist},
                               {"Spice Prefix", "Q"},
                               {"Area Factor", ""},
                               {"Starting Condition", ""},
                               {"Initial B-E Voltage", ""},
                               {"Initial C-E Voltage", ""},
                               {"Temperature", ""}},
                              portMap, modelName, description.empty() ? "BJT model created by wizard" : description,
                              filePath);
}

bool CreateBjtComponent(const std::string& modelName, const std::string& description, const std::string& filePath) {
  TIntf<ISch_ServerInterface> server;
  TIntf<ISch_Lib> library = CurrentSchLibrary(server);
  if (!library) return false;
  auto component = NewSchObject<ISch_Component>(server.Get(), eSchComponent);
  if (!component) return false;
  std::vector<TIntf<ISch_Pin>> pins;
  if (!NewSchObjects(server.Get(), ePin, std::size(kBjtPins), pins)) return false;
  std::vector<TIntf<ISch_Line>> lines;
  if (!NewSchObjects(server.Get(), eLine, std::size(kBjtLines), lines)) return false;
  auto arrow = NewSchObject<ISch_Polygon>(server.Get(), ePolygon);
  if (!arrow) return false;

  // The drawing objects all exist by now, so the early returns above leave before any edit has
  // begun. Being declared after library, the bracket is destroyed while that reference is still
  // held.
  TSchLibEditBracket bracket(library.Get());
  int32_t part = 1, mode = 0;
  SetNewComponentHead(component.Get(), modelName, u"Q?", u"Custom BJT", part, mode);
  // Part and display mode are set before the object joins the component. Both are captured by
  // reference, so the values used are those standing after SetNewComponentHead.
  auto place = [&](ISch_GraphicalObject* object) {
    CheckHost(object->SetOwnerPartId(part), "SetOwnerPartId");
    CheckHost(object->SetOwnerPartDisplayMode(mode), "SetOwnerPartDisplayMode");
    CheckHost(component->AddChild(object), "AddChild");
  };
  for (size_t i = 0; i < pins.size(); ++i) {
    ISch_Pin* pin = pins[i].Get();
    // The vector was requested with the table's size, so one index serves both; the lines below
    // work the same way.
    const TBjtPin& p = kBjtPins[i];
    CheckHost(pin->SetName(Utf8ToWide(p.Name)), "SetName");
    CheckHost(pin->SetSymbolInner(0), "SetSymbolInner");
    CheckHost(pin->SetDesignator(Utf8ToWide(p.Designator)), "SetDesignator");
    CheckHost(pin->SetSymbolOuter(0), "SetSymbolOuter");
    CheckHost(pin->SetElectrical(4), "SetElectrical");
    CheckHost(pin->SetLength(kBjtPinLength), "SetLength");
    CheckHost(pin->SetLocation(p.X, p.Y), "SetLocation");
    CheckHost(pin->SetOrientation(p.Orientation), "SetOrientation");
    place(pin);
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    ISch_Line* line = lines[i].Get();
    const TBjtLine& l = kBjtLines[i];
    CheckHost(line->SetLocation(l.X1, l.Y1), "SetLocation");
    CheckHost(line->SetCorner(l.X2, l.Y2), "SetCorner");
    CheckHost(line->SetLineWidth(1), "SetLineWidth");
    CheckHost(line->SetLineStyle(0), "SetLineStyle");
    CheckHost(line->SetColor(kBlue), "SetColor");
    place(line);
  }
  CheckHost(arrow->SetLocation(kBjtArrow[0][0], kBjtArrow[0][1]), "SetLocation");
  // The count comes first, so that vertices 0 to 2 exist when they are set.
  CheckHost(arrow->SetVerticesCount(int32_t(std::size(kBjtArrow))), "SetVerticesCount");
  for (size_t i = 0; i < std::size(kBjtArrow); ++i)
    CheckHost(arrow->SetVertex(int32_t(i), kBjtArrow[i][0], kBjtArrow[i][1]), "SetVertex");
  // The arrow is filled, hiding what lies below it.
  CheckHost(arrow->SetIsSolid(true), "SetIsSolid");
  CheckHost(arrow->SetTransparent(false), "SetTransparent");
  CheckHost(arrow->SetColor(kBlue), "SetColor");
  CheckHost(arrow->SetAreaColor(kBlue), "SetAreaColor");
  place(arrow.Get());

  // No search by name is needed: the pins drawn above already carry the model's own pin numbers.
  auto implementation = AddBjtSimModel("(1:1),(2:2),(3:3)", modelName, description, filePath);
  return AddNewComponentToLibrary(library.Get(), component.Get(), bracket, implementation);
}

bool LinkBjtToCurrentComponent(const std::string& modelName, const std::string& description,
                               const std::string& filePath) {
  // The first callback derives the map from the component's pins, the second builds the
  // implementation from a map. The second refers to this function's arguments, so it must not
  // outlive the call.
  return LinkModelToCurrentComponent(
      [](ISch_Component& component) {
        std::string map;
        BuildBjtPinMap(&component, map);
        return map;
      },
      [&](const std::string& portMap) { return AddBjtSimModel(portMap, modelName, description, filePath); });
}
