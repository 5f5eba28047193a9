// The models on real-valued event nodes run through decks: digital states
// into real values, real values out to a ramped voltage, a gain that starts
// from its initial condition and a delay clocked by a digital node.
#include <gtest/gtest.h>

#include <string>

#include "EventDeckFixture.h"
#include "RunStatus.h"

namespace {
class RealNodesRun : public TEventDeckRun {
protected:
  RealNodesRun() : TEventDeckRun("pellar-real-nodes") {}
};

constexpr const char* kAdc = ".model adc adc_bridge rise_delay=1n fall_delay=1n\n";
}  // namespace

// The value of the input state, times the enable (1 when null).
TEST_F(RealNodesRun, DigitalToRealFollowsTheInputWhenEnabled) {
  const struct {
    const char* in;
    const char* enable;
    double out;
  } cases[] = {{"0.9", nullptr, 3.0}, {"0.1", nullptr, -1.0}, {"0.5", nullptr, 1.0}, {"0.9", "0.1", 0.0},
               {"0.1", "0.1", 0.0},   {"0.9", "0.9", 3.0},    {"0.9", "0.5", 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.in) + " " + (c.enable ? c.enable : "null"));
    const std::string enable = c.enable
                                   ? std::string("v2 b 0 ") + c.enable + "\nr2 b 0 1k\na2 [b] [e] adc\na3 d e r dtr\n"
                                   : "a3 d NULL r dtr\n";
    Run(std::string("v1 a 0 ") + c.in + "\nr1 a 0 1k\na1 [a] [d] adc\n" + enable +
        "a4 r out rtv\nr3 out 0 1k\n.model dtr d_to_real zero=-1 one=3\n.model rtv real_to_v\n" + kAdc + ".op\n");
    ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile();
    EXPECT_EQ(RealValue("r"), c.out);
    EXPECT_NEAR(V("out"), c.out, 1e-9);
  }
}

// A step of the real input at about 12 ns (the analog edge at 10 ns, then the
// bridge's and d_to_real's delays of 1 ns each) ramps the voltage from the
// level reached to the new value over transition_time.
TEST_F(RealNodesRun, RealToVoltageRampsOverTheTransitionTime) {
  const struct {
    const char* stop;
    double out, tolerance;
  } cases[] = {{"11.9n", 0.0, 1e-9}, {"14n", 0.5, 1e-3}, {"15n", 0.75, 1e-3}, {"20n", 1.0, 1e-9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stop);
    Run(std::string("v1 a 0 pulse(0 1 10n 1p 1p 100n 200n)\nr1 a 0 1k\na1 [a] [d] adc\na2 d NULL r dtr\n"
                    "a3 r out rtv\nr2 out 0 1k\n.model dtr d_to_real\n.model rtv real_to_v transition_time=4n\n") +
        kAdc + ".tran 0.1n " + c.stop + "\n");
    ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile();
    EXPECT_NEAR(V("out"), c.out, c.tolerance);
  }
}

// The operating point posts the initial condition; the call the gain asked
// for at its delay posts the gained input one delay later, in every
// transient of the run (two transient cards run the later first).
TEST_F(RealNodesRun, RealGainStartsFromItsInitialCondition) {
  const struct {
    const char* analysis;
    double out;
  } cases[] = {
      {".op", 7.0}, {".tran 0.1n 3.9n", 7.0}, {".tran 0.1n 10n", 9.5}, {".tran 0.1n 10n\n.tran 0.1n 3.9n", 9.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.analysis);
    Run(std::string("v1 a 0 0.9\nr1 a 0 1k\na1 [a] [d] adc\na2 d NULL r dtr\na3 r g gain\na4 g out rtv\n"
                    "r2 out 0 1k\n.model dtr d_to_real one=2\n"
                    ".model gain real_gain in_offset=1 gain=3 out_offset=0.5 ic=7 delay=2n\n.model rtv real_to_v\n") +
        kAdc + c.analysis + "\n");
    ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile();
    EXPECT_EQ(RealValue("g"), c.out);
  }
}

// The input passes, after the delay, only when the clock changes into 1.
TEST_F(RealNodesRun, RealDelayPassesTheInputOnARisingClock) {
  const struct {
    const char* clock;
    const char* stop;
    double out;
  } cases[] = {
      {"pulse(0 1 10n 1p 1p 100n 200n)", "11.9n", 0.0},
      {"pulse(0 1 10n 1p 1p 100n 200n)", "13n", 4.0},
      {"pulse(0 0.5 10n 1p 1p 100n 200n)", "20n", 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.clock) + " " + c.stop);
    Run(std::string("v1 a 0 pulse(0 1 2n 1p 1p 100n 200n)\nr1 a 0 1k\nv2 b 0 ") + c.clock +
        "\nr2 b 0 1k\na1 [a b] [d clk] adc\na2 d NULL r dtr\na3 r clk q dly\n.model dtr d_to_real one=4\n"
        ".model dly real_delay\n" +
        kAdc + ".tran 0.1n " + c.stop + "\n");
    ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile();
    EXPECT_EQ(RealValue("q"), c.out);
  }
}
