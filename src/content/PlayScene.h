#pragma once
// The play scene "DemoScene": one valley for every mission, dressed for the mission chosen in the
// game state. It holds the mission controller on "Scripts", the player rig with its cameras and
// ten weapons, the bullet cameras, the heads-up display and result panels, and the content of
// every campaign level and wanted target (inactive until the dressing switches one on).
#include "content/GameData.h"
#include "platform/engine.h"

namespace hunter {

void buildPlayScene(Engine& engine, const GameData& data);

}  // namespace hunter
