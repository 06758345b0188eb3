// What the player sees through whole missions on the real play scene: the crosshair during the
// bullet camera, the kill views, the start of the mission and the scope.
#include <gtest/gtest.h>

#include "animals/DieIDle.h"
#include "animals/Patrol.h"
#include "app/Bot.h"
#include "content/MissionLaunch.h"
#include "mission/PlayScreenController.h"
#include "mission/gameHandler.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "services/CustomAnalytics.h"
#include "shooting/PlayerShooting.h"
#include "state/GameManager.h"
#include "fixtures/GameDataFixture.h"

namespace hunter {
namespace {

std::shared_ptr<const GameData> gameData() {
  return testing::sourceGameData();
}

class Views : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::resetForNewProcess();
    CustomAnalytics::clearRecordedEvents();
  }
  // Launches `level` with the bot playing and steps until its result screen shows (or a minute
  // of game time), calling `each` after every frame of the running mission.
  template <class Fn>
  void play(Engine& engine, int level, Fn&& each) {
    Bot bot(engine);
    MissionRequest req;
    req.level = level;
    launchMission(engine, gameData(), req);
    engine.step();
    for (int f = 0; f < 60 * 90; ++f) {
      engine.step();
      gameHandler* gh = gameHandler::_instancee.get();
      if (!gh || !gameHandler::ObjDone) continue;
      each(*gh, *gh->PSC);
      if (gh->LevelComplete->activeSelf() || gh->LevelFail->activeSelf()) return;
    }
  }
};

TEST_F(Views, NoCrosshairThroughTheBulletCameraAfterAScopedKill) {
  Engine engine;
  int flightFrames = 0, aimShown = 0;
  play(engine, 1, [&](gameHandler&, PlayScreenController& psc) {
    if (GameManager::Instance().BulletsCounter == 0 && !PlayScreenController::zoom) psc.scopeButtonPressed();
    if (psc.BulletCamActive) {
      ++flightFrames;
      aimShown += psc.Aim->activeSelf();
    }
  });
  EXPECT_GT(flightFrames, 60);
  EXPECT_EQ(aimShown, 0) << "of " << flightFrames << " frames of the bullet camera";
}

// Levels 5 to 9 hold an animal placed dead, whose own view comes once the quota is complete,
// at the moment the view of the animal that completed it comes.
TEST_F(Views, ThePlacedDeadAnimalsViewDoesNotCoverTheKillView) {
  Engine engine;
  int bothShown = 0, killViewOnTop = 0;
  play(engine, 5, [&](gameHandler&, PlayScreenController&) {
    GameObject* barrel = engine.findWithTag("WeaponBarrel");
    PlayerShooting* rifle = barrel ? barrel->getComponent<PlayerShooting>() : nullptr;
    GameObject* killed = rifle ? rifle->HitObjFinal.get() : nullptr;
    Patrol* animal = killed ? killed->getComponent<Patrol>() : nullptr;
    GameObject* killView = animal ? animal->camera.get() : nullptr;
    if (!killView || !killView->activeInHierarchy()) return;
    bool sceneryView = false;
    for (DieIDle* d : engine.findObjectsOfType<DieIDle>())
      sceneryView |= d->transform().childCount() > 2 && d->transform().getChild(2)->gameObject().activeInHierarchy();
    if (!sceneryView) return;
    ++bothShown;
    float othersTop = -1e9f;
    for (Camera* c : engine.findObjectsOfType<Camera>())
      if (c->isActiveAndEnabled() && &c->gameObject() != killView) othersTop = std::max(othersTop, c->depth);
    killViewOnTop += killView->getComponent<Camera>()->depth > othersTop;
  });
  EXPECT_GT(bothShown, 0);
  EXPECT_EQ(killViewOnTop, bothShown);
}

// The play screen finds the main camera and the player's position object by tag; both sit in
// the rig, which is switched on only when the player starts the mission.
TEST_F(Views, StartMovesThePlayerAndTheScopeSwitchesTheMainCameraOff) {
  Engine engine;
  MissionRequest req;
  req.level = 2;
  launchMission(engine, gameData(), req);
  engine.runFrames(3);
  gameHandler* gh = gameHandler::_instancee.get();
  ASSERT_NE(gh, nullptr);
  PlayScreenController& psc = *gh->PSC;
  GameObject* player = engine.findWithTag("Player");
  ASSERT_NE(player, nullptr);
  player->transform().setPosition(player->transform().position() + Vec3(30, 0, 0));  // somewhere else
  Transform* play = gh->Objective->transform().find("Play");
  ASSERT_NE(play, nullptr);
  play->gameObject().getComponent<Button>()->click();
  engine.runFrames(2);
  EXPECT_LT(glm::distance(player->transform().position(), gh->PlayerPos->transform().position()), 0.01f);

  psc.scopeButtonPressed();
  engine.runFrames(2);
  Camera* scope = engine.findWithTag("ZoomCam")->getComponent<Camera>();
  Camera* main = engine.findWithTag("MainCamera")->getComponent<Camera>();
  EXPECT_TRUE(scope->isActiveAndEnabled());
  EXPECT_FALSE(main->enabled()) << "the main camera keeps drawing under the scope";
  psc.zoomOff();
  engine.runFrames(2);
  EXPECT_TRUE(main->isActiveAndEnabled());
}

}  // namespace
}  // namespace hunter
