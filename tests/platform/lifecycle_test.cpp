// The behaviour lifecycle and the frame order, recorded as a list of calls and compared with
// the expected sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"

namespace hunter {
namespace {

// Drives a real engine frame by frame and checks in which order behaviours and hooks are called.
// The callbacks append short strings to the global list below, and a test drains that list through
// take() and compares it with the sequence it expects. The list is emptied only by take() and at
// set-up, so calls recorded while a test prepares its objects have to be drained before the part
// it judges. The closing group looks at which frame passes a class takes part in, first through
// its bit mask and then through the calls that arrive.
std::vector<std::string> g_calls;

// Records each callback as "label:what", so the calls of several instances can be told apart in
// one list.
class Recorder : public BehaviourOf<Recorder> {
 public:
  std::string label;
  ObjectRef activateOnFirstRun;
  ObjectRef deactivateOnUpdate;
  // Read inside onCreate, so it has to be set before creation runs; on an active object that means
  // inside a batch.
  bool disableSelfOnCreate = false;

  // Makes the coroutine known by name, which is how startSequence("Waiter") and
  // runningSequences("Waiter") refer to it.
  Recorder() { HUNTER_SEQUENCE(Recorder, Waiter); }

  // The label is read at the moment of the call. A callback that runs before the label is assigned
  // would be recorded as ":create".
  void rec(const char* what) { g_calls.push_back(label + ":" + what); }
  void onCreate() override {
    rec("create");
    // Disabling at this point comes before onEnable, and the test that uses it expects no enable
    // record at all.
    if (disableSelfOnCreate) setEnabled(false);
  }
  void onEnable() override { rec("enable"); }
  void onDisable() override { rec("disable"); }
  void onFirstRun() override {
    rec("firstRun");
    if (GameObject* o = activateOnFirstRun.get()) o->setActive(true);
  }
  void update() override {
    rec("update");
    if (GameObject* o = deactivateOnUpdate.get()) o->setActive(false);
  }
  void lateUpdate() override { rec("late"); }
  void onDestroy() override { rec("destroy"); }

  // The wait splits the sequence in two, so a test can interfere in between; the second record
  // appears only if the sequence outlived that interference.
  Sequence Waiter() {
    rec("seq-start");
    co_await waitSeconds(0.05);
    rec("seq-after-wait");
  }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  // Attaches a labelled Recorder. The open batch holds back onCreate and onEnable until endBatch,
  // by which time the label is set. For an object active in its hierarchy, both records are
  // already in the list when this returns.
  Recorder& make(const std::string& label, GameObject* parent = nullptr) {
    GameObject& o = engine.createObject(label, parent);
    engine.beginBatch();
    Recorder& r = o.addComponent<Recorder>();
    r.label = label;
    engine.endBatch();
    return r;
  }
  // Hands out what was recorded since the last drain and empties the list, so successive
  // expectations in a test do not see each other's calls.
  std::vector<std::string> take() {
    auto out = g_calls;
    g_calls.clear();
    return out;
  }
  // The test framework constructs a new fixture for each test, so no object or hook carries over
  // from one test to another.
  Engine engine;
};

TEST_F(LifecycleTest, ActiveObjectCreatesAtOnceAndRunsFirstBeforeUpdate) {
  make("a");
  // No frame has run yet: creation and enabling belong to attaching, while the first run waits for
  // the next step.
  EXPECT_EQ(take(), (std::vector<std::string>{"a:create", "a:enable"}));
  engine.step();
  EXPECT_EQ(take(), (std::vector<std::string>{"a:firstRun", "a:update", "a:late"}));
  engine.step();
  // The second frame has no firstRun entry, so the first run is not repeated.
  EXPECT_EQ(take(), (std::vector<std::string>{"a:update", "a:late"}));
}

TEST_F(LifecycleTest, InactiveObjectCreatesAtFirstActivationOnly) {
  GameObject& panel = engine.createObject("panel");
  panel.setActive(false);
  Recorder& r = panel.addComponent<Recorder>();
  // No batch is needed for the label here: the object is inactive, so nothing is recorded before
  // setActive(true) below.
  r.label = "p";
  engine.runFrames(3);
  EXPECT_TRUE(take().empty());
  panel.setActive(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"p:create", "p:enable"}));
  panel.setActive(false);
  panel.setActive(true);
  // Toggling a second time gives disable and enable but no second create.
  EXPECT_EQ(take(), (std::vector<std::string>{"p:disable", "p:enable"}));
}

