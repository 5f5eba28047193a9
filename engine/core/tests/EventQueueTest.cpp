// The event queues driven directly on the data of a run deck: an
// adc_bridge with five digital outputs, solved at an operating point.
#include <gtest/gtest.h>

#include <string>

#include "CMevt.h"
#include "EVTsetup.h"
#include "EventDeckFixture.h"
#include "EventNodeTypes.h"
#include "EventQueues.h"
#include "RunStatus.h"
#include "TCodeModelRunInfo.h"

namespace {
constexpr const char* kFiveOutputs =
    "v1 a 0 0.9\nr1 a 0 1k\na1 [a a a a a] [d1 d2 d3 d4 d5] adc\n.model adc adc_bridge\n.op\n";

class EventQueue : public TEventDeckRun {
protected:
  EventQueue() : TEventDeckRun("pellar-event-queue") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TEventDeckRun::SetUp());
    Run(kFiveOutputs);
    ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile();
    Circuit = Sim->GetCircuit();
  }
  void TearDown() override {
    CodeModelRunInfo().Instance = nullptr;
    CodeModelRunInfo().Circuit = nullptr;
    TEventDeckRun::TearDown();
  }
  // Posts a state on output 0 as the event load does: its spare event
  // leaves the free list.
  TEvtOutputEvent* Post(int32_t state, double posted, double at) {
    TEvtOutputEvent* event = SpareOutputEvent(Events(), 0);
    Events().OutputQueue.Free[0] = event->Next;
    *static_cast<TDigitalValue*>(event->Value) = {state, 0};
    QueueOutputEvent(Circuit, 0, event, posted, at);
    return event;
  }
  int32_t InstanceEvents(int32_t i) {
    int32_t count = 0;
    for (TEvtInstanceEvent* e = Events().InstanceQueue.Head[static_cast<std::size_t>(i)]; e; e = e->Next) ++count;
    return count;
  }
  TAbstractCircuit* Circuit = nullptr;
};
}  // namespace

TEST_F(EventQueue, LimitsFollowTheOutputs) {
  EXPECT_EQ(Events().OutputCount, 5);
  EXPECT_EQ(Events().MaxEventIterations, 6);
  EXPECT_EQ(State("d1"), kOne);
}

// An output posted for the time of a queued one goes first and marks the
// older one removed; a backup to before that posting brings the older back.
TEST_F(EventQueue, SupersededOutputsComeBackOnABackup) {
  const struct {
    bool backup;
    int32_t state;
  } cases[] = {{false, kUnknown}, {true, kZero}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.backup);
    Run(kFiveOutputs);
    Circuit = Sim->GetCircuit();
    AcceptEventTimepoint(Circuit, 0.0);
    TEvtOutputEvent* older = Post(kZero, 1e-9, 3e-9);
    AcceptEventTimepoint(Circuit, 1e-9);
    TEvtOutputEvent* newer = Post(kUnknown, 2e-9, 3e-9);
    ASSERT_EQ(Events().OutputQueue.Head[0], newer);
    EXPECT_EQ(newer->Next, older);
    EXPECT_EQ(older->Removed, 1);
    EXPECT_EQ(older->RemovedTime, 2e-9);
    if (c.backup) {
      BackupEventState(Circuit, 1.5e-9);
      EXPECT_EQ(Events().OutputQueue.Head[0], older);
      EXPECT_EQ(older->Removed, 0);
      EXPECT_EQ(Events().OutputQueue.Free[0], newer);
    }
    EXPECT_EQ(EVTntime(Circuit), 3e-9);
    DequeueEvents(Circuit, 3e-9);
    EXPECT_EQ(State("d1"), c.state);
    EXPECT_EQ(Events().OutputQueue.Changed.Count, 1);
    EXPECT_EQ(EVTntime(Circuit), 1e30);
  }
}

// A call asked for at the present time or before fails with the model's
// text; a second one for the same later time is dropped.
TEST_F(EventQueue, InstanceCallsAreLaterAndOncePerTime) {
  TCodeModelRunInfo& context = CodeModelRunInfo();
  context.Circuit = Circuit;
  context.Instance = Events().Instances[0];
  context.EventStepTime = 5e-9;
  for (double early : {5e-9, 4e-9}) {
    context.ErrorMessage.clear();
    EXPECT_EQ(cm_event_queue(early), 1);
    EXPECT_EQ(context.ErrorMessage, "ERROR - cm_event_queue - Event time cannot be <= current time\r");
  }
  EXPECT_EQ(InstanceEvents(0), 0);
  EXPECT_EQ(cm_event_queue(7e-9), 0);
  EXPECT_EQ(cm_event_queue(7e-9), 0);
  EXPECT_EQ(cm_event_queue(6e-9), 0);
  EXPECT_EQ(InstanceEvents(0), 2);
  EXPECT_EQ(EVTntime(Circuit), 6e-9);
  // Only what is due at the time is taken off, and only from its own half.
  DequeueEvents(Circuit, 7e-9);
  EXPECT_EQ(Events().InstanceQueue.ToCall.Count, 0);
  DequeueEvents(Circuit, 6e-9);
  EXPECT_EQ(Events().InstanceQueue.ToCall.Count, 1);
  EXPECT_EQ(EVTntime(Circuit), 7e-9);
}
