// A stand-in engine for the front end's tests, built as Pellar.so into the
// tests' own program folders. It reads directives from "*#" lines of the deck:
//   *# status N          answer status N (default 14)
//   *# write EXT TEXT    write the file of that extension beside the deck
//   *# progress N        N percent updates of one step out of N
//   *# message KIND TEXT send a message to the workspace's message panel
//   *# chart TITLE       send a chart of three points to the viewer document
// and reports what it was given on status pane 2 ("Pellar_Start <block>").
#include <dlfcn.h>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include "HostWorkspace.h"

#define ENGINE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
using TInit = void (*)(int32_t);
using TUpdate = void (*)(int32_t);
using TVoid = void (*)();
using TText = void (*)(const char*);

struct SimApi {
  TInit init = nullptr;
  TUpdate update = nullptr;
  TVoid finish = nullptr, push = nullptr, pop = nullptr;
  TText state = nullptr;
};
struct EngineState {
  bool running = false;
  bool stop = false;
  SimApi api;
};
EngineState& State() {
  static EngineState s;
  return s;
}

// Looked up by handle only, as the engine does.
void* Loaded(const char* module) {
  void* h = dlopen(module, RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h;
}

bool BindSimApi(SimApi& api) {
  void* kestra = Loaded("Kestra.so");
  if (!kestra) return false;
  api.init = reinterpret_cast<TInit>(dlsym(kestra, "SimAPI_PercentInit"));
  api.update = reinterpret_cast<TUpdate>(dlsym(kestra, "SimAPI_PercentUpdate"));
  api.finish = reinterpret_cast<TVoid>(dlsym(kestra, "SimAPI_PercentFinish"));
  api.push = reinterpret_cast<TVoid>(dlsym(kestra, "SimAPI_StatusBar_PushStatus"));
  api.state = reinterpret_cast<TText>(dlsym(kestra, "SimAPI_StatusBar_SetState"));
  api.pop = reinterpret_cast<TVoid>(dlsym(kestra, "SimAPI_StatusBar_PopStatus"));
  return api.init && api.update && api.finish && api.push && api.state && api.pop;
}

std::string Value(const std::string& block, const std::string& name) {
  std::stringstream ss(block);
  std::string item;
  while (std::getline(ss, item, '|')) {
    size_t eq = item.find('=');
    if (eq != std::string::npos && item.substr(0, eq) == name) return item.substr(eq + 1);
  }
  return {};
}

std::string WithExtension(const std::string& file, const std::string& ext) {
  size_t slash = file.find_last_of('/'), dot = file.find_last_of('.');
  return (dot == std::string::npos || (slash != std::string::npos && dot < slash) ? file : file.substr(0, dot)) + "." +
         ext;
}

void SendMessage(const std::string& kind, const std::string& text, const std::string& deck) {
  void* ws = Loaded("Quaystone.so");
  auto get = ws ? reinterpret_cast<TGetWorkspace>(dlsym(ws, "GetWorkspace")) : nullptr;
  IWorkspace* workspace = nullptr;
  if (!get || get(&workspace) != S_OK || !workspace) return;
  IMessagesManager* messages = nullptr;
  if (workspace->GetMessagesManager(&messages) == S_OK && messages) {
    auto w = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };
    messages->AddMessage(w(kind), w(text), u"Pellar", w(deck), u"Scrivel:ShowSimulatorErrors", u"", 0, 0, 0, 0);
    messages->Release();
  }
  workspace->Release();
}

// The viewer, looked up by handle; the run's data document is already open.
void SendChart(const std::string& title, const std::string& deck) {
  void* v = Loaded("Plotwell.so");
  if (!v) return;
  auto window = reinterpret_cast<int32_t (*)(const char*)>(dlsym(v, "PlotwellAPI_GetWindowHandle"));
  auto chart = reinterpret_cast<int32_t (*)(int32_t, const char*)>(dlsym(v, "PlotwellAPI_NewChart"));
  auto wave =
      reinterpret_cast<int32_t (*)(int32_t, int32_t, const char*, const char*, uint8_t, uint8_t, uint8_t, const char*)>(
          dlsym(v, "PlotwellAPI_NewWaveform"));
  auto point = reinterpret_cast<void (*)(int32_t, int32_t, int32_t, double, double, double, double)>(
      dlsym(v, "PlotwellAPI_NewDataPoint"));
  if (!window || !chart || !wave || !point) return;
  int32_t w = window(WithExtension(deck, "sdf").c_str());
  int32_t c = chart(w, title.c_str());
  int32_t i = wave(w, c, "v(out)", "", 0, 0, 0, "V");
  for (int k = 0; k < 3; ++k) point(w, c, i, k * 1e-3, 0, 1.0 - 1.0 / (k + 1), 0);
}

int32_t Run(const std::string& block) {
  auto& s = State();
  s.api.state(("Pellar_Start " + block).c_str());
  std::string deck = Value(block, "NetlistFilename");
  if (deck.empty()) return 8;
  std::ifstream is(deck);
  if (!is) return 9;
  int32_t status = 14;
  std::string line;
  while (std::getline(is, line)) {
    if (line.rfind("*#", 0) != 0) continue;
    std::stringstream words(line.substr(2));
    std::string directive, arg;
    words >> directive >> arg;
    std::string rest;
    std::getline(words, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    if (directive == "status") status = std::stoi(arg);
    else if (directive == "write") std::ofstream(WithExtension(deck, arg)) << rest << "\n";
    else if (directive == "message") SendMessage(arg, rest, deck);
    else if (directive == "chart") SendChart(arg, deck);
    else if (directive == "progress") {
      int n = std::stoi(arg);
      s.api.push();
      s.api.state("Running");
      s.api.init(n);
      for (int i = 0; i < n && !s.stop; ++i) s.api.update(1);
      s.api.finish();
      s.api.pop();
      if (s.stop) return 13;
    }
  }
  return status;
}
}  // namespace

ENGINE_EXPORT int32_t Pellar_Start(const char* parameters) {
  auto& s = State();
  if (s.running) return 7;
  if (!BindSimApi(s.api)) return 1;
  s.running = true;
  s.stop = false;
  int32_t status = 12;
  try {
    status = Run(parameters ? parameters : "");
  } catch (...) {
    status = 12;
  }
  s.running = false;
  return status;
}

ENGINE_EXPORT int32_t Pellar_Stop() {
  auto& s = State();
  int32_t active = s.running ? 1 : 0;
  s.stop = true;
  if (s.running && s.api.state) s.api.state("Pellar_Stop active=1");
  return active;
}
