#pragma once
// The circuit's event-driven data. Without code models it stays empty; the
// event tables, queues and histories join it with the code-model layer.
#include <cstdint>
#include <string>
#include <vector>

class TAbstractDeviceInstance;

// The lists the card parser fills for the event-driven ports.
struct TEvtNodeEntry {
  std::string Name;
  int32_t UdnIndex = 0;
  int32_t Invert = 0;  // an input port reads the node inverted
  int32_t PortCount = 0;
  int32_t OutputCount = 0;
  std::vector<int32_t> Instances;  // event instance indexes of the node's inputs
};
struct TEvtPortEntry {
  int32_t InstanceIndex = 0;
  int32_t NodeIndex = 0;
  std::string NodeName, InstanceName, ConnectionName;
  int32_t PortIndex = 0;
};
struct TEvtOutputEntry {
  int32_t NodeIndex = 0;
  int32_t OutputSubindex = 0;
  int32_t InstanceIndex = 0;
  int32_t PortIndex = 0;
};

struct TEvtCircuitData {
  int32_t InstanceCount = 0;  // 0: no event-driven part
  int32_t HybridCount = 0;
  int32_t NodeCount = 0;
  int32_t OutputCount = 0;
  int32_t PortCount = 0;
  int32_t OpAlternation = 1;  // off with the option "noopalter"
  int32_t MaxEventIterations = 0;
  int32_t MaxOpAlternations = 0;
  std::vector<TAbstractDeviceInstance*> Instances;
  std::vector<TEvtNodeEntry> Nodes;
  std::vector<TEvtPortEntry> Ports;
  std::vector<TEvtOutputEntry> Outputs;
};
