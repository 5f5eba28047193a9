#include "SimCodeDevice.h"

#include <cctype>
#include <cstring>
#include <string>

#include "CM.h"
#include "CMevt.h"
#include "EventNodeTypes.h"
#include "SimCodeLibrary.h"
#include "SimCodeRun.h"
#include "SimCodeServices.h"
#include "TAbstractCircuit.h"
#include "TAbstractDeviceInfo.h"
#include "TAbstractSimulation.h"
#include "TCodeModelRunInfo.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"
#include "runtime/NumberFormat.h"
#include "SimCodeNumbers.h"
#include "SimCodeRealSlots.h"

namespace {
constexpr const char* kRunTimeError = "\n\r***ERROR***\n\rXSIMCODE: Run-Time error encountered in sim-code.\n\r";

// Parameter ids of "xsimcode".
enum : int32_t {
  pFile,
  pFunc,
  pData,
  pUnknownInput,
  pTp,
  pTt,
  pDrv,
  pI,
  pLd,
  pVth,
  pUser,
  pWarn,
  pGnd,
  pPwr,
  pVil,
  pVih,
  pVol,
  pVoh,
  pV3s,
  pR3s,
  pRol,
  pRoh
};
// The predefined reals the parameters give: pwr, gnd, vil, vih, vol, voh, v3s, rol, roh, r3s.
constexpr int32_t kRealParams[] = {pPwr, pGnd, pVil, pVih, pVol, pVoh, pV3s, pRol, pRoh, pR3s};
// The selectors tp ... user: parameter and override kind.
constexpr int32_t kSelectorParams[] = {pTp, pTt, pLd, pDrv, pI, pVth, pUser};
constexpr int32_t kSelectorKinds[] = {0, 1, 2, 4, 3, 5, 6};
using namespace simcode_slots;
enum : int32_t { sWarn = 7, sInitSim = 8 };

TAbstractSimulation* Simulation() {
  TAbstractCircuit* circuit = CodeModelRunInfo().Circuit;
  return circuit ? circuit->GetSimulation() : nullptr;
}
void WriteErrorLine(const std::string& text) {
  if (TAbstractSimulation* s = Simulation()) s->WriteErrorLine(text, false);
}
std::string InstanceName() {
  TAbstractDeviceInstance* instance = CodeModelRunInfo().Instance;
  return instance && instance->GetName() ? instance->GetName() : "";
}

bool Given(const TCodeModelPrivate* call, int32_t id) { return id < call->numParam && !call->param[id].isNull; }
double RealParam(const TCodeModelPrivate* call, int32_t id) { return call->param[id].element[0].rvalue; }
int32_t IntParam(const TCodeModelPrivate* call, int32_t id) { return call->param[id].element[0].ivalue; }
std::string TextParam(const TCodeModelPrivate* call, int32_t id, const char* otherwise) {
  const char* text = call->param[id].element.empty() ? nullptr : call->param[id].element[0].svalue;
  return text ? text : otherwise;
}
int32_t ConnectedPins(const TCodeModelPrivate* call, int32_t c) {
  return c < call->numConn && !call->conn[c].isNull ? call->conn[c].size : 0;
}
double InputVoltage(TCodeModelPrivate* call, int32_t pin) {
  const auto* value = static_cast<const TXdValue*>(call->conn[0].port[static_cast<std::size_t>(pin)].input.pvalue);
  return value ? value->voltage : 0.0;
}
int32_t Bytes(int32_t count, std::size_t size) {
  // Every tag keeps a multiple of 8 bytes, so the records after it stay aligned.
  return static_cast<int32_t>((static_cast<std::size_t>(count) * size + 7) / 8 * 8);
}

// The instance's event state: tags 0 inputs, 1 outputs, 2 the program,
// 3 the supply at the last run, 4 the output records.
struct TXSimState {
  int32_t *inCur = nullptr, *inOld = nullptr, *outCur = nullptr, *outOld = nullptr;
  TSimCodeProgram* program = nullptr;
  double* supply = nullptr;
  TXdValue* records = nullptr;
  bool Complete() const { return inCur && inOld && outCur && outOld && program && supply && records; }
};

void RouteLoadTexts(const TSimCodeLoadResult& result) {
  for (const std::string& line : result.ErrorLines) WriteErrorLine(line);
  for (const std::string& line : result.ListingLines) PrintTextLines(line);
  if (!result.Message.empty()) cm_report_message(result.Message.c_str());
  if (!result.ContextError.empty()) CodeModelRunInfo().ErrorMessage = result.ContextError;
}

// The first call: the event state and the program.
bool Load(TCodeModelPrivate* call, TXSimState& s, int32_t nIn, int32_t nOut) {
  s.inCur = s.inOld = static_cast<int32_t*>(cm_event_alloc(0, Bytes(nIn, 4)));
  s.outCur = s.outOld = static_cast<int32_t*>(cm_event_alloc(1, Bytes(nOut, 4)));
  s.program = static_cast<TSimCodeProgram*>(cm_event_alloc(2, Bytes(1, sizeof(TSimCodeProgram))));
  s.supply = static_cast<double*>(cm_event_alloc(3, 8));
  s.records = static_cast<TXdValue*>(cm_event_alloc(4, Bytes(nOut, sizeof(TXdValue))));
  if (!s.Complete()) return false;
  TAbstractSimulation* simulation = Simulation();
  const TSimCodeServices& services = SimCodeServices();
  TSimCodeLoadRequest request;
  request.NetlistName = simulation ? simulation->GetName() : "";
  request.FileParameter = TextParam(call, pFile, kSimCodeDefaultLibrary);
  request.FuncName = TextParam(call, pFunc, "function");
  request.InstanceName = InstanceName();
  request.NIn = nIn;
  request.NOut = nOut;
  request.CompilePath = services.CompilePath;
  request.SettingsFolder = services.SettingsFolder;
  request.CreateCompiledOutput = services.CreateCompiledOutput;
  TSimCodeLoadResult result;
  TSimCodeProgram& p = *s.program;
  const bool loaded = LoadSimCodeModel(request, p, result);
  RouteLoadTexts(result);
  if (!loaded) {
    p.status = result.Status ? result.Status : -1;
    return false;
  }
  // An output paired with an input on the same event node is marked -(i + 2).
  if ((p.flags & scfIoPairs) && p.io_pairs)
    for (int32_t k = 0; k < nOut && k < p.n_out; ++k) {
      const int32_t i = p.io_pairs[k];
      if (i >= 0 && i < nIn &&
          call->conn[1].port[static_cast<std::size_t>(k)].evt.nodeIndex ==
              call->conn[0].port[static_cast<std::size_t>(i)].evt.nodeIndex)
        p.io_pairs[k] = static_cast<int16_t>(-(i + 2));
    }
  if (p.n_shorts > 0) {
    p.initial_shorts = static_cast<int16_t*>(EngineAlloc(sizeof(int16_t) * static_cast<std::size_t>(p.n_shorts)));
    std::memcpy(p.initial_shorts, p.shorts, sizeof(int16_t) * static_cast<std::size_t>(p.n_shorts));
  }
  if (p.n_reals > 0) {
    p.initial_reals = static_cast<double*>(EngineAlloc(sizeof(double) * static_cast<std::size_t>(p.n_reals)));
    std::memcpy(p.initial_reals, p.reals, sizeof(double) * static_cast<std::size_t>(p.n_reals));
  }
  return true;
}

bool Fetch(TXSimState& s) {
  s.inCur = static_cast<int32_t*>(cm_event_get_ptr(0, 0));
  s.inOld = static_cast<int32_t*>(cm_event_get_ptr(0, 1));
  s.outCur = static_cast<int32_t*>(cm_event_get_ptr(1, 0));
  s.outOld = static_cast<int32_t*>(cm_event_get_ptr(1, 1));
  s.program = static_cast<TSimCodeProgram*>(cm_event_get_ptr(2, 0));
  s.supply = static_cast<double*>(cm_event_get_ptr(3, 0));
  s.records = static_cast<TXdValue*>(cm_event_get_ptr(4, 0));
  return s.Complete();
}

// Checked variable access: a program read from a library may be shorter
// than the device's pins need.
int16_t* ShortAt(TSimCodeProgram& p, int32_t n) {
  return p.shorts && n >= 0 && n < p.n_shorts ? &p.shorts[n] : nullptr;
}
double* RealAt(TSimCodeProgram& p, int32_t n) { return p.reals && n >= 0 && n < p.n_reals ? &p.reals[n] : nullptr; }
void SetReal(TSimCodeProgram& p, int32_t n, double v) {
  if (double* r = RealAt(p, n)) *r = v;
}
double GetReal(TSimCodeProgram& p, int32_t n) {
  const double* r = RealAt(p, n);
  return r ? *r : 0.0;
}

void Initialise(TCodeModelPrivate* call, TXSimState& s, int32_t nIn, int32_t nOut, double& pwr, double& gnd) {
  TSimCodeProgram& p = *s.program;
  for (int32_t k = 0; k < nIn; ++k) s.inCur[k] = s.inOld[k] = 0;
  for (int32_t k = 0; k < nOut; ++k) s.outCur[k] = s.outOld[k] = 0;
  p.next_event = 0;
  if (p.initial_shorts) std::memcpy(p.shorts, p.initial_shorts, sizeof(int16_t) * static_cast<std::size_t>(p.n_shorts));
  if (p.initial_reals) std::memcpy(p.reals, p.initial_reals, sizeof(double) * static_cast<std::size_t>(p.n_reals));
  for (int32_t k = 0; k < 7; ++k) {
    const int32_t override = SimCodeMinTypMaxOverride(kSelectorKinds[k]);
    if (int16_t* v = ShortAt(p, k))
      *v = static_cast<int16_t>(override >= 1 && override <= 3 ? override - 1 : IntParam(call, kSelectorParams[k]));
  }
  const int32_t warn = SimCodeMinTypMaxOverride(7);
  if (int16_t* v = ShortAt(p, sWarn)) *v = static_cast<int16_t>(warn > 0 ? warn : IntParam(call, pWarn));
  SetReal(p, rSimTemp, call->temperature);
  for (int32_t k = 0; k < 10; ++k) SetReal(p, rPwr + k, RealParam(call, kRealParams[k]));
  pwr = RealParam(call, pPwr);
  gnd = RealParam(call, pGnd);
  const bool vilGiven = Given(call, pVil), vihGiven = Given(call, pVih);
  const bool volGiven = Given(call, pVol), vohGiven = Given(call, pVoh);
  if (Given(call, pPwr) && Given(call, pGnd)) {
    if (!volGiven && !vohGiven && (p.flags & scfVolVohMin)) {
      double vol = gnd + p.vol_delta, voh = pwr + p.voh_delta;
      if (voh - vol < p.min_swing) vol = gnd, voh = gnd + p.min_swing;
      SetReal(p, rVol, vol);
      SetReal(p, rVoh, voh);
    }
    if (p.flags & scfVilVihPercent) {
      if (!vilGiven) SetReal(p, rVil, gnd + (pwr - gnd) * p.vil);
      if (!vihGiven) SetReal(p, rVih, gnd + (pwr - gnd) * p.vih);
    }
    p.flags &= static_cast<uint16_t>(~(scfPwrGndPins | scfSupplyMinMax | scfVilVihPercent | scfVolVohMin));
  } else {
    if (vilGiven || vihGiven) p.flags &= static_cast<uint16_t>(~scfVilVihPercent);
    if (volGiven || vohGiven) p.flags &= static_cast<uint16_t>(~scfVolVohMin);
    const int16_t* w = ShortAt(p, sWarn);
    if (w && *w != 0) p.flags &= static_cast<uint16_t>(~scfSupplyMinMax);
  }
  if (vilGiven) p.flags &= static_cast<uint16_t>(~scfVilValue);
  if (vihGiven) p.flags &= static_cast<uint16_t>(~scfVihValue);
  const int32_t unknown = IntParam(call, pUnknownInput);
  for (int32_t k = 0; k < nIn; ++k) s.inCur[k] = s.inOld[k] = unknown;
  // Every output record starts as a strong low drive between the output levels.
  for (int32_t k = 0; k < nOut; ++k) {
    TXdValue& r = s.records[k];
    r = TXdValue();
    r.voltage = r.v0 = GetReal(p, rVol);
    r.v1 = GetReal(p, rVoh);
    r.resistance = r.r0 = GetReal(p, rRol);
    r.r1 = GetReal(p, rRoh);
    r.vth = (GetReal(p, rVil) + GetReal(p, rVih)) / 2;
    r.ttlh = r.tthl = 1e-9;
  }
}

bool HasSupplyPins(const TSimCodeProgram& p, int32_t nIn) {
  return (p.flags & scfPwrGndPins) && p.pwr_pin >= 0 && p.pwr_pin < nIn && p.gnd_pin >= 0 && p.gnd_pin < nIn;
}

using simcode_text::Number;

void CheckSupply(TSimCodeProgram& p, double supply, double t, const TSimCodeRunArgs& args) {
  if (supply >= p.supply_min && supply <= p.supply_max) {
    p.flags &= static_cast<uint16_t>(~(scfSupplyLowReported | scfSupplyHighReported));
    return;
  }
  const bool high = supply > p.supply_max;
  const uint16_t flag = high ? scfSupplyHighReported : scfSupplyLowReported;
  if (p.flags & flag) return;
  p.flags = static_cast<uint16_t>((p.flags & ~(scfSupplyLowReported | scfSupplyHighReported)) | flag);
  PrintTextLines(std::string("Power supply ") + (high ? "greater" : "less") + " than " +
                 Number(high ? p.supply_max : p.supply_min) + "V at " + Number(t) + "s for " + SimCodeDeviceName(args));
}

void HoldOutputs(TCodeModelPrivate* call, int32_t nOut) {
  for (int32_t k = 0; k < nOut; ++k) call->conn[1].port[static_cast<std::size_t>(k)].changed = 0;
}
}  // namespace

