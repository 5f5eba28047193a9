#include "Simulator.h"

#include <iterator>

#include "Device_ASRC.h"
#include "Device_BJT.h"
#include "Device_CCCS.h"
#include "Device_CCVS.h"
#include "Device_CAP.h"
#include "Device_DIO.h"
#include "DevicePSpice_DIO.h"
#include "Device_IND.h"
#include "Device_ISRC.h"
#include "Device_MOS1.h"
#include "Device_MOS6.h"
#include "Device_MUT.h"
#include "Device_RES.h"
#include "Device_VCCS.h"
#include "Device_VCVS.h"
#include "Device_VSRC.h"

namespace {
template <class T>
std::unique_ptr<TAbstractDeviceInfo> Make() {
  return std::make_unique<T>();
}

// Device types in their fixed order; the index is the device type number.
// Each type's descriptor factory joins its row when the type is built.
const TDeviceTypeEntry kDeviceTypes[DeviceTypeCount] = {
    /*   0 */ {"PSpice BJT", "TPSpiceBJTinfo", "", nullptr},
    /*   1 */ {"PSpice Capacitor", "TPSpiceCAPinfo", "", Make<TPSpiceCAPinfo>},
    /*   2 */ {"PSpice Inductor", "TPSpiceINDinfo", "", Make<TPSpiceINDinfo>},
    /*   3 */ {"PSpice Resistor", "TPSpiceRESinfo", "", Make<TPSpiceRESinfo>},
    /*   4 */ {"PSpice CSwitch", "TISWITCHinfo", "", nullptr},
    /*   5 */ {"PSpice Switch", "TVSWITCHinfo", "", nullptr},
    /*   6 */ {"PSpice Diode", "TPSpiceDIOinfo", "PSpice Junction Diode model", Make<TPSpiceDIOinfo>},
    /*   7 */ {"PSpice JFET", "TPSpiceJFETinfo", "", nullptr},
    /*   8 */ {"PSpice VCVS", "TPSpiceVCVSinfo", "", nullptr},
    /*   9 */ {"PSpice VCCS", "TPSpiceVCCSinfo", "", nullptr},
    /*  10 */ {"EKV", "TPSpiceEKVinfo", "", nullptr},
    /*  11 */ {"URC", "TURCinfo", "", nullptr},
    /*  12 */ {"ASRC", "TASRCinfo", "", Make<TASRCinfo>},
    /*  13 */ {"BJT", "TBJTinfo", "Bipolar Junction Transistor", Make<TBJTinfo>},
    /*  14 */ {"BSIM1", "TBSIM1info", "", nullptr},
    /*  15 */ {"BSIM2", "TBSIM2info", "", nullptr},
    /*  16 */ {"BSIM3", "TBSIM3info", "", nullptr},
    /*  17 */ {"Capacitor", "TCAPinfo", "", Make<TCAPinfo>},
    /*  18 */ {"CCCS", "TCCCSinfo", "", Make<TCCCSinfo>},
    /*  19 */ {"CCVS", "TCCVSinfo", "", Make<TCCVSinfo>},
    /*  20 */ {"CSwitch", "TCSWinfo", "", nullptr},
    /*  21 */ {"Diode", "TDIOinfo", "Junction Diode model", Make<TDIOinfo>},
    /*  22 */ {"Inductor", "TINDinfo", "", Make<TINDinfo>},
    /*  23 */ {"mutual", "TMUTinfo", "", Make<TMUTinfo>},
    /*  24 */ {"Isource", "TISRCinfo", "", Make<TISRCinfo>},
    /*  25 */ {"JFET", "TJFETinfo", "", nullptr},
    /*  26 */ {"LTRA", "TLTRAinfo", "", nullptr},
    /*  27 */ {"MES", "TMESinfo", "", nullptr},
    /*  28 */ {"Mos1", "TMOS1info", "Level 1 MOSfet model with Meyer capacitance model", Make<TMOS1info>},
    /*  29 */ {"Mos2", "TMOS2info", "", nullptr},
    /*  30 */ {"Mos3", "TMOS3info", "", nullptr},
    /*  31 */ {"Mos6", "TMOS6info", "Level 6 MOSfet model with Meyer capacitance model", Make<TMOS6info>},
    /*  32 */ {"Resistor", "TRESinfo", "", Make<TRESinfo>},
    /*  33 */ {"Switch", "TSWinfo", "", nullptr},
    /*  34 */ {"Tranline", "TTRAinfo", "", nullptr},
    /*  35 */ {"VCCS", "TVCCSinfo", "", Make<TVCCSinfo>},
    /*  36 */ {"VCVS", "TVCVSinfo", "", Make<TVCVSinfo>},
    /*  37 */ {"Vsource", "TVSRCinfo", "", Make<TVSRCinfo>},
    /*  38 */ {"poly", "Ticm_poly_info", "2G6 compatible polynomial controlled source", nullptr},
    /*  39 */ {"simcode", "Tucmd_sim_code_info", "", nullptr},
    /*  40 */ {"xsimcode", "Tucd_xsim_code_info", "", nullptr},
    /*  41 */ {"xadc", "Tuc_xadc_bridge_info", "", nullptr},
    /*  42 */ {"xdac", "Tuc_xdac_bridge_info", "", nullptr},
    /*  43 */ {"xdav", "Tuc_xdav_bridge_info", "", nullptr},
    /*  44 */ {"xsource", "Tucd_xsource_info", "", nullptr},
    /*  45 */ {"adc_bridge", "Tcm_adc_bridge_info", "", nullptr},
    /*  46 */ {"aswitch", "Tcm_aswitch_info", "", nullptr},
    /*  47 */ {"capacitor", "Tcm_capacitor_info", "", nullptr},
    /*  48 */ {"climit", "Tcm_climit_info", "", nullptr},
    /*  49 */ {"cmeter", "Tcm_cmeter_info", "", nullptr},
    /*  50 */ {"core", "Tcm_core_info", "", nullptr},
    /*  51 */ {"d_and", "Tcm_d_and_info", "", nullptr},
    /*  52 */ {"d_buffer", "Tcm_d_buffer_info", "", nullptr},
    /*  53 */ {"d_dff", "Tcm_d_dff_info", "", nullptr},
    /*  54 */ {"d_dlatch", "Tcm_d_dlatch_info", "", nullptr},
    /*  55 */ {"d_dt", "Tcm_d_dt_info", "", nullptr},
    /*  56 */ {"d_fdiv", "Tcm_d_fdiv_info", "", nullptr},
    /*  57 */ {"d_inverter", "Tcm_d_inverter_info", "", nullptr},
    /*  58 */ {"d_jkff", "Tcm_d_jkff_info", "", nullptr},
    /*  59 */ {"d_nand", "Tcm_d_nand_info", "", nullptr},
    /*  60 */ {"d_nor", "Tcm_d_nor_info", "", nullptr},
    /*  61 */ {"d_open_c", "Tcm_d_open_c_info", "", nullptr},
    /*  62 */ {"d_open_e", "Tcm_d_open_e_info", "", nullptr},
    /*  63 */ {"d_or", "Tcm_d_or_info", "", nullptr},
    /*  64 */ {"d_osc", "Tcm_d_osc_info", "", nullptr},
    /*  65 */ {"d_pulldown", "Tcm_d_pulldown_info", "", nullptr},
    /*  66 */ {"d_pullup", "Tcm_d_pullup_info", "", nullptr},
    /*  67 */ {"d_ram", "Tcm_d_ram_info", "", nullptr},
    /*  68 */ {"d_source", "Tcm_d_source_info", "", nullptr},
    /*  69 */ {"d_srff", "Tcm_d_srff_info", "", nullptr},
    /*  70 */ {"d_srlatch", "Tcm_d_srlatch_info", "", nullptr},
    /*  71 */ {"d_state", "Tcm_d_state_info", "", nullptr},
    /*  72 */ {"d_tff", "Tcm_d_tff_info", "", nullptr},
    /*  73 */ {"d_tristate", "Tcm_d_tristate_info", "", nullptr},
    /*  74 */ {"d_xnor", "Tcm_d_xnor_info", "", nullptr},
    /*  75 */ {"d_xor", "Tcm_d_xor_info", "", nullptr},
    /*  76 */ {"dac_bridge", "Tcm_dac_bridge_info", "", nullptr},
    /*  77 */ {"divide", "Tcm_divide_info", "", nullptr},
    /*  78 */ {"gain", "Tcm_gain_info", "", nullptr},
    /*  79 */ {"hyst", "Tcm_hyst_info", "", nullptr},
    /*  80 */ {"ilimit", "Tcm_ilimit_info", "", nullptr},
    /*  81 */ {"inductor", "Tcm_inductor_info", "", nullptr},
    /*  82 */ {"int", "Tcm_int_info", "", nullptr},
    /*  83 */ {"lcouple", "Tcm_lcouple_info", "", nullptr},
    /*  84 */ {"limit", "Tcm_limit_info", "", nullptr},
    /*  85 */ {"lmeter", "Tcm_lmeter_info", "", nullptr},
    /*  86 */ {"mult", "Tcm_mult_info", "", nullptr},
    /*  87 */ {"oneshot", "Tcm_oneshot_info", "", nullptr},
    /*  88 */ {"pwl", "Tcm_pwl_info", "", nullptr},
    /*  89 */ {"s_xfer", "Tcm_s_xfer_info", "", nullptr},
    /*  90 */ {"sine", "Tcm_sine_info", "", nullptr},
    /*  91 */ {"slew", "Tcm_slew_info", "", nullptr},
    /*  92 */ {"square", "Tcm_square_info", "", nullptr},
    /*  93 */ {"summer", "Tcm_summer_info", "", nullptr},
    /*  94 */ {"triangle", "Tcm_triangle_info", "", nullptr},
    /*  95 */ {"zener", "Tcm_zener_info", "", nullptr},
    /*  96 */ {"d_to_real", "Tucm_d_to_real_info", "", nullptr},
    /*  97 */ {"real_to_v", "Tucm_real_to_v_info", "", nullptr},
    /*  98 */ {"real_gain", "Tucm_real_gain_info", "", nullptr},
    /*  99 */ {"real_delay", "Tucm_real_delay_info", "", nullptr},
    /* 100 */ {"IsSpice square", "Tcm_square_info_IsSpice", "", nullptr},
};

const TParameterDescriptor kNodeParams[] = {
    {"nodeset", npNodeset, ptSet | ptReal, "suggested initial voltage"},
    {"ic", npIC, ptSet | ptReal, "initial voltage"},
    {"type", npType, ptSet | ptInteger, "output type of equation"},
};

const char* const kSpecialSignals[] = {"time", "temp", "vt", "gmin"};

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The registry's stand-in for a type not yet built; it keeps the info
// class's name so that listings still say which class the type is.
class TRegisteredDeviceInfo : public TUnavailableDeviceInfo {
public:
  explicit TRegisteredDeviceInfo(const TDeviceTypeEntry& entry)
      : TUnavailableDeviceInfo(entry.Name, entry.Description), InfoClass(entry.InfoClass) {}
  const char* ClassName() const override { return InfoClass; }

private:
  const char* InfoClass;
};
}  // namespace

