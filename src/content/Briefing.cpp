/*
 * Turns a level's animals, quota and table entry into one paragraph of briefing text.
 * campaignObjective sorts the targets into quarry and chargers, gathers the protected animals, and
 * keeps each group as distinct nouns with counts, which the helpers join into phrases. Grazers and
 * dead animals are left out. Sentences are appended in reading order: the hunt, the charge, the
 * protected animals, then bullets and clock.
 */
#include "content/Briefing.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

namespace hunter {
namespace {

// Distinct nouns in the order they first appear, with how many animals each names.
struct NounCount {
  std::string noun;
  int count = 0;
};

// Merges by noun, not by appearance: deer, doe, deer gives one entry with count 3.
void countNoun(std::vector<NounCount>& list, const std::string& appearance) {
  const std::string noun = animalNoun(appearance, false);
  for (NounCount& n : list)
    if (n.noun == noun) {
      ++n.count;
      return;
    }
  list.push_back({noun, 1});
}

std::string plural(const std::string& noun) {
  if (noun == "deer") return noun;
  if (noun == "wolf") return "wolves";
  return noun + "s";
}

// "deer", "deer or boars", "deer, boars or wolves".
std::string alternatives(const std::vector<NounCount>& nouns, bool many) {
  std::string out;
  for (size_t i = 0; i < nouns.size(); ++i) {
    // Three nouns get ", " at i = 1 and " or " at i = 2; a single noun gets no separator.
    if (i > 0) out += i + 1 == nouns.size() ? " or " : ", ";
    out += many ? plural(nouns[i].noun) : nouns[i].noun;
  }
  return out;
}

// "a wolf", "2 bears and a wolf".
std::string tally(const std::vector<NounCount>& nouns) {
  std::string out;
  for (size_t i = 0; i < nouns.size(); ++i) {
    if (i > 0) out += i + 1 == nouns.size() ? " and " : ", ";
    const NounCount& n = nouns[i];
    out += n.count == 1 ? "a " + n.noun : std::to_string(n.count) + " " + plural(n.noun);
  }
  return out;
}

}  // namespace

std::string animalNoun(const std::string& appearance, bool many) {
  const std::string noun = appearance == "doe" ? "deer" : appearance;
  return many ? plural(noun) : noun;
}

std::string campaignObjective(const LevelContent& level, int quota, const LevelEntry& entry) {
  std::vector<NounCount> quarry, chargers, protectedOnes;
  bool runners = false;
  for (const AnimalData& a : level.animals) {
    if (a.kind == AnimalKind::Protected) countNoun(protectedOnes, a.appearance);
    if (a.kind != AnimalKind::Target) continue;
    if (a.role == AnimalRole::Attacker) {
      countNoun(chargers, a.appearance);
    } else {
      countNoun(quarry, a.appearance);
      // One runner among the targets is enough; cowards and idle targets do not set it.
      runners |= a.role == AnimalRole::Runner;
    }
  }
  // With 2 deer, 1 wolf charging and a quota of 3, 3 > 2 adds "and chargers" below.
  int quarryCount = 0;
  for (const NounCount& n : quarry) quarryCount += n.count;
  std::string text = "Hunt " + std::to_string(quota) + " ";
  // A level of chargers only: they are the quarry.
  text += alternatives(quarry.empty() ? chargers : quarry, quota != 1);
  // Chargers count towards the quota too; say so where the quota needs them.
  if (!quarry.empty() && !chargers.empty() && quota > quarryCount) text += " and chargers";
  if (runners) text += ", and let none escape";
  text += ".";
  if (!chargers.empty() && !quarry.empty()) {
    int count = 0;
    for (const NounCount& n : chargers) count += n.count;
    std::string sentence = tally(chargers) + (count == 1 ? " charges" : " charge") + " at the first shot: stop " +
                           (count == 1 ? "it before it reaches" : "them before they reach") + " the stand.";
    // The sentence starts with "a" or a digit, and toupper leaves a digit as it is.
    sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    text += " " + sentence;
  }
  if (!protectedOnes.empty()) text += " Leave the " + alternatives(protectedOnes, true) + " alone.";
  // Rounded before the split, so 169.6 becomes 170 and reads 2:50, and the seconds never show as
  // 60.
  const int seconds = static_cast<int>(std::lround(entry.timeLimit));
  char clock[32];
  std::snprintf(clock, sizeof clock, "%d:%02d", seconds / 60, seconds % 60);
  text += " " + std::to_string(entry.bullets) + (entry.bullets == 1 ? " bullet, " : " bullets, ") + clock +
          " on the clock.";
  return text;
}

}  // namespace hunter
