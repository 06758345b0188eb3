// The play screen: fire gate, scope easing, view switching, pause and the opening sequence.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "mission/KillView.h"
#include "mission/PlayScreenController.h"
#include "platform/engine.h"
#include "state/GameManager.h"

namespace hunter {
namespace {

// Builds a small play scene around one controller. The engine owns the objects; the pointers here
// only refer to them and are null until build has run.
class PlayScreen : public ::testing::Test {
 protected:
  // GameManager and the two zoom flags are shared by the whole process, so without this reset a
  // test that ends in the scope would change the start of the next one.
  void SetUp() override {
    GameManager::resetForNewProcess();
    PlayScreenController::zoom = false;
    PlayScreenController::OFFZoom = false;
  }
  Camera& camera(const char* name, const char* tag) {
    GameObject& o = engine.createObject(name);
    o.setTag(tag);
    return o.addComponent<Camera>();
  }
  // Passing false leaves the controller disabled, so that a test can put off its first run.
  PlayScreenController& build(bool enabled = true) {
    // All objects and references are set up between beginBatch and endBatch, so the controller is
    // fully wired when the batch closes.
    engine.beginBatch();
    mainCam = &camera("Main Camera", "MainCamera");
    zoomCam = &camera("ZoomCam", "ZoomCam");
    bulletCam = &camera("BulletCam", "BulletCam");
    overlay = &engine.createObject("BulletCamOverlay", &bulletCam->gameObject());
    overlay->setActive(false);
    GameObject& player = engine.createObject("Player");
    player.setTag("Player");
    GameObject& start = engine.createObject("PlayerPos");
    start.setTag("PlayerPos");
    // A position away from the origin makes it visible that the opening sequence has moved the
    // player here.
    start.transform().setPosition({5, 2, 7});
    GameObject& o = engine.createObject("PlayScreen");
    PlayScreenController& p = o.addComponent<PlayScreenController>();
    p.setEnabled(enabled);
    p.ZoomSlider = &engine.createObject("ZoomSlider").addComponent<Slider>();
    p.BulletBaseContainer = &engine.createObject("BulletBase");
    p.Aim = &engine.createObject("Aim");
    p.OutOfBullets = &engine.createObject("OutOfBullets");
    p.OutOfBullets->setActive(false);
    p.ZoomImage = &engine.createObject("ZoomImage");
    p.ZoomImage->addComponent<UiImage>();
    p.ZoomImage->setActive(false);
    p.MainCameraa = &mainCam->gameObject();
    for (int i = 0; i < 4; ++i) p.ZoomImages.push_back(Sprite::create(std::make_shared<Texture>(4, 4)));
    engine.endBatch();
    psc = &p;
    return p;
  }
  Engine engine;
  Camera* mainCam = nullptr;
  Camera* zoomCam = nullptr;
  Camera* bulletCam = nullptr;
  GameObject* overlay = nullptr;
  PlayScreenController* psc = nullptr;
};

// The test gives the controller none of these cameras and no player; they are found by tag on the
// first frame, which also turns the scope and bullet cameras off so that only the main view is
// drawn.
TEST_F(PlayScreen, FirstRunFindsTheTaggedObjectsAndStartsTheGame) {
  PlayScreenController& p = build();
  engine.step();
  EXPECT_TRUE(p.IsGameStarted);
  EXPECT_EQ(p.MainCam.get(), mainCam);
  EXPECT_EQ(p.ZoomCam.get(), zoomCam);
  EXPECT_FALSE(zoomCam->enabled());
  EXPECT_FALSE(bulletCam->enabled());
  EXPECT_EQ(p.Player.get(), engine.findWithTag("Player"));
  engine.runFor(5);
  EXPECT_EQ(engine.time().timeScale(), 1.0f);  // the 2.5 s freeze was cancelled
}

// The freeze is timed from creation and fires at 2.5 s even while the component is disabled: 2.4 s
// is before it, 2.6 s after it. The world then stays frozen until the first run restores the time
// scale, however long that takes.
TEST_F(PlayScreen, LateFirstRunFreezesTheGameUntilItRuns) {
  PlayScreenController& p = build(false);
  engine.runFor(2.4);
  EXPECT_EQ(engine.time().timeScale(), 1.0f);
  engine.runFor(0.2);
  EXPECT_EQ(engine.time().timeScale(), 0.0f);
  engine.runFor(1.4);  // 4 s after creation
  EXPECT_EQ(engine.time().timeScale(), 0.0f);
  p.setEnabled(true);
  engine.step();
  EXPECT_EQ(engine.time().timeScale(), 1.0f);
}

// The gate compares the shots already fired with the budget before counting the new one, so 5 of 5
// still passes and makes 6, and only then is 6 over 5 refused. A refused attempt neither counts
// nor sets IsFired; it shows the warning, which goes away after two seconds (still there at 1.9 s,
// gone at 2.1 s).
TEST_F(PlayScreen, FireGateAcceptsOneShotAtTheBudgetThenWarns) {
  build();
  engine.step();
  GameManager& gm = GameManager::Instance();
  gm.TotalBullets = 5;
  gm.BulletsCounter = 5;
  psc->AttemptShoot();
  EXPECT_EQ(gm.BulletsCounter, 6);
  EXPECT_TRUE(gm.IsFired);
  // Cleared by hand so that the check below can tell whether the refused attempt raised it again.
  gm.IsFired = false;
  psc->AttemptShoot();
  EXPECT_EQ(gm.BulletsCounter, 6);
  EXPECT_FALSE(gm.IsFired);
  EXPECT_TRUE(psc->OutOfBullets->activeSelf());
  engine.runFor(1.9);
  EXPECT_TRUE(psc->OutOfBullets->activeSelf());
  engine.runFor(0.2);
  EXPECT_FALSE(psc->OutOfBullets->activeSelf());
}

// The wanted field of view is 60 minus 11 for each unit of the slider, so 0.5 gives 54.5. Each
// frame covers the real elapsed time times 10 of the remaining distance.
TEST_F(PlayScreen, ScopeEasesTowardsTheSliderZoomOnRealTime) {
  build();
  engine.step();
  psc->ZoomSlider->setValue(0.5f);
  psc->ZoomOn();
  EXPECT_FLOAT_EQ(psc->targetZoom, 54.5f);
  EXPECT_TRUE(zoomCam->enabled());
  EXPECT_FALSE(mainCam->enabled());
  EXPECT_TRUE(psc->ZoomImage->activeSelf());
  EXPECT_NE(psc->ZoomImage->getComponent<UiImage>()->sprite, nullptr);
  engine.time().setTimeScale(0);  // frozen world: the scope still moves
  // A step of 0.1 s times 10 is the whole distance, so the camera goes from 60 to 54.5 in this one
  // frame although game time is stopped.
  engine.step(0.1);
  EXPECT_NEAR(zoomCam->fieldOfView, 60.0f + (54.5f - 60.0f) * 0.1f * 10.0f, 1e-4f);
  EXPECT_TRUE(PlayScreenController::zoom);
  EXPECT_FALSE(psc->Aim->activeSelf());
  psc->zoomOff();
  EXPECT_TRUE(mainCam->enabled());
  EXPECT_FALSE(zoomCam->enabled());
  // Leaving the scope puts its camera back to 60, so the next entry eases in from the unzoomed
  // view again.
  EXPECT_FLOAT_EQ(zoomCam->fieldOfView, 60.0f);
  EXPECT_TRUE(psc->Aim->activeSelf());
}

// The value 1 is a special case of UpdateZoom: it only restores the field of view. The camera is
// first moved to 50 to make that visible, and neither camera may be switched on or off.
TEST_F(PlayScreen, SliderAtExactlyOneResetsTheScopeWithoutSwitchingViews) {
  build();
  engine.step();
  zoomCam->fieldOfView = 50;
  psc->ZoomSlider->setValue(1.0f);
  psc->UpdateZoom();
  EXPECT_FLOAT_EQ(zoomCam->fieldOfView, 60.0f);
  EXPECT_FALSE(zoomCam->enabled());
  EXPECT_TRUE(mainCam->enabled());
}

TEST_F(PlayScreen, ShotAsksTheScopeToZoomOut) {
  build();
  engine.step();
  psc->ZoomSlider->setValue(0.6f);
  psc->ZoomOn();
  engine.step();
  // The flag is a static that asks from outside for the scope to be left; the controller acts on
  // it in its next frame by bringing the slider down to 0.
  PlayScreenController::OFFZoom = true;
  engine.step();
  EXPECT_EQ(psc->ZoomSlider->value(), 0.0f);
}

// The scene's zoom control: a slider from 1 (no zoom) to 5, with the scoped controls beside it.
class ScopeControls : public PlayScreen {
 protected:
  // The base set-up has to run first, since it resets the shared flags before the controller
  // exists. The slider is placed without notification so that no zoom starts, and the three
  // controls begin hidden so that only the controller can have shown them. The closing frame lets
  // it find its cameras.
  void SetUp() override {
    PlayScreen::SetUp();
    build();
    psc->ZoomSlider->setRange(1, 5);
    psc->ZoomSlider->setValueWithoutNotify(1);
    for (ObjectRef* o : {&psc->Fire1, &psc->Fire2, &psc->ZoomSlider1}) {
      *o = &engine.createObject("Scoped control");
      (*o)->setActive(false);
    }
    engine.step();
  }
  // True only if the cameras have changed over and the scope picture is up. A false result can
  // come from any one of the three, so tests of leaving the scope also check the main camera.
  bool scoped() const { return zoomCam->enabled() && !mainCam->enabled() && psc->ZoomImage->activeSelf(); }
  bool scopedControlsShown() const {
    return psc->Fire1->activeSelf() && psc->Fire2->activeSelf() && psc->ZoomSlider1->activeSelf();
  }
};

// With the slider at its bottom of 1 the button would enter without a useful zoom, so it moves the
// slider to 2 first, which gives 60 - 11 * 2 = 38 degrees. A slider already above the bottom is
// left alone, so 4 gives 16 degrees.
TEST_F(ScopeControls, ScopeButtonFromRestEntersAtTheFirstZoomStepWithItsControls) {
  psc->scopeButtonPressed();
  EXPECT_TRUE(scoped());
  EXPECT_TRUE(scopedControlsShown());
  EXPECT_FLOAT_EQ(psc->ZoomSlider->value(), 2.0f);
  EXPECT_FLOAT_EQ(psc->targetZoom, 60.0f - 22.0f);
  psc->zoomOff();
  EXPECT_FALSE(scoped());
  EXPECT_FALSE(psc->Fire1->activeSelf());
  // A zoom the player chose is kept the next time.
  psc->ZoomSlider->setValueWithoutNotify(4);
  psc->scopeButtonPressed();
  EXPECT_FLOAT_EQ(psc->ZoomSlider->value(), 4.0f);
  EXPECT_FLOAT_EQ(psc->targetZoom, 60.0f - 44.0f);
}

TEST_F(ScopeControls, ReadoutShowsTheMagnificationOfTheChosenZoom) {
  psc->ZoomReadout = &engine.createObject("Zoom readout").addComponent<Text>();
  psc->scopeButtonPressed();
  engine.step();
  EXPECT_EQ(psc->ZoomReadout->text, "1.7\u00d7");  // slider 2: 38 degrees
  // Six steps of half a unit take the slider from 2 to its top of 5, where 60 - 55 leaves 5
  // degrees.
  psc->zoomBy(6);
  engine.step();
  EXPECT_EQ(psc->ZoomReadout->text, "13\u00d7");  // slider 5: 5 degrees
  // Out of the scope (a shot, the slider's bottom, a resume shows the slider) nothing is magnified.
  psc->zoomOff();
  engine.step();
  EXPECT_EQ(psc->ZoomReadout->text, "1.0\u00d7");
  EXPECT_EQ(PlayScreenController::magnificationText(60), "1.0\u00d7");
  EXPECT_EQ(PlayScreenController::magnificationText(16.43f), "4.0\u00d7");
}

// The same button enters and leaves, depending on whether the scope is on. Leaving keeps the
// slider at 3, so the third press returns to that zoom instead of starting from the first step.
TEST_F(ScopeControls, ScopeButtonThroughTheScopeLeavesIt) {
  psc->ZoomSlider->setValueWithoutNotify(3);
  psc->scopeButtonPressed();
  ASSERT_TRUE(scoped());
  psc->scopeButtonPressed();
  EXPECT_FALSE(scoped());
  EXPECT_TRUE(mainCam->enabled());
  EXPECT_FALSE(psc->Fire1->activeSelf());
  EXPECT_FALSE(psc->ZoomSlider1->activeSelf());
  psc->scopeButtonPressed();
  EXPECT_TRUE(scoped());
  EXPECT_FLOAT_EQ(psc->ZoomSlider->value(), 3.0f);  // back at the zoom it had
}

TEST_F(ScopeControls, SliderAtItsBottomLeavesTheScopeAnyOtherValueZooms) {
  psc->scopeButtonPressed();
  psc->ZoomSlider->setValueWithoutNotify(3.5f);
  // The value was set without notification, so the handler is called directly, as the slider's own
  // event would do it. A value of 3.5 gives 60 - 38.5 = 21.5 degrees.
  psc->zoomSliderMoved();
  EXPECT_TRUE(scoped());
  EXPECT_FLOAT_EQ(psc->targetZoom, 60.0f - 11.0f * 3.5f);
  psc->ZoomSlider->setValueWithoutNotify(1);
  psc->zoomSliderMoved();
  EXPECT_FALSE(scoped());
  EXPECT_TRUE(mainCam->enabled());
  EXPECT_FALSE(scopedControlsShown());
}

// One step is half a slider unit, and the sign of steps gives the direction. The start value has
// to be above 1, because the scope button would raise a slider at its bottom to 2 before the steps
// are applied.
struct ZoomStepCase {
  const char* name;
  float from;
  float steps;
  float expectedValue;
  bool expectScoped;
};

class ZoomSteps : public ScopeControls, public ::testing::WithParamInterface<ZoomStepCase> {};

TEST_P(ZoomSteps, MoveTheSliderAndLeaveTheScopeOnlyAtTheBottom) {
  const ZoomStepCase& c = GetParam();
  psc->ZoomSlider->setValueWithoutNotify(c.from);
  psc->scopeButtonPressed();
  psc->zoomBy(c.steps);
  EXPECT_FLOAT_EQ(psc->ZoomSlider->value(), c.expectedValue);
  EXPECT_EQ(scoped(), c.expectScoped);
  // The formula holds only while the scope is on, so the target is not checked after it has been
  // left.
  if (c.expectScoped) {
    EXPECT_FLOAT_EQ(psc->targetZoom, 60.0f - 11.0f * c.expectedValue);
  }
}

// The results are held within the range 1 to 5: five steps out from 2 would reach -0.5 and stop at
// 1, and ten steps in from 4 would reach 9 and stop at 5. Landing on 1 exactly leaves the scope
// just as passing it does.
INSTANTIATE_TEST_SUITE_P(Wheel, ZoomSteps,
                         ::testing::Values(ZoomStepCase{"in_one_step", 2, 1, 2.5f, true},
                                           ZoomStepCase{"out_one_step", 3, -1, 2.5f, true},
                                           ZoomStepCase{"out_to_the_bottom", 2, -2, 1, false},
                                           ZoomStepCase{"out_past_the_bottom", 2, -5, 1, false},
                                           ZoomStepCase{"in_past_the_top", 4, 10, 5, true}),
                         [](const ::testing::TestParamInfo<ZoomStepCase>& i) { return std::string(i.param.name); });

TEST_F(PlayScreen, BulletCameraStartAndEnd) {
  build();
  engine.step();
  psc->ZoomSlider->setValue(0.4f);
  psc->BulletCamActivated();
  EXPECT_TRUE(psc->BulletCamActive);
  EXPECT_TRUE(overlay->activeSelf());
  EXPECT_FALSE(psc->Aim->activeSelf());
  // The test switches the cameras itself, as a bullet's flight would, so that the end of the
  // flight has a bullet camera to turn off.
  bulletCam->setEnabled(true);
  mainCam->setEnabled(false);
  psc->BulletCamDeactivated();
  EXPECT_FALSE(psc->BulletCamActive);
  EXPECT_FALSE(bulletCam->enabled());
  EXPECT_FALSE(overlay->activeSelf());
  // Leaving the bullet camera re-applies the slider: the scope comes back on.
  EXPECT_TRUE(zoomCam->enabled());
  EXPECT_FLOAT_EQ(psc->targetZoom, 60.0f - 11.0f * 0.4f);
}

// The running HUD shows only while neither a bullet camera nor an animal's close view is on
// screen, whichever of the two starts or ends first.
enum class HudEvent { FlightStarts, FlightEnds, ViewOn, ViewOff };
struct HudCase {
  const char* name;
  std::vector<std::pair<HudEvent, bool>> steps;  // the event, then whether the HUD shows after the frame
};

class RunningHudRule : public PlayScreen, public ::testing::WithParamInterface<HudCase> {};

// The view counts as on screen while its object is active, and it starts inactive. The controller
// decides the HUD's state once a frame, so each event is followed by a step before the HUD is
// checked.
TEST_P(RunningHudRule, ShowsOnlyWhenNoFlightAndNoCloseViewIsOnScreen) {
  build();
  GameObject& hud = engine.createObject("RunningHud");
  psc->RunningHud = &hud;
  GameObject& view = engine.createObject("AnimalCamera");
  view.addComponent<Camera>();
  view.addComponent<KillView>();
  view.setActive(false);
  engine.step();
  ASSERT_TRUE(hud.activeSelf());
  int step = 0;
  for (const auto& [event, shown] : GetParam().steps) {
    switch (event) {
      case HudEvent::FlightStarts: psc->BulletCamActivated(); break;
      case HudEvent::FlightEnds: psc->BulletCamDeactivated(); break;
      case HudEvent::ViewOn: view.setActive(true); break;
      case HudEvent::ViewOff: view.setActive(false); break;
    }
    engine.step();
    EXPECT_EQ(hud.activeSelf(), shown) << "after step " << step++;
  }
  // The count of open views is static and shared by all cases, so the view is closed here and the
  // count checked; one left over would keep the HUD hidden in the next case.
  view.setActive(false);
  EXPECT_EQ(KillView::showing(), 0);
}

// The first and last cases overlap the two views in opposite orders. A HUD that simply came back
// when either of them ended would pass the separate cases but fail these.
INSTANTIATE_TEST_SUITE_P(
    Views, RunningHudRule,
    ::testing::Values(
        HudCase{"kill_view_during_the_flight_stays_after_it",
                {{HudEvent::FlightStarts, false}, {HudEvent::ViewOn, false}, {HudEvent::FlightEnds, false},
                 {HudEvent::ViewOff, true}}},
        HudCase{"close_view_after_the_flight",
                {{HudEvent::FlightStarts, false}, {HudEvent::FlightEnds, true}, {HudEvent::ViewOn, false},
                 {HudEvent::ViewOff, true}}},
        HudCase{"close_view_without_a_flight", {{HudEvent::ViewOn, false}, {HudEvent::ViewOff, true}}},
        HudCase{"view_ends_before_the_flight",
                {{HudEvent::ViewOn, false}, {HudEvent::FlightStarts, false}, {HudEvent::ViewOff, false},
                 {HudEvent::FlightEnds, true}}}),
    [](const ::testing::TestParamInfo<HudCase>& i) { return std::string(i.param.name); });

// Pausing stops game time and hides the ammunition display and the zoom slider; Resume has to undo
// this, or the game would go on without its controls.
TEST_F(PlayScreen, PauseAndResume) {
  build();
  engine.step();
  psc->PauseMenu();
  EXPECT_FALSE(psc->IsGameStarted);
  EXPECT_EQ(engine.time().timeScale(), 0.0f);
  EXPECT_FALSE(psc->BulletBaseContainer->activeSelf());
  EXPECT_FALSE(psc->ZoomSlider->gameObject().activeSelf());
  psc->Resume();
  EXPECT_TRUE(psc->IsGameStarted);
  EXPECT_EQ(engine.time().timeScale(), 1.0f);
  EXPECT_TRUE(psc->BulletBaseContainer->activeSelf());
}

// The sequence ends between 19.6 s and 19.8 s, when the player is put at the start position. Skip
// does that move at once and cancels the rest: 3 s plus 20 s is well past the normal end, yet the
// finished flag stays false.
TEST_F(PlayScreen, OpeningSequenceAndSkip) {
  build();
  engine.step();
  psc->StartGame();
  engine.runFor(19.6);
  EXPECT_FALSE(psc->GameSTARTEDd);
  engine.runFor(0.2);
  EXPECT_TRUE(psc->GameSTARTEDd);
  EXPECT_EQ(psc->Player->transform().position(), Vec3(5, 2, 7));

  // Both results of the first run are undone, so that what follows can come only from the second
  // one.
  psc->GameSTARTEDd = false;
  psc->Player->transform().setPosition({0, 0, 0});
  psc->StartGame();
  engine.runFor(3);
  psc->Skip();
  EXPECT_EQ(psc->Player->transform().position(), Vec3(5, 2, 7));
  engine.runFor(20);
  EXPECT_FALSE(psc->GameSTARTEDd);  // the skipped sequence never finishes
}

// The game stops counting as started at once, but the controls stay until the three-second delay
// is over; 3.05 s is just past it.
TEST_F(PlayScreen, SuccessSequenceHidesTheControlsAfterThreeSeconds) {
  build();
  engine.step();
  psc->SucceedMission();
  EXPECT_TRUE(psc->DelayFade);
  EXPECT_FALSE(psc->IsGameStarted);
  engine.runFor(3.05);
  EXPECT_FALSE(psc->DelayFade);
  EXPECT_FALSE(psc->BulletBaseContainer->activeSelf());
}

}  // namespace
}  // namespace hunter
