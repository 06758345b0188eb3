/*
 * Reads the level list from a JSON file and turns it into a table in which an entry's place is its
 * mission number. Each entry is checked as it is read, and the first value out of line ends the
 * load with an error, so a caller gets a complete table or none.
 */
#include "content/LevelData.h"

#include "content/DataFile.h"

namespace hunter {

LevelTable loadLevelTable(const std::filesystem::path& file) {
  const std::string name = file.string();
  nlohmann::json root = readDataFile(file);
  DataReader top(name, "top level", root);
  const nlohmann::json& list = top.array("levels");
  if (list.size() != LevelTable::kEntries)
    top.failEntry("'levels' must hold exactly " + std::to_string(LevelTable::kEntries) +
                  " entries (index 0 for wanted mode, 1 to " +
                  std::to_string(missions::kCampaignLevels) + " for the campaign), got " + std::to_string(list.size()));
  LevelTable table;
  for (size_t i = 0; i < list.size(); ++i) {
    DataReader r(name, "levels[" + std::to_string(i) + "]", list[i]);
    r.onlyKeys({"index", "bullets", "timeLimit", "coinReward", "objective", "reward", "timeOfDay"});
    int index = r.integer("index", 0, LevelTable::kEntries - 1);
    // The index is written out in the file and compared with the place, so an entry moved or
    // doubled is reported and does not shift the levels after it.
    if (index != static_cast<int>(i)) r.fail("index", "equal to its position in the list, " + std::to_string(i));
    // The wanted briefing is written here; a campaign level's objective is written from its
    // animals (content.json), so a text here could only disagree with them.
    if (index != missions::kWantedMode && r.has("objective"))
      r.fail("objective", "absent for a campaign level (its objective is written from the level's animals)");
    LevelEntry e;
    e.bullets = r.integer("bullets", 0, 1000);
    e.timeLimit = r.number("timeLimit", 1, 3600);
    e.coinReward = r.integer("coinReward", 0, 1000000);
    if (index == missions::kWantedMode) e.objective = r.text("objective");
    e.reward = r.text("reward");
    if (r.has("timeOfDay")) {
      const auto time = timeOfDayNamed(r.text("timeOfDay"));
      // fail does not return, so the value is present when it is read below.
      if (!time) r.fail("timeOfDay", "one of \"dawn\", \"day\" or \"dusk\"");
      e.timeOfDay = *time;
    }
    table.levels.push_back(std::move(e));
  }
  return table;
}

}  // namespace hunter
