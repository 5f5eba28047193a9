/*
 * Describes the code-model devices as constant data: their connections, parameters, instance
 * variables and the functions that run them. Chained builders shape each row from a common form,
 * and small port lists say which port types a connection accepts and which one it starts with. The
 * registry table near the end ties these pieces to a device name, and the functions after it hand
 * out the whole table, find a row by name, or make a device info from a row. Several devices share
 * a table, so a change to one row can reach all of them.
 */
#include "CodeModelTypes.h"

#include <array>

#include "CodeModelRows.h"
#include "DevicePellar.h"
#include "SimCodeDevice.h"
#include "TextCompare.h"
#include "models/CodeModelFunctions.h"

namespace {
using namespace cmrows;

// The port-type lists of the connections.
constexpr TPortList<5> kAnalogInList{{cmPortV, cmPortVd, cmPortI, cmPortId, cmPortVnam},
                                     {"v", "vd", "i", "id", "vnam"}};
// The analog input list without vnam. Types and Names are read with the same index, so both must
// keep the same order and length; entry 0, v, is the default.
constexpr TPortList<4> kAnalogOutList{{cmPortV, cmPortVd, cmPortI, cmPortId}, {"v", "vd", "i", "id"}};
constexpr TPortList<2> kVoltageList{{cmPortV, cmPortVd}, {"v", "vd"}};
// The same five types as the analog inputs in another order; since v stays first, the default does
// not change.
constexpr TPortList<5> kClockInList{{cmPortV, cmPortVd, cmPortVnam, cmPortI, cmPortId}, {"v", "vd", "vnam", "i", "id"}};
constexpr TPortList<5> kControlInList{{cmPortV, cmPortVnam, cmPortVd, cmPortI, cmPortId},
                                      {"v", "vnam", "vd", "i", "id"}};
constexpr TPortList<1> kGList{{cmPortG}, {"g"}};
// g comes first and is the default unless a row passes index 1, as the core does to start from gd.
constexpr TPortList<2> kGGdList{{cmPortG, cmPortGd}, {"g", "gd"}};
constexpr TPortList<1> kGdList{{cmPortGd}, {"gd"}};
// A row that passes index 1 starts from hd instead of h, as the inductor side of lcouple does.
constexpr TPortList<2> kHHdList{{cmPortH, cmPortHd}, {"h", "hd"}};
constexpr TPortList<1> kHdList{{cmPortHd}, {"hd"}};
constexpr TPortList<1> kDigitalList{{cmPortD}, {"d"}};
// real and xd share the port type cmPortUser, so only the text tells the two kinds of node apart.
constexpr TPortList<1> kRealList{{cmPortUser}, {"real"}};
constexpr TPortList<1> kXdList{{cmPortUser}, {"xd"}};
// Each set points into its list above and copies nothing, so the lists must keep static storage.
constexpr TPortSet kAnalogIn = kAnalogInList.Set(), kAnalogOut = kAnalogOutList.Set(), kVoltage = kVoltageList.Set(),
                   kClockIn = kClockInList.Set(), kControlIn = kControlInList.Set(), kG = kGList.Set(),
                   kGGd = kGGdList.Set(), kGd = kGdList.Set(), kHHd = kHHdList.Set(), kHd = kHdList.Set(),
                   kDigital = kDigitalList.Set(), kReal = kRealList.Set(), kXd = kXdList.Set();

constexpr Conn In(const char* name, const char* description, TPortSet ports = kAnalogIn) {
  return Conn(name, description, cmIn, ports);
}
constexpr Conn Out(const char* name, const char* description, TPortSet ports = kAnalogOut) {
  return Conn(name, description, cmOut, ports);
}
// There is no default set here: a connection used both ways must say which types it takes, and def
// picks the starting one by index.
constexpr Conn InOut(const char* name, const char* description, TPortSet ports, int32_t def = 0) {
  return Conn(name, description, cmInOut, ports, def);
}
constexpr Conn DIn(const char* name, const char* description) { return In(name, description, kDigital); }
constexpr Conn DOut(const char* name, const char* description) { return Out(name, description, kDigital); }

// ---- Arithmetic blocks and the polynomial source.
const TCmConnectionInfo kGainConnections[] = {In("in", "input"), Out("out", "output")};
const TCmParameterInfo kGainParams[] = {
    Real("in_offset", "input offset", 0.0),
    Real("gain", "gain", 1.0),
    Real("out_offset", "output offset", 0.0),
};

// At least two inputs and no upper bound, since an upper bound of 0 counts as none. The multiplier
// uses this table as well.
const TCmConnectionInfo kSummerConnections[] = {In("in", "input array").Array(2), Out("out", "output")};
// Index 0 means the first connection, in: three inputs go with three offsets and three gains.
// Moving in to another place in the connection table would need a new index here.
const TCmParameterInfo kSummerParams[] = {
    Real("in_offset", "input offset array", 0.0).PerPort(0),
    Real("in_gain", "input gain array", 1.0).PerPort(0),
    Real("out_gain", "output gain", 1.0),
    Real("out_offset", "output offset", 0.0),
};

const TCmConnectionInfo kDivideConnections[] = {In("num", "numerator"), In("den", "denominator"), Out("out", "output")};
// den_lower_limit has its default equal to its limit, so a card can raise it above 1e-10 but not
// lower it. The smoothing domain has no limit in the table.
const TCmParameterInfo kDivideParams[] = {
    Real("num_offset", "numerator offset", 0.0),
    Real("num_gain", "numerator gain", 1.0),
    Real("den_offset", "denominator offset", 0.0),
    Real("den_gain", "denominator gain", 1.0),
    Real("den_lower_limit", "denominator lower limit", 1e-10).Lower(1e-10),
    Real("den_domain", "denominator smoothing domain", 1e-16),
    Boolean("fraction", "smoothing fraction/absolute value switch", false),
    Real("out_gain", "output gain", 1.0),
    Real("out_offset", "output offset", 0.0),
};

const TCmConnectionInfo kPolyConnections[] = {In("in", "input").Array(1), Out("out", "output")};
// The list has to be on the card, with two or more values: the 0.0 passed to Real is stored, but
// NoDefault clears the flag that makes it a default.
const TCmParameterInfo kPolyParams[] = {
    Real("coef", "2G6 compatible spice card coefficient list", 0.0).NoDefault().NotNull().Array(2),
};
const TCmInstanceVarInfo kPolyInstVars[] = {
    {"acgains", "Partial derivatives from DC analysis used for AC gains", cmString, 0},
};

// ---- Limiters and hysteresis.
const TCmParameterInfo kLimitParams[] = {
    Real("in_offset", "input offset", 0.0),
    Real("gain", "gain", 1.0),
    Real("out_lower_limit", "output lower limit", 0.0),
    Real("out_upper_limit", "output upper limit", 1.0),
    Real("limit_range", "upper & lower sm. range", 1e-6),
    Boolean("fraction", "smoothing percent/abs switch", false),
};

// Both limits come in as signals, and no connection calls Null, so all four have to be connected.
const TCmConnectionInfo kClimitConnections[] = {
    In("in", "input"),
    In("cntl_upper", "upper lim. control input"),
    In("cntl_lower", "lower limit control input"),
    Out("out", "output"),
};
// The limits themselves are signals, so the table holds only their offsets. upper_delta is listed
// before lower_delta, whereas cm_smooth_limiter takes the lower one first.
const TCmParameterInfo kClimitParams[] = {
    Real("in_offset", "input offset", 0.0),
    Real("gain", "gain", 1.0),
    Real("upper_delta", "output upper delta", 0.0),
    Real("lower_delta", "output lower delta", 0.0),
    Real("limit_range", "upper & lower sm. range", 1e-6),
    Boolean("fraction", "smoothing %/abs switch", false),
};

// Either supply may be left null, but the input and the output may not. The three two-way
// connections start from g.
const TCmConnectionInfo kIlimitConnections[] = {
    In("in", "input"),
    InOut("pos_pwr", "positive power supply", kGGd).Null(),
    InOut("neg_pwr", "negative power supply", kGGd).Null(),
    InOut("out", "output", kGGd),
};
// The lower limits keep the smoothing ranges and current limits above zero. Each limit is also
// kept cast to int32_t, where 1e-9 becomes 0 and 1e9 still fits; a bound above 2147483647 would
// not.
const TCmParameterInfo kIlimitParams[] = {
    Real("in_offset", "input offset", 0.0),
    Real("gain", "gain", 1.0),
    Real("r_out_source", "sourcing resistance", 1.0).Limits(1e-9, 1e9),
    Real("r_out_sink", "sinking resistance", 1.0).Limits(1e-9, 1e9),
    Real("i_limit_source", "current sourcing limit", 0.01).Lower(1e-12),
    Real("i_limit_sink", "current sinking limit", 0.01).Lower(1e-12),
    Real("v_pwr_range", "pwr. smoothing range", 1e-6).Lower(1e-15),
    Real("i_source_range", "sourcing cur sm. rng", 1e-9).Lower(1e-15),
    Real("i_sink_range", "sinking cur sm. rng", 1e-9).Lower(1e-15),
    Real("r_out_domain", "output resistance sm. domain", 1e-9).Lower(1e-15),
};

// A hysteresis of 0 is allowed, a negative one is not. fraction starts true here but false in the
// limiter tables, so the two kinds of block read their default smoothing width differently.
const TCmParameterInfo kHystParams[] = {
    Real("in_low", "input low value", 0.0),
    Real("in_high", "input high value", 1.0),
    Real("hyst", "hysteresis", 0.1).Lower(0.0),
    Real("out_lower_limit", "output lower limit", 0.0),
    Real("out_upper_limit", "output upper limit", 1.0),
    Real("input_domain", "input smoothing domain", 0.01),
    Boolean("fraction", "smoothing percent/abs switch", true),
};

// ---- Integrator, differentiator, transfer function, slew.
const TCmParameterInfo kIntParams[] = {
    Real("in_offset", "input offset", 0.0),
    Real("gain", "gain", 1.0),
    Real("out_lower_limit", "output lower limit", 0.0).NoDefault(),
    Real("out_upper_limit", "output upper limit", 0.0).NoDefault(),
    Real("limit_range", "upper & lower sm. range", 1e-6),
    Real("out_ic", "output initial condition", 0.0),
};
// The output limits have no default yet may be left out, so a missing limit stays distinct from a
// limit of 0. The integrator's table declares its limits the same way.
const TCmParameterInfo kDdtParams[] = {
    Real("out_offset", "output offset", 0.0),
    Real("gain", "gain", 1.0),
    Real("out_lower_limit", "output lower limit", 0.0).NoDefault(),
    Real("out_upper_limit", "output upper limit", 0.0).NoDefault(),
    Real("limit_range", "upper & lower sm. range", 1e-6),
};
// The input borrows the output port set to exclude vnam, which the usual analog input would
// accept.
const TCmConnectionInfo kSxferConnections[] = {In("in", "input", kAnalogOut), Out("out", "output")};
// Both coefficient lists have no default and, when given, need at least one value. Nothing in the
// table relates their lengths to each other.
const TCmParameterInfo kSxferParams[] = {
    Real("in_offset", "input offset", 0.0),
    Real("gain", "gain", 1.0),
    Real("num_coeff", "numerator poly coef", 0.0).NoDefault().Array(1),
    Real("den_coeff", "denominator poly coef", 0.0).NoDefault().Array(1),
    // Left off, the stages start at 0: a defaulted array without a connection
    // would refuse every card that leaves it out.
    Real("int_ic", "int stage init. cond", 0.0).NoDefault().Array(),
    Real("denormalized_freq", "frequency (radians/second) at which to denormalize coefficients", 1.0),
};
const TCmParameterInfo kSlewParams[] = {
    Real("rise_slope", "rising slew limit", 1e9),
    Real("fall_slope", "falling slew limit", 1e9),
};

// ---- Controlled oscillators and one-shot.
const TCmConnectionInfo kOscillatorConnections[] = {In("cntl_in", "input"), Out("out", "output")};
// The control and frequency arrays need two or more values each, and negative frequencies are
// refused. They are separate rows, so the table alone does not tie the two lengths together.
const TCmParameterInfo kSineParams[] = {
    Real("cntl_array", "control in array", 0.0).NotNull().Array(2),
    Real("freq_array", "frequency array", 1000.0).Lower(0.0).NotNull().Array(2),
    Real("out_low", "output low value", -1.0),
    Real("out_high", "output high value", 1.0),
};
// The duty cycle stays strictly between 0 and 1, so neither the high nor the low part of a period
// shrinks to nothing. The edge times have no limit here.
const TCmParameterInfo kSquareParams[] = {
    Real("cntl_array", "control in array", 0.0).NotNull().Array(2),
    Real("freq_array", "frequency array", 1000.0).Lower(0.0).NotNull().Array(2),
    Real("out_low", "output low value", -1.0),
    Real("out_high", "output high value", 1.0),
    Real("duty_cycle", "duty cycle", 0.5).Limits(1e-6, 0.999999),
    Real("rise_time", "rise time", 1e-9),
    Real("fall_time", "fall time", 1e-9),
};
// The variant's slots by their pairs meaning, so a slot the card leaves out
// holds the default of that meaning; its own model parameter table sets them.
const TCmParameterInfo kIsSpiceSquareParams[] = {
    Real("cntl_freq_array", "control/freq in array", 0.0).NoDefault().NotNull().Array(4),
    Real("out_low", "output low value", -1.0),
    Real("out_high", "output high value", 1.0),
    Real("duty_cycle", "duty cycle", 0.5).Limits(1e-6, 0.999999),
    Real("rise_time", "rise time", 1e-9),
    Real("fall_time", "fall time", 1e-9),
};
// The numbers 0 to 5 are positions in the parameter table above, so both must be reordered
// together: duty_cycle has 3 because it is the fourth row. Only the array row carries ptVector;
// its minimum of four values makes two pairs of control and frequency.
const TParameterDescriptor kIsSpiceSquareModelParams[] = {
    {"cntl_freq_array", 0, ptAskSet | ptReal | ptVector, "control/freq in array"},
    {"out_low", 1, ptAskSet | ptReal, "output low value"},
    {"out_high", 2, ptAskSet | ptReal, "output high value"},
    {"duty_cycle", 3, ptAskSet | ptReal, "duty cycle"},
    {"rise_time", 4, ptAskSet | ptReal, "rise time"},
    {"fall_time", 5, ptAskSet | ptReal, "fall time"},
};
const TCmParameterInfo kTriangleParams[] = {
    Real("cntl_array", "control in array", 0.0).NotNull().Array(2),
    Real("freq_array", "frequency array", 1000.0).Lower(0.0).NotNull().Array(2),
    Real("out_low", "output low value", -1.0),
    Real("out_high", "output high value", 1.0),
    Real("duty_cycle", "rise time duty cycle", 0.5).Limits(1e-6, 0.999999),
};
// Only clk and the output must be connected. clk and clear list their port types in one order and
// cntl_in in another, but all three start from v.
const TCmConnectionInfo kOneshotConnections[] = {
    In("clk", "clock input", kClockIn),
    In("cntl_in", "input", kControlIn).Null(),
    In("clear", "clear signal", kClockIn).Null(),
    Out("out", "output"),
};
// Pulse widths may be 0 but not negative. clk_trig and the edge switch have a default and still
// refuse null, while the output levels, delays and edge times accept it.
const TCmParameterInfo kOneshotParams[] = {
    Real("cntl_array", "control in array", 0.0).NotNull().Array(2),
    Real("pw_array", "pulse width array", 1e-6).Lower(0.0).NotNull().Array(2),
    Real("clk_trig", "clock trigger value", 0.5).NotNull(),
    Boolean("pos_edge_trig", "pos/neg edge trigger switch", true).NotNull(),
    Real("out_low", "output low value", 0.0),
    Real("out_high", "output high value", 1.0),
    Real("rise_time", "output rise time", 1e-9),
    Real("rise_delay", "output delay from trigger", 1e-9),
    Real("fall_delay", "output delay from pw", 1e-9),
    Real("fall_time", "output rise time", 1e-9),
    Boolean("retrig", "retrigger switch", false),
};

// ---- Piecewise-linear source, magnetic core, coupling.
const TCmParameterInfo kPwlParams[] = {
    Real("x_array", "x-element array", 0.0).NoDefault().NotNull().Array(2),
    Real("y_array", "y-element array", 0.0).NoDefault().NotNull().Array(2),
    Real("input_domain", "input sm. domain", 0.01).Limits(1e-12, 0.5),
    Boolean("fraction", "smoothing %/abs switch", true),
};
const TCmInstanceVarInfo kPwlInstVars[] = {
    {"last_x_value", "iteration holding variable for limiting", cmString, 0},
    {"x", "x-coefficient array", cmString, 0},
    {"y", "y-coefficient array", cmString, 0},
};
// Index 1 in the port set makes gd the default, though g is accepted too.
const TCmConnectionInfo kCoreConnections[] = {InOut("mc", "magnetic core", kGGd, 1)};
// The H and B points, area and length have no default and must be on the card. The rows from
// in_low to out_upper_limit repeat those of the hysteresis block with the same defaults; mode
// starts at 1, the piecewise-linear choice.
const TCmParameterInfo kCoreParams[] = {
    Real("H_array", "magnetic field array", 0.0).NoDefault().NotNull().Array(2),
    Real("B_array", "flux density array", 0.0).NoDefault().NotNull().Array(2),
    Real("area", "cross-sectional area", 0.0).NoDefault().NotNull(),
    Real("length", "core length", 0.0).NoDefault().NotNull(),
    Real("input_domain", "input sm. domain", 0.01).Limits(1e-12, 0.5),
    Boolean("fraction", "smoothing fractional/abs switch", true),
    Integer("mode", "mode switch (1 = pwl, 2 = hyst)", 1).Limits(1, 2),
    Real("in_low", "input low value", 0.0),
    Real("in_high", "input high value", 1.0),
    Real("hyst", "hysteresis", 0.1).Lower(0.0),
    Real("out_lower_limit", "output lower limit", 0.0),
    Real("out_upper_limit", "output upper limit", 1.0),
};
// The keywords of the other core model, accepted and ignored on a core card.
const TParameterDescriptor kCoreAuxParams[] = {
    {"A", 0, ptAskSet | ptReal, "thermal energy parameter"},
    {"C", 1, ptAskSet | ptReal, "domain flexing parameter"},
    {"Gap", 2, ptAskSet | ptReal, "effective air-gap length"},
    {"k", 3, ptAskSet | ptReal, "domain anisotropy parameter"},
    {"level", 4, ptAskSet | ptReal, "model index"},
    {"ms", 5, ptAskSet | ptFlag, "magnetization saturation"},
    {"Pack", 6, ptAskSet | ptInteger, "Pack (stacking) factor"},
    {"Path", 7, ptAskSet | ptReal, "mean magnetic path length"},
};
// The inductor side takes h or hd and starts from hd; the mmf side takes hd alone.
const TCmConnectionInfo kLcoupleConnections[] = {
    InOut("l", "inductor", kHHd, 1),
    InOut("mmf_out", "mmf output (in Ampere-turns)", kHd),
};
const TCmParameterInfo kLcoupleParams[] = {Real("num_turns", "number of inductor turns", 1.0)};

// ---- Capacitor, inductor, meters, switch, zener.
const TCmConnectionInfo kCapacitorConnections[] = {InOut("cap", "capacitor terminals", kHd)};
// c must be on the card: it has neither a default nor permission to be null. ic refuses null as
// well but has 0 to fall back on.
const TCmParameterInfo kCapacitorParams[] = {
    Real("c", "capacitance", 0.0).NoDefault().NotNull(),
    Real("ic", "voltage initial condition", 0.0).NotNull(),
};
const TCmConnectionInfo kInductorConnections[] = {InOut("ind", "inductor terminals", kGd)};
const TCmParameterInfo kInductorParams[] = {
    Real("l", "inductance", 0.0).NoDefault().NotNull(),
    Real("ic", "current initial condition", 0.0).NotNull(),
};
// in must stay the first connection: the capacitance and inductance walks take their node from the
// first port of connection 0.
const TCmConnectionInfo kMeterConnections[] = {In("in", "input", kVoltage), Out("out", "output")};
const TCmParameterInfo kCmeterParams[] = {Real("gain", "C to voltage conversion factor", 1.0)};
const TCmInstanceVarInfo kCmeterInstVars[] = {{"c", "capacitance connected to input node", cmReal, 0}};
const TCmParameterInfo kLmeterParams[] = {Real("gain", "L to voltage conversion factor", 1.0)};
const TCmInstanceVarInfo kLmeterInstVars[] = {{"l", "inductance connected to input node", cmReal, 0}};
const TCmConnectionInfo kAswitchConnections[] = {In("cntl_in", "input"), InOut("out", "resistive output", kGd)};
// No resistance has a limit in the table. The defaults span 1 to 1e12, twelve decades, and log
// starts true.
const TCmParameterInfo kAswitchParams[] = {
    Real("cntl_off", "control 'off' val", 0.0), Real("cntl_on", "control 'on' val", 1.0),
    Boolean("log", "Log-linear switch", true),  Real("r_off", "off resistance", 1e12),
    Real("r_on", "on resistance", 1.0),
};
const TCmConnectionInfo kZenerConnections[] = {InOut("z", "zener", kGd)};
// Only v_breakdown must be given. The currents and the breakdown resistance have lower limits
// above zero, and n_forward stays between 0.1 and 10; limit_switch starts off.
const TCmParameterInfo kZenerParams[] = {
    Real("v_breakdown", "breakdown voltage", 0.0).NoDefault().NotNull().Limits(1e-6, 1e6),
    Real("i_breakdown", "breakdown current", 0.02).Lower(1e-9),
    Real("r_breakdown", "breakdown resistance", 1.0).Lower(1e-12),
    Real("i_rev", "reverse current", 1e-6).Lower(1e-9),
    Real("i_sat", "saturation current", 1e-12).Lower(1e-15),
    Real("n_forward", "forward emission co", 1.0).Limits(0.1, 10.0),
    Boolean("limit_switch", "switch for on-board limiting (convergence aid)", false),
};
const TCmInstanceVarInfo kZenerInstVars[] = {
    {"previous_voltage", "iteration holding variable for limiting", cmString, 0},
};

// ---- Digital gates and buffers.
const TCmConnectionInfo kGateConnections[] = {DIn("in", "input").Array(2), DOut("out", "output")};
// One input instead of a list: the buffer, the inverter and both open-output drivers share these
// rows.
const TCmConnectionInfo kBufferConnections[] = {DIn("in", "input"), DOut("out", "output")};
// Shared by the and, nand, or and xor gates, the buffer and the inverter. The lower limit of 1e-12
// keeps both delays above zero; the load has no limit.
const TCmParameterInfo kGateParams[] = {
    Real("rise_delay", "rise delay", 1e-9).Lower(1e-12),
    Real("fall_delay", "fall delay", 1e-9).Lower(1e-12),
    Real("input_load", "input load value (F)", 1e-12),
};
// Differs from the gate table only in the unit its load text names; the default is the same 1e-12.
const TCmParameterInfo kNorParams[] = {
    Real("rise_delay", "rise delay", 1e-9).Lower(1e-12),
    Real("fall_delay", "fall delay", 1e-9).Lower(1e-12),
    Real("input_load", "input load value (pF)", 1e-12),
};
// The load defaults to 1.0 and refuses negative values, where the other gates default to 1e-12
// without a limit. Using the common gate table for xnor would change its default.
const TCmParameterInfo kXnorParams[] = {
    Real("rise_delay", "rise delay", 1e-9).Lower(1e-12),
    Real("fall_delay", "fall delay", 1e-9).Lower(1e-12),
    Real("input_load", "input load value (pF)", 1.0).Lower(0.0),
};
// open_delay stands where the buffer has rise_delay, as an open collector only drives low and
// otherwise releases its output.
const TCmParameterInfo kOpenCollectorParams[] = {
    Real("open_delay", "open delay", 1e-9).Lower(1e-12),
    Real("fall_delay", "fall delay", 1e-9).Lower(1e-12),
    Real("input_load", "input load value (F)", 1e-12),
};
// The mirror case: an open emitter drives high, so rise_delay stays and open_delay takes the place
// of fall_delay.
const TCmParameterInfo kOpenEmitterParams[] = {
    Real("rise_delay", "rise delay", 1e-9).Lower(1e-12),
    Real("open_delay", "open delay", 1e-9).Lower(1e-12),
    Real("input_load", "input load value (F)", 1e-12),
};
const TCmConnectionInfo kTristateConnections[] = {DIn("in", "input"), DIn("enable", "enable"), DOut("out", "output")};
// One delay row replaces the rise and fall pair, and the enable input has a load of its own.
const TCmParameterInfo kTristateParams[] = {
    Real("delay", "delay", 1e-9).Lower(1e-12),
    Real("input_load", "input load value (F)", 1e-12),
    Real("enable_load", "enable load value (F)", 1e-12),
};
// A pull device has no input at all. Both the pullup and the pulldown use these rows; their
// functions differ by the template argument, 1 or 0.
const TCmConnectionInfo kPullConnections[] = {DOut("out", "output")};
const TCmParameterInfo kPullParams[] = {Real("load", "load value (F)", 1e-12)};

// ---- Flip-flops and latches: the rows after their data inputs are shared.
template <typename... Inputs>
constexpr std::array<TCmConnectionInfo, sizeof...(Inputs) + 4> Latch(Inputs... inputs) {
  // The inputs come first and these four follow in fixed order, which is where the + 4 in the size
  // comes from. All four may be null, so a device can leave either output open.
  return {inputs..., DIn("set", "asynch. set").Null(), DIn("reset", "asynch. reset").Null(),
          DOut("out", "data output").Null(), DOut("Nout", "inverted data output").Null()};
}
template <typename... Inputs>
constexpr std::array<TCmConnectionInfo, sizeof...(Inputs) + 5> FlipFlop(Inputs... inputs) {
  // The clock goes in as one more input, after the data inputs and before set, so the size grows
  // to + 5.
  return Latch(inputs..., DIn("clk", "clock"));
}
constexpr auto kDffConnections = FlipFlop(DIn("data", "input data"));
// The second data input moves the clock from index 1 to index 2 and makes seven rows instead of
// six.
constexpr auto kJkffConnections = FlipFlop(DIn("j", "j input"), DIn("k", "k input"));
constexpr auto kSrffConnections = FlipFlop(DIn("s", "s input"), DIn("r", "r input"));
constexpr auto kTffConnections = FlipFlop(DIn("t", "toggle input"));
// enable is passed as an input and takes the place the clock has in a flip-flop; Latch does not
// add it by itself.
constexpr auto kDlatchConnections = Latch(DIn("data", "input data"), DIn("enable", "enable"));
constexpr auto kSrlatchConnections = Latch(DIn("s", "s input"), DIn("r", "r input"), DIn("enable", "enable"));

// A flip-flop's parameters: its data load and the lower limits of the clock
// delay and of the other delays differ by type.
constexpr std::array<TCmParameterInfo, 10> FlipFlopParams(const char* load, const char* loadDescription,
                                                          double clkLower, double lower) {
  // The array size must follow the number of rows: with more the code does not compile, with fewer
  // the rest would be silently empty. ic accepts 0, 1 and 2. Only clk_delay uses clkLower; the
  // other four delays share lower.
  return {Real("clk_delay", "delay from clk", 1e-9).Lower(clkLower),
          Real("set_delay", "delay from set", 1e-9).Lower(lower),
          Real("reset_delay", "delay from reset", 1e-9).Lower(lower),
          Integer("ic", "output initial state", 0).Limits(0, 2),
          Real("rise_delay", "rise delay", 1e-9).Lower(lower),
          Real("fall_delay", "fall delay", 1e-9).Lower(lower),
          Real(load, loadDescription, 1e-12),
          Real("clk_load", "clk load value (F)", 1e-12),
          Real("set_load", "set load value (F)", 1e-12),
          Real("reset_load", "reset load value (F)", 1e-12)};
}
// The D type alone demands a clock delay of at least 1e-12; its other delays, and every delay of
// the three types below, may be 0.
constexpr auto kDffParams = FlipFlopParams("data_load", "data load value (F)", 1e-12, 0.0);
constexpr auto kJkffParams = FlipFlopParams("jk_load", "j,k load values (F)", 0.0, 0.0);
constexpr auto kSrffParams = FlipFlopParams("sr_load", "s,r load values (F)", 0.0, 0.0);
constexpr auto kTffParams = FlipFlopParams("t_load", "toggle load value (F)", 0.0, 0.0);
constexpr std::array<TCmParameterInfo, 11> LatchParams(const char* delay, const char* delayDescription,
                                                       const char* load, const char* loadDescription) {
  // Eleven rows rather than ten: a latch has a delay from its data as well as from enable. The
  // limit of 1e-12 is fixed for every delay here, so none may be 0.
  return {Real(delay, delayDescription, 1e-9).Lower(1e-12),
          Real("enable_delay", "delay from clk", 1e-9).Lower(1e-12),
          Real("set_delay", "delay from set", 1e-9).Lower(1e-12),
          Real("reset_delay", "delay from reset", 1e-9).Lower(1e-12),
          Integer("ic", "output initial state", 0).Limits(0, 2),
          Real("rise_delay", "rise delay", 1e-9).Lower(1e-12),
          Real("fall_delay", "fall delay", 1e-9).Lower(1e-12),
          Real(load, loadDescription, 1e-12),
          Real("enable_load", "clk load value (F)", 1e-12),
          Real("set_load", "set load value (F)", 1e-12),
          Real("reset_load", "reset load value (F)", 1e-12)};
}
// The two latches differ only in the names and texts of their data delay and data load; defaults
// and limits are the same.
constexpr auto kDlatchParams = LatchParams("data_delay", "delay from data", "data_load", "data load value (F)");
constexpr auto kSrlatchParams =
    LatchParams("sr_delay", "delay from s or r input change", "sr_load", "s & r load values (F)");

// ---- Frequency divider, oscillator, source, RAM, state machine.
const TCmConnectionInfo kFdivConnections[] = {DIn("freq_in", "frequency input"), DOut("freq_out", "frequency output")};
// The defaults divide by two with one high cycle. high_cycles and div_factor are each held to 1 or
// more on their own, so the table itself does not keep the first below the second. The starting
// count may be 0.
const TCmParameterInfo kFdivParams[] = {
    Integer("div_factor", "divide factor", 2).Lower(1),
    Integer("high_cycles", "number of high clock cycles", 1).Lower(1),
    Integer("i_count", "output initial count value", 0).Lower(0),
    Real("rise_delay", "rise delay", 1e-9).Lower(1e-12),
    Real("fall_delay", "fall delay", 1e-9).Lower(1e-12),
    Real("freq_in_load", "freq_in load value (F)", 1e-12),
};
const TCmConnectionInfo kDoscConnections[] = {In("cntl_in", "control input", kAnalogOut), DOut("out", "output")};
// Unlike the gate delays, both delays here may be 0. The phase range of -180 to 360 lets the same
// point be written as -90 or as 270.
const TCmParameterInfo kDoscParams[] = {
    Real("cntl_array", "control array", 0.0).NotNull().Array(2),
    Real("freq_array", "frequency array", 1e6).Lower(0.0).NotNull().Array(2),
    Real("duty_cycle", "output duty cycle", 0.5).Limits(1e-6, 0.999999),
    Real("init_phase", "initial phase of output", 0.0).Limits(-180.0, 360.0),
    Real("rise_delay", "rise delay", 1e-9).Lower(0.0),
    Real("fall_delay", "fall delay", 1e-9).Lower(0.0),
};
const TCmConnectionInfo kDsourceConnections[] = {DOut("out", "output").Array()};
const TCmParameterInfo kDsourceParams[] = {
    String("input_file", "digital input vector filename", "source.txt").NotNull(),
    Real("input_load", "input loading capacitance (F)", 1e-12).NotNull(),
};
// All but write_en are arrays, and select holds at most 16 lines. Data in and data out are
// separate arrays whose widths the table does not compare.
const TCmConnectionInfo kDramConnections[] = {
    DIn("data_in", "data input line(s)").Array(1),     DOut("data_out", "data output line(s)").Array(1),
    DIn("address", "address input line(s)").Array(1),  DIn("write_en", "write enable"),
    DIn("select", "chip select line(s)").Array(1, 16),
};
// ic starts at 2 here, while the flip-flops and latches start theirs at 0; the accepted range is
// the same.
const TCmParameterInfo kDramParams[] = {
    Integer("select_value", "decimal active value for select line comparison", 1).Limits(0, 32767),
    Integer("ic", "initial bit state @ DC", 2).Limits(0, 2),
    Real("read_delay", "read delay from address/select/write_en active", 1e-7).Lower(1e-12),
    Real("data_load", "data_in load value (F)", 1e-12),
    Real("address_load", "address line load value (F)", 1e-12),
    Real("select_load", "select load value (F)", 1e-12),
    Real("enable_load", "enable line load value (F)", 1e-12),
};
// The clock and at least one output are required; inputs and reset may be null, so a machine may
// run on its clock alone.
const TCmConnectionInfo kDstateConnections[] = {
    DIn("in", "input").Array().Null(),
    DIn("clk", "clock"),
    DIn("reset", "reset").Null(),
    DOut("out", "output").Array(1),
};
// Neither delay has a lower limit in this table. The state file, the reset state and the loads
// refuse null but have defaults.
const TCmParameterInfo kDstateParams[] = {
    Real("clk_delay", "delay from CLK", 1e-9),
    Real("reset_delay", "delay from reset", 1e-9),
    String("state_file", "state transition specification file name", "state.txt").NotNull(),
    Integer("reset_state", "default state on RESET & at DC", 0).NotNull(),
    Real("input_load", "input loading capacitance (F)", 1e-12).NotNull(),
    Real("clk_load", "clock loading capacitance (F)", 1e-12).NotNull(),
    Real("reset_load", "reset loading capacitance (F)", 1e-12).NotNull(),
};

// ---- Node bridges.
const TCmConnectionInfo kAdcConnections[] = {In("in", "input").Array(), DOut("out", "output").Array()};
// The two thresholds leave a gap: with the defaults, 0.5 is neither at most 0.1 nor at least 0.9,
// so by these rows it is neither a 0 nor a 1.
const TCmParameterInfo kAdcParams[] = {
    Real("in_low", "maximum 0-valued analog input", 0.1),
    Real("in_high", "minimum 1-valued analog input", 0.9),
    Real("rise_delay", "rise delay", 1e-9).Lower(1e-12),
    Real("fall_delay", "fall delay", 1e-9).Lower(1e-12),
};
const TCmConnectionInfo kDacConnections[] = {DIn("in", "input").Array(), Out("out", "output").Array()};
// The undefined level defaults to 0.5, halfway between the default levels for 0 and 1. The table
// does not derive it from them, so a card that moves those two may need to set it as well.
const TCmParameterInfo kDacParams[] = {
    Real("out_low", "analog output for 'ZERO' digital input", 0.0),
    Real("out_high", "analog output for 'ONE' digital input", 1.0),
    Real("out_undef", "analog output for 'UNDEFINED' digital input", 0.5),
    Real("input_load", "capacitive input load (F)", 1e-12),
    Real("t_rise", "rise time 0 -> 1", 1e-9).Lower(1e-12),
    Real("t_fall", "fall time 1 -> 0", 1e-9).Lower(1e-12),
};
const TCmConnectionInfo kXadcConnections[] = {In("in", "input").Array(), Out("out", "output", kXd).Array()};
// t_time defaults to its own lower limit and so can only be made longer. The resistance and the
// step may be 0.
const TCmParameterInfo kXadcParams[] = {
    Real("r_out", "output resistance", 0.01).Lower(0.0),
    Real("t_time", "transition time", 1e-12).Lower(1e-12),
    Real("min_step", "min. adc step value", 0.01).Lower(0.0),
};
// rout is a two-way g connection rather than a plain output, and both arrays need at least one
// entry.
const TCmConnectionInfo kXdacConnections[] = {
    In("din", "input", kXd).Array(1),
    InOut("rout", "output connection", kG).Array(1),
};
const TCmParameterInfo kXdacParams[] = {
    Real("rmin", "min rol/roh value", 0.001).Lower(1e-6),
    Real("tmin", "min ttlh/tthl value", 1e-12).Lower(1e-12),
    Real("rtran", "transition resistance", 100000.0),
};
const TCmConnectionInfo kXdavConnections[] = {In("in", "input", kXd).Array(), Out("out", "output").Array()};
// The lower limit of 1e-16 lies below the default, so a card may go under 1e-12 here, which xdac
// does not allow for its tmin.
const TCmParameterInfo kXdavParams[] = {Real("tmin", "min transition time", 1e-12).Lower(1e-16)};
// Array(0, 2) sets only the upper bound: at most two inputs, and the connection may also be null.
const TCmConnectionInfo kXsourceConnections[] = {
    In("data_in", "data in", kXd).Array(0, 2).Null(),
    Out("data_out", "output data", kXd).Array(1),
};
// state and strength each take 1 to 16 values, listed separately. The repeat cycle runs from 0 to
// 1, and clocked is an integer held to 0 or 1 rather than a Boolean.
const TCmParameterInfo kXsourceParams[] = {
    String("file", "digital input filename", "source.txt").NotNull(),
    Real("cycle", "repeat cycle time", 0.0).Limits(0.0, 1.0),
    Real("state", "lo,hi,3s,etc. values", 0.0).Array(1, 16),
    Real("strength", "lo,hi,3s,etc. values", 100.0).Lower(0.0).Array(1, 16),
    Real("rmin", "min strength value", 0.001).Lower(0.0),
    Real("vth", "clock input threshold", 1.3),
    Real("ttlh", "rise time 0 -> 1", 1e-9).Lower(1e-12),
    Real("tthl", "fall time 1 -> 0", 1e-9).Lower(1e-12),
    Integer("clocked", "clocked operation", 0).Limits(0, 1),
};

// ---- Behaviour-code devices: the old digital form keeps the first twelve
// parameters of the extended one.
const TCmConnectionInfo kSimCodeConnections[] = {
    DIn("data_in", "data input line(s)").Array(1),
    DOut("data_out", "data output line(s)").Array(1),
};
// Both lists may be null, which the digital form above does not allow.
const TCmConnectionInfo kXSimCodeConnections[] = {
    In("data_in", "data input line(s)", kXd).Array(1).Null(),
    Out("data_out", "data output line(s)", kXd).Array(1).Null(),
};
// Order matters: the first twelve rows, file to warn, also serve simcode, so a new row belongs
// after them or the count below must change. tp to user take 0, 1 or 2, in the order min, nom, max
// of their texts, with 1 as default. The levels and resistances from gnd on belong to xsimcode
// alone.
const TCmParameterInfo kXSimCodeParams[] = {
    String("file", "simulation code file name", "sim_code.txt"),
    String("func", "function name within file", "function").NotNull(),
    String("data", "data file name", "none"),
    Integer("unknown_input", "unknown input state", 1).Limits(0, 1),
    Integer("tp", "prop delay: min,nom,max", 1).Limits(0, 2),
    Integer("tt", "tran delay: min,nom.max", 1).Limits(0, 2),
    Integer("drv", "drive: min,nom,max", 1).Limits(0, 2),
    Integer("i", "current: min,nom.max", 1).Limits(0, 2),
    Integer("ld", "input load: min,nom.max", 1).Limits(0, 2),
    Integer("vth", "vth: min,nom,max", 1).Limits(0, 2),
    Integer("user", "user: min,nom,max", 1).Limits(0, 2),
    Integer("warn", "show warning messages", 0).Limits(0, 1),
    Real("gnd", "default ground value", 0.0),
    Real("pwr", "default power value", 5.0),
    Real("vil", "max 0-valued input", 0.8),
    Real("vih", "min 1-valued input", 2.0),
    Real("vol", "0-valued level", 0.15),
    Real("voh", "1-valued level", 4.5),
    Real("v3s", "3-state level", 1.5),
    Real("r3s", "3-state resistance", 25000.0).Lower(0.0),
    Real("rol", "0-values resistance", 25.0).Lower(0.0),
    Real("roh", "1-values resistance", 150.0).Lower(0.0),
};
constexpr std::size_t kSimCodeParamCount = 12;

// ---- Real-node models.
const TCmConnectionInfo kDtoRealConnections[] = {
    DIn("in", "input"),
    DIn("enable", "enable").Null(),
    Out("out", "output", kReal),
};
// The delay may go down to 1e-15, a thousand times less than the gates permit.
const TCmParameterInfo kDtoRealParams[] = {
    Real("zero", "value for 0", 0.0),
    Real("one", "value for 1", 1.0),
    Real("delay", "delay", 1e-9).Lower(1e-15),
};
const TCmConnectionInfo kRealToVConnections[] = {In("in", "input", kReal), Out("out", "output")};
const TCmParameterInfo kRealToVParams[] = {
    Real("gain", "gain", 1.0),
    Real("transition_time", "output transition time", 1e-9).Lower(1e-15),
};
const TCmConnectionInfo kRealGainConnections[] = {In("in", "input", kReal), Out("out", "output", kReal)};
// The delay has no lower limit here, while real_delay holds its own to 1e-15 or more.
const TCmParameterInfo kRealGainParams[] = {
    Real("in_offset", "input offset", 0.0),   Real("gain", "gain", 1.0),
    Real("out_offset", "output offset", 0.0), Real("delay", "delay", 1e-9),
    Real("ic", "initial condition", 0.0),
};
const TCmConnectionInfo kRealDelayConnections[] = {
    In("in", "input", kReal),
    DIn("clk", "clock"),
    Out("out", "output", kReal),
};
const TCmParameterInfo kRealDelayParams[] = {Real("delay", "delay from clk to out", 1e-9).Lower(1e-15)};

// The plain form with one input and one output, shared by d_dt, hyst, int, limit, pwl and slew.
const TCmConnectionInfo kAnalogConnections[] = {In("in", "input"), Out("out", "output")};

// Registry order: device types 38 to 100. A type without a function parses
// its cards and refuses them at setup until its model is built.
const TCodeModelDescriptor kCodeModels[] = {
    {"poly", "Ticm_poly_info", "2G6 compatible polynomial controlled source", kPolyConnections, kPolyParams,
     kPolyInstVars, icm_poly},
    {"simcode",
     "Tucmd_sim_code_info",
     "simulation code digital device",
     kSimCodeConnections,
     std::span(kXSimCodeParams, kSimCodeParamCount),
     {},
     RejectOldSimCode},
    {"xsimcode",
     "Tucd_xsim_code_info",
     "extended simulation code digital device",
     kXSimCodeConnections,
     kXSimCodeParams,
     {},
     RunXSimCode},
    {"xadc",
     "Tuc_xadc_bridge_info",
     "extended analog-to-digital converter node bridge",
     kXadcConnections,
     kXadcParams,
     {},
     cm_xadc_bridge},
    {"xdac",
     "Tuc_xdac_bridge_info",
     "extended digital-to-analog converter node bridge",
     kXdacConnections,
     kXdacParams,
     {},
     cm_xdac_bridge},
    {"xdav",
     "Tuc_xdav_bridge_info",
     "extended digital-to-analog voltage converter node bridge",
     kXdavConnections,
     kXdavParams,
     {},
     cm_xdav_bridge},
    {"xsource",
     "Tucd_xsource_info",
     "extended-digital signal source",
     kXsourceConnections,
     kXsourceParams,
     {},
     cm_xsource},
    {"adc_bridge",
     "Tcm_adc_bridge_info",
     "analog-to-digital converter node bridge",
     kAdcConnections,
     kAdcParams,
     {},
     cm_adc_bridge},
    {"aswitch", "Tcm_aswitch_info", "analog switch", kAswitchConnections, kAswitchParams, {}, cm_aswitch},
    {"capacitor",
     "Tcm_capacitor_info",
     "Capacitor with voltage initial condition",
     kCapacitorConnections,
     kCapacitorParams,
     {},
     cm_storage<kStorageCapacitor>},
    {"climit", "Tcm_climit_info", "controlled limiter block", kClimitConnections, kClimitParams, {}, cm_climit},
    {"cmeter", "Tcm_cmeter_info", "ATESSE 1 compatible capacitance meter", kMeterConnections, kCmeterParams,
     kCmeterInstVars, cm_meter<kStorageCapacitor>},
    {"core", "Tcm_core_info", "magnetic core", kCoreConnections, kCoreParams, {}, cm_core, {}, kCoreAuxParams},
    {"d_and", "Tcm_d_and_info", "digital n-input and gate", kGateConnections, kGateParams, {}, cm_d_gate<kGateAnd>},
    {"d_buffer",
     "Tcm_d_buffer_info",
     "digital one-bit-wide buffer",
     kBufferConnections,
     kGateParams,
     {},
     cm_d_driver<kDriverBuffer>},
    {"d_dff", "Tcm_d_dff_info", "digital d-type flip flop", kDffConnections, kDffParams, {}, cm_d_flipflop<kFlipFlopD>},
    {"d_dlatch",
     "Tcm_d_dlatch_info",
     "digital d-type latch",
     kDlatchConnections,
     kDlatchParams,
     {},
     cm_d_latch<kLatchD>},
    {"d_dt", "Tcm_d_dt_info", "differentiator block", kAnalogConnections, kDdtParams, {}, cm_d_dt},
    {"d_fdiv", "Tcm_d_fdiv_info", "digital frequency divider", kFdivConnections, kFdivParams, {}, cm_d_fdiv},
    {"d_inverter",
     "Tcm_d_inverter_info",
     "digital one-bit-wide inverter",
     kBufferConnections,
     kGateParams,
     {},
     cm_d_driver<kDriverInverter>},
    {"d_jkff",
     "Tcm_d_jkff_info",
     "digital jk-type flip flop",
     kJkffConnections,
     kJkffParams,
     {},
     cm_d_flipflop<kFlipFlopJK>},
    {"d_nand", "Tcm_d_nand_info", "digital n-input nand gate", kGateConnections, kGateParams, {}, cm_d_gate<kGateNand>},
    {"d_nor", "Tcm_d_nor_info", "digital n-input nor gate", kGateConnections, kNorParams, {}, cm_d_gate<kGateNor>},
    {"d_open_c",
     "Tcm_d_open_c_info",
     "digital one-bit-wide open-collector buffer",
     kBufferConnections,
     kOpenCollectorParams,
     {},
     cm_d_driver<kDriverOpenC>},
    {"d_open_e",
     "Tcm_d_open_e_info",
     "digital one-bit-wide open-emitter buffer",
     kBufferConnections,
     kOpenEmitterParams,
     {},
     cm_d_driver<kDriverOpenE>},
    {"d_or", "Tcm_d_or_info", "digital n-input or gate", kGateConnections, kGateParams, {}, cm_d_gate<kGateOr>},
    {"d_osc", "Tcm_d_osc_info", "controlled digital oscillator", kDoscConnections, kDoscParams, {}, cm_d_osc},
    {"d_pulldown", "Tcm_d_pulldown_info", "digital pulldown resistor", kPullConnections, kPullParams, {}, cm_d_pull<0>},
    {"d_pullup", "Tcm_d_pullup_info", "digital pullup resistor", kPullConnections, kPullParams, {}, cm_d_pull<1>},
    {"d_ram", "Tcm_d_ram_info", "digital random-access memory", kDramConnections, kDramParams, {}, cm_d_ram},
    {"d_source", "Tcm_d_source_info", "digital signal source", kDsourceConnections, kDsourceParams, {}, cm_d_source},
    {"d_srff",
     "Tcm_d_srff_info",
     "digital set-reset flip flop",
     kSrffConnections,
     kSrffParams,
     {},
     cm_d_flipflop<kFlipFlopSR>},
    {"d_srlatch",
     "Tcm_d_srlatch_info",
     "digital sr-type latch",
     kSrlatchConnections,
     kSrlatchParams,
     {},
     cm_d_latch<kLatchSR>},
    {"d_state", "Tcm_d_state_info", "digital state machine", kDstateConnections, kDstateParams, {}, cm_d_state},
    {"d_tff", "Tcm_d_tff_info", "digital toggle flip flop", kTffConnections, kTffParams, {}, cm_d_flipflop<kFlipFlopT>},
    {"d_tristate",
     "Tcm_d_tristate_info",
     "digital one-bit-wide tristate buffer",
     kTristateConnections,
     kTristateParams,
     {},
     cm_d_driver<kDriverTristate>},
    {"d_xnor", "Tcm_d_xnor_info", "digital n-input xnor gate", kGateConnections, kXnorParams, {}, cm_d_gate<kGateXnor>},
    {"d_xor", "Tcm_d_xor_info", "digital n-input xor gate", kGateConnections, kGateParams, {}, cm_d_gate<kGateXor>},
    {"dac_bridge",
     "Tcm_dac_bridge_info",
     "digital-to-analog converter node bridge",
     kDacConnections,
     kDacParams,
     {},
     cm_dac_bridge},
    {"divide", "Tcm_divide_info", "divider block", kDivideConnections, kDivideParams, {}, cm_divide},
    {"gain", "Tcm_gain_info", "A simple gain block", kGainConnections, kGainParams, {}, cm_gain},
    {"hyst", "Tcm_hyst_info", "hysteresis block", kAnalogConnections, kHystParams, {}, cm_hyst},
    {"ilimit", "Tcm_ilimit_info", "current limiter block", kIlimitConnections, kIlimitParams, {}, cm_ilimit},
    {"inductor",
     "Tcm_inductor_info",
     "Inductor with current initial condition",
     kInductorConnections,
     kInductorParams,
     {},
     cm_storage<kStorageInductor>},
    {"int", "Tcm_int_info", "integrator block", kAnalogConnections, kIntParams, {}, cm_int},
    {"lcouple",
     "Tcm_lcouple_info",
     "inductive coupling (for use with 'core' model)",
     kLcoupleConnections,
     kLcoupleParams,
     {},
     cm_lcouple},
    {"limit", "Tcm_limit_info", "limit block", kAnalogConnections, kLimitParams, {}, cm_limit},
    {"lmeter", "Tcm_lmeter_info", "ATESSE 1 compatible inductance meter", kMeterConnections, kLmeterParams,
     kLmeterInstVars, cm_meter<kStorageInductor>},
    {"mult", "Tcm_mult_info", "multiplier block", kSummerConnections, kSummerParams, {}, cm_mult},
    {"oneshot", "Tcm_oneshot_info", "one-shot", kOneshotConnections, kOneshotParams, {}, cm_oneshot},
    {"pwl", "Tcm_pwl_info", "piecwise linear controlled source", kAnalogConnections, kPwlParams, kPwlInstVars, cm_pwl},
    {"s_xfer", "Tcm_s_xfer_info", "s-domain transfer function block", kSxferConnections, kSxferParams, {}, cm_s_xfer},
    {"sine", "Tcm_sine_info", "controlled sine wave oscillator", kOscillatorConnections, kSineParams, {}, cm_sine},
    {"slew", "Tcm_slew_info", "a simple slew rate follower block", kAnalogConnections, kSlewParams, {}, cm_slew},
    {"square",
     "Tcm_square_info",
     "controlled square wave oscillator",
     kOscillatorConnections,
     kSquareParams,
     {},
     cm_square},
    {"summer", "Tcm_summer_info", "summer block", kSummerConnections, kSummerParams, {}, cm_summer},
    {"triangle",
     "Tcm_triangle_info",
     "controlled triangle wave oscillator",
     kOscillatorConnections,
     kTriangleParams,
     {},
     cm_triangle},
    {"zener", "Tcm_zener_info", "zener diode", kZenerConnections, kZenerParams, kZenerInstVars, cm_zener},
    {"d_to_real",
     "Tucm_d_to_real_info",
     "Node bridge from digital to real with enable",
     kDtoRealConnections,
     kDtoRealParams,
     {},
     ucm_d_to_real},
    {"real_to_v",
     "Tucm_real_to_v_info",
     "Node bridge from real to analog voltage",
     kRealToVConnections,
     kRealToVParams,
     {},
     ucm_real_to_v},
    {"real_gain",
     "Tucm_real_gain_info",
     "A gain block for event-driven real data",
     kRealGainConnections,
     kRealGainParams,
     {},
     ucm_real_gain},
    {"real_delay",
     "Tucm_real_delay_info",
     "A Z ** -1 block working on real data",
     kRealDelayConnections,
     kRealDelayParams,
     {},
     ucm_real_delay},
    {"IsSpice square",
     "Tcm_square_info_IsSpice",
     "controlled square wave oscillator",
     kOscillatorConnections,
     kIsSpiceSquareParams,
     {},
     cm_square_pairs,
     kIsSpiceSquareModelParams},
};
}  // namespace

// Position carries meaning: the first row, poly, is type 38 and the last of the 63 rows is type
// 100. A row added or moved in between shifts the numbers of those behind it.
std::span<const TCodeModelDescriptor> CodeModelDescriptors() { return kCodeModels; }

// Compares names exactly, including case, from the first row on. The result points into the
// constant table, so the caller must not release it.
const TCodeModelDescriptor* FindCodeModelDescriptor(std::string_view name) {
  for (const TCodeModelDescriptor& row : kCodeModels)
    if (name == row.Name) return &row;
  return nullptr;
}

// Returns null for an unknown name, so the result has to be tested. Otherwise the caller owns a
// new info built from the table's row, and each call makes another.
std::unique_ptr<TAbstractDeviceInfo> NewCodeModelInfo(std::string_view name) {
  const TCodeModelDescriptor* row = FindCodeModelDescriptor(name);
  if (!row) return nullptr;
  return std::make_unique<TPellarDeviceInfo>(*row);
}
