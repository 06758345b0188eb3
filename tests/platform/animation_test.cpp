// The legacy clip player (play, cross-fade, stop, wrap modes, time scale) and the trigger-driven
// animator (triggers consumed once, reset, disabled animators, one transition per frame).
#include "platform/animation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"

namespace hunter {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class AnimationTest : public ::testing::Test {
 protected:
  AnimationTest() : object(engine.createObject("Deer")), anim(object.addComponent<LegacyAnimation>()) {
    anim.addClip({"Idle", 2.0f, WrapMode::Loop});
    anim.addClip({"Walk", 1.0f, WrapMode::Loop});
    anim.addClip({"Run", 0.5f, WrapMode::Loop});
    anim.addClip({"Death", 1.0f, WrapMode::Once});
  }
  void runSeconds(double s) { engine.runFor(s); }

  Engine engine;
  GameObject& object;
  LegacyAnimation& anim;
};

TEST_F(AnimationTest, PlayStopsTheOthersAndStopRewinds) {
  ASSERT_TRUE(anim.play("Walk"));
  runSeconds(0.25);
  EXPECT_TRUE(anim.isPlaying("Walk"));
  EXPECT_NEAR(anim.state("Walk")->time, 0.25, 1e-4);

  ASSERT_TRUE(anim.play("Run"));
  EXPECT_FALSE(anim.isPlaying("Walk"));
  EXPECT_EQ(anim.state("Walk")->time, 0);
  EXPECT_EQ(anim.currentClip(), "Run");
  EXPECT_FLOAT_EQ(anim.weight("Run"), 1);

  runSeconds(0.1);
  ASSERT_TRUE(anim.play("Run"));  // already playing: not rewound
  EXPECT_NEAR(anim.state("Run")->time, 0.1, 1e-4);

  anim.stop();
  EXPECT_FALSE(anim.isPlaying());
  EXPECT_EQ(anim.currentClip(), "");
  EXPECT_EQ(anim.state("Run")->time, 0);
  EXPECT_EQ(anim.weight("Run"), 0);
}

TEST_F(AnimationTest, CrossFadeBlendsWeightsThenStopsTheOldClip) {
  anim.play("Walk");
  ASSERT_TRUE(anim.crossFade("Run", 0.5f));
  EXPECT_EQ(anim.currentClip(), "Run");
  runSeconds(0.25);
  EXPECT_TRUE(anim.isPlaying("Walk"));
  EXPECT_TRUE(anim.isPlaying("Run"));
  EXPECT_NEAR(anim.weight("Run"), 0.5f, 0.02f);
  EXPECT_NEAR(anim.weight("Walk"), 0.5f, 0.02f);
  EXPECT_EQ(anim.weights().size(), 2u);

  runSeconds(0.3);
  EXPECT_FALSE(anim.isPlaying("Walk"));
  EXPECT_FLOAT_EQ(anim.weight("Run"), 1);
  EXPECT_NEAR(anim.state("Run")->time, 0.55, 1e-3);  // the faded-in clip started from 0
}

TEST_F(AnimationTest, CrossFadeToThePlayingClipKeepsItGoing) {
  anim.play("Idle");
  runSeconds(0.5);
  anim.crossFade("Idle");
  runSeconds(0.5);
  EXPECT_TRUE(anim.isPlaying("Idle"));
  EXPECT_NEAR(anim.state("Idle")->time, 1.0, 1e-3);
  EXPECT_FLOAT_EQ(anim.weight("Idle"), 1);
}

struct WrapCase {
  const char* label;
  WrapMode clipMode;
  WrapMode componentMode;
  double runFor;
  bool stillPlaying;
  float poseTime;
};

class AnimationWrapTest : public AnimationTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(AnimationWrapTest, WrapModeDecidesEndAndPose) {
  const WrapCase& c = GetParam();
  anim.wrapMode = c.componentMode;
  anim.addClip({"Clip", 1.0f, c.clipMode});
  anim.play("Clip");
  runSeconds(c.runFor);
  EXPECT_EQ(anim.isPlaying("Clip"), c.stillPlaying);
  EXPECT_NEAR(anim.poseTime("Clip"), c.poseTime, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    AnimationWrapModes, AnimationWrapTest,
    ::testing::Values(WrapCase{"OnceEnds", WrapMode::Once, WrapMode::Default, 1.25, false, 0.0f},
                      WrapCase{"OnceBeforeEnd", WrapMode::Once, WrapMode::Default, 0.5, true, 0.5f},
                      WrapCase{"DefaultIsOnce", WrapMode::Default, WrapMode::Default, 1.25, false, 0.0f},
                      WrapCase{"DefaultTakesComponentMode", WrapMode::Default, WrapMode::Loop, 1.25, true, 0.25f},
                      WrapCase{"LoopWraps", WrapMode::Loop, WrapMode::Default, 2.25, true, 0.25f},
                      WrapCase{"PingPongReturns", WrapMode::PingPong, WrapMode::Default, 1.25, true, 0.75f},
                      WrapCase{"ClampForeverHoldsLastPose", WrapMode::ClampForever, WrapMode::Default, 3.0, true, 1.0f}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(AnimationTest, OnceClipPlaysAgainFromTheStartAfterEnding) {
  anim.play("Death");
  runSeconds(1.1);
  ASSERT_FALSE(anim.isPlaying("Death"));
  anim.play("Death");
  runSeconds(0.2);
  EXPECT_TRUE(anim.isPlaying("Death"));
  EXPECT_NEAR(anim.state("Death")->time, 0.2, 1e-3);
}

TEST_F(AnimationTest, WrapModeChangedThroughTheStateHolds) {
  anim.state("Death")->wrapMode = WrapMode::ClampForever;
  anim.play("Death");
  runSeconds(2);
  EXPECT_TRUE(anim.isPlaying("Death"));
  EXPECT_FLOAT_EQ(anim.poseTime("Death"), 1.0f);
  EXPECT_GT(anim.normalizedTime("Death"), 1.9f);
}

TEST_F(AnimationTest, TimeScaleZeroFreezesClipsAndFades) {
  anim.play("Walk");
  anim.crossFade("Run", 0.5f);
  runSeconds(0.1);
  const double walkTime = anim.state("Walk")->time;
  const float runWeight = anim.weight("Run");
  engine.time().setTimeScale(0);
  runSeconds(2);
  EXPECT_EQ(anim.state("Walk")->time, walkTime);
  EXPECT_EQ(anim.weight("Run"), runWeight);
  EXPECT_TRUE(anim.isPlaying("Walk"));
  engine.time().setTimeScale(0.5f);
  runSeconds(0.2);
  EXPECT_NEAR(anim.state("Walk")->time, walkTime + 0.1, 1e-3);
}

TEST_F(AnimationTest, SpeedScalesClipTime) {
  anim.play("Idle");
  anim.state("Idle")->speed = 2;
  runSeconds(0.5);
  EXPECT_NEAR(anim.state("Idle")->time, 1.0, 1e-3);
  EXPECT_NEAR(anim.normalizedTime("Idle"), 0.5f, 1e-3);
}

TEST_F(AnimationTest, MissingClipIsRefusedAndLoggedOnce) {
  LogCapture log;
  EXPECT_FALSE(anim.play("Fly"));
  EXPECT_FALSE(anim.crossFade("Fly"));
  EXPECT_EQ(log.count("no clip named 'Fly'"), 1);
  EXPECT_TRUE(log.contains("Deer"));
  EXPECT_FALSE(anim.isPlaying());
}

TEST_F(AnimationTest, DisabledComponentDoesNotAdvance) {
  anim.play("Walk");
  anim.setEnabled(false);
  runSeconds(0.5);
  EXPECT_EQ(anim.state("Walk")->time, 0);
  anim.setEnabled(true);
  runSeconds(0.5);
  EXPECT_NEAR(anim.state("Walk")->time, 0.5, 1e-3);
}

TEST(AnimationAutoPlayTest, DefaultClipStartsOnFirstEnableOnly) {
  Engine engine;
  GameObject& shown = engine.createObject("Shown");
  auto& a = shown.addComponent<LegacyAnimation>();
  a.addClip({"Graze", 1, WrapMode::Loop});
  a.defaultClip = "Graze";  // set after addComponent, as scene builders do
  GameObject& hidden = engine.createObject("Hidden");
  hidden.setActive(false);
  auto& b = hidden.addComponent<LegacyAnimation>();
  b.addClip({"Graze", 1, WrapMode::Loop});
  b.defaultClip = "Graze";
  GameObject& manual = engine.createObject("Manual");
  auto& c = manual.addComponent<LegacyAnimation>();
  c.addClip({"Graze", 1, WrapMode::Loop});
  c.defaultClip = "Graze";
  c.playAutomatically = false;

  engine.step();
  EXPECT_TRUE(a.isPlaying("Graze"));
  EXPECT_FALSE(b.isPlaying());
  EXPECT_FALSE(c.isPlaying());

  hidden.setActive(true);
  EXPECT_TRUE(b.isPlaying("Graze"));
  a.stop();
  shown.setActive(false);
  shown.setActive(true);
  EXPECT_FALSE(a.isPlaying());  // only the first enable plays the default clip
}

TEST(AnimationAutoPlayTest, InstantiatedCopyStartsItsDefaultClipAfresh) {
  Engine engine;
  GameObject& deerTemplate = engine.createTemplate("DeerTemplate");
  auto& t = deerTemplate.addComponent<LegacyAnimation>();
  t.addClip({"Walk", 1, WrapMode::Loop});
  t.defaultClip = "Walk";
  t.play("Walk");
  GameObject& copy = engine.instantiate(deerTemplate);
  auto* a = copy.getComponent<LegacyAnimation>();
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->hasClip("Walk"));
  // A copy is a newly added component: its default clip starts at the next frame start, afresh.
  engine.step();
  EXPECT_TRUE(a->isPlaying("Walk"));
  float started = a->state("Walk")->time;
  EXPECT_LT(started, 0.02f);
  engine.runFor(0.5);
  EXPECT_NEAR(a->state("Walk")->time - started, 0.5, 1e-3);
  EXPECT_EQ(t.state("Walk")->time, 0);  // templates never advance
}

// ---- Animator

class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() : object(engine.createObject("Boar")), anim(object.addComponent<Animator>()) {
    for (const char* s : {"Idle", "Walk", "Run", "Dead"}) anim.addState(s, std::string(s) + "Clip");
    for (const char* s : {"Idle", "Walk", "Run", "Dead"}) anim.addTransition("Any", s, s);
  }
  Engine engine;
  GameObject& object;
  Animator& anim;
};

TEST_F(AnimatorTest, StartsInTheFirstStateAdded) {
  EXPECT_EQ(anim.currentState(), "Idle");
  EXPECT_EQ(anim.currentClip(), "IdleClip");
}

TEST_F(AnimatorTest, TriggerIsConsumedOnceByItsTransition) {
  anim.setTrigger("Walk");
  EXPECT_TRUE(anim.getTrigger("Walk"));
  engine.step();
  EXPECT_EQ(anim.currentState(), "Walk");
  EXPECT_EQ(anim.triggersFiredThisFrame(), std::vector<std::string>{"Walk"});
  EXPECT_FALSE(anim.getTrigger("Walk"));
  engine.step();
  EXPECT_TRUE(anim.triggersFiredThisFrame().empty());
  EXPECT_EQ(anim.transitionCount(), 1);
}

TEST_F(AnimatorTest, TriggerSetInUpdateIsConsumedTheSameFrame) {
  struct Setter : BehaviourOf<Setter> {
    Ref<Animator> target;
    void update() override {
      if (engine().time().frameCount() == 3) target->setTrigger("Run");
    }
  };
  object.addComponent<Setter>().target = &anim;
  engine.runFrames(3);
  EXPECT_EQ(anim.currentState(), "Run");
  EXPECT_EQ(anim.triggersFiredThisFrame(), std::vector<std::string>{"Run"});
}

TEST_F(AnimatorTest, ResetTriggerClearsIt) {
  anim.setTrigger("Run");
  anim.resetTrigger("Run");
  engine.runFrames(2);
  EXPECT_EQ(anim.currentState(), "Idle");
  EXPECT_FALSE(anim.getTrigger("Run"));
}

TEST_F(AnimatorTest, DisabledAnimatorKeepsItsTriggersUnconsumed) {
  anim.setEnabled(false);
  anim.setTrigger("Dead");
  engine.runFrames(3);
  EXPECT_EQ(anim.currentState(), "Idle");
  EXPECT_TRUE(anim.getTrigger("Dead"));
  EXPECT_TRUE(anim.triggersFiredThisFrame().empty());

  anim.setEnabled(true);
  engine.step();
  EXPECT_EQ(anim.currentState(), "Dead");
  EXPECT_FALSE(anim.getTrigger("Dead"));
}

TEST_F(AnimatorTest, InactiveObjectConsumesNothing) {
  anim.setTrigger("Walk");
  object.setActive(false);
  engine.runFrames(2);
  EXPECT_TRUE(anim.getTrigger("Walk"));
  object.setActive(true);
  engine.step();
  EXPECT_EQ(anim.currentState(), "Walk");
}

// Switched off, an animator forgets what it fired the frame before; switched off and on again
// within a frame, its object's or a parent's activation included, it is evaluated once a frame.
TEST_F(AnimatorTest, SwitchedOffAndOnItForgetsWhatItFiredAndIsEvaluatedOnceAFrame) {
  GameObject& herd = engine.createObject("Herd");
  object.transform().setParent(&herd.transform());
  anim.setTrigger("Walk");
  engine.step();
  EXPECT_EQ(anim.triggersFiredThisFrame(), (std::vector<std::string>{"Walk"}));
  object.setActive(false);
  engine.step();
  EXPECT_TRUE(anim.triggersFiredThisFrame().empty());

  object.setActive(true);
  anim.setEnabled(false);
  anim.setEnabled(true);
  herd.setActive(false);
  herd.setActive(true);
  anim.setTrigger("Run");
  anim.setTrigger("Dead");
  const int64_t before = anim.transitionCount();
  engine.step();
  EXPECT_EQ(anim.currentState(), "Run");
  EXPECT_EQ(anim.transitionCount(), before + 1);

  herd.setActive(false);
  engine.runFrames(2);
  EXPECT_EQ(anim.currentState(), "Run");
  EXPECT_TRUE(anim.getTrigger("Dead"));
  herd.setActive(true);
  engine.step();
  EXPECT_EQ(anim.currentState(), "Dead");
}

struct SelfCase {
  bool canTransitionToSelf;
  bool consumed;
  int transitions;
};

class AnimatorSelfTransitionTest : public ::testing::TestWithParam<SelfCase> {};

TEST_P(AnimatorSelfTransitionTest, TriggerForTheCurrentState) {
  Engine engine;
  auto& a = engine.createObject("Deer").addComponent<Animator>();
  a.addState("Walk");
  a.addTransition("Any", "Walk", "Walk", GetParam().canTransitionToSelf);
  engine.step();
  a.setTrigger("Walk");
  engine.step();
  EXPECT_EQ(a.currentState(), "Walk");
  EXPECT_EQ(a.getTrigger("Walk"), !GetParam().consumed);
  EXPECT_EQ(a.transitionCount(), GetParam().transitions);
}

INSTANTIATE_TEST_SUITE_P(AnimatorSelf, AnimatorSelfTransitionTest,
                         ::testing::Values(SelfCase{false, false, 0}, SelfCase{true, true, 1}),
                         [](const ::testing::TestParamInfo<SelfCase>& i) {
                           return i.param.canTransitionToSelf ? "SelfTransitionAllowed" : "SelfTransitionRefused";
                         });

TEST(AnimatorMachineTest, AtMostOneTransitionPerFrame) {
  Engine e;
  auto& a = e.createObject("Wolf").addComponent<Animator>();
  a.addState("Idle");
  a.addState("Walk");
  a.addState("Run");
  a.addTransition("Idle", "Walk", "Go");
  a.addTransition("Walk", "Run", "Faster");
  a.setTrigger("Go");
  a.setTrigger("Faster");
  e.step();
  EXPECT_EQ(a.currentState(), "Walk");
  EXPECT_TRUE(a.getTrigger("Faster"));
  e.step();
  EXPECT_EQ(a.currentState(), "Run");
  EXPECT_FALSE(a.getTrigger("Faster"));
}

TEST(AnimatorMachineTest, StateTransitionsOnlyLeaveTheirOwnState) {
  Engine e;
  auto& a = e.createObject("Cow").addComponent<Animator>();
  a.addState("Idle");
  a.addState("Eat");
  a.addState("Flee");
  a.addTransition("Eat", "Flee", "Scare");
  a.setTrigger("Scare");
  e.step();
  EXPECT_EQ(a.currentState(), "Idle");  // no transition from Idle uses it
  EXPECT_TRUE(a.getTrigger("Scare"));
  a.play("Eat");
  e.step();
  EXPECT_EQ(a.currentState(), "Flee");
}

TEST(AnimatorMachineTest, BoolTransitionsFollowTheValue) {
  Engine e;
  auto& a = e.createObject("Bear").addComponent<Animator>();
  a.addState("Idle");
  a.addState("Run");
  a.addBoolTransition("Idle", "Run", "Running", true);
  a.addBoolTransition("Run", "Idle", "Running", false);
  e.step();
  EXPECT_EQ(a.currentState(), "Idle");
  a.setBool("Running", true);
  e.step();
  EXPECT_EQ(a.currentState(), "Run");
  e.step();
  EXPECT_EQ(a.currentState(), "Run");
  a.setBool("Running", false);
  e.step();
  EXPECT_EQ(a.currentState(), "Idle");
}

TEST_F(AnimatorTest, StateTimeAdvancesOnScaledTimeAndRestartsOnEntry) {
  engine.runFor(0.5);
  EXPECT_NEAR(anim.stateTime(), 0.5f, 1e-3f);
  engine.time().setTimeScale(0);
  engine.runFor(0.5);
  EXPECT_NEAR(anim.stateTime(), 0.5f, 1e-3f);
  engine.time().setTimeScale(1);
  anim.setTrigger("Run");
  engine.step();
  EXPECT_EQ(anim.stateTime(), 0);
  engine.step();
  EXPECT_NEAR(anim.stateTime(), kFrame, 1e-4f);
}

TEST_F(AnimatorTest, ParametersReadBackAndDefaultToZero) {
  anim.setFloat("Speed", 2.5f);
  anim.setInteger("Variant", 3);
  anim.setBool("Alert", true);
  EXPECT_FLOAT_EQ(anim.getFloat("Speed"), 2.5f);
  EXPECT_EQ(anim.getInteger("Variant"), 3);
  EXPECT_TRUE(anim.getBool("Alert"));
  EXPECT_EQ(anim.getFloat("Nothing"), 0);
  EXPECT_EQ(anim.getInteger("Nothing"), 0);
  EXPECT_FALSE(anim.getBool("Nothing"));
  EXPECT_FALSE(anim.getTrigger("Nothing"));
}

TEST_F(AnimatorTest, TransitionsToUnknownStatesAreRefused) {
  LogCapture log;
  anim.addTransition("Any", "Fly", "Fly");
  anim.addTransition("Swim", "Idle", "Idle");
  anim.addState("Walk");
  EXPECT_TRUE(log.contains("no state 'Fly' to enter"));
  EXPECT_TRUE(log.contains("no state 'Swim' to leave"));
  EXPECT_TRUE(log.contains("'Walk' already exists"));
  anim.setTrigger("Fly");
  engine.step();
  EXPECT_EQ(anim.currentState(), "Idle");
}

TEST_F(AnimatorTest, InstantiatedCopyStartsFreshInTheEntryState) {
  anim.setTrigger("Walk");
  engine.step();
  anim.setTrigger("Run");
  GameObject& copy = engine.instantiate(object);
  auto* a = copy.getComponent<Animator>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->currentState(), "Idle");
  EXPECT_FALSE(a->getTrigger("Run"));
  a->setTrigger("Dead");
  engine.step();
  EXPECT_EQ(a->currentState(), "Dead");
  EXPECT_EQ(anim.currentState(), "Run");
}

// Copies share the original's states and transitions until one of them adds to its own: the
// addition reaches that animator only, whichever side makes it.
TEST_F(AnimatorTest, StatesAddedAfterACopyStayWithTheAnimatorTheyWereAddedTo) {
  GameObject& copyObject = engine.instantiate(object);
  Animator& copy = *copyObject.getComponent<Animator>();
  copy.addState("Swim", "SwimClip");
  copy.addTransition("Any", "Swim", "Swim");
  anim.addState("Fly", "FlyClip");
  anim.addTransition("Idle", "Fly", "Fly");
  EXPECT_TRUE(copy.hasState("Swim"));
  EXPECT_FALSE(copy.hasState("Fly"));
  EXPECT_TRUE(anim.hasState("Fly"));
  EXPECT_FALSE(anim.hasState("Swim"));
  for (Animator* a : {&anim, &copy}) {
    a->setTrigger("Swim");
    a->setTrigger("Fly");
  }
  engine.step();
  EXPECT_EQ(copy.currentState(), "Swim");
  EXPECT_EQ(copy.currentClip(), "SwimClip");
  EXPECT_EQ(anim.currentState(), "Fly");
  EXPECT_EQ(anim.currentClip(), "FlyClip");
  // A trigger no transition of the copy reads stays set; the shared ones still work on both.
  EXPECT_TRUE(copy.getTrigger("Fly"));
  for (Animator* a : {&anim, &copy}) a->setTrigger("Dead");
  engine.step();
  EXPECT_EQ(copy.currentState(), "Dead");
  EXPECT_EQ(anim.currentState(), "Dead");
}

}  // namespace
}  // namespace hunter
