/*
 * Holds the fixed data from which a wizard makes a schematic component and its SIM implementation:
 * netlist template, parameter names, port map, pins and drawing, one entry per module. Small
 * builder functions turn short argument lists into pins and primitives, so that the table reads as
 * a drawing list. The table is filled on first use and never changes afterwards; FindWizardSymbol
 * is the one way in from outside and hands out pointers into it.
 */
#include "FormWizardSymbols.h"

#include "SysUtils.h"

namespace {

using K = TWizardPrimitiveKind;
// Windows colours keep red in the lowest byte and blue in the third: 191 is 0x0000BF, a dark red,
// and 16711680 is 0xFF0000, blue. Read as RRGGBB the two would swap.
constexpr int32_t kBlack = 0, kNearBlack = 3, kDarkRed = 191, kGrey = 8421504, kLightGrey = 12632256, kBlue = 16711680;
constexpr int32_t kLeft = 2, kBottom = 3;

// The braces fill TWizardPrimitive by position: kind, points, border, area colour, fill. A field
// inserted into the middle of the struct would silently shift the values in these builders.
TWizardPrimitive Outline(TSchPoint a, TSchPoint b, int32_t border) { return {K::Rectangle, {a, b}, border, 0, 0}; }
TWizardPrimitive Filled(TSchPoint a, TSchPoint b, int32_t colour) { return {K::Rectangle, {a, b}, colour, colour, 1}; }
// The switches' body: border and area, without the two further settings.
TWizardPrimitive SwitchBody() {
  // The corners run from the larger X and Y to the smaller, while the table's Outline and Filled
  // calls run the other way, so a corner's place in Points does not tell which corner it is.
  return {K::Rectangle, {{3000000, -500000}, {0, -3500000}}, kNearBlack, kLightGrey, TWizardPrimitive::kNoFillSettings};
}
// No style (-1) and style 0 are different values: the capacitor's lines pass 0 explicitly, and
// dropping it as redundant would change their entry.
TWizardPrimitive Line(TSchPoint a, TSchPoint b, int32_t width, int32_t colour,
                      int32_t style = TWizardPrimitive::kNoLineStyle) {
  return {K::Line, {a, b}, colour, 0, 0, width, style};
}
TWizardPrimitive Ellipse(TSchPoint centre, int32_t rx, int32_t ry, int32_t colour) {
  // The radii travel as a second point, which is a size and not a position; moving a symbol must
  // shift only the first.
  return {K::Ellipse, {centre, {rx, ry}}, colour};
}
TWizardPrimitive Polyline(std::vector<TSchPoint> points, int32_t first, int32_t colour) {
  // The zeros and kNoLineStyle only fill the fields before PolylineSetting, so that the last value
  // lands there.
  return {K::Polyline, std::move(points), colour, 0, 0, 0, TWizardPrimitive::kNoLineStyle, first};
}

TWizardPrimitive Polygon(TSchPoint location, std::vector<TSchPoint> vertices, int32_t colour, int32_t solid,
                         int32_t transparent) {
  // The location goes in front, so there is one point more than there are vertices: the diode's
  // three vertices give four points.
  vertices.insert(vertices.begin(), location);
  // Fill stays 0 although an area colour is set; for a polygon that choice is carried by
  // PolygonSolid.
  TWizardPrimitive p{K::Polygon, std::move(vertices), colour, colour};
  p.PolygonSolid = solid;
  p.PolygonTransparent = transparent;
  return p;
}

// The switches' contacts, shared by both.
std::vector<TWizardPrimitive> SwitchContacts() {
  // The pieces meet by arithmetic: the lower circle's centre is at Y -2500000 with radius 100000,
  // so the blade ends on its edge at -2400000 and the lead on the opposite edge at -2600000.
  // Moving a circle means moving both.
  return {Line({1600000, -1700000}, {2000000, -2400000}, 0, kBlack),
          Ellipse({2000000, -1500000}, 100000, 100000, kBlack), Ellipse({2000000, -2500000}, 100000, 100000, kBlack),
          Polyline({{3000000, -1000000}, {2000000, -1000000}, {2000000, -1400000}}, 0, kBlack),
          Polyline({{3000000, -3000000}, {2000000, -3000000}, {2000000, -2600000}}, 0, kBlack)};
}

std::vector<TWizardPin> SwitchPins() {
  // The N2 pins sit where the leads of SwitchContacts start, at X 3000000, and the N1 pins on the
  // body's other edge at X 0; pins and drawing must move together.
  return {{"N1+", "1", {0, -1000000}, 1000000, kLeft},
          {"N1-", "2", {0, -3000000}, 1000000, kLeft},
          {"N2+", "3", {3000000, -1000000}, 1000000, kDefaultOrientation},
          {"N2-", "4", {3000000, -3000000}, 1000000, kDefaultOrientation}};
}

std::vector<TWizardPrimitive> Join(std::vector<TWizardPrimitive> a, const std::vector<TWizardPrimitive>& b) {
  // Order is kept, so the switch body stays the first primitive and the shared contacts the last.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<TWizardSymbol>& WizardSymbols() {
  // Each name in the further parameters also occurs in its entry's netlist template, sometimes in
  // other letter case, so a rename has to touch both. SPICE's S line names the switched nodes
  // before the controlling ones, hence %3 %4 ahead of %1 %2. Its W line senses current through a
  // named voltage source, so that template first writes a 0V source between %1 and %2.
  static const std::vector<TWizardSymbol> symbols = {
      {"Sallow",
       "Transmission Line",
       "Lossy",
       "O",
       "@DESIGNATOR %1 %2 %3 %4 @MODEL",
       {},
       "(1:1),(2:2),(3:3),(4:4)",
       "Lossy Transmission Line model created by wizard",
       {{"N1+", "1", {0, -1000000}, 2000000, kLeft},
        {"N1-", "2", {0, -3000000}, 2000000, kLeft},
        {"N2+", "3", {15000000, -1000000}, 2000000, kDefaultOrientation},
        {"N2-", "4", {15000000, -3000000}, 2000000, kDefaultOrientation}},
       {Outline({0, -1700000}, {800000, -300000}, kDarkRed),
        Outline({14200000, -1700000}, {15000000, -300000}, kDarkRed), Filled({700000, -2000000}, {1700000, 0}, kGrey),
        Filled({13300000, -2000000}, {14300000, 0}, kGrey), Outline({1700000, -2400000}, {13300000, 400000}, kBlue),
        Line({0, -3000000}, {800000, -1900000}, 1, kGrey), Line({14200000, -1900000}, {15000000, -3000000}, 1, kGrey),
        Line({2000000, -1000000}, {13000000, -1000000}, 2, kBlack, 1)}},
      {"Fennic",
       "Switch",
       "Voltage-Controlled",
       "S",
       "@DESIGNATOR %3 %4 %1 %2 @MODEL &\"Initial Condition\" ",
       {"Initial Condition"},
       "(1:1),(2:2),(3:3),(4:4)",
       "Voltage-Controlled Switch model created by wizard",
       SwitchPins(),
       Join({SwitchBody(), Line({500000, -800000}, {500000, -1200000}, 0, kBlack),
             Line({300000, -1000000}, {700000, -1000000}, 0, kBlack),
             Line({300000, -3000000}, {700000, -3000000}, 0, kBlack)},
            SwitchContacts())},
      {"Gorrel",
       "Switch",
       "Current-Controlled",
       "W",
       "V@DESIGNATOR %1 %2 0V \\n@DESIGNATOR %3 %4 V@DESIGNATOR @MODEL &\"Initial Condition\" ",
       {"Initial Condition"},
       "(1:1),(2:2),(3:3),(4:4)",
       "Current-Controlled Switch model created by wizard",
       SwitchPins(),
       Join({SwitchBody(), Polyline({{0, -1000000}, {500000, -1000000}, {500000, -3000000}, {0, -3000000}}, 0, kBlack),
             Line({500000, -2500000}, {800000, -2100000}, 0, kBlack),
             Line({500000, -2500000}, {200000, -2100000}, 0, kBlack)},
            SwitchContacts())},
      {"Kibble",
       "General",
       "Capacitor(Semiconductor)",
       "C",
       "@DESIGNATOR %1 %2 @VALUE @MODEL ?LENGTH|L=@LENGTH| ?WIDTH|W=@WIDTH| ?\"INITIAL VOLTAGE\"|IC=@\"INITIAL "
       "VOLTAGE\"|",
       {"Value", "Length", "Width", "Initial Voltage"},
       "(1:1),(2:2)",
       "Capacitor model created by wizard",
       {{"1", "1", {0, -1000000}, 1000000, kLeft}, {"2", "2", {1000000, -1000000}, 1000000, kDefaultOrientation}},
       {Line({0, -1000000}, {300000, -1000000}, 1, kBlue, 0), Line({300000, -200000}, {300000, -1800000}, 1, kBlue, 0),
        Line({700000, -200000}, {700000, -1800000}, 1, kBlue, 0),
        Line({700000, -1000000}, {1000000, -1000000}, 1, kBlue, 0)}},
      {"Lantry",
       "General",
       "Resistor(Semiconductor)",
       "R",
       "@DESIGNATOR %1 %2 &VALUE @MODEL ?LENGTH|L=@LENGTH| ?WIDTH|W=@WIDTH| ?TEMPERATURE|TEMP=@TEMPERATURE|",
       {"Value", "Length", "Width", "Temperature"},
       "(1:1),(2:2)",
       "Resistor model created by wizard",
       {{"1", "1", {0, -1000000}, 1000000, kLeft}, {"2", "2", {3000000, -1000000}, 1000000, kDefaultOrientation}},
       {Polyline({{0, -1000000},
                  {300000, -1000000},
                  {500000, -700000},
                  {900000, -1300000},
                  {1300000, -700000},
                  {1700000, -1300000},
                  {2100000, -700000},
                  {2500000, -1300000},
                  {2700000, -1000000},
                  {3000000, -1000000}},
                 1, kBlue)}},
      {"Pobble",
       "Transmission Line",
       "Uniform Distributed RC",
       "U",
       "@DESIGNATOR %1 %2 %3 @MODEL L=@LENGTH ?\"NO. SEGMENTS\"|N=@\"NO. SEGMENTS\"|",
       {"Length", "No. Segments"},
       "(1:1),(2:2),(3:3)",
       "Uniform Distributed RC Transmission Line model created by wizard",
       {{"N1", "1", {0, -1000000}, 2000000, kLeft},
        {"C1", "2", {7000000, -2000000}, 2000000, kBottom},
        {"N2", "3", {15000000, -1000000}, 2000000, kDefaultOrientation}},
       {Outline({0, -1700000}, {15000000, -400000}, kDarkRed), Line({0, -2000000}, {15000000, -2000000}, 1, kBlue)}},
      {"Merrow",
       "General",
       "Diode",
       "D",
       "@DESIGNATOR %1 %2 @MODEL &\"AREA FACTOR\" &\"STARTING CONDITION\" ?\"INITIAL VOLTAGE\"|IC=@\"INITIAL "
       "VOLTAGE\"| ?TEMPERATURE|TEMP=@TEMPERATURE|",
       {"Area Factor", "Starting Condition", "Initial Voltage", "Temperature"},
       "(1:1),(2:2)",
       "Diode model created by wizard",
       {{"A", "1", {0, -1000000}, 2000000, kLeft}, {"K", "2", {1000000, -1000000}, 2000000, kDefaultOrientation}},
       {Line({1000000, 0}, {1000000, -2000000}, 1, kBlue, 0),
        Polygon({0, 0}, {{0, -2000000}, {1000000, -1000000}, {0, 0}}, kBlue, 1, 1)}},
  };
  return symbols;
}

}  // namespace

const TWizardSymbol* FindWizardSymbol(const std::string& module) {
  // A plain scan is enough for a handful of entries. The pointer stays valid after the call
  // because the table is static and never resized.
  for (const TWizardSymbol& s : WizardSymbols())
    if (SameText(s.Module, module)) return &s;
  return nullptr;
}
