// Campaign objectives are written from the level's animals: every shipped level's briefing
// names exactly the animals it holds, its quota and its budget.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "content/Briefing.h"
#include "content/GameData.h"
#include "mission/gameHandler.h"

namespace hunter {
namespace {

// Checks objective texts in two ways. The stored objectives of levels 1 to 30 are compared with
// the animals, quota and bullets in the loaded data, and campaignObjective is run on small
// hand-made levels whose exact sentence is known. The first test cuts a text into a set of
// lower-case words with wordsOf, so nouns are compared as whole words whatever the case or
// punctuation. A word is stored only when a character that is not a letter or digit follows it, so
// the space added to the text is what saves the last one.
std::set<std::string> wordsOf(const std::string& text) {
  std::set<std::string> words;
  std::string w;
  for (char c : text + " ") {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      w += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!w.empty()) {
      words.insert(w);
      w.clear();
    }
  }
  return words;
}

TEST(Briefing, EveryCampaignLevelNamesItsOwnAnimalsQuotaAndBudget) {
  auto data = loadGameData(HUNTER_SOURCE_ASSETS);
  const std::set<std::string> species = {"deer", "doe", "boar", "bear", "wolf", "cow"};
  for (int level = 1; level <= 30; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    // The level table is indexed by the level number itself, while the content list starts at
    // level 1: level 1 reads table entry 1 and content entry 0.
    const LevelEntry& entry = data->levels.levels[static_cast<size_t>(level)];
    const LevelContent& content = data->content.levels[static_cast<size_t>(level - 1)];
    const std::string& text = entry.objective;
    SCOPED_TRACE(text);
    // Searching backwards from position 0 can match only at the very start. The space after the
    // number keeps a quota of 1 from matching "Hunt 12".
    EXPECT_EQ(text.rfind("Hunt " + std::to_string(gameHandler::quotaForLevel(level)) + " ", 0), 0u);
    EXPECT_NE(text.find(std::to_string(entry.bullets) + " bullet"), std::string::npos);
    std::set<std::string> inLevel;  // nouns of the animals that matter to the mission
    // Grazers are left out, so a text naming a species that is present only as scenery fails. Both
    // noun forms go in because the text may use either.
    for (const AnimalData& a : content.animals)
      if (a.kind == AnimalKind::Target || a.kind == AnimalKind::Protected) {
        inLevel.insert(animalNoun(a.appearance, false));
        inLevel.insert(animalNoun(a.appearance, true));
      }
    int quarry = 0;  // targets that do not charge
    for (const AnimalData& a : content.animals) quarry += a.kind == AnimalKind::Target && a.role != AnimalRole::Attacker;
    // With 2 animals that do not charge and a quota of 3, a charger has to be shot as well, and
    // the text must say so.
    if (gameHandler::quotaForLevel(level) > quarry) {
      EXPECT_NE(text.find(" and chargers"), std::string::npos);
    }
    const std::set<std::string> words = wordsOf(text);
    for (const std::string& s : species)
      for (const std::string& noun : {animalNoun(s, false), animalNoun(s, true)})
        if (words.count(noun)) {
          EXPECT_TRUE(inLevel.count(noun)) << "names '" << noun << "', which the level does not hold";
        }
    // The reverse direction: each target or protected animal must be named, in the singular or the
    // plural.
    for (const AnimalData& a : content.animals)
      if (a.kind == AnimalKind::Target || a.kind == AnimalKind::Protected) {
        EXPECT_TRUE(words.count(animalNoun(a.appearance, false)) || words.count(animalNoun(a.appearance, true)))
            << "does not name the level's " << a.appearance;
      }
  }
}

TEST(Briefing, TextFollowsTheLevelsRolesAndCounts) {
  auto animal = [](AnimalKind kind, AnimalRole role, const char* look) {
    AnimalData a;
    a.kind = kind;
    a.role = role;
    a.appearance = look;
    return a;
  };
  LevelEntry entry;
  entry.bullets = 4;
  entry.timeLimit = 170;
  LevelContent level;
  level.animals = {animal(AnimalKind::Target, AnimalRole::Runner, "boar"),
                   animal(AnimalKind::Target, AnimalRole::Runner, "boar"),
                   animal(AnimalKind::Target, AnimalRole::Attacker, "wolf"),
                   animal(AnimalKind::Protected, AnimalRole::Runner, "cow"),
                   animal(AnimalKind::Grazer, AnimalRole::Scenery, "deer")};
  // The quota of 2 is met by the two boars, whose runner role brings in "let none escape". The
  // single cow still reads as "cows", the grazing deer is not mentioned, and 170 seconds become
  // 2:50.
  EXPECT_EQ(campaignObjective(level, 2, entry),
            "Hunt 2 boars, and let none escape. A wolf charges at the first shot: stop it before it reaches the "
            "stand. Leave the cows alone. 4 bullets, 2:50 on the clock.");

  // A doe is a deer; cowards do not escape; two kinds of charger are counted apart.
  level.animals = {animal(AnimalKind::Target, AnimalRole::Coward, "doe"),
                   animal(AnimalKind::Target, AnimalRole::Coward, "deer"),
                   animal(AnimalKind::Target, AnimalRole::Attacker, "bear"),
                   animal(AnimalKind::Target, AnimalRole::Attacker, "bear"),
                   animal(AnimalKind::Target, AnimalRole::Attacker, "wolf")};
  entry.bullets = 1;
  // 59.6 seconds must read 1:00: rounding comes before the split into minutes, as cutting the
  // fraction off would give 0:59.
  entry.timeLimit = 59.6f;
  EXPECT_EQ(campaignObjective(level, 1, entry),
            "Hunt 1 deer. 2 bears and a wolf charge at the first shot: stop them before they reach the stand. "
            "1 bullet, 1:00 on the clock.");
  // A quota beyond the quarry needs the chargers too.
  EXPECT_EQ(campaignObjective(level, 4, entry).rfind("Hunt 4 deer and chargers.", 0), 0u);
}

}  // namespace
}  // namespace hunter
