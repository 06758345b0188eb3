// The small scene behaviours: delayed showing and hiding, self-destruction, the rotators, the
// loading hint, the heads-up hide toggle, per-level cut-scenes and the two trigger volumes.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "animals/Patrol.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render_data.h"
#include "props/DeleyOn.h"
#include "props/DragRotate.h"
#include "props/ObjectRotator.h"
#include "props/REMOVErOOT.h"
#include "props/RotateMe.h"
#include "props/RotationScript.h"
#include "props/UiHIderShow.h"
#include "props/collRex.h"
#include "props/cutsceneManager.h"
#include "props/destroyAfter.h"
#include "props/ffSelf.h"
#include "props/giveBriefcae.h"
#include "props/rotaTion.h"
#include "props/startAfterTime.h"
#include "props/textLoader.h"
#include "scenes/SoundManager.h"
#include "state/GameManager.h"

namespace hunter {
namespace {

// Gives each test an empty engine and a reset game state. The tests attach one behaviour to a bare
// object, run a counted number of frames and read the result, so frame arithmetic decides most
// checks: they usually look two frames before and two frames after the moment something is due.
class ScenePropsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::resetForNewProcess();
    // The instance pointer is static and outlives a test's engine, so it is cleared here;
    // otherwise a test could meet the sound manager of the one before.
    SoundManager::_instance = nullptr;
  }

  // Whole frames of the fixed 1/60 s clock.
  static int frames(double seconds) { return static_cast<int>(std::lround(seconds * 60)); }

  // Switched off as soon as it is made, so a later activeSelf() of true means that the behaviour
  // under test showed it.
  GameObject& hidden(const std::string& name) {
    GameObject& o = engine.createObject(name);
    o.setActive(false);
    return o;
  }

  Engine engine;
};

// ---- delayed showing

struct DelayedShowCase {
  const char* name;
  // In seconds, and it must equal the delay that `attach` configures, because the test derives its
  // frame counts from this value alone.
  double delay;
  // Puts the behaviour on `holder` so that it shows `shown` after `delay` seconds.
  std::function<void(GameObject& holder, GameObject& shown)> attach;
};

// GoogleTest finds this by its signature and uses it to name the case in failure messages; without
// it the struct would be printed as raw bytes.
void PrintTo(const DelayedShowCase& c, std::ostream* os) { *os << c.name; }

class DelayedShowTest : public ScenePropsTest, public ::testing::WithParamInterface<DelayedShowCase> {};

