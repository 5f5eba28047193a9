#pragma once
// What each wizard built from a symbol table (the six form wizards and the
// diode wizard) hands to the schematic library: the SIM implementation
// (kind, subkind, netlist template, prefix, further parameters, port map, the
// default description) and the new component's pins and symbol, one entry
// each. Coordinates are the host's schematic units; colours Windows colours.
#include <cstdint>
#include <string>
#include <vector>

struct TSchPoint {
  int32_t X, Y;
};

struct TWizardPin {
  const char* Name;
  const char* Designator;
  TSchPoint Location;
  int32_t Length;
  int32_t Orientation;  // kDefaultOrientation: the host's own
};
constexpr int32_t kDefaultOrientation = -1;

enum class TWizardPrimitiveKind { Rectangle, Line, Ellipse, Polyline, Polygon };

// One symbol primitive. Points: a rectangle's two corners, a line's two ends,
// an ellipse's centre then its two radii as (x, y), a polyline's vertices, a
// polygon's location then its vertices.
struct TWizardPrimitive {
  TWizardPrimitiveKind Kind;
  std::vector<TSchPoint> Points;
  int32_t Colour;
  int32_t AreaColour = 0;
  // Rectangles: kNoFillSettings (the switches'), 0 outline, 1 filled.
  int32_t Fill = 0;
  int32_t LineWidth = 0;
  int32_t LineStyle = kNoLineStyle;
  int32_t PolylineSetting = 0;  // the polyline's first setting
  // A polygon's two further settings: filled, then drawn transparent.
  int32_t PolygonSolid = 0, PolygonTransparent = 0;
  static constexpr int32_t kNoFillSettings = -1, kNoLineStyle = -1;
};

struct TWizardSymbol {
  const char* Module;
  const char* Kind;
  const char* SubKind;
  const char* SpicePrefix;
  const char* Netlist;
  std::vector<const char*> FurtherParameters;  // made with empty text
  const char* PortMap;                         // of a new component
  const char* DefaultDescription;
  std::vector<TWizardPin> Pins;
  std::vector<TWizardPrimitive> Primitives;
};

// nullptr for another module name (case ignored).
const TWizardSymbol* FindWizardSymbol(const std::string& module);
