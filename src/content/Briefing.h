#pragma once
// The objective text of a campaign level, written from what the level puts in the valley (the
// quarry's species, the chargers, the protected animals), its kill quota and its table entry, so
// the briefing cannot name an animal the level does not have or a number it does not ask for.
#include <string>

#include "content/ContentData.h"
#include "content/LevelData.h"

namespace hunter {

// For example "Hunt 2 boars, and let none escape. A wolf charges at the first shot: stop it
// before it reaches the stand. Leave the cows alone. 4 bullets, 2:50 on the clock."
std::string campaignObjective(const LevelContent& level, int quota, const LevelEntry& entry);

// The noun a briefing uses for an appearance ("doe" is a deer), singular or plural.
std::string animalNoun(const std::string& appearance, bool plural);

}  // namespace hunter
