// Level dressing, wanted mode, previews, countdowns and the thermal view.
#include "fixtures/MissionFixture.h"
#include "mission/InfraredController.h"
#include "mission/LevelPreviewM2.h"
#include "mission/LevelsOnOffMAnager.h"
#include "mission/TimerHandling.h"
#include "mission/WantedLevelController.h"

namespace hunter {
namespace {

using Dressing = testing::MissionFixture;

// Tests the parts that set up and time a mission: wanted targets, level previews, countdowns and
// the thermal view. Each test sets the level in the GameManager or builds a gameHandler through
// the mission fixture, adds the components it needs in a batch, then runs simulated time and
// checks active objects, texts and logged events. This helper supplies the lists that the
// components index into. Its objects start inactive, so an active one was switched on by the
// component under test.
std::vector<ObjectRef> inactiveObjects(Engine& engine, const std::string& prefix, int count) {
  std::vector<ObjectRef> out;
  for (int i = 0; i < count; ++i) {
    GameObject& o = engine.createObject(prefix + std::to_string(i));
    o.setActive(false);
    out.push_back(&o);
  }
  return out;
}

TEST_F(Dressing, WantedTargetTwoIsPlacedShownAndReported) {
  gm().CurrentLevelNumber = 0;
  // The wanted number counts from 0, so 2 selects the third entry of every list, while the label
  // and the reported value count from 1 and read 3.
  gm().CurrentWantedLevelNumber = 2;
  gm().Wanted = true;
  engine.beginBatch();
  GameObject& player = engine.createObject("Player");
  auto& placement = engine.createObject("Placement").addComponent<PlayerPositionHandler>();
  placement.PLayer = &player;
  for (int i = 0; i < 4; ++i) {
    GameObject& p = engine.createObject("WantedSpawn" + std::to_string(i));
    p.transform().setLocalPosition({10.0f * i, 1, 3});
    p.transform().setLocalEulerAngles({0, 45.0f * i, 0});
    placement.SpawnPointsWanted.push_back(&p);
  }
  auto& levels = engine.createObject("Levels").addComponent<LevelsOnOffMAnager>();
  levels.LevelsWanted = inactiveObjects(engine, "WantedLevel", 4);
  levels.LevelNo = &engine.createObject("LevelNo").addComponent<Text>();
  auto& targets = engine.createObject("Targets").addComponent<WantedLevelController>();
  targets.TargetObject = inactiveObjects(engine, "Target", 4);
  engine.endBatch();
  // Spawn 2 stands at x = 10 * 2 = 20 and is turned 45 * 2 = 90 degrees. The player is already
  // there when the batch ends, before any step.
  EXPECT_EQ(player.transform().position(), Vec3(20, 1, 3));
  // Compares the angle between the rotations, because two quaternions with different components
  // can stand for the same rotation.
  EXPECT_LT(angleBetween(player.transform().rotation(), eulerToQuat({0, 90, 0})), 0.01f);
  engine.step();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(levels.LevelsWanted[static_cast<size_t>(i)]->activeSelf(), i == 2);
    EXPECT_EQ(targets.TargetObject[static_cast<size_t>(i)]->activeSelf(), i == 2);
  }
  EXPECT_EQ(levels.LevelNo->text, "3");
  EXPECT_EQ(eventCount("Start_M_2_L_"), 1);
  EXPECT_EQ(lastValueOf("Start_M_2_L_"), "3");
}

TEST_F(Dressing, LevelSevenPreviewThenTheLevel) {
  // Level 7 uses entry 2 of the five-entry lists.
  gm().CurrentLevelNumber = 7;
  engine.beginBatch();
  auto& preview = engine.createObject("Preview").addComponent<LevelPreviewM2>();
  preview.LevelGame = inactiveObjects(engine, "Game", 5);
  preview.levelPreviewEnv = inactiveObjects(engine, "Env", 5);
  preview.OtherObjects = inactiveObjects(engine, "Other", 2);
  preview.LevelInfoText = &engine.createObject("Info").addComponent<Text>();
  // Long enough that the countdown cannot run out during the ten seconds of preview watched here.
  preview.Totalime = 100;
  engine.endBatch();
  engine.step();
  EXPECT_EQ(gm().TotalDeerToKill, 2);
  EXPECT_TRUE(preview.levelPreviewEnv[2]->activeSelf());
  EXPECT_FALSE(preview.LevelGame[2]->activeSelf());
  // The preview scenery gives way to the level after ten seconds. One step and 9.8 s fall just
  // short of that, and the next 0.2 s passes it.
  engine.runFor(9.8);
  EXPECT_FALSE(preview.LevelGame[2]->activeSelf());
  engine.runFor(0.2);
  EXPECT_TRUE(preview.LevelGame[2]->activeSelf());
  EXPECT_FALSE(preview.levelPreviewEnv[2]->activeSelf());
  EXPECT_TRUE(preview.OtherObjects[0]->activeSelf());
  EXPECT_EQ(preview.LevelInfoText->text, "2 / 0");
}

// Starting from 1 s, the countdown is halfway at the first check and past zero at the second. The
// three further seconds show that staying at zero neither repeats the failure event nor changes
// the text.
TEST_F(Dressing, CountdownReachingZeroFailsOnceAndStaysAtZero) {
  gameHandler& h = build(4);
  auto& timer = h.gameObject().addComponent<TimerHandling>();
  timer.m_text = label("Countdown");
  timer.Totalime = 1.0f;
  engine.runFor(0.5);
  EXPECT_EQ(timer.m_text->text, "00:00");  // 0.5 s left shows as 00:00
  EXPECT_FALSE(h.LevelFail->activeSelf());
  engine.runFor(1.0);
  EXPECT_TRUE(h.LevelFail->activeSelf());
  engine.runFor(3.0);
  EXPECT_EQ(timer.m_text->text, "00:00");
  EXPECT_EQ(eventCount("F_M_1_L_"), 1);
}

// A won mission stays won: the countdowns of the dressing stand still once the mission is
// decided, so running out after the win shows no failure.
TEST_F(Dressing, CountdownsRunningOutAfterAWinShowNoFailure) {
  gameHandler& h = build(5);
  engine.beginBatch();
  auto& preview = engine.createObject("Preview").addComponent<LevelPreviewM2>();
  preview.LevelGame = inactiveObjects(engine, "Game", 5);
  preview.levelPreviewEnv = inactiveObjects(engine, "Env", 5);
  // Both countdowns are set to 12 s and the win comes at about 1 s. Running on to 21 s takes them
  // well past their end if they were still counting.
  preview.Totalime = 12;
  auto& timer = h.gameObject().addComponent<TimerHandling>();
  timer.Totalime = 12;
  engine.endBatch();
  start();
  engine.runFor(1);
  gm().DeerDied = 3;  // level 5's quota
  engine.runFor(20);
  EXPECT_TRUE(h.LevelComplete->activeSelf());
  EXPECT_FALSE(h.LevelFail->activeSelf());
  EXPECT_EQ(eventCount("S_M_1_L_"), 1);
  EXPECT_EQ(eventCount("F_M_1_L_"), 0);
  EXPECT_EQ(gm().GetCoins(), 100);
}

class Thermal : public Dressing {
 protected:
  // Call this once at the start of a test: it builds the mission for level 2, adds the cameras,
  // gauge, button and marked deer, and then starts it and runs one frame.
  gameHandler& buildThermal() {
    gameHandler& h = build(2);
    engine.beginBatch();
    GameObject& mainCamera = engine.createObject("Main Camera");
    mainCamera.addComponent<Camera>();
    filter = &mainCamera.addComponent<ColorFilter>();
    // The filter and the animal camera start disabled, so finding them enabled proves that the
    // thermal view turned them on.
    filter->setEnabled(false);
    GameObject& animalCamera = engine.createObject("AnimalCamera");
    animalCam = &animalCamera.addComponent<Camera>();
    animalCam->setEnabled(false);
    h.infraimg = &engine.createObject("Gauge", canvas).addComponent<UiImage>();
    button = &engine.createObject("ThermalButton", canvas).addComponent<Button>();
    GameObject& deer = engine.createObject("Deer");
    markers = &deer.addComponent<InfraredController>();
    markers->InfraradParts = inactiveObjects(engine, "Marker", 2);
    engine.endBatch();
    start();
    engine.step();
    return h;
  }
  ColorFilter* filter = nullptr;
  Camera* animalCam = nullptr;
  Button* button = nullptr;
  InfraredController* markers = nullptr;
};

// At 2.5 s half of the five seconds is left, so the gauge reads 0.5. At 5.1 s the view is over and
// fog is back, but the button stays locked for another five seconds: still off at 9.9 s, on again
// at 10.2 s.
TEST_F(Thermal, ViewLastsFiveSecondsThenCoolsDownFive) {
  gameHandler& h = buildThermal();
  h.Infra_Active(*button);
  EXPECT_TRUE(h.isInfrared);
  EXPECT_FALSE(button->interactable);
  EXPECT_TRUE(filter->enabled());
  EXPECT_TRUE(animalCam->enabled());
  EXPECT_FALSE(engine.service<RenderSettings>().fog);
  EXPECT_EQ(engine.store().getInt("Pressed"), 1);
  engine.runFor(2.5);
  EXPECT_NEAR(h.infraimg->fillAmount(), 0.5f, 0.02f);
  engine.runFor(2.6);
  EXPECT_FALSE(h.isInfrared);
  EXPECT_FALSE(filter->enabled());
  EXPECT_TRUE(engine.service<RenderSettings>().fog);
  EXPECT_FALSE(button->interactable);
  engine.runFor(4.8);
  EXPECT_FALSE(button->interactable);
  engine.runFor(0.3);
  EXPECT_TRUE(button->interactable);
}

TEST_F(Thermal, PauseMidViewChangesNothing) {
  gameHandler& h = buildThermal();
  h.Infra_Active(*button);
  engine.runFor(2.0);
  // About 3 s are left here. Ten seconds of pause must not use any of them, and 3.1 s after
  // resuming are then enough to end the view.
  float left = h.infraTime;
  h.Pause();
  engine.runFor(10);
  EXPECT_FLOAT_EQ(h.infraTime, left);
  EXPECT_TRUE(h.isInfrared);
  h.Resume();
  engine.runFor(3.1);
  EXPECT_FALSE(h.isInfrared);
}

TEST_F(Thermal, MarkerPartsGoOutShortlyAfterTheView) {
  gameHandler& h = buildThermal();
  h.Infra_Active(*button);
  engine.step();
  EXPECT_TRUE(markers->InfraradParts[0]->activeSelf());
  // The parts start their half-second switch-off when 0.2 s of view are left.
  double viewEnd = -1, partsOut = -1;
  for (int i = 0; i < 600 && partsOut < 0; ++i) {
    engine.step();
    if (viewEnd < 0 && !h.isInfrared) viewEnd = engine.time().time();
    if (partsOut < 0 && !markers->InfraradParts[0]->activeSelf()) partsOut = engine.time().time();
  }
  ASSERT_GT(viewEnd, 0);
  ASSERT_GT(partsOut, 0);
  // The switch-off begins 0.2 s before the view ends and takes 0.5 s, so the parts go out 0.5 -
  // 0.2 = 0.3 s after it. The tolerance allows for times being read once per frame.
  EXPECT_NEAR(partsOut - viewEnd, 0.3, 0.05);
}

}  // namespace
}  // namespace hunter