// Runs the same timeline for each behaviour: longer than the delay with time frozen, then up to
// just before it and just past it with time running. For a delay of 3.5 s that is 240 frozen
// frames, then 208 frames (still hidden), then 4 more (shown by frame 212 of the due 210).
TEST_P(DelayedShowTest, ShowsTheObjectOnlyAfterItsDelayAndNotWhileTimeStands) {
  const DelayedShowCase& c = GetParam();
  GameObject& target = hidden("Hint");
  engine.beginBatch();
  c.attach(engine.createObject("Holder"), target);
  engine.endBatch();
  // A frozen world does not count towards the delay.
  engine.time().setTimeScale(0);
  // Half a second more than the whole delay, so a behaviour that counted unscaled time would
  // already have shown the object here.
  engine.runFrames(frames(c.delay) + 30);
  EXPECT_FALSE(target.activeSelf());
  engine.time().setTimeScale(1);
  engine.runFrames(frames(c.delay) - 2);
  EXPECT_FALSE(target.activeSelf()) << "shown early";
  engine.runFrames(4);
  EXPECT_TRUE(target.activeSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Delays, DelayedShowTest,
    ::testing::Values(DelayedShowCase{"DeleyOn", DeleyOn::kDelaySeconds,
                                      [](GameObject& h, GameObject& shown) { h.addComponent<DeleyOn>().OnObj = &shown; }},
                      DelayedShowCase{"startAfterTime", 3.5,
                                      [](GameObject& h, GameObject& shown) {
                                        auto& s = h.addComponent<startAfterTime>();
                                        // The null comes after the real entry, so this case checks
                                        // that a missing entry does no harm, not that later
                                        // entries are still reached.
                                        s.effects = {&shown, nullptr};  // a missing entry is skipped
                                        s.Time = 3.5f;
                                      }}),
    [](const ::testing::TestParamInfo<DelayedShowCase>& info) { return std::string(info.param.name); });

TEST_F(ScenePropsTest, StartAfterTimeShowsEveryEffect) {
  GameObject& a = hidden("Smoke");
  GameObject& b = hidden("Sparks");
  engine.beginBatch();
  // Time is left unset on purpose: the frame count below relies on the default, 120 frames plus 2
  // to spare.
  auto& s = engine.createObject("Effects").addComponent<startAfterTime>();
  s.effects = {&a, &b};
  engine.endBatch();
  engine.runFrames(frames(2) + 2);  // the default of 2 s
  EXPECT_TRUE(a.activeSelf());
  EXPECT_TRUE(b.activeSelf());
}

// ---- hiding itself

TEST_F(ScenePropsTest, FfSelfHidesItselfAgainAfterEveryActivation) {
  engine.beginBatch();
  GameObject& flash = engine.createObject("Flash");
  flash.addComponent<ffSelf>().offtime = 0.5f;
  engine.endBatch();
  // Half a second is 30 frames: still shown after 28, hidden by 32.
  engine.runFrames(frames(0.5) - 2);
  EXPECT_TRUE(flash.activeSelf());
  engine.runFrames(4);
  EXPECT_FALSE(flash.activeSelf());

  // Shown again: a full offtime again, counted from the new activation.
  engine.runFrames(20);
  // The object has been off for about 20 frames by now. A wait still counting from the first
  // activation would be over long before the 28 frames checked next.
  flash.setActive(true);
  engine.runFrames(frames(0.5) - 2);
  EXPECT_TRUE(flash.activeSelf()) << "the second showing was cut short";
  engine.runFrames(4);
  EXPECT_FALSE(flash.activeSelf());

  // Hidden by someone else half-way: the next showing does not inherit the old wait.
  flash.setActive(true);
  // 18 of the 30 frames pass before the interruption, and 18 more follow the new showing. A wait
  // that carried over would have ended after 12 of those, while a fresh one still has 12 to go.
  engine.runFrames(frames(0.3));
  flash.setActive(false);
  // Switched off and on with no frame in between, so the restart has to come from the activation
  // itself and not from a frame in which the object was seen hidden.
  flash.setActive(true);
  engine.runFrames(frames(0.3));
  EXPECT_TRUE(flash.activeSelf()) << "the interrupted wait carried over";
  engine.runFrames(frames(0.2) + 2);
  EXPECT_FALSE(flash.activeSelf());
}

// ---- self-destruction

struct DestroyCase {
  float destroyTime;
  int framesAlive;  // frames the object is still there after
};

void PrintTo(const DestroyCase& c, std::ostream* os) { *os << "destroyTime " << c.destroyTime; }

class DestroyAfterTest : public ScenePropsTest, public ::testing::WithParamInterface<DestroyCase> {};

// Pins the exact frame: the object is alive after `framesAlive` frames and gone after one more.
// With 0.5 s that is 29 frames alive and destruction in the 30th; with 0 s the first frame already
// removes it.
TEST_P(DestroyAfterTest, GoesAtTheEndOfTheFrameItsTimeIsReached) {
  const DestroyCase c = GetParam();
  engine.beginBatch();
  GameObject& shell = engine.createObject("Shell");
  shell.addComponent<destroyAfter>().destroyTime = c.destroyTime;
  // The reference turns false once the object is destroyed. `shell` must not be touched after
  // that, so the checks go through `ref`.
  ObjectRef ref = &shell;
  engine.endBatch();
  // Skipped for a time of 0, where there is no frame in which the object should outlive its step.
  if (c.framesAlive > 0) {
    engine.runFrames(c.framesAlive);
    EXPECT_TRUE(ref) << "destroyed early";
  }
  engine.step();
  EXPECT_FALSE(ref);
}

INSTANTIATE_TEST_SUITE_P(Times, DestroyAfterTest,
                         ::testing::Values(DestroyCase{0, 0}, DestroyCase{0.5f, 29}, DestroyCase{5, 299}),
                         [](const ::testing::TestParamInfo<DestroyCase>& info) {
                           // Test names may not contain a decimal point, so the time is written in
                           // tenths: 0.5 becomes After5Tenths and 5 becomes After50Tenths.
                           return "After" + std::to_string(static_cast<int>(info.param.destroyTime * 10)) + "Tenths";
                         });

// ---- leaving the parent

TEST_F(ScenePropsTest, RemoveRootLeavesTheParentWhereItStands) {
  engine.beginBatch();
  GameObject& rig = engine.createObject("Rig");
  rig.transform().setPosition({10, 2, 5});
  // The quarter turn makes the local offset (0, 0, 3) point along world x, which puts the marker
  // at (13, 2, 5). Detaching while keeping the local values would move it to (0, 0, 3) and be
  // noticed.
  rig.transform().setEulerAngles({0, 90, 0});
  GameObject& marker = engine.createObject("Marker", &rig);
  marker.transform().setLocalPosition({0, 0, 3});
  marker.addComponent<REMOVErOOT>();
  engine.endBatch();
  const Vec3 before = marker.transform().position();
  engine.step();
  EXPECT_EQ(marker.transform().parent(), nullptr);
  EXPECT_LT(glm::distance(marker.transform().position(), before), 1e-4f);
  // Moving the old parent afterwards shows that the link is really cut, not just that the position
  // was right at the moment of leaving.
  rig.transform().setPosition({0, 0, 0});
  EXPECT_LT(glm::distance(marker.transform().position(), before), 1e-4f) << "still follows the rig";
}

// ---- rotators

struct RotatorCase {
  const char* name;
  std::function<void(GameObject&)> attach;
  float timeScale;
  int frames;
  Quat expected;  // the object's rotation afterwards, from the identity
};

void PrintTo(const RotatorCase& c, std::ostream* os) { *os << c.name; }

class RotatorTest : public ScenePropsTest, public ::testing::WithParamInterface<RotatorCase> {};

TEST_P(RotatorTest, TurnsAboutItsOwnAxisAtItsRate) {
  const RotatorCase& c = GetParam();
  engine.beginBatch();
  GameObject& o = engine.createObject(c.name);
  c.attach(o);
  engine.endBatch();
  engine.step();  // first run
  engine.time().setTimeScale(c.timeScale);
  // Taken after the first step, so whatever a rotator turns in that frame is not counted and
  // exactly `frames` frames are measured.
  const Quat start = o.transform().rotation();
  engine.runFrames(c.frames);
  // Multiplying on the right applies the expected turn in the object's own axes, on top of the
  // pose it started from.
  EXPECT_LT(angleBetween(o.transform().rotation(), start * c.expected), 0.5f)
      << "turned to " << o.transform().eulerAngles().x << "," << o.transform().eulerAngles().y << ","
      << o.transform().eulerAngles().z;
}

// Expected angles are rate times scaled time. RotateMe at 45 degrees a second turns 45 in 60
// frames and nothing when frozen; rotaTion's default comes out at 20 degrees a second, 40 in 120
// frames. RotationScript counts frames instead, so its 15 frames give 30 degrees at either time
// scale.
INSTANTIATE_TEST_SUITE_P(
    Rates, RotatorTest,
    ::testing::Values(
        RotatorCase{"RotateMe", [](GameObject& o) { o.addComponent<RotateMe>().Speed = 45; }, 1, 60,
                    angleAxis(45, axis::right)},
        RotatorCase{"RotateMeFrozen", [](GameObject& o) { o.addComponent<RotateMe>().Speed = 45; }, 0, 60,
                    identityRotation()},
        // Two degrees a frame, frozen world or not.
        RotatorCase{"RotationScript", [](GameObject& o) { o.addComponent<RotationScript>(); }, 1, 15,
                    angleAxis(30, axis::forward)},
        RotatorCase{"RotationScriptFrozen", [](GameObject& o) { o.addComponent<RotationScript>(); }, 0, 15,
                    angleAxis(30, axis::forward)},
        RotatorCase{"rotaTionDefaultSpeed", [](GameObject& o) { o.addComponent<rotaTion>().RotaeAxis = {0, 1, 0}; }, 1, 120,
                    angleAxis(40, axis::up)},
        RotatorCase{"rotaTionScaledAxis",
                    [](GameObject& o) {
                      auto& r = o.addComponent<rotaTion>();
                      // The axis is not normalised: its length multiplies the speed. 3 times 10 is
                      // 30 degrees a second, and one second at half time scale gives the 15
                      // degrees expected.
                      r.RotaeAxis = {0, 0, 3};
                      r.Speed = 10;
                    },
                    0.5f, 60, angleAxis(15, axis::forward)}),
    [](const ::testing::TestParamInfo<RotatorCase>& info) { return std::string(info.param.name); });

// A camera 10 m behind the origin, looking along +z: the origin lands mid-screen (640, 360).
class PointerRotatorTest : public ScenePropsTest {
 protected:
  void SetUp() override {
    // The base set-up is called by hand because this override replaces it; the game state would
    // otherwise not be reset.
    ScenePropsTest::SetUp();
    GameObject& c = engine.createObject("Main Camera");
    c.setTag("MainCamera");
    c.transform().setPosition({0, 0, -10});
    view = &c.addComponent<Camera>();
    input = &engine.service<Input>();
  }
  // Steps one frame after the move, so the behaviours have seen the new position before the caller
  // checks. Any other input injected beforehand is handled in that same frame.
  void mouseTo(Vec2 p) {
    input->injectMouseMove(p);
    engine.step();
  }
  // Heading in degrees from world +z, signed about world up. 180 and -180 are the same heading, so
  // the tests compare such values through deltaAngle.
  float yaw(const GameObject& o) const { return signedAngle(axis::forward, o.transform().forward(), axis::up); }

  Camera* view = nullptr;
  Input* input = nullptr;
};

// Walks through three phases: a press that misses the gun, a press that takes it and leads it
// round the screen centre, and a release after which the pointer no longer matters.
TEST_F(PointerRotatorTest, DragRotateTurnsOnlyWhileItsOwnObjectIsDragged) {
  engine.beginBatch();
  GameObject& gun = engine.createObject("Gun");
  gun.addComponent<BoxCollider>().setSize({2, 2, 2});
  auto& drag = gun.addComponent<DragRotate>();
  drag.baseAngle = 90;
  drag.cam = view;
  engine.endBatch();
  engine.step();

  // A press beside the gun turns nothing.
  mouseTo({100, 100});
  input->injectMouseButton(0, true);
  engine.step();
  // To the right of the gun, where a running drag would give a yaw of 90, so staying at 0 shows
  // that the press was not taken.
  mouseTo({740, 360});
  EXPECT_FALSE(drag.dragging());
  EXPECT_NEAR(yaw(gun), 0, 0.1f);
  // Released first, so that the next press is a new one that begins on the gun.
  input->injectMouseButton(0, false);
  engine.step();

  // Pressed on the gun: it turns by the pointer's angle less the base angle, about the world's up.
  mouseTo({640, 360});
  input->injectMouseButton(0, true);
  engine.step();
  EXPECT_TRUE(drag.dragging());
  // With a base angle of 90 the expected yaw is 90 less the pointer's angle around the gun: above
  // (90) gives 0, right (0) gives 90, left (180) gives -90 and below (-90) gives 180.
  const struct {
    Vec2 pointer;
    float yaw;
  } path[] = {{{640, 460}, 0}, {{740, 360}, 90}, {{540, 360}, -90}, {{640, 260}, 180}};
  for (const auto& p : path) {
    mouseTo(p.pointer);
    const float got = yaw(gun);
    EXPECT_NEAR(std::fabs(deltaAngle(got, p.yaw)), 0, 0.5f) << "pointer " << p.pointer.x << "," << p.pointer.y;
    // Up stays vertical, so the turn is a pure heading change with no tilt.
    EXPECT_NEAR(gun.transform().up().y, 1, 1e-4f);
  }

  // Let go: the gun stays as it was left.
  input->injectMouseButton(0, false);
  engine.step();
  const float left = yaw(gun);
  // The gun was left at 180 by the last point of the path. Following the pointer here would bring
  // it to 90, far outside the tolerance.
  mouseTo({740, 360});
  EXPECT_NEAR(std::fabs(deltaAngle(yaw(gun), left)), 0, 0.1f);
}

TEST_F(PointerRotatorTest, ObjectRotatorFollowsTheMouseAfterTheTouchRule) {
  engine.beginBatch();
  GameObject& vane = engine.createObject("Vane");
  auto& r = vane.addComponent<ObjectRotator>();
  engine.endBatch();
  engine.step();
  // No target was assigned, so the behaviour must have fallen back to its own object during the
  // first frame.
  EXPECT_EQ(r.target.get(), &vane);

  mouseTo({640, 460});  // straight above the vane on the screen: 90 degrees
  EXPECT_NEAR(r.angle, 90, 0.1f);
  EXPECT_LT(angleBetween(vane.transform().rotation(), angleAxis(90, axis::up)), 0.1f);

  // A moving touch sets a turn about z first, but the mouse rule of the same frame wins.
  input->injectTouch(0, TouchPhase::Began, {640, 360});
  engine.step();
  input->injectTouch(0, TouchPhase::Moved, {540, 360});
  // The touch move and this mouse move reach the engine in one step, so both rules run in the same
  // frame. The mouse, right of the vane, gives angle 0 and the identity; any turn left over from
  // the touch would show.
  mouseTo({740, 360});
  EXPECT_NEAR(r.angle, 0, 0.1f);
  EXPECT_LT(angleBetween(vane.transform().rotation(), identityRotation()), 0.1f);
}

// ---- loading hint

TEST_F(ScenePropsTest, TextLoaderPicksAnEntryOfItsList) {
  const struct {
    const char* name;
    std::vector<std::string> texts;
  } cases[] = {{"one entry", {"Aim for the head."}}, {"three entries", {"Aim low.", "Wait for the wind.", "Breathe out."}}};
  for (const auto& c : cases) {
    std::set<std::string> seen;
    // One pick per seed, with fixed seeds so that every run repeats the same picks. Forty are
    // plenty for three entries: if they are equally likely, the chance of missing one is below one
    // in a million.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
      engine.random().seed(seed);
      engine.beginBatch();
      GameObject& panel = engine.createObject("Loading panel");
      Text& label = panel.addComponent<Text>("LOADING");
      auto& t = panel.addComponent<textLoader>();
      t.textLr = c.texts;
      t.LoadingText = &label;
      engine.endBatch();
      engine.step();
      // "LOADING" is in neither list, so this also fails when the label is left unchanged.
      EXPECT_NE(std::find(c.texts.begin(), c.texts.end(), label.text), c.texts.end()) << c.name << ": " << label.text;
      seen.insert(label.text);
      // The panel is destroyed and a frame run before the next seed, so that each pick starts with
      // a single loader in the scene.
      engine.destroy(panel);
      engine.step();
    }
    EXPECT_EQ(seen.size(), c.texts.size()) << c.name << ": not every entry comes up";
  }
}

