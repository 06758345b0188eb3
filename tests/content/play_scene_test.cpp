// The play scene builds for every kind of mission and starts it.
#include <gtest/gtest.h>

#include "animals/Patrol.h"
#include "content/PlayScene.h"
#include "mission/gameHandler.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/navigation.h"
#include "services/CustomAnalytics.h"
#include "state/GameManager.h"

namespace hunter {
namespace {

const GameData& data() {
  static auto d = loadGameData(HUNTER_SOURCE_ASSETS);
  return *d;
}

TEST(PlayScene, LevelOneBuildsAndStartsWithItsAnimals) {
  GameManager::resetForNewProcess();
  GameManager::Instance().CurrentLevelNumber = 1;
  Engine engine;
  engine.beginBatch();
  buildPlayScene(engine, data());
  engine.endBatch();
  engine.step();
  gameHandler* gh = gameHandler::_instancee.get();
  ASSERT_NE(gh, nullptr);
  EXPECT_TRUE(engine.service<NavigationWorld>().isBuilt());
  EXPECT_EQ(GameManager::Instance().TotalBullets, data().levels.levels[1].bullets);
  EXPECT_TRUE(gh->Objective->activeSelf());
  gh->PlayGame();
  engine.runFrames(3);
  GameObject* level = engine.find("LevelManager/Level 1");
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(level->activeInHierarchy());
  // Level 1 opens on a short preview of its surroundings; its own animals come after it.
  EXPECT_TRUE(engine.findObjectsOfType<Patrol>().empty());
  engine.runFor(4.5);
  auto patrols = engine.findObjectsOfType<Patrol>();
  ASSERT_GE(patrols.size(), 1u);
  Vec3 before = patrols.front()->transform().position();
  engine.runFor(3);
  EXPECT_GT(glm::distance(before, patrols.front()->transform().position()), 0.5f);
  EXPECT_FALSE(gh->isComleted);
}

}  // namespace
}  // namespace hunter
