// The one accessor for mission numbers: which entries of the two data files a number reaches.
#include <gtest/gtest.h>

#include <string>

#include "content/GameData.h"
#include "fixtures/GameDataFixture.h"

namespace hunter {
namespace {

// Checks how a level number and a wanted number together select entries of the loaded data. A
// level from 1 up picks a campaign level and ignores the wanted number, while level 0 picks a
// wanted target. For numbers outside the range mission returns nothing, whereas nearestMission
// moves them to the closest valid ones. Entries are compared by address, so the results must point
// into the loaded data and not at copies.
const GameData& data() { return *testing::sourceGameData(); }

// When exists is false the test stops before reading the three indices, so their values do not
// matter in those cases.
struct NumberCase {
  std::string name;
  int level, wanted;
  bool exists;
  // Level 7 reaches table entry 7 but campaign entry 6, and the wanted targets all share table
  // entry 0.
  int tableIndex;     // levels.json entry reached
  int campaignIndex;  // content.json levels[] entry, -1 for none
  int wantedIndex;    // content.json wanted[] entry, -1 for none
};

class MissionNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(MissionNumber, ReachesTheEntriesOfBothFiles) {
  const NumberCase& c = GetParam();
  const GameData& d = data();
  auto m = d.mission(c.level, c.wanted);
  ASSERT_EQ(m.has_value(), c.exists);
  if (!m) return;
  EXPECT_EQ(m->table, &d.levels.levels[static_cast<size_t>(c.tableIndex)]);
  EXPECT_EQ(m->campaign, c.campaignIndex < 0 ? nullptr : &d.content.levels[static_cast<size_t>(c.campaignIndex)]);
  EXPECT_EQ(m->target, c.wantedIndex < 0 ? nullptr : &d.content.wanted[static_cast<size_t>(c.wantedIndex)]);
  // An existing mission here has either a campaign level or a target, so the stand is read from
  // whichever is set.
  const int stand = m->campaign ? m->campaign->stand : m->target->stand;
  EXPECT_EQ(m->stand, stand);
}

// Levels count from 1, so the last number equals their count; wanted targets count from 0, so
// theirs is one less.
constexpr int kLast = missions::kCampaignLevels;
constexpr int kLastWanted = missions::kWantedTargets - 1;

INSTANTIATE_TEST_SUITE_P(
    Numbers, MissionNumber,
    ::testing::Values(NumberCase{"FirstLevel", 1, 0, true, 1, 0, -1},
                      NumberCase{"LastLevel", kLast, 0, true, kLast, kLast - 1, -1},
                      NumberCase{"LevelIgnoresWantedIndex", 7, 3, true, 7, 6, -1},
                      NumberCase{"FirstWantedTarget", 0, 0, true, 0, -1, 0},
                      NumberCase{"LastWantedTarget", 0, kLastWanted, true, 0, -1, kLastWanted},
                      NumberCase{"PastLastLevel", kLast + 1, 0, false, 0, -1, -1},
                      NumberCase{"NegativeLevel", -1, 0, false, 0, -1, -1},
                      NumberCase{"PastLastWantedTarget", 0, kLastWanted + 1, false, 0, -1, -1},
                      NumberCase{"NegativeWantedTarget", 0, -1, false, 0, -1, -1}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

TEST(NearestMission, NumbersPastEitherEndReachTheNearestMission) {
  const GameData& d = data();
  struct Case {
    int level, wanted;
    int expectLevel, expectWanted;
  } cases[] = {{kLast + 1, 0, kLast, 0}, {1000, 0, kLast, 0},           {0, kLastWanted + 1, 0, kLastWanted},
               {0, -5, 0, 0},           {-3, 2, 0, 2},                  {12, 0, 12, 0}};
  // Each number is limited by itself: level -3 with wanted 2 becomes level 0 and so reaches wanted
  // target 2, while level 12 is in range and stays as it is.
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ", wanted " + std::to_string(c.wanted));
    MissionData m = d.nearestMission(c.level, c.wanted);
    EXPECT_EQ(m.level, c.expectLevel);
    EXPECT_EQ(m.wanted, c.expectWanted);
    EXPECT_EQ(m.table, &d.levels.levels[static_cast<size_t>(c.expectLevel)]);
  }
}

}  // namespace
}  // namespace hunter
