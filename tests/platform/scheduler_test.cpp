// Timed sequences and delayed calls: scaled vs real time, time scale 0, cancellation by name,
// re-entrancy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "fixtures/TestNames.h"

namespace hunter {
namespace {

// Drives the engine's scheduler through whole frames and counts what ran. Timed registers its
// operations and sequences by name, and each one appends to `fired` when it runs. The tests start
// work by name, advance the engine with step, runFrames or runFor, then compare counts or ask the
// scheduler what is still pending. The fixture builds one Timed on demand and shares it within a
// test.
class Timed : public BehaviourOf<Timed> {
 public:
  std::vector<std::pair<std::string, double>> fired;  // what, at scaled time
  // Read when a sequence reaches its wait, so a test sets it before calling startSequence.
  double waitFor = 1.0;

  // Registration is what lets invoke and startSequence find these by string; a name left out here
  // is reported as unknown when invoked.
  Timed() {
    HUNTER_OPERATION(Timed, Ping);
    HUNTER_OPERATION(Timed, Spin);
    HUNTER_OPERATION(Timed, StopMe);
    HUNTER_SEQUENCE(Timed, Scaled);
    HUNTER_SEQUENCE(Timed, Real);
    HUNTER_SEQUENCE(Timed, SelfStopping);
  }
  void mark(const char* what) { fired.push_back({what, engine().time().time()}); }
  void Ping() { mark("ping"); }
  void Spin() {
    mark("spin");
    invoke("Spin", 0);  // re-schedules itself with no delay: must not spin within one frame
  }
  // Cancels its own repeating entry from inside the call, so the scheduler has to cope with an
  // entry that goes away while it is running.
  void StopMe() {
    mark("stopme");
    cancelInvoke("StopMe");
  }
  Sequence Scaled() {
    co_await waitSeconds(waitFor);
    mark("scaled");
  }
  Sequence Real() {
    co_await waitRealSeconds(waitFor);
    mark("real");
  }
  Sequence SelfStopping() {
    mark("self-1");
    stopSequence("SelfStopping");  // stops itself while running: ends at its next suspension
    co_await nextFrame();
    mark("self-2");
  }
  int count(const std::string& what) const {
    int n = 0;
    for (auto& f : fired) n += f.first == what;
    return n;
  }
};

class SchedulerTest : public ::testing::Test {
 protected:
  // The first call creates the behaviour and runs one frame, so frames counted by a test start
  // after that one. Later calls return the same object and do not advance time.
  Timed& timed() {
    if (!t_) {
      t_ = &engine.createObject("timed").addComponent<Timed>();
      engine.step();
    }
    return *t_;
  }
  Engine engine;
  // Owned by the engine; it dangles once a test has destroyed the object.
  Timed* t_ = nullptr;
};

struct ScaleCase {
  float timeScale;
  double wait;
  // Real seconds, not scaled ones: at scale 2, a run of 0.55 covers 1.1 scaled seconds.
  double runSeconds;
  int scaledFires;
  int realFires;
  int delayedFires;
};

class TimeScaleTable : public SchedulerTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(TimeScaleTable, ScaledWaitsAndCallsFollowTheScaleRealWaitsDoNot) {
  const ScaleCase& c = GetParam();
  // Fetched before the scale changes, so the setup frame runs at normal speed even in the frozen
  // case.
  Timed& t = timed();
  t.waitFor = c.wait;
  engine.time().setTimeScale(c.timeScale);
  t.startSequence("Scaled");
  t.startSequence("Real");
  t.invoke("Ping", c.wait);
  engine.runFor(c.runSeconds);
  EXPECT_EQ(t.count("scaled"), c.scaledFires);
  EXPECT_EQ(t.count("real"), c.realFires);
  EXPECT_EQ(t.count("ping"), c.delayedFires);
}

// At scale 0.5, 1.5 real seconds give only 0.75 scaled, so the one-second real wait ends and the
// scaled one does not; 2.1 give 1.05 and both end. At scale 2 it is the other way round: 0.55 real
// seconds are too few for the real wait.
INSTANTIATE_TEST_SUITE_P(Scales, TimeScaleTable,
                         ::testing::Values(ScaleCase{1.0f, 1.0, 1.1, 1, 1, 1},    // both due
                                           ScaleCase{1.0f, 1.0, 0.9, 0, 0, 0},    // not yet
                                           ScaleCase{0.0f, 1.0, 5.0, 0, 1, 0},    // frozen: only real time
                                           ScaleCase{0.5f, 1.0, 1.5, 0, 1, 0},    // half speed
                                           ScaleCase{0.5f, 1.0, 2.1, 1, 1, 1},
                                           ScaleCase{2.0f, 1.0, 0.55, 1, 0, 1}),
                         [](const ::testing::TestParamInfo<ScaleCase>& i) {
                           // gtest takes only letters, digits and underscores in a test name, so a
                           // raw "0.5" would not do.
                           return "Scale" + testing::numberName(i.param.timeScale) + "Wait" + testing::numberName(i.param.wait) +
                                  "After" + testing::numberName(i.param.runSeconds) + "s";
                         });

TEST_F(SchedulerTest, WaitEndsOnTheExactFrame) {
  // 2.5 s at 60 frames per second is 150 frames: the sequence must resume on the 150th.
  Timed& t = timed();
  t.waitFor = 2.5;
  t.startSequence("Scaled");
  t.invoke("Ping", 2.5);
  // 149 frames are about 2.483 s, one frame short. Rounding error gathered while adding up frame
  // times could move the wake-up by a frame, which the pair of checks around the next step would
  // show.
  engine.runFrames(149);
  EXPECT_EQ(t.count("scaled"), 0);
  EXPECT_EQ(t.count("ping"), 0);
  engine.step();
  EXPECT_EQ(t.count("scaled"), 1);
  EXPECT_EQ(t.count("ping"), 1);
}

TEST_F(SchedulerTest, PhysicsStepsStopAtTimeScaleZero) {
  struct Fixed : BehaviourOf<Fixed> {
    int steps = 0;
    void fixedUpdate() override { ++steps; }
  };
  Fixed& f = engine.createObject("f").addComponent<Fixed>();
  engine.runFor(1.0);
  // Fifty steps a second means a 0.02 s step. Steps and 1/60 s frames do not line up, hence the
  // tolerance of one.
  EXPECT_NEAR(f.steps, 50, 1);
  engine.time().setTimeScale(0);
  int before = f.steps;
  engine.runFor(1.0);
  EXPECT_EQ(f.steps, before);
}

TEST_F(SchedulerTest, CancelByNameLeavesOthers) {
  Timed& t = timed();
  t.invoke("Ping", 0.5);
  t.invokeRepeating("Spin", 0.1, 0.1);
  EXPECT_TRUE(t.isInvoking("Ping"));
  t.cancelInvoke("Ping");
  EXPECT_FALSE(t.isInvoking("Ping"));
  EXPECT_TRUE(t.isInvoking("Spin"));
  engine.runFor(1.0);
  EXPECT_EQ(t.count("ping"), 0);
  // Spin also re-invokes itself on top of the repeating entry, so its exact count is not simply
  // the number of repeats.
  EXPECT_GT(t.count("spin"), 0);
}

TEST_F(SchedulerTest, StopSequenceByNameStopsEveryRunOfThatName) {
  Timed& t = timed();
  t.startSequence("Scaled");
  t.startSequence("Scaled");  // a second start runs beside the first
  t.startSequence("Real");
  EXPECT_EQ(t.runningSequences("Scaled"), 2);
  t.stopSequence("Scaled");
  EXPECT_EQ(t.runningSequences("Scaled"), 0);
  engine.runFor(1.5);
  EXPECT_EQ(t.count("scaled"), 0);
  EXPECT_EQ(t.count("real"), 1);
}

TEST_F(SchedulerTest, SelfRescheduleWithoutDelayRunsOncePerFrame) {
  Timed& t = timed();
  t.invoke("Spin", 0);
  engine.runFrames(5);
  // The zero-delay call made inside Spin waits for the following frame, giving one call in each of
  // the five.
  EXPECT_EQ(t.count("spin"), 5);
}

TEST_F(SchedulerTest, RepeatingCallCanCancelItself) {
  Timed& t = timed();
  t.invokeRepeating("StopMe", 0.1, 0.1);
  engine.runFor(1.0);
  // About ten calls would fall due in this second; the first one removes the rest.
  EXPECT_EQ(t.count("stopme"), 1);
  EXPECT_FALSE(t.isInvoking("StopMe"));
}

TEST_F(SchedulerTest, SequenceStoppingItselfEndsAtItsNextWait) {
  Timed& t = timed();
  t.startSequence("SelfStopping");
  engine.runFrames(3);
  EXPECT_EQ(t.count("self-1"), 1);
  EXPECT_EQ(t.count("self-2"), 0);
  // The entry itself must be gone, not just parked at its wait.
  EXPECT_EQ(engine.scheduler().runningSequenceCount(), 0u);
}

TEST_F(SchedulerTest, DelayedCallsTiesRunInOrderMade) {
  struct Two : BehaviourOf<Two> {
    std::vector<std::string> order;
    Two() {
      HUNTER_OPERATION(Two, A);
      HUNTER_OPERATION(Two, B);
    }
    void A() { order.push_back("A"); }
    void B() { order.push_back("B"); }
  };
  // B is invoked before A although A is registered first, so ordering ties by registration or by
  // name would give the wrong result. The 0.25 call is made last yet runs first, because due time
  // outranks the order made.
  Two& t = engine.createObject("two").addComponent<Two>();
  t.invoke("B", 0.5);
  t.invoke("A", 0.5);
  t.invoke("B", 0.25);
  engine.runFor(1.0);
  EXPECT_EQ(t.order, (std::vector<std::string>{"B", "B", "A"}));
}

TEST_F(SchedulerTest, UnknownOperationIsReportedNotCalled) {
  Timed& t = timed();
  LogCapture log;
  t.invoke("NoSuchThing", 0.1);
  // No frame has run yet: the report comes from invoke itself, not when the delay ends.
  EXPECT_TRUE(log.contains("NoSuchThing"));
  EXPECT_FALSE(t.isInvoking("NoSuchThing"));
}

TEST_F(SchedulerTest, DestroyedOwnerDropsItsCallsAndSequences) {
  Timed& t = timed();
  t.invoke("Ping", 0.5);
  t.startSequence("Scaled");
  engine.destroy(t.gameObject());
  // The destruction is complete after this step, so `t` must not be used below; the checks ask the
  // scheduler instead.
  engine.step();
  EXPECT_EQ(engine.scheduler().pendingDelayedCalls(), 0u);
  EXPECT_EQ(engine.scheduler().runningSequenceCount(), 0u);
  engine.runFor(1.5);  // nothing left to call into the freed behaviour
}

TEST_F(SchedulerTest, WaitUntilResumesWhenConditionHolds) {
  struct Waiter : BehaviourOf<Waiter> {
    bool flag = false;
    bool done = false;
    Sequence Run() {
      co_await waitUntil([this] { return flag; });
      done = true;
    }
  };
  Waiter& w = engine.createObject("w").addComponent<Waiter>();
  // Passes the sequence object itself, so Waiter needs no registration by name.
  w.startSequence(w.Run());
  engine.runFrames(3);
  EXPECT_FALSE(w.done);
  w.flag = true;
  engine.step();
  EXPECT_TRUE(w.done);
}

}  // namespace
}  // namespace hunter
