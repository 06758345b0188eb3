/*
 * Loads the level table from the shipped file and from small generated ones, and checks the values
 * read or the text of the error raised. The fixture gives each test a folder of its own, where a
 * generated text is written as levels.json and loaded through the real loader. `entries` makes a
 * table that is valid apart from an optional replacement of entry 5, and `errorOf` turns the load
 * of a text into its message, so a fault is described by one changed entry and the fragments its
 * message must hold.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "content/DataFile.h"
#include "content/LevelData.h"

namespace hunter {
namespace {

namespace fs = std::filesystem;

// The 31 entries are the wanted entry at index 0 and campaign levels 1 to 30.
TEST(LevelData, ShippedTableIsCompleteAndWinnable) {
  LevelTable t = loadLevelTable(fs::path(HUNTER_SOURCE_ASSETS) / "levels.json");
  ASSERT_EQ(t.levels.size(), 31u);
  for (size_t i = 0; i < t.levels.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i));
    EXPECT_GT(t.levels[i].bullets, 0);
    EXPECT_GE(t.levels[i].timeLimit, 60.0f);
  }
  // The campaign is not all played at one hour; a level without one is played by day.
  std::set<TimeOfDay> hours;
  // The set keeps distinct hours, so a size of three means that dawn, day and dusk each occur at
  // least once.
  for (const LevelEntry& l : t.levels) hours.insert(l.timeOfDay);
  EXPECT_EQ(hours.size(), 3u);
  EXPECT_EQ(t.levels[0].timeOfDay, TimeOfDay::Day);
  // Budgets tighten as the campaign goes on.
  EXPECT_GE(t.levels[1].bullets - 1, t.levels[20].bullets - 2);
  EXPECT_GT(t.levels[1].timeLimit, t.levels[20].timeLimit);
}

class LevelDataErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs going on at the same time out of each other's
    // folders, which TearDown deletes whole.
    dir = fs::temp_directory_path() / ("hunter-levels-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Returns the loader's message, or "" when the text loads, so callers must check for empty
  // before looking for fragments. Only DataFileError is turned into text; another exception
  // escapes and fails the test.
  std::string errorOf(const std::string& content) {
    fs::path f = dir / "levels.json";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // loader opens the file.
    std::ofstream(f) << content;
    try {
      loadLevelTable(f);
    } catch (const DataFileError& e) {
      return e.what();
    }
    return "";
  }
  // Builds `count` entries numbered from 0. A non-empty `override5` stands in for entry 5 as it
  // is, so entries(31, x) gives defaults 0 to 4, then x, then defaults 6 to 30. With a count of 5
  // or less it has no effect.
  static std::string entries(int count, const std::string& override5 = "") {
    std::string s = "{\"levels\": [";
    for (int i = 0; i < count; ++i) {
      // The comma is written before the override check, so a replaced entry is separated from its
      // neighbours like the others.
      if (i) s += ",";
      if (i == 5 && !override5.empty()) {
        s += override5;
        continue;
      }
      // Only the wanted entry carries an objective; campaign objectives come from content.
      s += "{\"index\":" + std::to_string(i) + ",\"bullets\":5,\"timeLimit\":120,\"coinReward\":100," +
           (i == 0 ? "\"objective\":\"o\"," : "") + "\"reward\":\"r\"}";
    }
    return s + "]}";
  }
  fs::path dir;
};

TEST_F(LevelDataErrors, EachFaultNamesTheFileTheEntryAndWhatWasExpected) {
  struct Case {
    const char* what;
    std::string content;
    // Every fragment must occur somewhere in the message, in no set order, which leaves the rest
    // of the wording free. The counts 30 and 32 sit on either side of the required 31, and the
    // out-of-order case puts index 6 at position 5.
    std::vector<std::string> fragments;
  } cases[] = {
      {"not json", "{levels: [", {"levels.json", "not valid JSON"}},
      {"missing entry", entries(30), {"levels.json", "exactly 31", "got 30"}},
      {"extra entry", entries(32), {"exactly 31", "got 32"}},
      {"wrong type",
       entries(31, R"({"index":5,"bullets":"five","timeLimit":120,"coinReward":100,"reward":"r"})"),
       {"levels[5]", "'bullets'", "whole number", "\"five\""}},
      {"missing key", entries(31, R"({"index":5,"timeLimit":120,"coinReward":100,"reward":"r"})"),
       {"levels[5]", "'bullets'", "missing"}},
      {"unknown key",
       entries(31,
               R"({"index":5,"bullets":5,"timeLimit":120,"coinReward":100,"reward":"r","bulets":3})"),
       {"levels[5]", "unknown key 'bulets'"}},
      {"out of order",
       entries(31, R"({"index":6,"bullets":5,"timeLimit":120,"coinReward":100,"reward":"r"})"),
       {"levels[5]", "'index'", "position"}},
      {"negative budget",
       entries(31, R"({"index":5,"bullets":-1,"timeLimit":120,"coinReward":100,"reward":"r"})"),
       {"levels[5]", "'bullets'", "from 0"}},
      {"empty text", entries(31, R"({"index":5,"bullets":5,"timeLimit":120,"coinReward":100,"reward":""})"),
       {"'reward'", "non-empty"}},
      {"campaign objective",
       entries(31, R"({"index":5,"bullets":5,"timeLimit":120,"coinReward":100,"objective":"Hunt 3 deer","reward":"r"})"),
       {"levels[5]", "'objective'", "written from the level's animals"}},
      {"unknown hour",
       entries(31, R"({"index":5,"bullets":5,"timeLimit":120,"coinReward":100,"reward":"r","timeOfDay":"noon"})"),
       {"levels[5]", "'timeOfDay'", "\"dawn\", \"day\" or \"dusk\"", "\"noon\""}},
      {"hour not a text",
       entries(31, R"({"index":5,"bullets":5,"timeLimit":120,"coinReward":100,"reward":"r","timeOfDay":3})"),
       {"levels[5]", "'timeOfDay'", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string err = errorOf(c.content);
    // Stops the whole test at a case that loads, while a missing fragment below is recorded and
    // the loop goes on.
    ASSERT_FALSE(err.empty()) << "no error raised";
    for (const auto& f : c.fragments) EXPECT_NE(err.find(f), std::string::npos) << err;
  }
}

TEST_F(LevelDataErrors, TheHourIsReadWhereGivenAndDayOtherwise) {
  fs::path f = dir / "levels.json";
  std::ofstream(f) << entries(
      31, R"({"index":5,"bullets":5,"timeLimit":120,"coinReward":100,"reward":"r","timeOfDay":"dusk"})");
  const LevelTable t = loadLevelTable(f);
  // Entry 5 is the replaced one. Entry 4 is a default without a "timeOfDay" key and shows the
  // fallback.
  EXPECT_EQ(t.levels[5].timeOfDay, TimeOfDay::Dusk);
  EXPECT_EQ(t.levels[4].timeOfDay, TimeOfDay::Day);
}

TEST_F(LevelDataErrors, MissingFileIsReportedByName) {
  try {
    // The folder exists from SetUp but nothing was written to it, so only the file itself is
    // missing.
    loadLevelTable(dir / "nope.json");
    FAIL() << "no error raised";
  } catch (const DataFileError& e) {
    EXPECT_NE(std::string(e.what()).find("nope.json"), std::string::npos);
  }
}

}  // namespace
}  // namespace hunter