TEST_F(ScenePropsTest, TextLoaderWithoutTextsKeepsTheLabel) {
  // Must exist before the step in which the loader runs, or its message would be missed.
  LogCapture log;
  engine.beginBatch();
  GameObject& panel = engine.createObject("Loading panel");
  Text& label = panel.addComponent<Text>("LOADING");
  panel.addComponent<textLoader>().LoadingText = &label;
  engine.endBatch();
  engine.step();
  EXPECT_EQ(label.text, "LOADING");
  EXPECT_TRUE(log.contains("no texts"));
}

// ---- heads-up hide toggle

TEST_F(ScenePropsTest, UiHiderShowTwiceRestoresTheScreen) {
  GameObject& fire = engine.createObject("Fire");
  GameObject& clock = engine.createObject("Clock");
  GameObject& slider = hidden("Show controls");
  auto& toggle = engine.createObject("Hide").addComponent<UiHIderShow>();
  toggle.Ui = {&fire, &clock};
  toggle.Slider = &slider;
  engine.step();

  // Called by name here and directly below, so both ways in are covered. The string has to match
  // the registered operation's spelling exactly, odd capitals included.
  ASSERT_TRUE(toggle.callOperation("HIdeShowUI"));
  EXPECT_FALSE(fire.activeSelf());
  EXPECT_FALSE(clock.activeSelf());
  EXPECT_TRUE(slider.activeSelf());
  EXPECT_TRUE(toggle.IsCalle);

  // The second call undoes the first: the listed objects and the slider are in opposite states
  // after each call, and IsCalle is true while the list is hidden.
  toggle.HIdeShowUI();
  EXPECT_TRUE(fire.activeSelf());
  EXPECT_TRUE(clock.activeSelf());
  EXPECT_FALSE(slider.activeSelf());
  EXPECT_FALSE(toggle.IsCalle);
}

