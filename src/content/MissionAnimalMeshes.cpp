#include "content/MissionAnimalMeshes.h"

#include <deque>
#include <utility>

#include "content/BodyMesh.h"
#include "platform/render.h"
#include "state/GameManager.h"

namespace hunter {

std::vector<AnimalLook> missionAnimalLooks(const MissionData& mission) {
  std::vector<AnimalLook> looks;
  if (mission.target) looks.push_back(wantedLook(*mission.target));
  if (mission.campaign)
    for (size_t k = 0; k < mission.campaign->animals.size(); ++k)
      looks.push_back(spawnLook(mission.campaign->animals[k], mission.campaign->index, static_cast<int>(k)));
  return looks;
}

SceneManager::PreparationStep missionAnimalMeshesStep(std::shared_ptr<const GameData> data) {
  // What is left to make for the load under way; empty between loads.
  auto left = std::make_shared<std::deque<std::pair<std::shared_ptr<const BodyPlan>, BodyDetail>>>();
  auto started = std::make_shared<bool>(false);
  return [data, left, started](Engine& engine) {
    if (std::string_view(engine.service<RenderSystem>().backend().name()) == "null") return true;
    if (!*started) {
      *started = true;
      const GameManager& gm = GameManager::Instance();
      const MissionData mission = data->nearestMission(gm.CurrentLevelNumber, gm.CurrentWantedLevelNumber);
      for (const AnimalLook& look : missionAnimalLooks(mission)) {
        const auto plan = bodyPlanOf(look);
        left->emplace_back(plan, BodyDetail::Far);
        left->emplace_back(plan, BodyDetail::Near);
      }
    }
    if (!left->empty()) {
      bodyMeshFor(*left->front().first, left->front().second);  // kept for the process
      left->pop_front();
    }
    if (!left->empty()) return false;
    *started = false;
    return true;
  };
}

}  // namespace hunter
