#pragma once
// The play scene "DemoScene": one valley for every mission, dressed for the mission chosen in the
// game state. It holds the mission controller on "Scripts", the player rig with its cameras and
// ten weapons, the bullet cameras, the heads-up display and result panels, and the content of
// every campaign level and wanted target (inactive until the dressing switches one on).
#include <memory>
#include <vector>

#include "content/GameData.h"
#include "platform/engine.h"
#include "platform/scenes.h"

namespace hunter {

void buildPlayScene(Engine& engine, const GameData& data);

// What the play scene's build would otherwise make in the frame of the switch, in steps of a
// frame's work each, for the loading panel's frames: the sounds (made once per process), the
// valley's navigation mesh (cached in the data folder) and the renderer's warm-up (a slice a
// frame until every shader variant the hunt draws with exists).
std::vector<SceneManager::PreparationStep> playScenePreparation(std::shared_ptr<const GameData> data);

}  // namespace hunter