// ---- cut-scenes

TEST_F(ScenePropsTest, CutsceneManagerShowsOnlyTheLevelsOwnScene) {
  // The level number indexes the list directly, from 0. With five entries, 5 is one past the end
  // and -1 lies before it: both must show nothing and log a complaint.
  const struct {
    int level;
    int shown;  // -1: none
    bool complains;
  } cases[] = {{3, 3, false}, {0, 0, false}, {5, -1, true}, {-1, -1, true}};
  for (const auto& c : cases) {
    // Created anew for each case, so a complaint logged by an earlier level is not mistaken for
    // this one's.
    LogCapture log;
    GameManager::Instance().CurrentLevelNumber = c.level;
    std::vector<GameObject*> scenes;
    engine.beginBatch();
    auto& m = engine.createObject("Cutscenes").addComponent<cutsceneManager>();
    for (int k = 0; k < 5; ++k) {
      scenes.push_back(&hidden("Cutscene " + std::to_string(k)));
      m.CutsceneObj.push_back(scenes.back());
    }
    engine.endBatch();
    engine.step();
    // Checks all five scenes, not just the chosen one. A `shown` of -1 equals no index, so every
    // scene is then expected to stay hidden.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(scenes[static_cast<size_t>(k)]->activeSelf(), k == c.shown) << "level " << c.level << ", scene " << k;
    EXPECT_EQ(log.contains("no cut-scene entry"), c.complains) << "level " << c.level;
    engine.destroy(m.gameObject());
    for (GameObject* s : scenes) engine.destroy(*s);
    engine.step();
  }
}

