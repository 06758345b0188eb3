// Aiming: the look's drag and axis rates, the zoom finger, the zoom slowdown, the look limits and
// easing; the aim mark's screen bounds; the trigger volume's control button; and the camera
// visibility test.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "mission/PlayScreenController.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render_data.h"
#include "platform/ui.h"
#include "shooting/CameraEx.h"
#include "shooting/PlayerLook.h"
#include "shooting/MouseLookSettings.h"
#include "shooting/MouseSensitivitySlider.h"
#include "shooting/PlayerLookLimit.h"
#include "shooting/controleHnadler.h"
#include "shooting/moveGun.h"
#include "state/GameManager.h"

namespace hunter {
namespace {

constexpr Vec2 kScreenMiddle{640, 360};
constexpr Vec3 kStartEuler{5, 45, 0};

class LookScene : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::resetForNewProcess();
    PlayScreenController::zoom = false;
    PlayScreenController::OFFZoom = false;
    psc = &engine.createObject("PlayScreen").addComponent<PlayScreenController>();
    zoom = &engine.createObject("ZoomSlider").addComponent<Slider>();
    zoom->setRange(1, 5);
    zoom->setValue(1);
    GameObject& pos = engine.createObject("PlayerPos");
    pos.setTag("PlayerPos");
    limit = &pos.addComponent<PlayerLookLimit>();
    setLimits(180, 180, 90, 90);
    view = &engine.createObject("PlayerView");
    view->transform().setEulerAngles(kStartEuler);
    look = &view->addComponent<PlayerLook>();
    look->PlayScreenCtrl = psc;
    look->ZoomSlider = zoom;
    engine.step();  // first runs: the play screen starts the game, the look takes its offsets
  }

  void setLimits(int left, int right, int up, int down) {
    limit->left = left;
    limit->right = right;
    limit->up = up;
    limit->down = down;
  }

  Vec2 targets() const { return {look->PlayerYTargetAngle, look->PlayerXTargetAngle}; }

  // Puts `finger` down at `at` in one frame (if it is not down yet) and moves it by `by` in the
  // next; returns the change of (turn, tilt) targets in the move frame.
  Vec2 drag(int finger, Vec2 at, Vec2 by, bool begin = true) {
    if (begin) {
      input.injectTouch(finger, TouchPhase::Began, at);
      engine.step();
    }
    const Vec2 before = targets();
    input.injectTouch(finger, TouchPhase::Moved, at + by);
    engine.step();
    return targets() - before;
  }
  void lift(int finger, Vec2 at) {
    input.injectTouch(finger, TouchPhase::Ended, at);
    engine.step();
  }

  Engine engine;
  Input& input = engine.service<Input>();
  PlayScreenController* psc = nullptr;
  Slider* zoom = nullptr;
  PlayerLookLimit* limit = nullptr;
  GameObject* view = nullptr;
  PlayerLook* look = nullptr;
};

struct DragCase {
  const char* name;
  float zoom;
  Vec2 by;
  Vec2 expected;  // change of (turn, tilt) targets
  // Failure messages name the case instead of dumping its bytes.
  friend void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }
};

class LookDrag : public LookScene, public ::testing::WithParamInterface<DragCase> {};

