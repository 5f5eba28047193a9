/*
 * Draws a wizard's symbol table as a new schematic library component, or links its model to the
 * component already current. For a new component, the component, pins and primitives are made and
 * tested before the edit bracket opens, so an early refusal leaves the library as it was. They are
 * then filled from the table, added as children and passed on with the model implementation. Both
 * routes build that implementation in one function and differ in where the port map comes from.
 */
#include "AddModelToSchLib.h"

#include <vector>

#include "LinkModelToCurrentComponent.h"
#include "SchLibAccess.h"

namespace {

// Fills a pin before it becomes a child of the component. A failing host call raises, so the
// result is true whenever the function returns.
bool AddModelSetPin(ISch_Pin* pin, const TWizardPin& p, int32_t part, int32_t mode) {
  CheckHost(pin->SetName(Utf8ToWide(p.Name)), "SetName");
  CheckHost(pin->SetSymbolInner(0), "SetSymbolInner");
  CheckHost(pin->SetDesignator(Utf8ToWide(p.Designator)), "SetDesignator");
  CheckHost(pin->SetSymbolOuter(0), "SetSymbolOuter");
  CheckHost(pin->SetElectrical(4), "SetElectrical");
  CheckHost(pin->SetLength(p.Length), "SetLength");
  CheckHost(pin->SetLocation(p.Location.X, p.Location.Y), "SetLocation");
  // A table entry with the default orientation sends nothing and leaves the new pin as the host
  // made it.
  if (p.Orientation != kDefaultOrientation) CheckHost(pin->SetOrientation(p.Orientation), "SetOrientation");
  CheckHost(pin->SetOwnerPartId(part), "SetOwnerPartId");
  CheckHost(pin->SetOwnerPartDisplayMode(mode), "SetOwnerPartDisplayMode");
  return true;
}

// Points mean different things by kind. The first is the location for every kind, and the second
// is the far corner of a rectangle or line but the two radii of an ellipse. The table must
// therefore hold at least one point, and two for those three kinds. The casts rely on the object
// having been made for the same kind.
void AddModelSetPrimitive(ISch_GraphicalObject* object, const TWizardPrimitive& p) {
  using K = TWizardPrimitiveKind;
  const TSchPoint first = p.Points.front();
  CheckHost(object->SetLocation(first.X, first.Y), "SetLocation");
  CheckHost(object->SetColor(p.Colour), "SetColor");
  switch (p.Kind) {
    case K::Rectangle: {
      auto* rectangle = static_cast<ISch_Rectangle*>(object);
      CheckHost(rectangle->SetCorner(p.Points[1].X, p.Points[1].Y), "SetCorner");
      // Colour 0 together with fill 0 sends no area colour, so the host's own stays; any other
      // fill value sends even colour 0.
      if (p.AreaColour || p.Fill != 0) CheckHost(object->SetAreaColor(p.AreaColour), "SetAreaColor");
      // Fill 0 gives transparent and not solid, fill 1 solid and not transparent, and other values
      // neither. The marker value leaves both host settings alone.
      if (p.Fill != TWizardPrimitive::kNoFillSettings) {
        CheckHost(object->SetTransparent(p.Fill == 0), "SetTransparent");
        CheckHost(object->SetIsSolid(p.Fill == 1), "SetIsSolid");
      }
      break;
    }
    case K::Line:
      CheckHost(static_cast<ISch_Line*>(object)->SetCorner(p.Points[1].X, p.Points[1].Y), "SetCorner");
      CheckHost(object->SetLineWidth(p.LineWidth), "SetLineWidth");
      if (p.LineStyle != TWizardPrimitive::kNoLineStyle) CheckHost(object->SetLineStyle(p.LineStyle), "SetLineStyle");
      break;
    case K::Ellipse: {
      auto* ellipse = static_cast<ISch_Ellipse*>(object);
      // Here the second point is a pair of sizes, not a position: (10, 5) gives radius 10 and
      // secondary radius 5.
      CheckHost(ellipse->SetRadius(p.Points[1].X), "SetRadius");
      CheckHost(ellipse->SetSecondaryRadius(p.Points[1].Y), "SetSecondaryRadius");
      CheckHost(object->SetIsSolid(false), "SetIsSolid");
      CheckHost(object->SetTransparent(false), "SetTransparent");
      break;
    }
    case K::Polyline: {
      auto* polyline = static_cast<ISch_Polyline*>(object);
      // The count goes first because the vertices are then set by index. The first point serves as
      // both location and vertex 0.
      CheckHost(polyline->SetVerticesCount(int32_t(p.Points.size())), "SetVerticesCount");
      for (size_t i = 0; i < p.Points.size(); ++i)
        CheckHost(polyline->SetVertex(int32_t(i), p.Points[i].X, p.Points[i].Y), "SetVertex");
      CheckHost(object->SetLineWidth(p.PolylineSetting), "SetLineWidth");
      CheckHost(object->SetLineStyle(0), "SetLineStyle");
      break;
    }
    case K::Polygon: {
      auto* polygon = static_cast<ISch_Polygon*>(object);
      CheckHost(object->SetIsSolid(p.PolygonSolid != 0), "SetIsSolid");
      CheckHost(object->SetTransparent(p.PolygonTransparent != 0), "SetTransparent");
      CheckHost(object->SetAreaColor(p.AreaColour), "SetAreaColor");
      // Unlike a polyline, a polygon uses its first point only as location. Five points give four
      // vertices, with point 1 stored as vertex 0.
      CheckHost(polygon->SetVerticesCount(int32_t(p.Points.size() - 1)), "SetVerticesCount");
      for (size_t i = 1; i < p.Points.size(); ++i)
        CheckHost(polygon->SetVertex(int32_t(i - 1), p.Points[i].X, p.Points[i].Y), "SetVertex");
      break;
    }
  }
}

// The primitive's object, asked for its own interface and held by the one
// all primitives share.
template <class T>
TIntf<ISch_GraphicalObject> AddModelNewGraphic(ISch_ServerInterface* server, int32_t kind) {
  TIntf<T> typed = NewSchObject<T>(server, kind);
  return TIntf<ISch_GraphicalObject>(typed.Get());
}
TIntf<ISch_GraphicalObject> AddModelNewPrimitive(ISch_ServerInterface* server, TWizardPrimitiveKind kind) {
  using K = TWizardPrimitiveKind;
  switch (kind) {
    case K::Rectangle: return AddModelNewGraphic<ISch_Rectangle>(server, eRectangle);
    case K::Line: return AddModelNewGraphic<ISch_Line>(server, eLine);
    case K::Ellipse: return AddModelNewGraphic<ISch_Ellipse>(server, eEllipse);
    case K::Polyline: return AddModelNewGraphic<ISch_Polyline>(server, ePolyline);
    case K::Polygon: return AddModelNewGraphic<ISch_Polygon>(server, ePolygon);
  }
  // Reached only by a kind outside the cases above; the empty result makes the caller stop before
  // it edits the library.
  return {};
}

}  // namespace

