#include "content/MissionAnimalMeshes.h"

#include <deque>
#include <functional>

#include "content/BodyMesh.h"
#include "content/WantedPosters.h"
#include "platform/render.h"
#include "state/GameManager.h"

namespace hunter {

std::vector<AnimalLook> missionAnimalLooks(const MissionData& mission) {
  std::vector<AnimalLook> looks;
  if (mission.target) looks.push_back(wantedLook(*mission.target));
  if (mission.campaign) {
    for (size_t k = 0; k < mission.campaign->animals.size(); ++k)
      looks.push_back(spawnLook(mission.campaign->animals[k], mission.campaign->index, static_cast<int>(k)));
    // The grazers of the preview the hunt opens on are seen first of all.
    if (const std::optional<int> seed = previewSeedOf(mission.campaign->index)) {
      const std::vector<AnimalData> grazers = previewGrazers(*seed);
      for (size_t i = 0; i < grazers.size(); ++i) looks.push_back(spawnLook(grazers[i], *seed, static_cast<int>(i)));
    }
  }
  return looks;
}

SceneManager::PreparationStep missionAnimalMeshesStep(std::shared_ptr<const GameData> data) {
  // What is left to make for the load under way; empty between loads.
  auto left = std::make_shared<std::deque<std::function<void()>>>();
  auto started = std::make_shared<bool>(false);
  return [data, left, started](Engine& engine) {
    if (std::string_view(engine.service<RenderSystem>().backend().name()) == "null") return true;
    if (!*started) {
      *started = true;
      const GameManager& gm = GameManager::Instance();
      const MissionData mission = data->nearestMission(gm.CurrentLevelNumber, gm.CurrentWantedLevelNumber);
      for (const AnimalLook& look : missionAnimalLooks(mission)) {
        const auto plan = bodyPlanOf(look);
        // Kept for the process: the mission's renderers find them made.
        // The full mesh first: the lighter levels are made from it.
        for (int level = 0; level < kBodyLevels; ++level) left->push_back([plan, level] { bodyMeshFor(*plan, level); });
      }
      // The briefing of a wanted hunt shows the target's poster in its first frame.
      if (mission.target) left->push_back([look = wantedLook(*mission.target)] { wantedPosterSprite(look)->texture()->image(); });
    }
    if (!left->empty()) {
      left->front()();
      left->pop_front();
    }
    if (!left->empty()) return false;
    *started = false;
    return true;
  };
}

}  // namespace hunter
