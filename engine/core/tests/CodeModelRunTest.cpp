// Code models run through the simulation object: A cards and their .model
// cards, POLY sources translated into the "poly" model, the analog blocks'
// operating points and AC gains, the numerical partials and the card
// parser's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "CM.h"
#include "Circuit.h"
#include "CodeModelRows.h"
#include "DeckFixture.h"
#include "DevicePellar.h"
#include "EngineReferences.h"
#include "EventNodeTypes.h"
#include "ModelCards.h"
#include "ResultCodes.h"
#include "Simulation.h"
#include "SimulationRunFixture.h"
#include "TAbstractSimulator.h"
#include "TCodeModelRunInfo.h"
#include "TNode.h"
#include "TextCompare.h"
#include "models/CodeModelFunctions.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineRunState.h"

namespace {
class CodeModelRun : public TOwnedSimulationRun<> {
protected:
  CodeModelRun() : TOwnedSimulationRun("pellar-codemodel") {}
  void Run(const std::string& deck) { RunDeck(deck); }
};
}  // namespace

TEST_F(CodeModelRun, AnalogBlocksSolveTheirOperatingPoints) {
  const struct {
    const char* cards;
    double expected;
  } cases[] = {
      {"v9 x 0 1\na4 x xx g\n.model g gain(gain=2 in_offset=0.5 out_offset=0.1)\n", 3.1},
      {"v9 x 0 1\na4 x xx g\n.model g gain(gain=0 out_offset=0.25)\n", 0.25},
      {"v1 a 0 1\nv2 b 0 2\nv3 c 0 3\na1 [a b c] xx s\n.model s summer(in_gain=[1 2 3] out_offset=1)\n", 15.0},
      {"v1 a 0 1\nv2 b 0 2\nv3 c 0 3\na1 [a b c] xx m\n.model m mult\n", 6.0},
      {"v1 a 0 1\nv2 b 0 2\na1 [a b] xx m\n.model m mult(in_offset=[-1 0] out_offset=0.5)\n", 0.5},
      {"v1 a 0 1\nv2 b 0 4\na1 a b xx d\n.model d divide\n", 0.25},
      // A zero denominator stops at the lower limit.
      {"v1 a 0 1\nv2 b 0 0\na1 a b xx d\n.model d divide\n", 1e10},
      // Differential input, current output into a resistor.
      {"v1 a 0 3\nv2 b 0 1\na1 %vd(a b) %i xx g\nr1 xx 0 2\n.model g gain(gain=0.5)\n", -2.0},
      {"v1 a 0 1\nv2 b 0 2\ne1 xx 0 poly(2) a 0 b 0 0 1 1\n", 3.0},
      {"v1 a 0 2\ne1 xx 0 poly(1) a 0 0 2 0.5\n", 6.0},
      {"v1 a 0 1\nr1 a 0 1k\nf1 xx 0 poly(1) v1 0 1000\nr2 xx 0 1\n", 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    Run(std::string("code models\n") + c.cards + ".op\n.end\n");
    ASSERT_EQ(Sim->GetStatus(), 14) << Sim->GetStatusText() << ErrorFile();
    EXPECT_NEAR(V("xx"), c.expected, 1e-9 * std::max(1.0, std::fabs(c.expected)));
    Sim.reset();
  }
}

TEST_F(CodeModelRun, GainCouplesTheAcInput) {
  Run("ac gain\nv9 x 0 dc 1 ac 1\na4 x xx g\n.model g gain(gain=2 in_offset=0.5 out_offset=0.1)\n"
      ".ac lin 1 1k 1k\n.end\n");
  ASSERT_EQ(Sim->GetStatus(), 14) << Sim->GetStatusText() << ErrorFile();
  EXPECT_NEAR(V("xx"), 2.0, 1e-9);
  EXPECT_NEAR(V("xx", true), 0.0, 1e-9);
}

TEST_F(CodeModelRun, AutoPartialGivesTheAnalyticOperatingPoint) {
  // A nonlinear loop: the output feeds a resistor that feeds the input.
  const std::string cards =
      "v1 a 0 1\nr1 a x 1k\nr2 x 0 1k\nb1 y 0 v={v(x)}\ne1 out 0 poly(1) x 0 0 1 2\n"
      "r3 out x 10k\n.op\n.end\n";
  Run("analytic\n" + cards);
  ASSERT_EQ(Sim->GetStatus(), 14) << Sim->GetStatusText() << ErrorFile();
  const double analytic = V("out");
  Sim.reset();
  Run("numerical\n.options autopartial\n" + cards);
  ASSERT_EQ(Sim->GetStatus(), 14) << Sim->GetStatusText() << ErrorFile();
  EXPECT_NEAR(V("out"), analytic, 1e-6);
  EXPECT_GT(analytic, 0.5);
}

namespace {
// A test model registered beside the built ones: its output integrates its
// input over time, and it asks for a breakpoint and a temporary breakpoint
// on its first transient call. It keeps the times it is called at.
std::vector<double> gIntegratorTimes;
void TestIntegrator(TCodeModelPrivate* call) {
  TCodeModelPort& in = call->conn[0].port[0];
  TCodeModelPort& out = call->conn[1].port[0];
  if (call->init) cm_analog_alloc(0, 8);
  auto* integral = static_cast<double*>(cm_analog_get_ptr(0, 0));
  if (call->analysisType != cmAnalysisTransient) {
    *integral = 0.0;
    out.output.rvalue = 0.0;
    out.partial[0][0] = 0.0;
    return;
  }
  gIntegratorTimes.push_back(call->time);
  if (call->analysisInit) {
    cm_analog_add_breakpoint(0.4567e-3);
    cm_analog_set_temp_bkpt(0.3333e-3);
  }
  double partial = 0.0;
  cm_analog_integrate(in.input.rvalue, integral, &partial);
  out.output.rvalue = *integral;
  out.partial[0][0] = partial;
}
constexpr cmrows::TPortList<1> kVoltagePort{{cmPortV}, {"v"}};
const TCmConnectionInfo kIntegratorConnections[] = {cmrows::Conn("in", "input", cmIn, kVoltagePort.Set()),
                                                    cmrows::Conn("out", "output", cmOut, kVoltagePort.Set())};
const TCodeModelDescriptor kIntegrator{"test_integrator", "TTestIntegratorInfo", "", kIntegratorConnections, {}, {},
                                       TestIntegrator};
}  // namespace

TEST_F(CodeModelRun, IntegratesAndStopsAtItsBreakpoints) {
  // The trapezoidal rule of the interface takes the integrand at the new
  // point only: its output lags by about half a 10 us step, 5e-6 at the end,
  // where the integrand is -1. Gear follows the integral closely.
  const struct {
    const char* options;
    double lag, tolerance;
  } cases[] = {{"", 5e-6, 0.5e-6}, {".options method=gear\n", 0.0, 1e-6}};
  for (const auto& [options, lag, tolerance] : cases) {
    SCOPED_TRACE(options);
    gIntegratorTimes.clear();
    // A sine input: the output follows its integral, (1 - cos wt)/w.
    NewSimulation();
    EngineReferences().Simulator->GetDeviceInfoList()->Add(std::make_unique<TPellarDeviceInfo>(kIntegrator));
    TSimulationRun::Run(*Sim, std::string("integrate\n") + options +
                                  "v1 x 0 sin(0 1 1k)\na1 x y t\n.model t test_integrator\nr1 y 0 1k\n"
                                  ".tran 10u 0.75m\n.end\n");
    ASSERT_EQ(Sim->GetStatus(), 14) << Sim->GetStatusText() << ErrorFile();
    const double w = 2 * M_PI * 1e3;
    EXPECT_NEAR(V("y"), 1 / w - lag, tolerance);
    auto visited = [](double t) {
      for (double time : gIntegratorTimes)
        if (std::fabs(time - t) < 1e-12) return true;
      return false;
    };
    EXPECT_TRUE(visited(0.4567e-3));
    EXPECT_TRUE(visited(0.3333e-3));
    // The integral is registered once, for the convergence test and the
    // truncation error.
    auto* a1 = dynamic_cast<TPellarDeviceInstance*>(
        FindInstance(Sim->GetCircuit(), EngineReferences().Simulator->FindDeviceType("test_integrator"), "a1"));
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(a1->integral.size(), 1u);
    EXPECT_EQ(a1->conv.size(), 1u);
    Sim.reset();
  }
}

namespace {
class CodeModelCardTest : public TDeckFixture<TDeckJobCircuit, TSimulator, TDeckMessageLog> {};
// A type whose model function is not part of the build.
const TCodeModelDescriptor kUnbuilt{"test_unbuilt", "TTestUnbuiltInfo", "", kIntegratorConnections, {}, {}, nullptr};
}  // namespace

TEST_F(CodeModelCardTest, CardParserRefusals) {
  const struct {
    const char* card;
    const char* model;
    const char* message;
  } cases[] = {
      {"a1 ~x y g", ".model g gain", "ERROR - Tilde not allowed on analog nodes\r"},
      {"a1 [a [b] c] y s", ".model s summer", "ERROR - Unexpected [ - Arrays of arrays not allowed\r"},
      {"a1 [x] y s", ".model s summer", "Too few ports in connection\r"},
      {"a1 x y z g", ".model g gain", "Too many connections\r"},
      {"a1 x g", ".model g gain", "Missing connections on A device\r"},
      {"a1 x y g", ".model g gain(in_offset=[1 2])", "ERROR - model: g - Bad real value\r"},
      {"a1 [x] y p", ".model p poly", "ERROR: [coef] parameter for [poly] model has no default.\r"},
      {"a1 [x y] z s", ".model s summer(in_gain=[1 2 3])",
       "Array parameter size on model does not match connection size\r"},
      {"a1 x y m", ".model m d_and", "Missing [, an array connection was expected\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card);
    TearDown();
    SetUp();
    AddCards({c.card, c.model});
    EXPECT_EQ(ParseCards(), rcCodeModelSyntax);
    EXPECT_EQ(Errors(0), c.message);
  }
}

TEST_F(CodeModelCardTest, PortsCarryTheirTypesNodesAndInversion) {
  Read({"a1 %vd(a b) %i y g", ".model g gain", "a2 [x %v w] %vd(p q) s", ".model s summer"});
  auto* a1 = dynamic_cast<TPellarDeviceInstance*>(FindInstance(circuit.get(), FindDeviceType("gain"), "a1"));
  ASSERT_NE(a1, nullptr);
  const TCodeModelPort& in = a1->GetConnections()[0].port[0];
  EXPECT_EQ(in.type, cmPortVd);
  EXPECT_EQ(in.posNodeStr, "a");
  EXPECT_EQ(in.negNodeStr, "b");
  EXPECT_EQ(a1->GetConnections()[1].port[0].type, cmPortI);
  EXPECT_EQ(a1->GetConnections()[1].port[0].negNodeStr, "0");
  auto* a2 = dynamic_cast<TPellarDeviceInstance*>(FindInstance(circuit.get(), FindDeviceType("summer"), "a2"));
  ASSERT_NE(a2, nullptr);
  EXPECT_EQ(a2->GetConnections()[0].size, 2);
  EXPECT_EQ(a2->GetConnections()[0].port[1].typeStr, "v");
  EXPECT_EQ(a2->GetConnections()[1].port[0].type, cmPortVd);
}

// Types whose models are not built yet still read their cards: their ports
// take the types of their rows and their parameters set and ask.
TEST_F(CodeModelCardTest, UnbuiltTypesReadTheirCardsAndParameters) {
  const struct {
    const char* card;
    const char* model;
    const char* type;
    const char* keyword;
    double value;
    const char* portType;  // of the last connection's first port
  } cases[] = {
      {"a1 x y l", ".model l limit(gain=2 limit_range=1e-3)", "limit", "limit_range", 1e-3, "v"},
      {"a1 [x y] [p q] b", ".model b adc_bridge(in_low=0.2)", "adc_bridge", "in_low", 0.2, "d"},
      {"a1 [x y] z g", ".model g d_and(rise_delay=2e-9)", "d_and", "rise_delay", 2e-9, "d"},
      {"a1 x null z m", ".model m d_to_real(one=5)", "d_to_real", "one", 5.0, "real"},
      {"a1 a b z", ".model z zener(v_breakdown=5.1)", "zener", "v_breakdown", 5.1, "gd"},
      {"a1 d c null null q nq m", ".model m d_dff(ic=1)", "d_dff", "ic", 1.0, "d"},
      {"a1 [x] [y] c", ".model c xsimcode(func=f vil=1.2)", "xsimcode", "vil", 1.2, "xd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    TearDown();
    SetUp();
    Read({c.card, c.model});
    const int32_t type = FindDeviceType(c.type);
    auto* a1 = dynamic_cast<TPellarDeviceInstance*>(FindInstance(circuit.get(), type, "a1"));
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(a1->GetConnections().back().port[0].typeStr, c.portType);
    TAbstractDeviceInfo* info = Simulator.GetDeviceInfo(type);
    TParameterDescriptor row;
    int32_t id = -1;
    for (int32_t i = 0; i < info->GetModelParamCount() && id < 0; ++i) {
      info->GetModelParam(i, row);
      if (std::string(row.Keyword) == c.keyword) id = row.Id;
    }
    ASSERT_GE(id, 0);
    std::unique_ptr<TAbstractValue> value;
    ASSERT_EQ(a1->GetModel()->AskModelParam(circuit.get(), id, value), rcOk);
    ASSERT_NE(value, nullptr);
    EXPECT_DOUBLE_EQ((row.TypeFlags & ptInteger) ? value->AsInteger() : value->AsReal(), c.value);
  }
}

// Setup refuses a type whose model is not part of this build, a current
// input naming a source the circuit does not have, and a parameter value
// outside the limits of its row (an integer, a real with both limits, an
// array element); values on the limits pass.
TEST_F(CodeModelCardTest, SetupRefusals) {
  const struct {
    const char* card;
    const char* model;
    int32_t code;
    const char* message;
  } cases[] = {
      {"a1 x y l", ".model l test_unbuilt", rcNotSupported,
       "Error: device type \"test_unbuilt\" is not available in this build"},
      {"a1 %vnam vx y g", ".model g gain", rcBadParameter, "a1: unknown controlling source vx"},
      {"a1 p q d", ".model d d_fdiv div_factor=0", rcBadValue,
       "a1: parameter div_factor = 0 is below its lower limit 1"},
      {"a1 x y s", ".model s square cntl_array=[0 1] freq_array=[1k 2k] duty_cycle=1", rcBadValue,
       "a1: parameter duty_cycle = 1 is outside its limits 1e-06 to 0.999999"},
      {"a1 x y s", ".model s square cntl_array=[0 1] freq_array=[1k -2k]", rcBadValue,
       "a1: parameter freq_array[1] = -2000 is below its lower limit 0"},
  };
  // Each SetUp makes a circuit that knows the types added so far.
  Simulator.GetDeviceInfoList()->Add(std::make_unique<TPellarDeviceInfo>(kUnbuilt));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card);
    TearDown();
    SetUp();
    Log.Lines.clear();
    Read({"r1 x 0 1k", c.card, c.model});
    EXPECT_EQ(circuit->Setup(), c.code);
    ASSERT_EQ(Log.Lines.size(), 1u);
    EXPECT_EQ(Log.Lines[0].Text, c.message);
    EXPECT_EQ(Log.Lines[0].Line, 3);
  }
  const std::pair<const char*, const char*> onTheLimits[] = {
      {"a1 p q d", ".model d d_fdiv div_factor=1"},
      {"a1 x y s", ".model s square cntl_array=[0 1] freq_array=[0 2k] duty_cycle=0.999999"}};
  for (const auto& [card, model] : onTheLimits) {
    SCOPED_TRACE(model);
    TearDown();
    SetUp();
    Log.Lines.clear();
    Read({"r1 x 0 1k", card, model});
    EXPECT_EQ(circuit->Setup(), rcOk);
    EXPECT_TRUE(Log.Lines.empty());
  }
}

TEST_F(CodeModelCardTest, AnalogStateTagsAreUnique) {
  Read({"a1 x y g", ".model g gain"});
  // A run earlier in the process leaves its analysis type behind.
  ResetCodeModelRunInfo();
  TCodeModelRunInfo& context = CodeModelRunInfo();
  context.Circuit = circuit.get();
  context.Instance = FindInstance(circuit.get(), FindDeviceType("gain"), "a1");
  const int32_t before = circuit->GetNumStates();
  EXPECT_NE(cm_analog_alloc(7, 8), nullptr);
  EXPECT_EQ(circuit->GetNumStates(), before + 2);  // always one more than whole doubles
  EXPECT_EQ(cm_analog_alloc(7, 8), nullptr);
  EXPECT_EQ(context.ErrorMessage, "ERROR - cm_analog_alloc - Tag already used in previous call\r");
  EXPECT_EQ(cm_analog_get_ptr(7, 2), nullptr);
  EXPECT_EQ(context.ErrorMessage, "ERROR - cm_analog_get_ptr - Bad timepoint\r");
  double partial = 5;
  EXPECT_EQ(cm_analog_integrate(1.0, circuit->GetState(0), &partial), 1);
  EXPECT_EQ(context.ErrorMessage, "ERROR - cm_analog_integrate - Called in non-transient analysis\r");
  EXPECT_EQ(partial, 0.0);
  ResetCodeModelRunInfo();
}

TEST(CodeModelPoly, OutputAndPartialsFollowTheTermOrder) {
  const struct {
    std::vector<double> x, coef, partials;
    double output;
  } cases[] = {
      {{1.0}, {0, 2, 0.5}, {3.0}, 2.5},
      {{2.0, 3.0}, {0, 1, 1, 0, 3}, {10.0, 7.0}, 23.0},
      // Three inputs: (1,0,0) (0,1,0) (0,0,1) (2,0,0) (1,1,0) (1,0,1) (0,2,0).
      {{1.0, 2.0, 3.0}, {0, 0, 0, 0, 0, 0, 1, 0}, {3.0, 0.0, 1.0}, 3.0},
  };
  for (const auto& c : cases) {
    const std::size_t n = c.x.size();
    TCodeModelConnection conns[2];
    conns[0].size = static_cast<int32_t>(n);
    conns[0].port.resize(n);
    for (std::size_t i = 0; i < n; ++i) conns[0].port[i].input.rvalue = c.x[i];
    conns[1].size = 1;
    conns[1].port.resize(1);
    conns[1].port[0].partial = {std::vector<double>(n), {}};
    conns[1].port[0].acGain = {std::vector<TCodeModelComplex>(n), {}};
    TCodeModelParam coef;
    coef.size = static_cast<int32_t>(c.coef.size());
    coef.element.resize(c.coef.size());
    for (std::size_t i = 0; i < c.coef.size(); ++i) coef.element[i].rvalue = c.coef[i];
    TCodeModelInstVar gains;
    gains.size = 1;
    gains.element.resize(1);
    TCodeModelPrivate call;
    call.init = 1;
    call.conn = conns;
    call.param = &coef;
    call.instVar = &gains;
    icm_poly(&call);
    EXPECT_DOUBLE_EQ(conns[1].port[0].output.rvalue, c.output);
    for (std::size_t i = 0; i < n; ++i) EXPECT_DOUBLE_EQ(conns[1].port[0].partial[0][i], c.partials[i]) << i;
    // AC takes the gains of the last DC call.
    call.init = 0;
    call.analysisType = 1;
    icm_poly(&call);
    for (std::size_t i = 0; i < n; ++i) EXPECT_DOUBLE_EQ(conns[1].port[0].acGain[0][i].real, c.partials[i]);
    EngineFree(gains.element[0].pvalue);
  }
}

TEST(CodeModelEventNodeTypes, DigitalResolutionFoldsTheDrivers) {
  const struct {
    std::vector<TDigitalValue> drivers;
    TDigitalValue node;
  } cases[] = {
      {{{0, 1}, {1, 2}}, {0, 1}},          // 0r with 1z: 0r
      {{{0, 2}, {1, 2}}, {2, 2}},          // 0z with 1z: Uz
      {{{0, 0}, {1, 0}}, {2, 0}},          // 0s with 1s: Us
      {{{0, 2}, {1, 1}, {0, 0}}, {0, 0}},  // 0z, 1r, 0s: 0s
      {{{1, 0}, {2, 3}}, {1, 0}},          // 1s with Uu: 1s
      {{{0, 0}, {2, 3}}, {2, 0}},          // 0s with Uu: Us
  };
  for (const auto& c : cases) {
    std::vector<TDigitalValue> drivers = c.drivers;
    std::vector<void*> outputs;
    for (TDigitalValue& d : drivers) outputs.push_back(&d);
    TDigitalValue node{7, 7};
    kUdnDigital.resolve(static_cast<int32_t>(outputs.size()), outputs.data(), &node);
    EXPECT_EQ(node.state, c.node.state) << c.drivers.size();
    EXPECT_EQ(node.strength, c.node.strength) << c.drivers.size();
  }
  TDigitalValue v{2, 2};
  kUdnDigital.invert(&v);  // Uz stays
  EXPECT_EQ(v.state, 2);
  v = {1, 1};
  kUdnDigital.invert(&v);  // 1r becomes 0r
  EXPECT_EQ(v.state, 0);
  EXPECT_EQ(v.strength, 1);
}

TEST(CodeModelEventNodeTypes, TheTableMakesCopiesAndComparesEveryType) {
  ASSERT_TRUE(CreateEngineHeap());
  for (const char* name : {"d", "REAL", "int", "xd"}) {
    SCOPED_TRACE(name);
    const TUdnInfo* type = EventNodeType(EventNodeTypeIndex(name));
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(CiEqual(type->name, name));
    void *a = nullptr, *b = nullptr;
    type->create(&a);
    type->create(&b);
    type->initialize(a);
    int32_t equal = 0;
    type->compare(a, b, &equal);
    EXPECT_EQ(equal, std::string(name) == "int" || std::string(name) == "REAL");  // others start off zero
    type->copy(a, b);
    type->compare(a, b, &equal);
    EXPECT_EQ(equal, 1);
    FreeEventNodeValue(*type, a);
    FreeEventNodeValue(*type, b);
  }
  EXPECT_EQ(EventNodeType(4), nullptr);
  // Two real drivers are summed, an inverted real is negated.
  double x = 1.5, y = -0.5, node = 0;
  void* outputs[] = {&x, &y};
  kUdnReal.resolve(2, outputs, &node);
  EXPECT_EQ(node, 1.0);
  kUdnReal.invert(&node);
  EXPECT_EQ(node, -1.0);
  TXdValue xd;
  kUdnXd.initialize(&xd);
  EXPECT_EQ(xd.resistance, 100.0);
  DestroyEngineHeap();
}

TEST(CodeModelSmoothing, TheLimiterClampsWithSmoothCorners) {
  // Levels 0 and upper, smoothing range 0.1 (a fraction of the span with
  // percent set), gain 1.
  const struct {
    double input, upper;
    int32_t percent;
    double output, dIn, dLower, dUpper;
  } cases[] = {
      {0.5, 1, 0, 0.5, 1.0, 0.0, 0.0},   // linear
      {-1.0, 1, 0, 0.0, 0.0, 1.0, 0.0},  // below the lower corner
      {2.0, 1, 0, 1.0, 0.0, 0.0, 1.0},   // above the upper corner
      // A level carries its corner: its slope is 1 less the input's.
      {0.0, 1, 0, 0.025, 0.5, 0.5, 0.0},        // at the lower level: mid corner
      {1.0, 1, 0, 0.975, 0.5, 0.0, 0.5},        // at the upper level
      {0.0, 2, 1, 0.05, 0.5, 0.5, 0.0},         // range 10% of the span 2
      {-0.05, 1, 0, 0.00625, 0.25, 0.75, 0.0},  // a quarter into the corner
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    double y = 0, dIn = 0, dLower = 0, dUpper = 0;
    cm_smooth_limiter(c.input, 0.0, c.upper, 0.0, 0.0, 0.0, 0.1, 1.0, c.percent, &y, &dIn, &dLower, &dUpper);
    EXPECT_NEAR(y, c.output, 1e-12);
    EXPECT_NEAR(dIn, c.dIn, 1e-12);
    EXPECT_NEAR(dLower, c.dLower, 1e-12);
    EXPECT_NEAR(dUpper, c.dUpper, 1e-12);
  }
}

namespace {
std::string gFatal;
void KeepFatal(const std::string& text) { gFatal = text; }
}  // namespace

TEST(CodeModelFramework, AnImpossibleDirectionIsFatal) {
  static constexpr cmrows::TPortList<1> kPort{{cmPortV}, {"v"}};
  static const TCmConnectionInfo connections[] = {cmrows::Conn("x", "bad", 3, kPort.Set())};
  static const TCodeModelDescriptor bad{"bad", "TBadInfo", "", connections, {}, {}, nullptr};
  EngineRunState().FatalReport = KeepFatal;
  TPellarDeviceModel model(1);
  TPellarDeviceInstance instance(&model, 2, bad);
  EXPECT_EQ(gFatal, "\rERROR - Impossible direction type in MIFinit_inst\r");
  EngineRunState().FatalReport = nullptr;
}
