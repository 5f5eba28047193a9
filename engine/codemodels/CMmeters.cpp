// The capacitance and inductance the meters see on the node of their input:
// the elements with a terminal on it and those behind a 0 V dc source from
// it, the way an ammeter source is put in series.
#include <string>

#include "CM.h"
#include "DeviceKit.h"
#include "DevicePellar.h"
#include "Device_CAP.h"
#include "Device_IND.h"
#include "Device_VSRC.h"
#include "ModelCards.h"
#include "TAbstractSimulation.h"
#include "TCodeModelRunInfo.h"

namespace {
struct TNodeWalk {
  const char* type;
  const char* missing;
};
const TNodeWalk kCapacitors{"Capacitor", "ERROR - Capacitor type not supported in this binary"};
const TNodeWalk kInductors{"Inductor", "ERROR - Inductor type not supported in this binary"};
const char* const kVsourceMissing = "ERROR - Vsource type not supported in this binary";

// The type's number, or -1 after the empty line and the message.
int32_t TypeOrReport(TAbstractCircuit* circuit, const char* type, const char* missing) {
  const int32_t index = FindDeviceType(type);
  if (index < 0 && circuit && circuit->GetSimulation()) {
    circuit->GetSimulation()->WriteErrorLine("", false);
    circuit->GetSimulation()->WriteErrorLine(missing, false);
  }
  return index;
}

// start combined with the value of every element of the walk's type found;
// 0 when a type is missing.
template <class Instance, class Value, class Combine>
double WalkInputNode(const TNodeWalk& walk, double start, Value value, Combine combine) {
  TCodeModelRunInfo& context = CodeModelRunInfo();
  TAbstractCircuit* circuit = context.Circuit;
  auto* instance = dynamic_cast<TPellarDeviceInstance*>(context.Instance);
  if (!circuit || !instance || instance->GetConnections().empty() || instance->GetConnections()[0].port.empty())
    return 0.0;
  const int32_t node = instance->GetConnections()[0].port[0].smp.posNode;
  const int32_t type = TypeOrReport(circuit, walk.type, walk.missing);
  if (type < 0) return 0.0;
  double result = start;
  auto onNode = [&](int32_t n) {
    devkit::ForEachInstance<Instance>(circuit->GetModelList(type), [&](TAbstractDeviceModel*, Instance* element) {
      if (element->GetNode1() == n || element->GetNode2() == n) result = combine(result, value(element));
      return 0;
    });
  };
  onNode(node);
  const int32_t sources = TypeOrReport(circuit, "Vsource", kVsourceMissing);
  if (sources < 0) return 0.0;
  devkit::ForEachInstance<TVSRCinstance>(
      circuit->GetModelList(sources), [&](TAbstractDeviceModel*, TVSRCinstance* source) {
        if (source->GetFunctionType() != 0 || !source->GetDc() || source->GetDc()->AsReal() != 0.0) return 0;
        if (source->GetNode1() == node) onNode(source->GetNode2());
        else if (source->GetNode2() == node) onNode(source->GetNode1());
        return 0;
      });
  return result;
}
}  // namespace

double cm_node_capacitance() {
  return WalkInputNode<TCapBaseInstance>(
      kCapacitors, 0.0, [](TCapBaseInstance* c) { return c->GetCapacitance() ? c->GetCapacitance()->AsReal() : 0.0; },
      [](double sum, double c) { return sum + c; });
}

double cm_node_inductance() {
  return WalkInputNode<TINDinstance>(
      kInductors, 1e12, [](TINDinstance* l) { return l->GetInductance() ? l->GetInductance()->AsReal() : 0.0; },
      [](double total, double l) { return 1.0 / (1.0 / l + 1.0 / total); });
}
