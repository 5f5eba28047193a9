#include "CodeModelTypes.h"

#include "DevicePellar.h"
#include "TextCompare.h"
#include "models/CodeModelFunctions.h"

namespace {
// Allowed port types of the analog connections.
constexpr int32_t kVoltageOrCurrentIn[] = {cmPortV, cmPortVd, cmPortI, cmPortId, cmPortVnam};
constexpr const char* kVoltageOrCurrentInNames[] = {"v", "vd", "i", "id", "vnam"};
constexpr int32_t kVoltageOrCurrentOut[] = {cmPortV, cmPortVd, cmPortI, cmPortId};
constexpr const char* kVoltageOrCurrentOutNames[] = {"v", "vd", "i", "id"};

// An analog connection whose default type is "v": in, out; scalar or an
// array of at least lowerBound ports; never null.
constexpr TCmConnectionInfo In(const char* name, const char* description, int32_t lowerBound = 0) {
  return {name,           description,    cmIn,       cmPortV, "v", 5, kVoltageOrCurrentIn, kVoltageOrCurrentInNames,
          lowerBound > 0, lowerBound > 0, lowerBound, 0,       0,   0};
}
constexpr TCmConnectionInfo Out(const char* name, const char* description) {
  return {name, description, cmOut, cmPortV, "v", 4, kVoltageOrCurrentOut, kVoltageOrCurrentOutNames, 0, 0, 0, 0, 0, 0};
}

// A real parameter with a default that may be left out; an array one is
// sized by the ports of connection connRef.
constexpr TCmParameterInfo Real(const char* name, const char* description, double value, int32_t connRef = -1) {
  TCmParameterInfo row{};
  row.Name = name;
  row.Description = description;
  row.DataType = cmReal;
  row.HasDefault = 1;
  row.DefaultValue.rvalue = value;
  row.IsArray = connRef >= 0;
  row.HasConnectionReference = connRef >= 0;
  row.ConnectionReference = connRef >= 0 ? connRef : 0;
  row.NullAllowed = 1;
  return row;
}
constexpr TCmParameterInfo WithLowerLimit(TCmParameterInfo row, double limit) {
  row.HasLowerLimit = 1;
  row.LowerLimit.rvalue = limit;
  return row;
}
constexpr TCmParameterInfo Boolean(const char* name, const char* description, bool value) {
  TCmParameterInfo row{};
  row.Name = name;
  row.Description = description;
  row.DataType = cmBoolean;
  row.HasDefault = 1;
  row.DefaultValue.bvalue = value;
  row.NullAllowed = 1;
  return row;
}
constexpr TCmParameterInfo RequiredArray(const char* name, const char* description, int32_t lowerBound) {
  TCmParameterInfo row{};
  row.Name = name;
  row.Description = description;
  row.DataType = cmReal;
  row.IsArray = 1;
  row.HasLowerBound = 1;
  row.LowerBound = lowerBound;
  return row;
}

const TCmConnectionInfo kGainConnections[] = {In("in", "input"), Out("out", "output")};
const TCmParameterInfo kGainParams[] = {
    Real("in_offset", "input offset", 0.0),
    Real("gain", "gain", 1.0),
    Real("out_offset", "output offset", 0.0),
};

const TCmConnectionInfo kSummerConnections[] = {In("in", "input array", 2), Out("out", "output")};
const TCmParameterInfo kSummerParams[] = {
    Real("in_offset", "input offset array", 0.0, 0),
    Real("in_gain", "input gain array", 1.0, 0),
    Real("out_gain", "output gain", 1.0),
    Real("out_offset", "output offset", 0.0),
};

const TCmConnectionInfo kDivideConnections[] = {In("num", "numerator"), In("den", "denominator"), Out("out", "output")};
const TCmParameterInfo kDivideParams[] = {
    Real("num_offset", "numerator offset", 0.0),
    Real("num_gain", "numerator gain", 1.0),
    Real("den_offset", "denominator offset", 0.0),
    Real("den_gain", "denominator gain", 1.0),
    WithLowerLimit(Real("den_lower_limit", "denominator lower limit", 1e-10), 1e-10),
    Real("den_domain", "denominator smoothing domain", 1e-16),
    Boolean("fraction", "smoothing fraction/absolute value switch", false),
    Real("out_gain", "output gain", 1.0),
    Real("out_offset", "output offset", 0.0),
};

const TCmConnectionInfo kPolyConnections[] = {In("in", "input", 1), Out("out", "output")};
const TCmParameterInfo kPolyParams[] = {
    RequiredArray("coef", "2G6 compatible spice card coefficient list", 2),
};
const TCmInstanceVarInfo kPolyInstVars[] = {
    {"acgains", "Partial derivatives from DC analysis used for AC gains", cmString, 0},
};

// Registry order: device types 38 to 100. A type without a function is
// registered with its name and refuses its cards until its model is built.
const TCodeModelDescriptor kCodeModels[] = {
    {"poly", "Ticm_poly_info", "2G6 compatible polynomial controlled source", kPolyConnections, kPolyParams,
     kPolyInstVars, icm_poly},
    {"simcode", "Tucmd_sim_code_info", "", {}, {}, {}, nullptr},
    {"xsimcode", "Tucd_xsim_code_info", "", {}, {}, {}, nullptr},
    {"xadc", "Tuc_xadc_bridge_info", "", {}, {}, {}, nullptr},
    {"xdac", "Tuc_xdac_bridge_info", "", {}, {}, {}, nullptr},
    {"xdav", "Tuc_xdav_bridge_info", "", {}, {}, {}, nullptr},
    {"xsource", "Tucd_xsource_info", "", {}, {}, {}, nullptr},
    {"adc_bridge", "Tcm_adc_bridge_info", "", {}, {}, {}, nullptr},
    {"aswitch", "Tcm_aswitch_info", "", {}, {}, {}, nullptr},
    {"capacitor", "Tcm_capacitor_info", "", {}, {}, {}, nullptr},
    {"climit", "Tcm_climit_info", "", {}, {}, {}, nullptr},
    {"cmeter", "Tcm_cmeter_info", "", {}, {}, {}, nullptr},
    {"core", "Tcm_core_info", "", {}, {}, {}, nullptr},
    {"d_and", "Tcm_d_and_info", "", {}, {}, {}, nullptr},
    {"d_buffer", "Tcm_d_buffer_info", "", {}, {}, {}, nullptr},
    {"d_dff", "Tcm_d_dff_info", "", {}, {}, {}, nullptr},
    {"d_dlatch", "Tcm_d_dlatch_info", "", {}, {}, {}, nullptr},
    {"d_dt", "Tcm_d_dt_info", "", {}, {}, {}, nullptr},
    {"d_fdiv", "Tcm_d_fdiv_info", "", {}, {}, {}, nullptr},
    {"d_inverter", "Tcm_d_inverter_info", "", {}, {}, {}, nullptr},
    {"d_jkff", "Tcm_d_jkff_info", "", {}, {}, {}, nullptr},
    {"d_nand", "Tcm_d_nand_info", "", {}, {}, {}, nullptr},
    {"d_nor", "Tcm_d_nor_info", "", {}, {}, {}, nullptr},
    {"d_open_c", "Tcm_d_open_c_info", "", {}, {}, {}, nullptr},
    {"d_open_e", "Tcm_d_open_e_info", "", {}, {}, {}, nullptr},
    {"d_or", "Tcm_d_or_info", "", {}, {}, {}, nullptr},
    {"d_osc", "Tcm_d_osc_info", "", {}, {}, {}, nullptr},
    {"d_pulldown", "Tcm_d_pulldown_info", "", {}, {}, {}, nullptr},
    {"d_pullup", "Tcm_d_pullup_info", "", {}, {}, {}, nullptr},
    {"d_ram", "Tcm_d_ram_info", "", {}, {}, {}, nullptr},
    {"d_source", "Tcm_d_source_info", "", {}, {}, {}, nullptr},
    {"d_srff", "Tcm_d_srff_info", "", {}, {}, {}, nullptr},
    {"d_srlatch", "Tcm_d_srlatch_info", "", {}, {}, {}, nullptr},
    {"d_state", "Tcm_d_state_info", "", {}, {}, {}, nullptr},
    {"d_tff", "Tcm_d_tff_info", "", {}, {}, {}, nullptr},
    {"d_tristate", "Tcm_d_tristate_info", "", {}, {}, {}, nullptr},
    {"d_xnor", "Tcm_d_xnor_info", "", {}, {}, {}, nullptr},
    {"d_xor", "Tcm_d_xor_info", "", {}, {}, {}, nullptr},
    {"dac_bridge", "Tcm_dac_bridge_info", "", {}, {}, {}, nullptr},
    {"divide", "Tcm_divide_info", "divider block", kDivideConnections, kDivideParams, {}, cm_divide},
    {"gain", "Tcm_gain_info", "A simple gain block", kGainConnections, kGainParams, {}, cm_gain},
    {"hyst", "Tcm_hyst_info", "", {}, {}, {}, nullptr},
    {"ilimit", "Tcm_ilimit_info", "", {}, {}, {}, nullptr},
    {"inductor", "Tcm_inductor_info", "", {}, {}, {}, nullptr},
    {"int", "Tcm_int_info", "", {}, {}, {}, nullptr},
    {"lcouple", "Tcm_lcouple_info", "", {}, {}, {}, nullptr},
    {"limit", "Tcm_limit_info", "", {}, {}, {}, nullptr},
    {"lmeter", "Tcm_lmeter_info", "", {}, {}, {}, nullptr},
    {"mult", "Tcm_mult_info", "multiplier block", kSummerConnections, kSummerParams, {}, cm_mult},
    {"oneshot", "Tcm_oneshot_info", "", {}, {}, {}, nullptr},
    {"pwl", "Tcm_pwl_info", "", {}, {}, {}, nullptr},
    {"s_xfer", "Tcm_s_xfer_info", "", {}, {}, {}, nullptr},
    {"sine", "Tcm_sine_info", "", {}, {}, {}, nullptr},
    {"slew", "Tcm_slew_info", "", {}, {}, {}, nullptr},
    {"square", "Tcm_square_info", "", {}, {}, {}, nullptr},
    {"summer", "Tcm_summer_info", "summer block", kSummerConnections, kSummerParams, {}, cm_summer},
    {"triangle", "Tcm_triangle_info", "", {}, {}, {}, nullptr},
    {"zener", "Tcm_zener_info", "", {}, {}, {}, nullptr},
    {"d_to_real", "Tucm_d_to_real_info", "", {}, {}, {}, nullptr},
    {"real_to_v", "Tucm_real_to_v_info", "", {}, {}, {}, nullptr},
    {"real_gain", "Tucm_real_gain_info", "", {}, {}, {}, nullptr},
    {"real_delay", "Tucm_real_delay_info", "", {}, {}, {}, nullptr},
    {"IsSpice square", "Tcm_square_info_IsSpice", "", {}, {}, {}, nullptr},
};
}  // namespace

std::span<const TCodeModelDescriptor> CodeModelDescriptors() { return kCodeModels; }

const TCodeModelDescriptor* FindCodeModelDescriptor(std::string_view name) {
  for (const TCodeModelDescriptor& row : kCodeModels)
    if (name == row.Name) return &row;
  return nullptr;
}

std::unique_ptr<TAbstractDeviceInfo> NewCodeModelInfo(std::string_view name) {
  const TCodeModelDescriptor* row = FindCodeModelDescriptor(name);
  if (!row) return nullptr;
  return std::make_unique<TPellarDeviceInfo>(*row);
}