// ---- trigger volumes

// A body that moves into a trigger volume at the origin on the next physics step.
GameObject& walkerInto(Engine& engine, const std::string& name, const std::string& tag) {
  GameObject& o = engine.createObject(name);
  o.setTag(tag);
  // Far outside the trigger volume, which reaches only 2 m from the origin. The tests enter it
  // later by setting the position.
  o.transform().setPosition({0, 0, -20});
  // Kinematic, so neither gravity nor contacts move it and it enters the volume only when the test
  // says so.
  o.addComponent<Rigidbody>().setIsKinematic(true);
  o.addComponent<CapsuleCollider>();
  return o;
}

GameObject& triggerVolume(Engine& engine, const std::string& name) {
  GameObject& v = engine.createObject(name);
  auto& box = v.addComponent<BoxCollider>();
  box.setSize({4, 4, 4});
  box.setIsTrigger(true);
  return v;
}

// Runs the same hand-over twice, first with an untagged walker and then with the courier's tag.
// All outcomes are compared with `courier`, so the first pass proves that nothing changes and the
// second that everything does.
TEST_F(ScenePropsTest, BriefcaseHandOverStartsTheReceiversRunOnlyForTheCourier) {
  for (const char* tag : {"Untagged", "reciverBomb"}) {
    const bool courier = std::string(tag) == "reciverBomb";
    GameObject& receiver = engine.createObject("Receiver");
    auto& patrol = receiver.addComponent<Patrol>();
    patrol.idle = true;
    // Switched off so that Patrol does not act on its own; the hand-over must still be able to set
    // its fields on an inactive object.
    receiver.setActive(false);  // only its switches matter here
    GameObject& caseHere = engine.createObject("Briefcase");
    GameObject& caseThere = hidden("Receiver's briefcase");
    GameObject& arrow = hidden("Arrow");
    GameObject& effect = hidden("Effect");
    engine.beginBatch();
    auto& hand = triggerVolume(engine, "Hand-over").addComponent<giveBriefcae>();
    hand.Reciver = &receiver;
    hand.thisbriefcase = &caseHere;
    hand.reciverBriefcase = &caseThere;
    hand.ReciverArrow = &arrow;
    hand.ReciverEffect = &effect;
    engine.endBatch();
    GameObject& walker = walkerInto(engine, "Walker", tag);
    // Some frames with the walker still outside, so the check that follows shows that the
    // hand-over does not happen before anyone arrives.
    engine.runFrames(3);
    EXPECT_TRUE(caseHere.activeSelf());
    walker.transform().setPosition({0, 0, 0});
    engine.runFrames(3);
    EXPECT_EQ(!caseHere.activeSelf(), courier) << tag;
    for (GameObject* o : {&caseThere, &arrow, &effect}) EXPECT_EQ(o->activeSelf(), courier) << tag << ": " << o->name();
    EXPECT_EQ(patrol.RunnerFormStart, courier) << tag;
    EXPECT_EQ(patrol.idle, !courier) << tag;
    // The old volume has to go before the second pass, or it would react to the next walker too.
    for (GameObject* o : {&receiver, &caseHere, &caseThere, &arrow, &effect, &walker, &hand.gameObject()}) engine.destroy(*o);
    engine.step();
  }
}

