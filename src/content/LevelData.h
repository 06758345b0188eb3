#pragma once
// The mission controller's per-level tables, from assets/levels.json: one entry per mission
// number (see MissionNumbers.h), index 0 shared by every wanted mission.
#include <filesystem>
#include <string>
#include <vector>

#include "content/ValleyLook.h"
#include "state/MissionNumbers.h"

namespace hunter {

struct LevelEntry {
  int bullets = 0;         // bullet budget
  float timeLimit = 0;     // seconds
  int coinReward = 0;      // paid on success on top of the hit rewards
  std::string objective;   // shown on the objective screen; campaign levels get it from their content
  std::string reward;      // the reward line shown with it
  TimeOfDay timeOfDay = TimeOfDay::Day;  // the hour the valley is shown at ("timeOfDay", default day)
};

struct LevelTable {
  static constexpr int kEntries = missions::kLevelTableEntries;
  std::vector<LevelEntry> levels;  // exactly kEntries
};

// Throws DataFileError naming the file, the entry and what was expected.
LevelTable loadLevelTable(const std::filesystem::path& file);

}  // namespace hunter
