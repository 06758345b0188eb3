// The tree pictures made while the loading panel shows are the ones the menu and the hunts draw
// as impostors: every impostor set of both scenes finds its mesh among them.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "content/MainMenuScene.h"
#include "content/PlayScene.h"
#include "content/ValleyImpostors.h"
#include "fixtures/GameDataFixture.h"
#include "platform/engine.h"
#include "platform/instanced_meshes.h"
#include "platform/render.h"
#include "state/GameManager.h"

namespace hunter {
namespace {

// Draws nothing; records the meshes it was asked to make pictures of.
class RecordingBackend final : public RenderBackend {
 public:
  explicit RecordingBackend(std::set<const Mesh*>& asked) : asked_(asked) {}
  const char* name() const override { return "recording"; }
  void render(Engine&, const FrameDescription&) override {}
  void prepareImpostor(const std::shared_ptr<const Mesh>& mesh) override { asked_.insert(mesh.get()); }

 private:
  std::set<const Mesh*>& asked_;
};

TEST(ValleyImpostors, TheLoadingPanelMakesEveryImpostorTheValleyDraws) {
  std::set<const Mesh*> prepared;
  {
    Engine engine;
    engine.service<RenderSystem>().setBackend(std::make_unique<RecordingBackend>(prepared));
    for (const SceneManager::PreparationStep& step : valleyImpostorPreparation()) EXPECT_TRUE(step(engine));
  }
  ASSERT_FALSE(prepared.empty());
  for (const std::string scene : {"mainMenu", "DemoScene"}) {
    SCOPED_TRACE(scene);
    GameManager::resetForNewProcess();
    GameManager::Instance().CurrentLevelNumber = 29;
    Engine engine;
    engine.beginBatch();
    if (scene == "mainMenu")
      buildMainMenuScene(engine, *testing::sourceGameData());
    else
      buildPlayScene(engine, *testing::sourceGameData());
    engine.endBatch();
    int impostorSets = 0;
    for (const InstancedMeshes* set : engine.findObjectsOfType<InstancedMeshes>()) {
      if (!set->impostor) continue;
      ++impostorSets;
      EXPECT_TRUE(prepared.contains(set->mesh.get())) << "an impostor set's mesh that no step prepares";
    }
    EXPECT_GT(impostorSets, 0);
  }
}

}  // namespace
}  // namespace hunter