// 30 degrees per pixel-second on real time, divided by the zoom; dragging up tilts the view up.
TEST_P(LookDrag, TurnsByThirtyDegreesPerPixelSecondOverTheZoom) {
  const DragCase& tc = GetParam();
  zoom->setValue(tc.zoom);
  const Vec2 change = drag(3, kScreenMiddle, tc.by);
  EXPECT_NEAR(change.x, tc.expected.x, 1e-3f);
  EXPECT_NEAR(change.y, tc.expected.y, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Drags, LookDrag,
                         ::testing::Values(DragCase{"Right100AtZoom1", 1, {100, 0}, {50, 0}},
                                           DragCase{"Right100AtZoom5", 5, {100, 0}, {10, 0}},
                                           DragCase{"Up100TiltsUp", 1, {0, 100}, {0, -50}},
                                           DragCase{"LeftDownAtZoom2", 2, {-60, -30}, {-15, 7.5f}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ZoomEdgeCase {
  const char* name;
  float startX;
  bool turns;
  // Failure messages name the case instead of dumping its bytes.
  friend void PrintTo(const ZoomEdgeCase& c, std::ostream* os) { *os << c.name; }
};

class LookZoomFinger : public LookScene, public ::testing::WithParamInterface<ZoomEdgeCase> {};

// The zoom control sits in the left tenth of the 1280-pixel screen (x below 128).
TEST_P(LookZoomFinger, AFingerThatBeganOnTheZoomControlDoesNotTurnTheView) {
  const ZoomEdgeCase& tc = GetParam();
  const Vec2 at{tc.startX, 300};
  const Vec2 change = drag(0, at, {100, 40});
  EXPECT_EQ(change.x != 0, tc.turns) << "turn change " << change.x;
  EXPECT_EQ(look->ZoomTouchId == 0, !tc.turns);
  // Still excluded on later moves while it stays down.
  const Vec2 again = drag(0, at + Vec2(100, 40), {50, 0}, false);
  EXPECT_EQ(again.x != 0, tc.turns);
}

INSTANTIATE_TEST_SUITE_P(Edge, LookZoomFinger,
                         ::testing::Values(ZoomEdgeCase{"FarLeft", 10, false}, ZoomEdgeCase{"JustInside", 127, false},
                                           ZoomEdgeCase{"OnTheEdge", 128, true}, ZoomEdgeCase{"Middle", 640, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LookScene, ASecondFingerTurnsWhileTheZoomFingerIsDownAndTheReservationEndsWithIt) {
  drag(0, {40, 200}, {30, 0});
  ASSERT_EQ(look->ZoomTouchId, 0);
  const Vec2 change = drag(1, kScreenMiddle, {100, 0});
  EXPECT_NEAR(change.x, 50, 1e-3f);
  lift(0, {70, 200});
  EXPECT_EQ(look->ZoomTouchId, PlayerLook::kNoFinger);
  // The same finger id, down elsewhere now, turns the view.
  EXPECT_NEAR(drag(0, kScreenMiddle, {100, 0}).x, 50, 1e-3f);
}

struct LimitCase {
  const char* name;
  Vec2 by;  // dragged three times
  Vec2 expected;
  // Failure messages name the case instead of dumping its bytes.
  friend void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }
};

class LookLimits : public LookScene, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LookLimits, TargetsStopAtThePositionsLimitsAndTheViewEasesThere) {
  const LimitCase& tc = GetParam();
  setLimits(10, 30, 20, 15);
  drag(2, kScreenMiddle, tc.by);
  const Quat start = view->transform().rotation();
  drag(2, kScreenMiddle + tc.by, tc.by, false);
  drag(2, kScreenMiddle + 2.0f * tc.by, tc.by, false);
  EXPECT_FLOAT_EQ(look->PlayerYTargetAngle, tc.expected.x);
  EXPECT_FLOAT_EQ(look->PlayerXTargetAngle, tc.expected.y);

  const Quat target = eulerToQuat({kStartEuler.x + tc.expected.y, kStartEuler.y + tc.expected.x, 0});
  const float before = angleBetween(start, target);
  lift(2, kScreenMiddle);
  // One frame eases 3 × 1/60 of the way; after three seconds the view is there.
  EXPECT_LT(angleBetween(view->transform().rotation(), target), before);
  engine.runFor(3.0);
  EXPECT_LT(angleBetween(view->transform().rotation(), target), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Limits, LookLimits,
                         ::testing::Values(LimitCase{"Right", {1000, 0}, {30, 0}}, LimitCase{"Left", {-1000, 0}, {-10, 0}},
                                           LimitCase{"Down", {0, -1000}, {0, 15}}, LimitCase{"Up", {0, 1000}, {0, -20}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LookScene, OneFrameEasesThreeFrameTimesOfTheWay) {
  look->PlayerYTargetAngle = 20;
  const Quat start = view->transform().rotation();
  const Quat target = eulerToQuat({kStartEuler.x, kStartEuler.y + 20, 0});
  engine.step();
  EXPECT_NEAR(angleBetween(start, view->transform().rotation()), 20 * 3.0f / 60, 0.02f);
  EXPECT_NEAR(angleBetween(view->transform().rotation(), target), 20 * (1 - 3.0f / 60), 0.02f);
}

TEST_F(LookScene, AxesTurnOnScaledTimeAndTouchesOnRealTime) {
  input.setAxisOverride("Horizontal", 1);
  input.setAxisOverride("Vertical", 1);
  zoom->setValue(2);
  engine.runFrames(30);  // 0.5 s at 10 degrees per second over zoom 2
  EXPECT_NEAR(look->PlayerYTargetAngle, 2.5f, 1e-3f);
  EXPECT_NEAR(look->PlayerXTargetAngle, -2.5f, 1e-3f);

  // A bullet camera holds the world still: the axes stop, touch drags still turn.
  engine.time().setTimeScale(0);
  engine.runFrames(30);
  EXPECT_NEAR(look->PlayerYTargetAngle, 2.5f, 1e-3f);
  EXPECT_NEAR(drag(1, kScreenMiddle, {100, 0}).x, 25, 1e-3f);
}

TEST_F(LookScene, NothingChangesWhileTheGameIsNotStarted) {
  look->PlayerYTargetAngle = 20;
  psc->IsGameStarted = false;
  const Quat start = view->transform().rotation();
  input.setAxisOverride("Horizontal", 1);
  drag(1, kScreenMiddle, {100, 100});
  engine.runFrames(10);
  EXPECT_EQ(look->PlayerYTargetAngle, 20);
  EXPECT_EQ(look->PlayerXTargetAngle, 0);
  EXPECT_TRUE(start == view->transform().rotation());
}

// ---- The mouse ----

// The view's own (turn, tilt) relative to where it started.
Vec2 viewAngles(const GameObject& view) {
  const Vec3 forward = view.transform().rotation() * Vec3(0, 0, 1);
  const float turn = glm::degrees(std::atan2(forward.x, forward.z));
  const float tilt = -glm::degrees(std::asin(std::clamp(forward.y, -1.0f, 1.0f)));
  return {std::remainder(turn - kStartEuler.y, 360.0f), tilt - kStartEuler.x};
}

class LookMouseRate : public LookScene, public ::testing::WithParamInterface<int> {};

// The same hand movement, 300 pixels right and 120 up spread over half a second, turns the view
// by the same angle at any frame rate, and the view is there the moment the hand stops.
TEST_P(LookMouseRate, SameMovementSameAngleAtAnyFrameRate) {
  const int fps = GetParam();
  const int frames = fps / 2;
  input.setPointerLocked(true);
  for (int i = 0; i < frames; ++i) {
    input.injectMouseDelta(Vec2(300.0f, 120.0f) / static_cast<float>(frames));
    engine.step(1.0 / fps);
  }
  const float perPixel = mouseLook::kNormalDegreesPerPixel;
  EXPECT_NEAR(look->PlayerYTargetAngle, 300 * perPixel, 1e-3f);
  EXPECT_NEAR(look->PlayerXTargetAngle, -120 * perPixel, 1e-3f);
  const Vec2 seen = viewAngles(*view);
  EXPECT_NEAR(seen.x, 300 * perPixel, 0.05f);
  EXPECT_NEAR(seen.y, -120 * perPixel, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, LookMouseRate, ::testing::Values(30, 60, 144),
                         [](const ::testing::TestParamInfo<int>& i) { return std::to_string(i.param) + "fps"; });

struct MouseCase {
  const char* name;
  bool scoped;
  float zoom;
  int percent;  // stored sensitivity, 0 = none stored
  float expectedDegreesPerPixel;
  friend void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }
};

class LookMouse : public LookScene, public ::testing::WithParamInterface<MouseCase> {};

// Each pixel turns the stored sensitivity's angle, divided by the zoom; the scope has its own.
TEST_P(LookMouse, TurnsAFixedAnglePerPixelOverTheZoom) {
  const MouseCase& c = GetParam();
  GameObject& scope = engine.createObject("ZoomCam");
  psc->ZoomCam = &scope.addComponent<Camera>();
  psc->ZoomCam->setEnabled(c.scoped);
  zoom->setValue(c.zoom);
  if (c.percent) mouseLook::setPercent(engine.store(), c.scoped, c.percent);
  input.setPointerLocked(true);
  input.injectMouseDelta({40, -10});
  engine.step();
  EXPECT_NEAR(look->PlayerYTargetAngle, 40 * c.expectedDegreesPerPixel, 1e-4f);
  EXPECT_NEAR(look->PlayerXTargetAngle, 10 * c.expectedDegreesPerPixel, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Sensitivity, LookMouse,
    ::testing::Values(MouseCase{"open_view_default", false, 1, 0, 0.08f},
                      MouseCase{"open_view_doubled", false, 1, 200, 0.16f},
                      // A gun whose scope starts at 2x leaves the slider there out of the scope.
                      MouseCase{"open_view_ignores_a_resting_slider_at_2", false, 2, 0, 0.08f},
                      MouseCase{"scope_default_zoom_5", true, 5, 0, 0.01f},
                      MouseCase{"scope_half_zoom_2", true, 2, 50, 0.0125f},
                      MouseCase{"stored_value_below_the_range_is_raised", false, 1, 1, 0.08f * 0.2f}),
    [](const ::testing::TestParamInfo<MouseCase>& i) { return std::string(i.param.name); });

TEST_F(LookScene, AFreeMouseTurnsWhileDraggingAndNeverPastTheLimits) {
  setLimits(10, 10, 10, 10);
  input.setMouseEmulatesTouch(true);
  input.injectMouseMove(kScreenMiddle);
  input.injectMouseButton(0, true);
  engine.step();
  input.injectMouseMove(kScreenMiddle + Vec2(50, 0));
  engine.step();
  EXPECT_NEAR(look->PlayerYTargetAngle, 50 * mouseLook::kNormalDegreesPerPixel, 1e-4f);
  input.injectMouseMove(kScreenMiddle + Vec2(1000, 0));
  engine.step();
  EXPECT_EQ(look->PlayerYTargetAngle, 10);
  EXPECT_NEAR(viewAngles(*view).x, 10, 0.05f);
  // Moving without the button pressed does not turn a free pointer.
  input.injectMouseButton(0, false);
  engine.step();
  input.injectMouseMove(kScreenMiddle);
  engine.runFrames(2);
  EXPECT_EQ(look->PlayerYTargetAngle, 10);
}

// The pause panel's slider shows the stored sensitivity each time it is shown and stores what the
// player sets; the look uses it from the next movement.
TEST_F(LookScene, SensitivitySliderShowsAndStoresTheSetting) {
  mouseLook::setPercent(engine.store(), false, 150);
  GameObject& node = engine.createObject("Mouse sensitivity");
  node.setActive(false);
  Slider& slider = node.addComponent<Slider>();
  auto& setting = node.addComponent<MouseSensitivitySlider>();
  slider.onValueChanged.addOperationListener(&setting, "Apply");
  node.setActive(true);
  EXPECT_FLOAT_EQ(slider.value(), 150);
  slider.setValue(50);
  EXPECT_EQ(mouseLook::percent(engine.store(), false), 50);
  EXPECT_EQ(mouseLook::percent(engine.store(), true), 100);  // the scope's own is untouched
  input.setPointerLocked(true);
  input.injectMouseDelta({100, 0});
  engine.step();
  EXPECT_NEAR(look->PlayerYTargetAngle, 100 * mouseLook::kNormalDegreesPerPixel * 0.5f, 1e-4f);
  // Stored elsewhere meanwhile (another panel): shown anew when the panel opens again.
  mouseLook::setPercent(engine.store(), false, 250);
  node.setActive(false);
  node.setActive(true);
  EXPECT_FLOAT_EQ(slider.value(), 250);
}

// ---- The aim mark ----

struct MarkCase {
  const char* name;
  float h, v;
  Vec2 expectedViewport;
  // Failure messages name the case instead of dumping its bytes.
  friend void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }
};

class LookMoveGunBounds : public ::testing::TestWithParam<MarkCase> {};

TEST_P(LookMoveGunBounds, KeepsTheMarkInsideTheScreenMargins) {
  const MarkCase& tc = GetParam();
  Engine engine;
  Input& input = engine.service<Input>();
  GameObject& camObject = engine.createObject("Main Camera");
  camObject.setTag("MainCamera");
  Camera& cam = camObject.addComponent<Camera>();
  GameObject& mark = engine.createObject("AimMark");
  mark.transform().setPosition({0, 0, 10});
  auto& mover = engine.createObject("Mover").addComponent<moveGun>();
  mover.rb = &mark;
  mover.speed = 1000;
  input.setAxisOverride("Horizontal", tc.h);
  input.setAxisOverride("Vertical", tc.v);
  for (int i = 0; i < 60; ++i) {
    engine.step();
    const Vec3 vp = cam.worldToViewportPoint(mark.transform().position());
    ASSERT_GE(vp.x, 0.04f - 1e-4f);
    ASSERT_LE(vp.x, 0.96f + 1e-4f);
    ASSERT_GE(vp.y, 0.07f - 1e-4f);
    ASSERT_LE(vp.y, 0.93f + 1e-4f);
  }
  const Vec3 vp = cam.worldToViewportPoint(mark.transform().position());
  EXPECT_NEAR(vp.x, tc.expectedViewport.x, 1e-3f);
  EXPECT_NEAR(vp.y, tc.expectedViewport.y, 1e-3f);
  EXPECT_NEAR(mark.transform().position().z, 10, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Directions, LookMoveGunBounds,
                         ::testing::Values(MarkCase{"Right", 1, 0, {0.96f, 0.5f}}, MarkCase{"Left", -1, 0, {0.04f, 0.5f}},
                                           MarkCase{"Up", 0, 1, {0.5f, 0.93f}}, MarkCase{"Down", 0, -1, {0.5f, 0.07f}},
                                           MarkCase{"UpRight", 1, 1, {0.96f, 0.93f}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The control button of a trigger volume ----

struct VisitorCase {
  const char* name;
  const char* tag;
  bool shows;
  // Failure messages name the case instead of dumping its bytes.
  friend void PrintTo(const VisitorCase& c, std::ostream* os) { *os << c.name; }
};

class LookControlButton : public ::testing::TestWithParam<VisitorCase> {};

TEST_P(LookControlButton, ShowsTheButtonWhileAPlayerStandsInTheVolume) {
  const VisitorCase& tc = GetParam();
  Engine engine;
  engine.service<PhysicsWorld>();
  GameObject& button = engine.createObject("DriveButton");
  button.setActive(false);
  GameObject& volume = engine.createObject("CarVolume");
  volume.addComponent<BoxCollider>().setSize({4, 4, 4});
  volume.getComponent<BoxCollider>()->setIsTrigger(true);
  volume.addComponent<controleHnadler>().ControleButton = &button;

  GameObject& visitor = engine.createObject("Visitor");
  visitor.setTag(tc.tag);
  visitor.transform().setPosition({10, 0, 0});
  visitor.addComponent<Rigidbody>().setIsKinematic(true);
  visitor.addComponent<SphereCollider>().setRadius(0.5f);
  engine.runFrames(5);
  EXPECT_FALSE(button.activeSelf());

  visitor.transform().setPosition({0, 0, 0});
  engine.runFrames(5);
  EXPECT_EQ(button.activeSelf(), tc.shows);

  visitor.transform().setPosition({10, 0, 0});
  engine.runFrames(5);
  EXPECT_FALSE(button.activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Tags, LookControlButton,
                         ::testing::Values(VisitorCase{"Player", "Player", true},
                                           VisitorCase{"TagContainingPlayer", "PlayerCar", true},
                                           VisitorCase{"Animal", "Enemy", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Visibility ----

struct VisibleCase {
  const char* name;
  float cameraYaw;
  Vec3 objectPosition;
  bool visible;
  // Failure messages name the case instead of dumping its bytes.
  friend void PrintTo(const VisibleCase& c, std::ostream* os) { *os << c.name; }
};

class CameraExVisibility : public ::testing::TestWithParam<VisibleCase> {};

TEST_P(CameraExVisibility, TestsTheRenderersBoxAgainstTheViewVolume) {
  const VisibleCase& tc = GetParam();
  Engine engine;
  GameObject& camObject = engine.createObject("Cam");
  camObject.transform().setEulerAngles({0, tc.cameraYaw, 0});
  Camera& cam = camObject.addComponent<Camera>();
  GameObject& thing = engine.createObject("Thing");
  thing.transform().setPosition(tc.objectPosition);
  Renderer& r = thing.addComponent<Renderer>();
  EXPECT_EQ(CameraEx::IsObjectVisible(cam, r), tc.visible);
}

// At 10 units the 60-degree, 16:9 view is about ±10.3 wide; the box is a unit cube.
INSTANTIATE_TEST_SUITE_P(Boxes, CameraExVisibility,
                         ::testing::Values(VisibleCase{"InFront", 0, {0, 0, 10}, true},
                                           VisibleCase{"Behind", 0, {0, 0, -10}, false},
                                           VisibleCase{"BehindATurnedCamera", 180, {0, 0, -10}, true},
                                           VisibleCase{"FarToTheSide", 0, {40, 0, 10}, false},
                                           VisibleCase{"CrossingTheRightEdge", 0, {10.6f, 0, 10}, true},
                                           VisibleCase{"BeyondTheFarPlane", 0, {0, 0, 1200}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hunter
