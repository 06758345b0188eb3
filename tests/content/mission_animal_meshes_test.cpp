// The meshes of a mission's animals made during the loading panel: the looks listed are the
// animals the mission places (and the grazers of the preview it opens on), one mesh (a level of
// detail of one, or a wanted hunt's poster) is made a frame, and nothing is made without a window.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "content/AnimalPoser.h"
#include "content/BodyMesh.h"
#include "content/MissionAnimalMeshes.h"
#include "content/PlayScene.h"
#include "content/WantedPosters.h"
#include "mission/LevelPreVIew.h"
#include "mission/LevelPreviewM2.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "state/GameManager.h"
#include "fixtures/GameDataFixture.h"

namespace hunter {
namespace {

std::shared_ptr<const GameData> gameData() {
  return testing::sourceGameData();
}

// Draws nothing, but is not the null renderer: the game acts as in a window.
class DrawingStandIn final : public RenderBackend {
 public:
  const char* name() const override { return "drawing stand-in"; }
  void render(Engine&, const FrameDescription&) override {}
};

using Individual = std::tuple<std::string, uint32_t, bool>;  // species, seed, male

// The animals under `o`, in the order they were placed.
void addPlaced(const GameObject* o, std::vector<Individual>& placed) {
  if (!o) return;
  for (GameObject* child : o->children())
    if (const AnimalPoser* poser = child->getComponent<AnimalPoser>())
      placed.emplace_back(poser->plan->species, poser->plan->seed, poser->plan->male);
}

TEST(MissionAnimalMeshes, ListsTheAnimalsTheMissionPlaces) {
  // Level 1 opens on its surroundings and level 7 on its preview, whose grazers are seen first.
  for (int level : {1, 3, 7, 30}) {
    SCOPED_TRACE("level " + std::to_string(level));
    GameManager::resetForNewProcess();
    GameManager::Instance().CurrentLevelNumber = level;
    Engine engine;
    engine.beginBatch();
    buildPlayScene(engine, *gameData());
    engine.endBatch();
    std::vector<Individual> placed;
    const GameObject* manager = nullptr;
    for (GameObject* o : engine.allObjects())
      if (o && o->name() == "Level " + std::to_string(level) && o->parentObject() && o->parentObject()->name() == "LevelManager") {
        addPlaced(o, placed);
        manager = o->parentObject();
      }
    ASSERT_NE(manager, nullptr);
    // The preview each opening behaviour shows for this level.
    if (const auto* first = manager->getComponent<LevelPreVIew>(); first && level == 1)
      addPlaced(first->levelPreviewEnv.at(0).get(), placed);
    if (const auto* preview = manager->getComponent<LevelPreviewM2>(); preview && level >= 5 && level <= 9)
      addPlaced(preview->levelPreviewEnv.at(static_cast<size_t>(level - 5)).get(), placed);
    std::vector<Individual> listed;
    for (const AnimalLook& look : missionAnimalLooks(gameData()->nearestMission(level)))
      listed.emplace_back(bodyPlanOf(look)->species, look.seed, look.male);
    ASSERT_FALSE(placed.empty());
    EXPECT_EQ(listed, placed);
  }
  const MissionData wanted = gameData()->nearestMission(0, 7);
  const auto looks = missionAnimalLooks(wanted);
  ASSERT_EQ(looks.size(), 1u);
  EXPECT_EQ(looks[0].name, wanted.target->name);
}

TEST(MissionAnimalMeshes, MakesOneMeshAFrameInAWindowAndNoneWithout) {
  GameManager::resetForNewProcess();
  GameManager::Instance().CurrentLevelNumber = 3;
  const size_t meshes = kBodyLevels * missionAnimalLooks(gameData()->nearestMission(3)).size();  // every level of each
  auto step = missionAnimalMeshesStep(gameData());
  Engine headless;
  EXPECT_TRUE(step(headless));
  Engine windowed;
  windowed.service<RenderSystem>().setBackend(std::make_unique<DrawingStandIn>());
  for (int load = 0; load < 2; ++load) {  // each load of the scene goes through them again
    SCOPED_TRACE("load " + std::to_string(load));
    size_t calls = 1;
    while (!step(windowed) && calls < 100) ++calls;
    EXPECT_EQ(calls, meshes);
  }
  // A wanted hunt: the target's meshes, then its poster, drawn before the briefing shows it.
  GameManager::Instance().CurrentLevelNumber = 0;
  GameManager::Instance().CurrentWantedLevelNumber = 4;
  const auto poster = wantedPosterSprite(wantedLook(*gameData()->nearestMission(0, 4).target));
  EXPECT_TRUE(poster->texture()->pending());
  size_t calls = 1;
  while (!step(windowed) && calls < 100) ++calls;
  EXPECT_EQ(calls, static_cast<size_t>(kBodyLevels) + 1);
  EXPECT_FALSE(poster->texture()->pending());
}

}  // namespace
}  // namespace hunter
