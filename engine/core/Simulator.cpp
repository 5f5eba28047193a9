/*
 * Builds the engine's list of device types from one constant table and answers index queries about
 * node parameters and special signals. Constructing a TSimulator walks the table once: a row with
 * a factory makes its own descriptor, a row without one is looked up by name among the code
 * models, and if that finds nothing a placeholder takes its place. Each row thus yields exactly
 * one list entry, which keeps the list in step with the table's order. The texts are held as
 * narrow strings and widened when asked for.
 */
#include "Simulator.h"

#include <iterator>

#include "CodeModelTypes.h"
#include "DevicePSpice_BJT.h"
#include "DevicePSpice_DIO.h"
#include "DevicePSpice_JFET.h"
#include "DevicePSpice_VCCS.h"
#include "DevicePSpice_VCVS.h"
#include "DevicePSpice_VSWITCH.h"
#include "DevicePspice_ISWITCH.h"
#include "Device_ASRC.h"
#include "Device_BJT.h"
#include "Device_BSIM1.h"
#include "Device_BSIM2.h"
#include "Device_BSIM3.h"
#include "Device_CAP.h"
#include "Device_CCCS.h"
#include "Device_CCVS.h"
#include "Device_CSW.h"
#include "Device_DIO.h"
#include "Device_EKV.h"
#include "Device_IND.h"
#include "Device_ISRC.h"
#include "Device_JFET.h"
#include "Device_LTRA.h"
#include "Device_MES.h"
#include "Device_MOS1.h"
#include "Device_MOS2.h"
#include "Device_MOS3.h"
#include "Device_MOS6.h"
#include "Device_MUT.h"
#include "Device_RES.h"
#include "Device_SW.h"
#include "Device_TRA.h"
#include "Device_URC.h"
#include "Device_VCCS.h"
#include "Device_VCVS.h"
#include "Device_VSRC.h"