std::string SimCodeDeviceName(const TSimCodeRunArgs& args) {
  std::string text = args.InstanceName + " (" + args.Func + ")";
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

void PrintTextLines(const std::string& text) {
  TAbstractSimulation* simulation = Simulation();
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (!simulation || first == std::string::npos) return;
  const std::size_t last = text.find_last_not_of(" \t\r");
  const std::string body = text.substr(first, last - first + 1);
  std::size_t at = 0;
  for (;;) {
    const std::size_t cut = body.find('\r', at);
    simulation->WriteSimLine(body.substr(at, cut == std::string::npos ? std::string::npos : cut - at), false, false);
    if (cut == std::string::npos) break;
    at = body.find_first_not_of(" \t\r", cut);
    if (at == std::string::npos) break;
  }
}

bool ReportCodeModelError(const char* model, bool& reported) {
  const std::string& text = CodeModelRunInfo().ErrorMessage;
  if (text.empty()) return false;
  if (!reported) {
    reported = true;
    std::string shown = text;
    if (shown.size() >= 5 && CiEqual(shown.substr(0, 5), "error")) shown.erase(0, 5);
    WriteErrorLine(std::string("ERROR: ") + model + " (" + InstanceName() + ") " + shown);
  }
  return true;
}

int32_t SimCodeParamIndex(const char* instance, const char* parameter) {
  if (!instance || !parameter || (instance[0] != 'A' && instance[0] != 'a')) return -1;
  static const char* const kValues[] = {"tp_val", "tt_val", "ld_val", "drv_val", "i_val", "vth_val", "user_val"};
  static const char* const kSelectors[] = {"tp", "tt", "ld", "drv", "i", "vth", "user"};
  for (int32_t k = 0; k < 7; ++k) {
    if (CiEqual(parameter, kValues[k])) return k;
    if (CiEqual(parameter, kSelectors[k])) return -2 - k;
  }
  return -1;
}

void RejectOldSimCode(TCodeModelPrivate*) {
  WriteErrorLine("Error: simcode model type no longer supported, use xsimcode model.");
}

void RunXSimCode(TCodeModelPrivate* call) {
  TCodeModelRunInfo& context = CodeModelRunInfo();
  const int32_t nIn = ConnectedPins(call, 0), nOut = ConnectedPins(call, 1);
  const double t = call->time;
  TXSimState s;
  bool initialise = false;
  if (call->init) {
    if (!Load(call, s, nIn, nOut)) return;
    initialise = true;
  } else {
    if (!Fetch(s)) return;
    initialise = s.program->status == 0 && s.program->stamp != static_cast<int16_t>(SimCodePlotCount());
  }
  TSimCodeProgram& p = *s.program;
  if (p.status != 0 || !context.ErrorMessage.empty()) {
    if (t > 0) HoldOutputs(call, nOut);
    return;
  }
  p.stamp = static_cast<int16_t>(SimCodePlotCount());
  double pwr = GetReal(p, rPwr), gnd = GetReal(p, rGnd);
  if (initialise) Initialise(call, s, nIn, nOut, pwr, gnd);
  const bool supplyPins = HasSupplyPins(p, nIn);
  if (supplyPins && !initialise) {
    pwr = InputVoltage(call, p.pwr_pin);
    gnd = InputVoltage(call, p.gnd_pin);
  }
  if (int16_t* v = ShortAt(p, sInitSim)) *v = initialise ? 1 : 0;
  if (supplyPins) {
    SetReal(p, rPwr, InputVoltage(call, p.pwr_pin));
    SetReal(p, rGnd, InputVoltage(call, p.gnd_pin));
  }
  const double supply = pwr - gnd;
  double vil = GetReal(p, rVil), vih = GetReal(p, rVih);
  if (p.flags & scfVilVihPercent) {
    vil = supply * p.vil + gnd;
    vih = supply * p.vih + gnd;
  } else {
    if (p.flags & scfVilValue) vil = p.vil + gnd;
    if (p.flags & scfVihValue) vih = p.vih + gnd;
  }
  const int32_t pins = nIn + nOut;
  bool changed = false;
  for (int32_t k = 0; k < nIn; ++k) {
    const double v = InputVoltage(call, k);
    const int32_t state = v > vil ? (v < vih ? s.inOld[k] : 1) : 0;
    s.inCur[k] = state;
    if (state == s.inOld[k]) continue;
    changed = true;
    SetReal(p, 13 + pins + k, t - GetReal(p, 13 + k));
    SetReal(p, 13 + k, t);
    if (int16_t* prev = ShortAt(p, 10 + k)) *prev = static_cast<int16_t>(s.inOld[k]);
  }
  for (int32_t k = 0; k < nOut; ++k) {
    if (s.outCur[k] == s.outOld[k]) continue;
    SetReal(p, 13 + nIn + k, t);
    if (int16_t* prev = ShortAt(p, 10 + nIn + k)) *prev = static_cast<int16_t>(s.outOld[k]);
  }
  if (p.next_event == t && t > 0) {
    changed = true;
    p.next_event = 0;
  }
  if (t > 0 && !changed) return HoldOutputs(call, nOut);

  TSimCodeRunArgs args;
  args.Call = call;
  args.OutOld = s.outOld;
  args.OutCur = s.outCur;
  args.InOld = s.inOld;
  args.InCur = s.inCur;
  args.Outputs = s.records;
  args.Program = &p;
  args.InstanceName = InstanceName();
  args.Func = TextParam(call, pFunc, "function");
  args.File = TextParam(call, pFile, kSimCodeDefaultLibrary);
  const std::string data = TextParam(call, pData, "");
  TAbstractSimulation* simulation = Simulation();
  if (!data.empty()) args.DataFile = ResolveRelativePath(simulation ? simulation->GetName() : "", data);
  if (t <= 0) SetReal(p, rPrevious, 0.0);
  else {
    SetReal(p, rPrevious, GetReal(p, rPresent));
    SetReal(p, rPresent, t);
  }
  if (t > 0 && supplyPins && (p.flags & scfSupplyMinMax)) CheckSupply(p, supply, t, args);
  if (p.flags & scfVolVohMin) {
    double vol = GetReal(p, rGnd) + p.vol_delta, voh = GetReal(p, rPwr) + p.voh_delta;
    if (voh - vol < p.min_swing) vol = GetReal(p, rGnd), voh = vol + p.min_swing;
    SetReal(p, rVol, vol);
    SetReal(p, rVoh, voh);
  }
  args.Mode = 1;
  if (supply != *s.supply) {
    args.Mode = 2;
    *s.supply = supply;
  }
  std::string error;
  const int err = RunSimCode(args, error);
  if (err != 0) {
    p.status = err;
    context.ErrorMessage = kRunTimeError;
    WriteErrorLine(kRunTimeError);
    WriteErrorLine(error);
    WriteErrorLine("for instance " + args.InstanceName + " (simcode " + args.Func + " in " + args.File + ")");
    HoldOutputs(call, nOut);
    return;
  }
  if (t < p.next_event) cm_event_queue(p.next_event);
  // Each output event carries the whole record, never what a recycled value held.
  for (int32_t k = 0; k < nOut; ++k)
    if (auto* out = static_cast<TXdValue*>(call->conn[1].port[static_cast<std::size_t>(k)].output.pvalue))
      *out = s.records[k];
}
