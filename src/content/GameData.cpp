/*
 * Loads the game's tables at start-up and picks one mission's entries out of them. loadGameData
 * reads the three files, derives the valley and the campaign objectives, and hands the result out
 * as shared const data. The lookups return pointers into those tables, so a MissionData must not
 * outlive its GameData.
 */
#include "content/GameData.h"

#include "content/Briefing.h"
#include "mission/gameHandler.h"

namespace hunter {

std::optional<MissionData> GameData::mission(int level, int wanted) const {
  MissionData m;
  m.level = level;
  if (level == missions::kWantedMode) {
    if (!missions::isWantedTarget(wanted)) return std::nullopt;
    m.wanted = wanted;
    m.target = &content.wanted[static_cast<size_t>(wanted)];
    m.stand = m.target->stand;
    m.limits = m.target->limits;
  } else {
    if (!missions::isCampaignLevel(level)) return std::nullopt;
    m.campaign = &content.levels[static_cast<size_t>(level - 1)];
    m.stand = m.campaign->stand;
    m.limits = m.campaign->limits;
  }
  // This table is indexed by the level itself, with wanted mode at 0, while content.levels starts
  // at level 1: level 3 takes levels[3] here but content.levels[2] above.
  m.table = &levels.levels[static_cast<size_t>(level)];
  return m;
}

MissionData GameData::nearestMission(int level, int wanted) const {
  // The optional is dereferenced directly, which relies on the nearest-number helpers returning a
  // number that mission accepts.
  if (level <= missions::kWantedMode) return *mission(missions::kWantedMode, missions::nearestWantedTarget(wanted));
  return *mission(missions::nearestCampaignLevel(level));
}

std::shared_ptr<const GameData> loadGameData(const std::filesystem::path& assetsDir) {
  auto data = std::make_shared<GameData>();
  data->levels = loadLevelTable(assetsDir / "levels.json");
  data->content = loadGameContent(assetsDir / "content.json");
  data->guns = loadGunTable(assetsDir / "guns.json");
  data->valley = makeValley(data->content.stands);
  // Campaign objectives come from the levels' animals, so they cannot disagree with them.
  for (int level = 1; level <= missions::kCampaignLevels; ++level) {
    LevelEntry& entry = data->levels.levels[static_cast<size_t>(level)];
    entry.objective = campaignObjective(data->content.levels[static_cast<size_t>(level - 1)],
                                        gameHandler::quotaForLevel(level), entry);
  }
  return data;
}

}  // namespace hunter
