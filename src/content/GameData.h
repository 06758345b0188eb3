#pragma once
// The game's data files, loaded and checked once, and the one accessor that answers "the mission
// for this number" for both of them.
#include <filesystem>
#include <memory>
#include <optional>

#include "content/ContentData.h"
#include "content/GunData.h"
#include "content/LevelData.h"
#include "state/MissionNumbers.h"
#include "content/Valley.h"

namespace hunter {

// One mission's entries in both data files.
struct MissionData {
  int level = 1;                           // a campaign level, or 0 for wanted mode
  int wanted = 0;                          // the wanted target in wanted mode (0 otherwise)
  const LevelEntry* table = nullptr;       // budget, clock, reward and texts (levels.json)
  const LevelContent* campaign = nullptr;  // the level's animals; null in wanted mode
  const WantedTarget* target = nullptr;    // the wanted target; null in campaign mode
  int stand = 0;                           // the hunting stand the player starts on
  LookLimits limits;
};

struct GameData {
  LevelTable levels;
  GameContent content;
  GunTable guns;
  Valley valley;

  // The mission for `level` (0: wanted mode, `wanted` picking the target), or nothing when the
  // numbers name no mission.
  std::optional<MissionData> mission(int level, int wanted = 0) const;
  // The same, with numbers past either end taken to the nearest mission (a negative level is
  // wanted mode), so a scene built for a stale game state still builds.
  MissionData nearestMission(int level, int wanted = 0) const;
};

// Loads and checks the data files under `assetsDir`; throws DataFileError with one clear message.
std::shared_ptr<const GameData> loadGameData(const std::filesystem::path& assetsDir);

}  // namespace hunter
