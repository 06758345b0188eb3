#pragma once
// The drawn meshes of a mission's animals (and a wanted hunt's poster), made while the loading
// panel shows instead of in the frame each is first seen: every individual has meshes of its
// own, and a level holds up to nine of them. Nothing is made without a window (no frame draws
// an animal or a poster there).
#include <memory>
#include <vector>

#include "content/AnimalTemplates.h"
#include "content/GameData.h"
#include "platform/scenes.h"

namespace hunter {

// The looks a mission places: each animal of a campaign level as its spawn makes it and the
// grazers of the preview it opens on, or the wanted target.
std::vector<AnimalLook> missionAnimalLooks(const MissionData& mission);

// A preparation step of the play scene: one body mesh (a level of detail, or the poster) a frame for the mission
// the game state names, until all are made.
SceneManager::PreparationStep missionAnimalMeshesStep(std::shared_ptr<const GameData> data);

}  // namespace hunter
