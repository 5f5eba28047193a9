#include "AddBjtToSchLib.h"

#include "Classes.h"
#include "ClientHolder.h"
#include "StringFunctions.h"
#include "SysUtils.h"

namespace {

constexpr int32_t kBlue = 16711680;

const char* const kBjtNetlist =
    "@DESIGNATOR %1 %2 %3 @MODEL &\"AREA FACTOR\" &\"STARTING CONDITION\" ?\"INITIAL B-E VOLTAGE\"|IC=@\"INITIAL "
    "B-E VOLTAGE\", @\"INITIAL C-E VOLTAGE\"| ?TEMPERATURE|TEMP=@TEMPERATURE|";

struct TBjtPin {
  const char* Name;
  const char* Designator;
  int32_t X, Y, Orientation;
};
const TBjtPin kBjtPins[] = {{"B", "2", 0, -1000000, 2}, {"C", "1", 1000000, 0, 1}, {"E", "3", 1000000, -2000000, 3}};
constexpr int32_t kBjtPinLength = 2000000;

struct TBjtLine {
  int32_t X1, Y1, X2, Y2;
};
const TBjtLine kBjtLines[] = {{0, -100000, 0, -1900000}, {1000000, 0, 0, -700000}, {0, -1300000, 1000000, -2000000}};
const int32_t kBjtArrow[][2] = {{1000000, -2000000}, {700000, -1500000}, {400000, -1900000}};

struct TBjtPinPatterns {
  const char* Exact[2];
  const char* Wildcards[2];
};
// Collector, base, emitter: the model's pins 1, 2 and 3.
const TBjtPinPatterns kBjtPinPatterns[] = {{{"Collector", "C"}, {"*Collector*", "C*"}},
                                           {{"Base", "B"}, {"*Base*", "B*"}},
                                           {{"Emitter", "E"}, {"*Emitter*", "E*"}}};

// The host's current schematic library and its server; null without one.
TIntf<ISch_Lib> BjtCurrentLibrary(TIntf<ISch_ServerInterface>& server) {
  server = GetSchServer();
  if (!server) return {};
  TIntf<ISch_Document> document;
  if (!Succeeded(server->GetCurrentSchDocument(document.Put())) || !document) return {};
  return document.As<ISch_Lib>();
}

template <class T>
TIntf<T> BjtNewObject(ISch_ServerInterface* server, int32_t kind) {
  TIntf<ISch_BasicContainer> object;
  CheckHost(server->SchObjectFactory(kind, 0, object.Put()), "SchObjectFactory");
  return object.template As<T>();
}

// The edit bracket, closed on every way out.
class TBjtEditBracket {
public:
  explicit TBjtEditBracket(ISch_Lib* library) : library_(library) { CheckHost(library_->BeginEdit(), "BeginEdit"); }
  ~TBjtEditBracket() {
    if (library_) library_->EndEdit();
  }
  void Close() {
    ISch_Lib* library = library_;
    library_ = nullptr;
    CheckHost(library->EndEdit(), "EndEdit");
  }

private:
  ISch_Lib* library_;
};

}  // namespace

std::string BuildBjtPinMap(const std::vector<std::string>& names, const std::vector<std::string>& designators) {
  TStringList list;
  for (const std::string& n : names) list.Add(n);
  std::string found[3];
  for (int k = 0; k < 3; ++k) {
    int index = -1;
    for (const char* exact : kBjtPinPatterns[k].Exact)
      if (index < 0) index = list.IndexOf(exact);
    for (const char* pattern : kBjtPinPatterns[k].Wildcards)
      if (index < 0) index = FindWildcardIndex(list, pattern);
    if (index < 0) return "";
    found[k] = designators[size_t(index)];
  }
  std::string map = "(" + found[0] + ":1),(" + found[1] + ":2),(" + found[2] + ":3)";
  // Further pins go to the emitter. The designators are compared as text, so
  // one that is not a number never matches and never fails.
  for (size_t i = 1; i <= names.size(); ++i) {
    const std::string number = std::to_string(i);
    if (number != found[0] && number != found[1] && number != found[2]) map += ",(" + number + ":3)";
  }
  return map;
}

void BuildBjtPinMap(ISch_Component* component, std::string& portMap) {
  std::vector<std::string> names, designators;
  int32_t count = 0;
  CheckHost(component->GetChildCount(count), "GetChildCount");
  for (int32_t i = 0; i < count; ++i) {
    TIntf<ISch_BasicContainer> child;
    if (!Succeeded(component->GetChild(i, child.Put())) || !child) continue;
    auto pin = child.As<ISch_Pin>();
    if (!pin) continue;
    WideString name, designator;
    CheckHost(pin->GetName(name), "GetName");
    CheckHost(pin->GetDesignator(designator), "GetDesignator");
    names.push_back(WideToUtf8(name));
    designators.push_back(WideToUtf8(designator));
  }
  portMap = BuildBjtPinMap(names, designators);
}