TEST_F(ScenePropsTest, PredatorBitesOnlyThePlayer) {
  GameObject& sounds = engine.createObject("SoundManager");
  GameObject& dieSource = engine.createObject("PlayerDiee", &sounds);
  auto& source = dieSource.addComponent<AudioSource>();
  // Keeps the source silent until something plays it, so isPlaying() can stand for the bite.
  source.playOnAwake = false;
  auto& sm = sounds.addComponent<SoundManager>();
  sm.PlayerDiee = &source;
  sm.playerdieSound = AudioClip::tone("die", 200, 0.5f);

  engine.beginBatch();
  GameObject& rex = triggerVolume(engine, "Predator");
  auto& rexAnim = rex.addComponent<Animator>();
  rex.addComponent<collRex>();
  engine.endBatch();
  GameObject& deer = walkerInto(engine, "Deer", "Untagged");
  // The deer gets an Animator as well, so it is the tag that spares it and not the lack of
  // something to trigger.
  auto& deerAnim = deer.addComponent<Animator>();
  GameObject& player = walkerInto(engine, "Player", "Player");
  auto& playerAnim = player.addComponent<Animator>();
  engine.runFrames(2);

  deer.transform().setPosition({0, 0, 0});
  engine.runFrames(2);
  EXPECT_FALSE(rexAnim.getTrigger("Attack"));
  EXPECT_FALSE(deerAnim.getTrigger("Die"));
  EXPECT_FALSE(source.isPlaying());

  // Half a metre off the deer, which still stands at the origin; both are inside the volume, so
  // the new reaction can only come from the player's arrival.
  player.transform().setPosition({0, 0, 0.5f});
  engine.runFrames(2);
  EXPECT_TRUE(rexAnim.getTrigger("Attack"));
  EXPECT_TRUE(playerAnim.getTrigger("Die"));
  EXPECT_TRUE(source.isPlaying());
}

}  // namespace
}  // namespace hunter
