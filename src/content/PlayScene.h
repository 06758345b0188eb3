#pragma once
// The play scene "DemoScene": one valley for every mission, dressed for the mission chosen in the
// game state. It holds the mission controller on "Scripts", the player rig with its cameras and
// ten weapons, the bullet cameras, the heads-up display and result panels, and the content of
// every campaign level and wanted target (inactive until the dressing switches one on).
#include <filesystem>
#include <memory>

#include "content/ContentData.h"
#include "content/LevelData.h"
#include "content/Valley.h"
#include "platform/engine.h"

namespace hunter {

struct GameData {
  LevelTable levels;
  GameContent content;
  Valley valley;
};

// Loads and checks the data files under `assetsDir`; throws DataFileError with one clear message.
std::shared_ptr<const GameData> loadGameData(const std::filesystem::path& assetsDir);

void buildPlayScene(Engine& engine, const GameData& data);

}  // namespace hunter