TEST_F(LifecycleTest, DisabledBehaviourIsCreatedButNeverRunsUntilEnabled) {
  GameObject& o = engine.createObject("o");
  engine.beginBatch();
  Recorder& r = o.addComponent<Recorder>();
  r.label = "d";
  r.disableSelfOnCreate = true;
  // Creation runs here and reads the flag set just above.
  engine.endBatch();
  engine.runFrames(2);
  EXPECT_EQ(take(), (std::vector<std::string>{"d:create"}));
  r.setEnabled(true);
  engine.step();
  // The first run was held back during the two disabled frames, not lost: it comes in the frame
  // after enabling, still ahead of update.
  EXPECT_EQ(take(), (std::vector<std::string>{"d:enable", "d:firstRun", "d:update", "d:late"}));
}

TEST_F(LifecycleTest, ActivationDuringFirstRunRunsTheNewFirstRunBeforeAnyUpdate) {
  GameObject& hidden = engine.createObject("late");
  hidden.setActive(false);  // created inactive: its behaviour is created at first activation
  Recorder& child = hidden.addComponent<Recorder>();
  child.label = "late";
  Recorder& starter = make("starter");
  starter.activateOnFirstRun = &child.gameObject();
  // Drops the starter's own create and enable, leaving the frame alone to be judged.
  take();
  engine.step();
  // The late object joins the running frame completely, first run included. Its update precedes
  // the starter's although it was activated later, because its behaviour was attached earlier and
  // the passes follow attach order.
  EXPECT_EQ(take(), (std::vector<std::string>{"starter:firstRun", "late:create", "late:enable", "late:firstRun",
                                              "late:update", "starter:update", "late:late", "starter:late"}));
}

TEST_F(LifecycleTest, ActivationDuringUpdateWaitsForNextFrame) {
  Recorder& b = make("b");
  // b goes inactive before any frame has run, so its first run is still outstanding when it is
  // activated again.
  b.gameObject().setActive(false);
  Recorder& a = make("a");
  engine.step();
  take();
  // a activates b from inside its update: b is created and enabled at once, runs first next frame.
  struct Activator : BehaviourOf<Activator> {
    ObjectRef target;
    void update() override {
      if (target) target->setActive(true);
      // Clearing the reference limits the activation to one frame.
      target = nullptr;
    }
  };
  engine.beginBatch();
  auto& act = a.gameObject().addComponent<Activator>();
  act.target = &b.gameObject();
  engine.endBatch();
  engine.step();  // Activator runs its first run this frame, update too
  auto calls = take();
  // b must be enabled in this frame without being updated in it, because it became active when the
  // update pass was already under way.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "b:update"), 0);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "b:enable"), 1);
  engine.step();
  calls = take();
  // The outstanding first run opens the following frame, ahead of all updates.
  EXPECT_EQ(calls.front(), "b:firstRun");
}

TEST_F(LifecycleTest, DeactivationMidSequenceEndsIt) {
  Recorder& r = make("s");
  engine.step();
  take();
  r.startSequence("Waiter");
  // The sequence runs up to its first co_await inside startSequence, so its start is recorded
  // without a step.
  EXPECT_EQ(take(), (std::vector<std::string>{"s:seq-start"}));
  EXPECT_EQ(r.runningSequences("Waiter"), 1);
  r.gameObject().setActive(false);
  // The count drops with the deactivation itself; no frame has to pass.
  EXPECT_EQ(r.runningSequences("Waiter"), 0);
  r.gameObject().setActive(true);
  // Half a second is ten times the 0.05 s wait, so a sequence revived by the reactivation would
  // show up in the list.
  engine.runFor(0.5);
  auto calls = take();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "s:seq-after-wait"), 0);
}

