// The extended digital node type: a level with its driving resistance,
// resolved from several drivers like sources with series resistances.
#include <algorithm>
#include <cmath>
#include <vector>

#include "EventNodeTypes.h"
#include "TCodeModelRunInfo.h"
#include "runtime/EngineHeap.h"
#include "UdnNoOps.h"

namespace {
// Holds, compares and merges node values made of a level and a driving resistance. The callbacks
// work on untyped pointers to TXdValue and are gathered in the table kUdnXd. XdigResolve turns the
// drivers into conductances, groups them by equal level and handles one, two or more groups by
// separate rules. Its result carries the two-level mark, which makes XdigCompare look at the
// branch levels and resistances as well.
constexpr double kOpenSide = 1e6;
constexpr double kMinResistance = 1e-10;
constexpr double kMinTransition = 1e-12;

void XdigCreate(void** value) { *value = EngineAlloc(sizeof(TXdValue)); }
void XdigInitialize(void* value) {
  *static_cast<TXdValue*>(value) = TXdValue();
  // Must not be zero, since XdigResolve divides by it; 100 gives a conductance of 0.01.
  static_cast<TXdValue*>(value)->resistance = 100.0;
}
void XdigCopy(const void* from, void* to) { *static_cast<TXdValue*>(to) = *static_cast<const TXdValue*>(from); }

// Levels closer than the digital change tolerance are no change.
void XdigCompare(const void* a, const void* b, int32_t* equal) {
  const TXdValue &x = *static_cast<const TXdValue*>(a), &y = *static_cast<const TXdValue*>(b);
  bool same = std::fabs(x.voltage - y.voltage) <= CodeModelRunInfo().DigitalChangeTolerance &&
              x.resistance == y.resistance && x.twoLevel == y.twoLevel;
  // Both marks are equal here, so the branch fields count for both values or for neither. ttlh,
  // tthl and vth take no part.
  if (same && x.twoLevel) same = x.v0 == y.v0 && x.v1 == y.v1 && x.r0 == y.r0 && x.r1 == y.r1;
  *equal = same;
}

struct TLevelGroup {
  double Level;
  double Conductance;
};

void XdigResolve(int32_t count, void* const* values, void* out) {
  TXdValue& node = *static_cast<TXdValue*>(out);
  double rise = 0.0, fall = 0.0;
  int32_t rises = 0, falls = 0;
  std::vector<TLevelGroup> groups;
  double total = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    const TXdValue& driver = *static_cast<const TXdValue*>(values[i]);
    if (driver.ttlh > 0.0) rise += driver.ttlh, ++rises;
    if (driver.tthl > 0.0) fall += driver.tthl, ++falls;
    const double g = 1.0 / driver.resistance;
    total += g;
    auto group =
        std::find_if(groups.begin(), groups.end(), [&](const TLevelGroup& k) { return k.Level == driver.voltage; });
    if (group == groups.end()) groups.push_back({driver.voltage, g});
    else group->Conductance += g;
  }
  // Without drivers the output value stays as the caller passed it.
  if (groups.empty()) return;
  const std::size_t m = groups.size();
  // Two drivers of 100 at one level give 1 / 0.02 = 50, at two different levels 2 / 0.02 = 100.
  node.resistance = static_cast<double>(m) / total;
  if (m == 1) {
    node.voltage = node.v0 = node.v1 = groups[0].Level;
    for (int32_t i = 0; i < count; ++i) {
      const TXdValue& driver = *static_cast<const TXdValue*>(values[i]);
      if (driver.twoLevel) continue;
      node.v0 = std::min({node.v0, driver.v0, driver.v1});
      node.v1 = std::max({node.v1, driver.v0, driver.v1});
    }
    // The node sits on the side of the range its level is nearer to, a tie counting as low. With a
    // range of 0 to 5, level 0 puts the resistance in r0 and leaves r1 open, level 5 the reverse.
    const bool lowSide = (node.v0 + node.v1) / 2.0 >= node.voltage;
    node.r0 = lowSide ? node.resistance : kOpenSide;
    node.r1 = lowSide ? kOpenSide : node.resistance;
  } else if (m == 2) {
    const TLevelGroup &a = groups[0], &b = groups[1];
    // The mean weighted by conductance: 5 through 100 against 0 through 300 gives 5 * 0.75 = 3.75.
    node.voltage = b.Level + (a.Level - b.Level) * a.Conductance / total;
    const TLevelGroup &high = a.Level > b.Level ? a : b, &low = a.Level > b.Level ? b : a;
    node.v1 = high.Level;
    node.v0 = low.Level;
    node.r1 = 1.0 / high.Conductance;
    node.r0 = 1.0 / low.Conductance;
  } else {
    // Superposition with the lowest group as the reference; the spread is
    // taken against the level relative to it as well.
    auto lowest = std::min_element(groups.begin(), groups.end(),
                                   [](const TLevelGroup& x, const TLevelGroup& y) { return x.Level < y.Level; });
    const double base = lowest->Level;
    double high = base, relative = 0.0;
    for (auto k = groups.begin(); k != groups.end(); ++k) {
      high = std::max(high, k->Level);
      if (k == lowest) continue;
      // A divider of this group against the others in parallel. Levels 0, 2 and 6 through 100 each
      // have rest = 50 and a share of 1/3, so relative is 2/3 + 2 = 2.667.
      const double r = 1.0 / k->Conductance, rest = 1.0 / (total - k->Conductance);
      relative += (k->Level - base) * rest / (r + rest);
    }
    double spread = 0.0;
    for (const TLevelGroup& k : groups) spread += std::fabs(k.Level - base - relative) * k.Conductance;
    // The sum counts the current once entering and once leaving the node, hence the half. In the
    // same example it is 0.0333, so r1 = 3.333 / 0.0333 = 100 and r0 = 80.
    spread /= 2.0;
    node.voltage = base + relative;
    node.v0 = base;
    node.v1 = high;
    node.r1 = (high - node.voltage) / spread;
    node.r0 = (node.voltage - base) / spread;
  }
  node.r0 = std::max(node.r0, kMinResistance);
  node.r1 = std::max(node.r1, kMinResistance);
  node.resistance = std::max(node.resistance, kMinResistance);
  // Where no driver gave a positive time, the value already in the node stays, subject to the
  // floor below.
  if (rises) node.ttlh = rise / rises;
  if (falls) node.tthl = fall / falls;
  node.ttlh = std::max(node.ttlh, kMinTransition);
  node.tthl = std::max(node.tthl, kMinTransition);
  node.vth = (node.v1 + node.v0) / 2.0;
  node.twoLevel = 1;
}

using udn::Nothing;
using udn::Shows;
}  // namespace

const TUdnInfo kUdnXd = {"xd",           "extended digital data",
                         XdigCreate,     Nothing,
                         XdigInitialize, Nothing,
                         XdigCopy,       XdigResolve,
                         XdigCompare,    Shows,
                         Shows,          Shows};
