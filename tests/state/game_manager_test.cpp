/*
 * Checks that saved progress goes through the engine's key-value store while per-run state lives
 * in one process-wide GameManager. Tests seed or read the store directly by key and compare that
 * with what the accessors report, so the key strings are part of what is being tested. The fixture
 * supplies a new Engine for each test and resets the shared instance, since values left in its
 * fields would otherwise leak from one test to the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "platform/engine.h"
#include "state/GameManager.h"
#include "state/keys.h"

namespace hunter {
namespace {

class GameManagerTest : public ::testing::Test {
 protected:
  // Runs after the members below are constructed, so the engine already exists and gm is already
  // bound when the reset happens; the reset must therefore leave the instance at the same address.
  void SetUp() override { GameManager::resetForNewProcess(); }
  Engine engine;
  GameManager& gm = GameManager::Instance();
};

TEST_F(GameManagerTest, FreshInstallReadsZeroEverywhere) {
  EXPECT_EQ(gm.GetCoins(), 0);
  EXPECT_EQ(gm.GetLevelUnlock(), 0);
  EXPECT_EQ(gm.GetWantedLevelUnlock(), 0);
  EXPECT_EQ(gm.GetWantedLevelCurrent(), 0);
  EXPECT_EQ(gm.CurrentLevelNumber, 0);
  EXPECT_FALSE(gm.Wanted);
  EXPECT_FALSE(gm.GAMESTOPED);
}

TEST_F(GameManagerTest, UnlockSettersCountUpFromAbsent) {
  gm.SetLevelUnlock();
  EXPECT_EQ(engine.store().getInt("LevelUnlock"), 1);
  gm.SetLevelUnlock();
  EXPECT_EQ(gm.GetLevelUnlock(), 2);
  gm.SetWantedLevelUnlock();
  gm.SetWantedLevelCurrent();
  gm.SetWantedLevelCurrent();
  EXPECT_EQ(engine.store().getInt("WantedLevelUnlock"), 1);
  EXPECT_EQ(engine.store().getInt("WantedLevelCurrent"), 2);
}

// SetCoins takes a delta, not a new balance: 100 + 250 = 350, then 350 - 40 = 310, then 310 - 1000
// = -690. No game-level bound applies here; only the int limits stop a value, as the last test
// shows.
TEST_F(GameManagerTest, SetCoinsAddsAndNothingIsClamped) {
  engine.store().setInt("Coins", 100);
  gm.SetCoins(250);
  EXPECT_EQ(gm.GetCoins(), 350);
  gm.SetCoins(-40);
  EXPECT_EQ(engine.store().getInt("Coins"), 310);
  gm.SetCoins(-1000);
  EXPECT_EQ(gm.GetCoins(), -690);  // a negative balance is stored unchanged
  engine.store().setInt("LevelUnlock", 99);
  gm.SetLevelUnlock();
  EXPECT_EQ(gm.GetLevelUnlock(), 100);  // past the last level: stored as is
}

TEST_F(GameManagerTest, AccessorsKeepNoCopyOfTheStore) {
  EXPECT_EQ(gm.GetCoins(), 0);
  engine.store().setInt("Coins", 77);  // written behind the accessor's back
  EXPECT_EQ(gm.GetCoins(), 77);
  engine.store().setInt("coins", 5);  // keys are case-sensitive
  EXPECT_EQ(gm.GetCoins(), 77);
}

TEST_F(GameManagerTest, KillSumCountsEveryKindButResultLabelUsesTwo) {
  gm.DeerDied = 1;
  gm.TotalDeerToKillByHeadShot = 2;
  gm.HeartShotDied = 1;
  gm.LungShotDied = 1;
  gm.BrainShotDied = 1;
  EXPECT_EQ(gm.killSum(), 6);
  EXPECT_EQ(gm.DeerDied + gm.TotalDeerToKillByHeadShot, 3);
}

TEST_F(GameManagerTest, OneInstanceForTheProcessAcrossEngines) {
  gm.CurrentLevelNumber = 7;
  {
    // A second Engine lives and dies inside this scope while the fixture's engine still exists;
    // neither the field nor the instance address may change.
    Engine other;
    EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, 7);
    EXPECT_EQ(&GameManager::Instance(), &gm);
  }
}

TEST(Keys, IndexedKeysHaveNoSeparator) {
  EXPECT_EQ(keys::indexed(keys::Weapons, 3), "Weapons3");
  EXPECT_EQ(keys::indexed(keys::Car, 10), "Car10");
}

TEST_F(GameManagerTest, SavedValuesAtTheLimitsHoldThereInsteadOfWrapping) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  const struct {
    const char* label;
    const char* key;
    int saved;
    std::function<void()> change;
    int expected;
  } cases[] = {
      {"a win's reward near the top", "Coins", kMax - 10, [&] { gm.SetCoins(150); }, kMax},
      {"a rewarded video at the top", "Coins", kMax, [&] { gm.SetCoins(100); }, kMax},
      {"spending near the bottom", "Coins", kMin + 5, [&] { gm.SetCoins(-40); }, kMin},
      {"an ordinary reward", "Coins", 100, [&] { gm.SetCoins(250); }, 350},
      {"unlocking past the top", "LevelUnlock", kMax, [&] { gm.SetLevelUnlock(); }, kMax},
      {"a wanted unlock past the top", "WantedLevelUnlock", kMax, [&] { gm.SetWantedLevelUnlock(); }, kMax},
      {"the wanted counter past the top", "WantedLevelCurrent", kMax, [&] { gm.SetWantedLevelCurrent(); }, kMax},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Rows share one store and several reuse "Coins", so each seeds its own key before the change
    // runs.
    engine.store().setInt(c.key, c.saved);
    c.change();
    EXPECT_EQ(engine.store().getInt(c.key), c.expected);
  }
}

}  // namespace
}  // namespace hunter
