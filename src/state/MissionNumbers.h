#pragma once
// How missions are numbered, for the game state, both data files and every caller. A mission
// number from 1 to kCampaignLevels is a campaign level; 0 is wanted mode, where a wanted target
// index (from 0) picks the target. assets/levels.json holds one entry per mission number (index 0
// serves every wanted target); assets/content.json holds levels[i] for campaign level i + 1 and
// wanted[k] for target k. GameData::mission (content/GameData.h) reads both for a number.
#include <algorithm>

namespace hunter::missions {

inline constexpr int kCampaignLevels = 30;
inline constexpr int kWantedTargets = 25;
inline constexpr int kWantedMode = 0;                    // the mission number of wanted mode
inline constexpr int kLevelTableEntries = kCampaignLevels + 1;

inline bool isCampaignLevel(int level) { return level >= 1 && level <= kCampaignLevels; }
inline bool isWantedTarget(int index) { return index >= 0 && index < kWantedTargets; }

// The nearest campaign level and wanted target: unlock counts run past the last mission (a won
// last level still raises them) and a fresh store reads 0.
inline int nearestCampaignLevel(int level) { return std::clamp(level, 1, kCampaignLevels); }
inline int nearestWantedTarget(int index) { return std::clamp(index, 0, kWantedTargets - 1); }

}  // namespace hunter::missions