const TDeviceTypeEntry& DeviceTypeEntry(int32_t type) { return kDeviceTypes[type]; }

TSimulator::TSimulator()
    : Name("PELLAR"),
      Description("PELLAR circuit level simulation program"),
      Version("1.1"),
      DeviceTypes(std::make_unique<TDeviceInfoList>()) {
  RegisterDeviceTypes();
}

TSimulator::~TSimulator() = default;

std::u16string TSimulator::GetName() const { return Widen(Name); }
std::u16string TSimulator::GetDescription() const { return Widen(Description); }
std::u16string TSimulator::GetVersion() const { return Widen(Version); }

int32_t TSimulator::GetNodeParamCount() const { return static_cast<int32_t>(std::size(kNodeParams)); }

void TSimulator::GetNodeParam(int32_t index, TParameterDescriptor& row) const {
  if (index >= 0 && index < GetNodeParamCount()) row = kNodeParams[index];
}

int32_t TSimulator::GetSpecialSignalCount() const { return static_cast<int32_t>(std::size(kSpecialSignals)); }

std::u16string TSimulator::GetSpecialSignal(int32_t index) const {
  return index >= 0 && index < GetSpecialSignalCount() ? Widen(kSpecialSignals[index]) : std::u16string();
}

void TSimulator::RegisterDeviceTypes() {
  for (const TDeviceTypeEntry& entry : kDeviceTypes)
    DeviceTypes->Add(entry.Create ? entry.Create() : std::make_unique<TRegisteredDeviceInfo>(entry));
}