namespace {
// The table stores the address of one instance of this template per device class, so a descriptor
// is constructed only when the registry calls it, and each call gives a new object that the caller
// owns.
template <class T>
std::unique_ptr<TAbstractDeviceInfo> Make() {
  return std::make_unique<T>();
}

// A type built here: its descriptor carries its own name and description.
template <class T>
constexpr TDeviceTypeEntry Built() {
  // Only Create is set, so Name and InfoClass stay null in these rows. Code that reads a row must
  // look at Create first and use the names only when it is null, as RegisterDeviceTypes does.
  return {.Create = Make<T>};
}

// Device types in their fixed order; the index is the device type number.
// A type not built keeps its name and info class here.
const TDeviceTypeEntry kDeviceTypes[DeviceTypeCount] = {
    /*   0 */ Built<TPSpiceBJTinfo>(),
    /*   1 */ Built<TPSpiceCAPinfo>(),
    /*   2 */ Built<TPSpiceINDinfo>(),
    /*   3 */ Built<TPSpiceRESinfo>(),
    /*   4 */ Built<TISWITCHinfo>(),
    /*   5 */ Built<TVSWITCHinfo>(),
    /*   6 */ Built<TPSpiceDIOinfo>(),
    /*   7 */ Built<TPSpiceJFETinfo>(),
    /*   8 */ Built<TPSpiceVCVSinfo>(),
    /*   9 */ Built<TPSpiceVCCSinfo>(),
    /*  10 */ Built<TPSpiceEKVinfo>(),
    /*  11 */ Built<TURCinfo>(),
    /*  12 */ Built<TASRCinfo>(),
    /*  13 */ Built<TBJTinfo>(),
    /*  14 */ Built<TBSIM1info>(),
    /*  15 */ Built<TBSIM2info>(),
    /*  16 */ Built<TBSIM3info>(),
    /*  17 */ Built<TCAPinfo>(),
    /*  18 */ Built<TCCCSinfo>(),
    /*  19 */ Built<TCCVSinfo>(),
    /*  20 */ Built<TCSWinfo>(),
    /*  21 */ Built<TDIOinfo>(),
    /*  22 */ Built<TINDinfo>(),
    /*  23 */ Built<TMUTinfo>(),
    /*  24 */ Built<TISRCinfo>(),
    /*  25 */ Built<TJFETinfo>(),
    /*  26 */ Built<TLTRAinfo>(),
    /*  27 */ Built<TMESinfo>(),
    /*  28 */ Built<TMOS1info>(),
    /*  29 */ Built<TMOS2info>(),
    /*  30 */ Built<TMOS3info>(),
    /*  31 */ Built<TMOS6info>(),
    /*  32 */ Built<TRESinfo>(),
    /*  33 */ Built<TSWinfo>(),
    /*  34 */ Built<TTRAinfo>(),
    /*  35 */ Built<TVCCSinfo>(),
    /*  36 */ Built<TVCVSinfo>(),
    /*  37 */ Built<TVSRCinfo>(),
    /*  38 */ {"poly", "Ticm_poly_info", "2G6 compatible polynomial controlled source"},
    /*  39 */ {"simcode", "Tucmd_sim_code_info"},
    /*  40 */ {"xsimcode", "Tucd_xsim_code_info"},
    /*  41 */ {"xadc", "Tuc_xadc_bridge_info"},
    /*  42 */ {"xdac", "Tuc_xdac_bridge_info"},
    /*  43 */ {"xdav", "Tuc_xdav_bridge_info"},
    /*  44 */ {"xsource", "Tucd_xsource_info"},
    /*  45 */ {"adc_bridge", "Tcm_adc_bridge_info"},
    /*  46 */ {"aswitch", "Tcm_aswitch_info"},
    /*  47 */ {"capacitor", "Tcm_capacitor_info"},
    /*  48 */ {"climit", "Tcm_climit_info"},
    /*  49 */ {"cmeter", "Tcm_cmeter_info"},
    /*  50 */ {"core", "Tcm_core_info"},
    /*  51 */ {"d_and", "Tcm_d_and_info"},
    /*  52 */ {"d_buffer", "Tcm_d_buffer_info"},
    /*  53 */ {"d_dff", "Tcm_d_dff_info"},
    /*  54 */ {"d_dlatch", "Tcm_d_dlatch_info"},
    /*  55 */ {"d_dt", "Tcm_d_dt_info"},
    /*  56 */ {"d_fdiv", "Tcm_d_fdiv_info"},
    /*  57 */ {"d_inverter", "Tcm_d_inverter_info"},
    /*  58 */ {"d_jkff", "Tcm_d_jkff_info"},
    /*  59 */ {"d_nand", "Tcm_d_nand_info"},
    /*  60 */ {"d_nor", "Tcm_d_nor_info"},
    /*  61 */ {"d_open_c", "Tcm_d_open_c_info"},
    /*  62 */ {"d_open_e", "Tcm_d_open_e_info"},
    /*  63 */ {"d_or", "Tcm_d_or_info"},
    /*  64 */ {"d_osc", "Tcm_d_osc_info"},
    /*  65 */ {"d_pulldown", "Tcm_d_pulldown_info"},
    /*  66 */ {"d_pullup", "Tcm_d_pullup_info"},
    /*  67 */ {"d_ram", "Tcm_d_ram_info"},
    /*  68 */ {"d_source", "Tcm_d_source_info"},
    /*  69 */ {"d_srff", "Tcm_d_srff_info"},
    /*  70 */ {"d_srlatch", "Tcm_d_srlatch_info"},
    /*  71 */ {"d_state", "Tcm_d_state_info"},
    /*  72 */ {"d_tff", "Tcm_d_tff_info"},
    /*  73 */ {"d_tristate", "Tcm_d_tristate_info"},
    /*  74 */ {"d_xnor", "Tcm_d_xnor_info"},
    /*  75 */ {"d_xor", "Tcm_d_xor_info"},
    /*  76 */ {"dac_bridge", "Tcm_dac_bridge_info"},
    /*  77 */ {"divide", "Tcm_divide_info"},
    /*  78 */ {"gain", "Tcm_gain_info"},
    /*  79 */ {"hyst", "Tcm_hyst_info"},
    /*  80 */ {"ilimit", "Tcm_ilimit_info"},
    /*  81 */ {"inductor", "Tcm_inductor_info"},
    /*  82 */ {"int", "Tcm_int_info"},
    /*  83 */ {"lcouple", "Tcm_lcouple_info"},
    /*  84 */ {"limit", "Tcm_limit_info"},
    /*  85 */ {"lmeter", "Tcm_lmeter_info"},
    /*  86 */ {"mult", "Tcm_mult_info"},
    /*  87 */ {"oneshot", "Tcm_oneshot_info"},
    /*  88 */ {"pwl", "Tcm_pwl_info"},
    /*  89 */ {"s_xfer", "Tcm_s_xfer_info"},
    /*  90 */ {"sine", "Tcm_sine_info"},
    /*  91 */ {"slew", "Tcm_slew_info"},
    /*  92 */ {"square", "Tcm_square_info"},
    /*  93 */ {"summer", "Tcm_summer_info"},
    /*  94 */ {"triangle", "Tcm_triangle_info"},
    /*  95 */ {"zener", "Tcm_zener_info"},
    /*  96 */ {"d_to_real", "Tucm_d_to_real_info"},
    /*  97 */ {"real_to_v", "Tucm_real_to_v_info"},
    /*  98 */ {"real_gain", "Tucm_real_gain_info"},
    /*  99 */ {"real_delay", "Tucm_real_delay_info"},
    /* 100 */ {"IsSpice square", "Tcm_square_info_IsSpice"},
};

// The rows carry ptSet without ptAsk: these parameters can be given to a node but are not marked
// as readable. GetNodeParam hands the rows out by position, so their order is visible to callers.
const TParameterDescriptor kNodeParams[] = {
    {"nodeset", npNodeset, ptSet | ptReal, "suggested initial voltage"},
    {"ic", npIC, ptSet | ptReal, "initial voltage"},
    {"type", npType, ptSet | ptInteger, "output type of equation"},
};

// GetSpecialSignal serves these by position, and the count follows the array's size, so a name
// added at the end needs no other change here.
const char* const kSpecialSignals[] = {"time", "temp", "vt", "gmin"};

// Turns each char into one UTF-16 unit without decoding anything, which is right for ASCII text
// such as the names in this file. Multi-byte text would not come out as its characters.
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The registry's stand-in for a type not yet built; it keeps the info
// class's name so that listings still say which class the type is.
class TRegisteredDeviceInfo : public TUnavailableDeviceInfo {
public:
  // Needs a row whose Name and InfoClass are filled in, that is, one without a factory. A row that
  // gives no description passes on the empty default from TDeviceTypeEntry.
  explicit TRegisteredDeviceInfo(const TDeviceTypeEntry& entry)
      : TUnavailableDeviceInfo(entry.Name, entry.Description), InfoClass(entry.InfoClass) {}
  const char* ClassName() const override { return InfoClass; }

private:
  // Borrowed, not owned: it points at a string literal of the device table, which lives as long as
  // the program, so nothing has to be freed or copied.
  const char* InfoClass;
};
}  // namespace

