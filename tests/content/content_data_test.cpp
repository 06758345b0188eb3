// The valley's content file: the shipped one loads and is sane; faults are named precisely.
#include <gtest/gtest.h>

#include "content/ContentData.h"
#include "content/DataFile.h"
#include "state/MissionNumbers.h"
#include "fixtures/TempDir.h"

namespace hunter {
namespace {

// Loads the shipped content.json and checks its counts, the position of its animals and that each
// level has a target. The second test assembles a complete small file as text, spoils one part of
// it per case, and expects loadGameContent to throw a DataFileError that names the file, the
// faulty entry and what was wanted. The cases write to the same path in turn, so each one replaces
// the file of the case before.
TEST(ContentData, ShippedContentHasEveryLevelAndWantedTarget) {
  GameContent c = loadGameContent(std::filesystem::path(HUNTER_SOURCE_ASSETS) / "content.json");
  // An empty list would let the loop below pass without checking anything, so a wrong count ends
  // the test here.
  ASSERT_EQ(c.levels.size(), static_cast<size_t>(missions::kCampaignLevels));
  EXPECT_EQ(c.wanted.size(), static_cast<size_t>(missions::kWantedTargets));
  for (const LevelContent& l : c.levels) {
    SCOPED_TRACE("level " + std::to_string(l.index));
    int targets = 0;
    for (const AnimalData& a : l.animals) {
      targets += a.kind == AnimalKind::Target;
      // An animal's place is given relative to its level's stand, so it is turned into world
      // coordinates before the bounds are checked. The y of the result holds the world's z.
      Vec2 at = c.worldXZ(l.stand, a.at);
      EXPECT_LE(std::abs(at.x), 120.0f);
      EXPECT_LE(std::abs(at.y), 120.0f);
    }
    EXPECT_GE(targets, 1);
  }
}

TEST(ContentData, FaultsNameTheEntryAndWhatWasExpected) {
  // The file has this one stand, so 0 is the only index in range; that is why the last case
  // expects "from 0 to 0".
  const std::string stand = R"({"name":"S","x":0,"z":0,"facing":0})";
  auto level = [](int i, const std::string& animal) {
    return R"({"index":)" + std::to_string(i) + R"(,"stand":0,"limits":{"left":10,"right":10,"up":5,"down":5},"animals":[)" +
           animal + "]}";
  };
  // A valid fleeing target. The "runner without escape" case is the same animal with only the
  // escape point removed.
  const std::string deer =
      R"({"kind":"target","role":"runner","bearing":0,"distance":40,"patrol":5,"male":true,"appearance":"deer","escape":{"bearing":10,"distance":90}})";
  auto target = [](int k) {
    return R"({"index":)" + std::to_string(k) +
           R"(,"name":"W","appearance":"boar","stand":0,"start":{"bearing":0,"distance":40},"route":[{"bearing":0,"distance":40}],"limits":{"left":10,"right":10,"up":5,"down":5},"escape":{"bearing":0,"distance":90}})";
  };
  // Only level 5 can be replaced, and it is reported as levels[4] because the array starts at 0.
  // An empty string keeps the valid deer there. The default counts are the full ones, so a spoiled
  // level is not hidden behind a wrong count.
  auto file = [&](const std::string& fifth, int levels = missions::kCampaignLevels,
                  int wanted = missions::kWantedTargets) {
    std::string s = R"({"stands":[)" + stand + R"(],"levels":[)";
    for (int i = 1; i <= levels; ++i) s += (i > 1 ? "," : "") + (i == 5 && !fifth.empty() ? fifth : level(i, deer));
    s += R"(],"wanted":[)";
    for (int k = 0; k < wanted; ++k) s += (k > 0 ? "," : "") + target(k);
    return s + "]}";
  };
  // The fragments may stand anywhere in the message and in any order. The last case has no animals
  // either, so it also requires the bad stand to be named in spite of the missing target.
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> fragments;
  } cases[] = {
      {"one level short", file("", missions::kCampaignLevels - 1),
       {std::to_string(missions::kCampaignLevels) + " campaign levels", "got " + std::to_string(missions::kCampaignLevels - 1)}},
      {"one wanted target short", file("", missions::kCampaignLevels, missions::kWantedTargets - 1),
       {std::to_string(missions::kWantedTargets) + " wanted targets", "got " + std::to_string(missions::kWantedTargets - 1)}},
      {"no wanted targets", file("", missions::kCampaignLevels, 0), {"'wanted'", "got 0"}},
      {"unknown kind", file(level(5, R"({"kind":"dragon","role":"runner","bearing":0,"distance":40,"patrol":5,"male":true,"appearance":"deer"})")),
       {"levels[4].animals[0]", "'kind'", "\"dragon\""}},
      {"unknown look", file(level(5, R"({"kind":"target","role":"idle","bearing":0,"distance":40,"patrol":0,"male":true,"appearance":"unicorn"})")),
       {"'appearance'", "\"boar\""}},
      {"runner without escape", file(level(5, R"({"kind":"target","role":"runner","bearing":0,"distance":40,"patrol":5,"male":true,"appearance":"deer"})")),
       {"'escape'", "fleeing target"}},
      {"no target", file(level(5, R"({"kind":"grazer","role":"scenery","bearing":0,"distance":40,"patrol":0,"male":true,"appearance":"doe"})")),
       {"levels[4]", "at least one target"}},
      {"stand out of range", file(R"({"index":5,"stand":3,"limits":{"left":10,"right":10,"up":5,"down":5},"animals":[]})"),
       {"levels[4]", "'stand'", "from 0 to 0"}},
  };
  testing::TempDir dir("hunter-content");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::writeFile(dir.path() / "content.json", c.content);
    try {
      loadGameContent(dir.path() / "content.json");
      // Reached only if the load succeeded; without it a fault that goes unnoticed would pass. An
      // exception of another type is not caught below and fails the test too.
      ADD_FAILURE() << "no error raised";
    } catch (const DataFileError& e) {
      std::string err = e.what();
      EXPECT_NE(err.find("content.json"), std::string::npos) << err;
      for (const auto& f : c.fragments) EXPECT_NE(err.find(f), std::string::npos) << err;
    }
  }
}

}  // namespace
}  // namespace hunter