TIntf<ISch_Implementation> AddBjtSimModel(const std::string& portMap, const std::string& modelName,
                                          const std::string& description, const std::string& filePath) {
  TIntf<ISch_ServerInterface> server;
  if (!BjtCurrentLibrary(server)) return {};
  auto implementation = BjtNewObject<ISch_Implementation>(server.Get(), eImplementation);
  if (!implementation) return {};
  const std::pair<const char*, const char*> values[] = {
      {"Kind", "Transistor"},      {"SubKind", "BJT"},          {"Netlist", kBjtNetlist},
      {"Spice Prefix", "Q"},       {"Area Factor", ""},         {"Starting Condition", ""},
      {"Initial B-E Voltage", ""}, {"Initial C-E Voltage", ""}, {"Temperature", ""}};
  std::vector<TIntf<ISch_Parameter>> parameters;
  for (size_t i = 0; i < std::size(values); ++i) {
    parameters.push_back(BjtNewObject<ISch_Parameter>(server.Get(), eParameter));
    if (!parameters.back()) return {};
  }
  CheckHost(implementation->SetModelName(Utf8ToWide(modelName)), "SetModelName");
  CheckHost(
      implementation->SetDescription(Utf8ToWide(description.empty() ? "BJT model created by wizard" : description)),
      "SetDescription");
  CheckHost(implementation->SetModelType(u"SIM"), "SetModelType");
  CheckHost(implementation->SetPortMap(Utf8ToWide(portMap)), "SetPortMap");
  CheckHost(implementation->AddDatafileLink(Utf8ToWide(modelName), Utf8ToWide(filePath), u"mdl"), "AddDatafileLink");
  CheckHost(implementation->SetDatalinksLocked(true), "SetDatalinksLocked");
  for (size_t i = 0; i < parameters.size(); ++i) {
    ISch_Parameter* p = parameters[i].Get();
    CheckHost(p->SetName(Utf8ToWide(values[i].first)), "SetName");
    CheckHost(p->SetText(Utf8ToWide(values[i].second)), "SetText");
    CheckHost(p->SetParamType(0), "SetParamType");
    CheckHost(p->SetReadOnlyState(0), "SetReadOnlyState");
    CheckHost(implementation->AddChild(p), "AddChild");
  }
  return implementation;
}

bool CreateBjtComponent(const std::string& modelName, const std::string& description, const std::string& filePath) {
  TIntf<ISch_ServerInterface> server;
  TIntf<ISch_Lib> library = BjtCurrentLibrary(server);
  if (!library) return false;
  auto component = BjtNewObject<ISch_Component>(server.Get(), eSchComponent);
  if (!component) return false;
  std::vector<TIntf<ISch_Pin>> pins;
  for (size_t i = 0; i < std::size(kBjtPins); ++i) {
    pins.push_back(BjtNewObject<ISch_Pin>(server.Get(), ePin));
    if (!pins.back()) return false;
  }
  std::vector<TIntf<ISch_Line>> lines;
  for (size_t i = 0; i < std::size(kBjtLines); ++i) {
    lines.push_back(BjtNewObject<ISch_Line>(server.Get(), eLine));
    if (!lines.back()) return false;
  }
  auto arrow = BjtNewObject<ISch_Polygon>(server.Get(), ePolygon);
  if (!arrow) return false;

  TBjtEditBracket bracket(library.Get());
  CheckHost(component->SetPartCount(1), "SetPartCount");
  CheckHost(component->SetDisplayMode(0), "SetDisplayMode");
  CheckHost(component->SetLibReference(Utf8ToWide(modelName)), "SetLibReference");
  CheckHost(component->SetDesignatorText(u"Q?"), "SetDesignatorText");
  CheckHost(component->SetDescription(u"Custom BJT"), "SetDescription");
  int32_t part = 1, mode = 0;
  CheckHost(component->GetCurrentPartId(part), "GetCurrentPartId");
  CheckHost(component->GetDisplayMode(mode), "GetDisplayMode");
  auto place = [&](ISch_GraphicalObject* object) {
    CheckHost(object->SetOwnerPartId(part), "SetOwnerPartId");
    CheckHost(object->SetOwnerPartDisplayMode(mode), "SetOwnerPartDisplayMode");
    CheckHost(component->AddChild(object), "AddChild");
  };
  for (size_t i = 0; i < pins.size(); ++i) {
    ISch_Pin* pin = pins[i].Get();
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
  CheckHost(arrow->SetVerticesCount(int32_t(std::size(kBjtArrow))), "SetVerticesCount");
  for (size_t i = 0; i < std::size(kBjtArrow); ++i)
    CheckHost(arrow->SetVertex(int32_t(i), kBjtArrow[i][0], kBjtArrow[i][1]), "SetVertex");
  // The arrow is filled, hiding what lies below it.
  CheckHost(arrow->SetIsSolid(true), "SetIsSolid");
  CheckHost(arrow->SetTransparent(false), "SetTransparent");
  CheckHost(arrow->SetColor(kBlue), "SetColor");
  CheckHost(arrow->SetAreaColor(kBlue), "SetAreaColor");
  place(arrow.Get());

  auto implementation = AddBjtSimModel("(1:1),(2:2),(3:3)", modelName, description, filePath);
  if (!implementation) return false;
  CheckHost(component->AddChild(implementation.Get()), "AddChild");
  CheckHost(library->AddSchComponent(component.Get()), "AddSchComponent");
  CheckHost(library->SetCurrentSchComponent(component.Get()), "SetCurrentSchComponent");
  bracket.Close();
  TIntf<IServerView> view;
  if (auto client = GetClient(); client && Succeeded(client->GetCurrentView(view.Put())) && view)
    CheckHost(view->Refresh(), "Refresh");
  return true;
}

bool LinkBjtToCurrentComponent(const std::string& modelName, const std::string& description,
                               const std::string& filePath) {
  TIntf<ISch_ServerInterface> server;
  TIntf<ISch_Lib> library = BjtCurrentLibrary(server);
  if (!library) return false;
  TIntf<ISch_Component> component;
  CheckHost(library->GetCurrentSchComponent(component.Put()), "GetCurrentSchComponent");
  if (!component) return false;
  TBjtEditBracket bracket(library.Get());
  std::string portMap;
  BuildBjtPinMap(component.Get(), portMap);
  auto implementation = AddBjtSimModel(portMap, modelName, description, filePath);
  if (!implementation) return false;
  CheckHost(component->AddChild(implementation.Get()), "AddChild");
  bracket.Close();
  return true;
}