TSimulator::TSimulator()
    : Name("PELLAR"),
      Description("PELLAR circuit level simulation program"),
      Version("1.1"),
      DeviceTypes(std::make_unique<TDeviceInfoList>()) {
  // The list has to exist before this call, which adds to it; the initializer above creates it
  // empty.
  RegisterDeviceTypes();
}

TSimulator::~TSimulator() = default;

std::u16string TSimulator::GetName() const { return Widen(Name); }
std::u16string TSimulator::GetDescription() const { return Widen(Description); }
std::u16string TSimulator::GetVersion() const { return Widen(Version); }

int32_t TSimulator::GetNodeParamCount() const { return static_cast<int32_t>(std::size(kNodeParams)); }

// An index outside 0 to count - 1 leaves row exactly as the caller passed it, with no error. A
// caller that can't be sure of its index should therefore initialize row first.
void TSimulator::GetNodeParam(int32_t index, TParameterDescriptor& row) const {
  if (index >= 0 && index < GetNodeParamCount()) row = kNodeParams[index];
}

int32_t TSimulator::GetSpecialSignalCount() const { return static_cast<int32_t>(std::size(kSpecialSignals)); }

// An index out of range gives an empty string, so a caller can tell it from a real signal, as no
// name in the array is empty. Index 0 gives "time" and index 3 "gmin"; 4 is already out of range.
std::u16string TSimulator::GetSpecialSignal(int32_t index) const {
  return index >= 0 && index < GetSpecialSignalCount() ? Widen(kSpecialSignals[index]) : std::u16string();
}

// Meant to run once, from the constructor: a second call would add all the rows again, and the
// device count would no longer match DeviceTypeCount.
void TSimulator::RegisterDeviceTypes() {
  for (const TDeviceTypeEntry& entry : kDeviceTypes) {
    // The lookup by name is reached only by rows without a factory, which are the ones that have a
    // Name. For example row 37 makes a TVSRCinfo directly, while row 78 asks for a code model
    // called "gain".
    std::unique_ptr<TAbstractDeviceInfo> info = entry.Create ? entry.Create() : NewCodeModelInfo(entry.Name);
    // A row is never skipped, even when no descriptor was found: leaving one out would move every
    // later type down by one and break the numbering that the table's index comments give.
    DeviceTypes->Add(info ? std::move(info) : std::make_unique<TRegisteredDeviceInfo>(entry));
  }
}