TEST_F(LifecycleTest, DisablingTheBehaviourKeepsItsSequences) {
  Recorder& r = make("s");
  engine.step();
  r.startSequence("Waiter");
  // The counterpart to deactivating the object: switching off only the component leaves the
  // waiting sequence alive, and it finishes within the 0.2 s that follow.
  r.setEnabled(false);
  take();
  engine.runFor(0.2);
  auto calls = take();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "s:seq-after-wait"), 1);
}

TEST_F(LifecycleTest, ChildrenFollowParentActivation) {
  Recorder& parent = make("parent");
  Recorder& child = make("child", &parent.gameObject());
  take();
  parent.gameObject().setActive(false);
  EXPECT_FALSE(child.gameObject().activeInHierarchy());
  // The child's own flag stays true while its parent is inactive. That is why reactivating the
  // parent brings the child back without a call on the child.
  EXPECT_TRUE(child.gameObject().activeSelf());
  // The parent comes before the child when disabling as well as when enabling.
  EXPECT_EQ(take(), (std::vector<std::string>{"parent:disable", "child:disable"}));
  parent.gameObject().setActive(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"parent:enable", "child:enable"}));
}

TEST_F(LifecycleTest, DestroyHappensAtEndOfFrameChildrenIncluded) {
  Recorder& parent = make("parent");
  Recorder& child = make("child", &parent.gameObject());
  // These handles turn false once their target is gone. The plain references above must not be
  // used after the step that destroys the objects.
  ObjectRef p = &parent.gameObject();
  Ref<Recorder> c = &child;
  engine.step();
  take();
  engine.destroy(parent.gameObject());
  EXPECT_TRUE(p);  // still there until the frame ends
  engine.step();
  auto calls = take();
  EXPECT_FALSE(p);
  EXPECT_FALSE(c);
  // Only the presence of both records is checked; the order between child and parent is left open.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "child:destroy"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "parent:destroy"), calls.end());
  EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(LifecycleTest, DelayedDestroyUsesScaledTime) {
  Recorder& r = make("r");
  ObjectRef ref = &r.gameObject();
  engine.destroy(r.gameObject(), 0.5);
  engine.time().setTimeScale(0);
  // Two seconds of frames exceed the 0.5 s delay, but at scale 0 no scaled time passes, so the
  // object must remain.
  engine.runFor(2.0);
  EXPECT_TRUE(ref);
  engine.time().setTimeScale(1);
  // A little more than the 0.5 s delay, because time advances in whole frames.
  engine.runFor(0.55);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyInsideUpdateOfAnotherObjectIsSafe) {
  struct Killer : BehaviourOf<Killer> {
    ObjectRef victim;
    void update() override {
      // The victim lives on until the end of the frame. In later frames the reference is false, so
      // destroy is not called on an object that no longer exists.
      if (victim) engine().destroy(*victim);
    }
  };
  Recorder& victim = make("victim");
  GameObject& k = engine.createObject("killer");
  k.addComponent<Killer>().victim = &victim.gameObject();
  ObjectRef v = &victim.gameObject();
  // The first frame destroys the victim; the other two run the killer with its reference already
  // cleared.
  engine.runFrames(3);
  EXPECT_FALSE(v);
}

TEST_F(LifecycleTest, FrameOrderFixedStepsThenUpdateThenSequencesThenLate) {
  struct Order : BehaviourOf<Order> {
    Order() { HUNTER_SEQUENCE(Order, Tick); }
    void onFirstRun() override {
      g_calls.push_back("first");
      startSequence("Tick");
    }
    void fixedUpdate() override { g_calls.push_back("fixed"); }
    void update() override { g_calls.push_back("update"); }
    void lateUpdate() override { g_calls.push_back("late"); }
    void onGui() override { g_calls.push_back("gui"); }
    Sequence Tick() {
      for (;;) {
        // Waiting comes before recording, so starting the sequence in the first run leaves no
        // "seq" in that frame. The first one appears in the second frame, between update and late.
        co_await nextFrame();
        g_calls.push_back("seq");
      }
    }
  };
  engine.createObject("o").addComponent<Order>();
  // The expected list relies on one fixed step in each frame of 0.02 s.
  engine.step(0.02);
  engine.step(0.02);
  EXPECT_EQ(take(), (std::vector<std::string>{"first", "fixed", "update", "late", "gui", "fixed", "update", "seq",
                                              "late", "gui"}));
}

// Every hook point and the behaviours' calls of one frame, recorded in the order they come;
// hooks are added out of rank order to show that the rank, not the adding order, decides.
TEST_F(LifecycleTest, HookPointsAndRanksRunInTheDocumentedOrder) {
  struct Calls : BehaviourOf<Calls> {
    void fixedUpdate() override { g_calls.push_back("fixedUpdate"); }
    void update() override { g_calls.push_back("update"); }
    void lateUpdate() override { g_calls.push_back("late"); }
    void onGui() override { g_calls.push_back("onGui"); }
  };
  engine.createObject("o").addComponent<Calls>();
  engine.step(0.02);  // the first run, out of the way
  take();
  auto hook = [&](FrameHook where, const std::string& name, int rank) {
    // The name is captured by value because the hook outlives this lambda's parameter.
    engine.addHook(where, [name] { g_calls.push_back(name); }, rank);
  };
  hook(FrameHook::FrameEnd, "frameEnd", hookRank::kDefault);
  hook(FrameHook::Render, "render", hookRank::kDefault);
  hook(FrameHook::Gui, "gui", hookRank::kDefault);
  hook(FrameHook::AfterUpdate, "animation", hookRank::kAnimation);
  hook(FrameHook::AfterUpdate, "navigation", hookRank::kNavigation);
  hook(FrameHook::AfterFixedStep, "physicsEvents", hookRank::kDefault);
  hook(FrameHook::FixedStep, "physicsStep", hookRank::kDefault);
  hook(FrameHook::FrameStart, "services", hookRank::kServices);
  hook(FrameHook::FrameStart, "touchControls", hookRank::kInputReaders);
  hook(FrameHook::FrameStart, "input", hookRank::kInput);
  // Has the same rank as "services" and is added after it: equal ranks keep the order of adding.
  hook(FrameHook::FrameStart, "services-added-later", hookRank::kServices);
  hook(FrameHook::FrameStart, "windowEvents", hookRank::kWindowEvents);
  engine.step(0.02);
  // Shows how hook points and callbacks interleave: fixedUpdate lies between the two physics
  // points, the AfterUpdate hooks between update and late, and the behaviours' onGui ahead of the
  // Gui hooks.
  EXPECT_EQ(take(), (std::vector<std::string>{"windowEvents", "input", "touchControls", "services",
                                              "services-added-later", "physicsStep", "fixedUpdate", "physicsEvents",
                                              "update", "navigation", "animation", "late", "onGui", "gui", "render",
                                              "frameEnd"}));
}

TEST_F(LifecycleTest, HookChangesDuringTheWalkOfAPointAreDeferred) {
  // A hook's id exists only once addHook has returned, so the callbacks capture these variables by
  // reference and read the ids when they run.
  int selfRemover = 0, secondRemover = 0, removedBeforeItsTurn = 0;
  selfRemover = engine.addHook(FrameHook::AfterUpdate, [&] {
    g_calls.push_back("removes itself");
    engine.removeHook(selfRemover);
  });
  engine.addHook(FrameHook::AfterUpdate, [] { g_calls.push_back("next of the same point"); });
  secondRemover = engine.addHook(FrameHook::AfterUpdate, [&] {
    g_calls.push_back("removes a later one and itself, adds one");
    // This target ranks one above the default and has not had its turn, so removing it must
    // already keep it out of the current walk.
    engine.removeHook(removedBeforeItsTurn);
    engine.removeHook(secondRemover);
    // Its rank would put it ahead of the others, yet it must not run in the walk that adds it.
    engine.addHook(FrameHook::AfterUpdate, [] { g_calls.push_back("added during the walk"); }, hookRank::kWindowEvents);
  });
  removedBeforeItsTurn = engine.addHook(FrameHook::AfterUpdate, [] { g_calls.push_back("removed before its turn"); },
                                        hookRank::kDefault + 1);
  engine.step();
  EXPECT_EQ(take(), (std::vector<std::string>{"removes itself", "next of the same point",
                                              "removes a later one and itself, adds one"}));
  engine.step();
  // Both self-removing hooks are gone, and the added one now leads because of its rank.
  EXPECT_EQ(take(), (std::vector<std::string>{"added during the walk", "next of the same point"}));
}

// Behaviours that override only some of the frame callbacks, to show that each pass reaches
// exactly the ones that override its callback, in attach order.
struct UpdateOnly : BehaviourOf<UpdateOnly> {
  std::string label;
  void update() override { g_calls.push_back(label + ":update"); }
};
struct LateOnly : BehaviourOf<LateOnly> {
  std::string label;
  void lateUpdate() override { g_calls.push_back(label + ":late"); }
};
struct FixedAndGui : BehaviourOf<FixedAndGui> {
  std::string label;
  void fixedUpdate() override { g_calls.push_back(label + ":fixed"); }
  void onGui() override { g_calls.push_back(label + ":gui"); }
};
struct NoFrameCallbacks : BehaviourOf<NoFrameCallbacks> {
  void onCreate() override { g_calls.push_back("created"); }
};
// Derived once more from a behaviour class: it overrides what its base class does not.
struct LateOnTopOfUpdateOnly : UpdateOnly {
  void lateUpdate() override { g_calls.push_back(label + ":late"); }
};

// The masks are read from bare temporaries that belong to no engine. The class derived once more
// is expected to report all passes: BehaviourOf was given UpdateOnly as its argument, so a mask
// worked out for that type alone would miss the added lateUpdate.
TEST(FramePassesTest, FoundFromTheCallbacksTheClassOverrides) {
  struct Case {
    const char* name;
    uint8_t got;
    uint8_t want;
  };
  // The enum values are bit positions, not masks: a pass with value 2 gives 1 << 2 = 4.
  const auto bit = [](Behaviour::FramePass p) { return static_cast<uint8_t>(1u << p); };
  const Case cases[] = {
      {"update only", UpdateOnly().framePasses(), bit(Behaviour::kUpdatePass)},
      {"late only", LateOnly().framePasses(), bit(Behaviour::kLateUpdatePass)},
      {"fixed and gui", FixedAndGui().framePasses(),
       static_cast<uint8_t>(bit(Behaviour::kFixedUpdatePass) | bit(Behaviour::kGuiPass))},
      {"none", NoFrameCallbacks().framePasses(), 0},
      {"derived from a behaviour class", LateOnTopOfUpdateOnly().framePasses(), Behaviour::kAllFramePasses},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST_F(LifecycleTest, EachPassCallsTheBehavioursThatOverrideItInAttachOrderAlsoAfterDestruction) {
  // The pointer argument carries only the type B, so that it can be deduced; it is not
  // dereferenced, which is why callers pass a null pointer.
  auto add = [&]<class B>(B*, const std::string& label) -> GameObject& {
    GameObject& o = engine.createObject(label);
    o.addComponent<B>().label = label;
    return o;
  };
  add(static_cast<UpdateOnly*>(nullptr), "a");
  GameObject& b = add(static_cast<LateOnly*>(nullptr), "b");
  GameObject& c = add(static_cast<FixedAndGui*>(nullptr), "c");
  add(static_cast<LateOnTopOfUpdateOnly*>(nullptr), "d");
  // Contributes one "created" while being attached, which therefore heads the first list, and
  // nothing in the frames.
  engine.createObject("quiet").addComponent<NoFrameCallbacks>();
  add(static_cast<UpdateOnly*>(nullptr), "e");
  add(static_cast<LateOnly*>(nullptr), "f");
  engine.step(0.02);
  EXPECT_EQ(take(), (std::vector<std::string>{"created", "c:fixed", "a:update", "d:update", "e:update", "b:late",
                                              "d:late", "f:late", "c:gui"}));
  // Holes left by destruction are closed without reordering; a newcomer goes last.
  engine.destroy(b);
  engine.destroy(c);
  // The two objects disappear at the end of this step, so the newcomers below are attached after
  // the holes have appeared.
  engine.step(0.02);
  add(static_cast<FixedAndGui*>(nullptr), "g");
  add(static_cast<UpdateOnly*>(nullptr), "h");
  take();
  engine.step(0.02);
  EXPECT_EQ(take(), (std::vector<std::string>{"g:fixed", "a:update", "d:update", "e:update", "h:update", "d:late",
                                              "f:late", "g:gui"}));
}

}  // namespace
}  // namespace hunter