TIntf<ISch_Implementation> AddModelImplementation(const TWizardSymbol& symbol, const std::string& portMap,
                                                  const std::string& modelName, const std::string& description,
                                                  const std::string& filePath) {
  std::vector<std::pair<std::string, std::string>> values = {{"Kind", symbol.Kind},
                                                             {"SubKind", symbol.SubKind},
                                                             {"Netlist", symbol.Netlist},
                                                             {"Spice Prefix", symbol.SpicePrefix}};
  // These parameters are added by name with an empty value, after the four that carry a value from
  // the table.
  for (const char* further : symbol.FurtherParameters) values.emplace_back(further, "");
  // An empty description falls back to the symbol's default text.
  return NewSimImplementation(values, portMap, modelName, description.empty() ? symbol.DefaultDescription : description,
                              filePath);
}

bool CreateComponentWithModel(const TWizardSymbol& symbol, const std::string& componentDescription,
                              const std::string& modelName, const std::string& description,
                              const std::string& filePath) {
  // Filled by the library lookup on the next line and needed afterwards to make the objects.
  TIntf<ISch_ServerInterface> server;
  TIntf<ISch_Lib> library = CurrentSchLibrary(server);
  if (!library) return false;
  auto component = NewSchObject<ISch_Component>(server.Get(), eSchComponent);
  if (!component) return false;
  std::vector<TIntf<ISch_Pin>> pins;
  if (!NewSchObjects(server.Get(), ePin, symbol.Pins.size(), pins)) return false;
  std::vector<TIntf<ISch_GraphicalObject>> primitives;
  for (const TWizardPrimitive& p : symbol.Primitives) {
    primitives.push_back(AddModelNewPrimitive(server.Get(), p.Kind));
    if (!primitives.back()) return false;
  }
  // Opened only after the last test that can return early. Leaving the function by an exception
  // still closes it.
  TSchLibEditBracket bracket(library.Get());
  int32_t part = 1, mode = 0;
  // The designator is the prefix and a question mark, so a prefix of Q gives Q?.
  SetNewComponentHead(component.Get(), modelName, Utf8ToWide(std::string(symbol.SpicePrefix) + "?"),
                      Utf8ToWide(componentDescription), part, mode);
  // Pins and table entries are paired by index, which holds because exactly as many pins were
  // requested as the table lists.
  for (size_t i = 0; i < pins.size(); ++i) {
    AddModelSetPin(pins[i].Get(), symbol.Pins[i], part, mode);
    CheckHost(component->AddChild(pins[i].Get()), "AddChild");
  }
  for (size_t i = 0; i < primitives.size(); ++i) {
    // The primitives were made in table order, so index i gives both the object and the entry of
    // its kind.
    AddModelSetPrimitive(primitives[i].Get(), symbol.Primitives[i]);
    CheckHost(primitives[i]->SetOwnerPartId(part), "SetOwnerPartId");
    CheckHost(primitives[i]->SetOwnerPartDisplayMode(mode), "SetOwnerPartDisplayMode");
    CheckHost(component->AddChild(primitives[i].Get()), "AddChild");
  }
  // The table's own port map fits here because the pins were drawn from the same table.
  auto implementation = AddModelImplementation(symbol, symbol.PortMap, modelName, description, filePath);
  return AddNewComponentToLibrary(library.Get(), component.Get(), bracket, implementation);
}

bool AddModelToCurrentComponent(const TWizardSymbol& symbol, const std::string& modelName,
                                const std::string& description, const std::string& filePath) {
  // The wizard does not know the pins of a component it did not draw.
  return LinkModelToCurrentComponent(nullptr, [&](const std::string& portMap) {
    return AddModelImplementation(symbol, portMap, modelName, description, filePath);
  });
}
