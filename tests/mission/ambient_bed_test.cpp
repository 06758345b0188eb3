// The valley's ambient bed fades down through the scope, stops on pause and rises again after;
// a charging animal's gallop plays only while it charges, louder when near.
#include <gtest/gtest.h>

#include "animals/ChargeSound.h"
#include "animals/Patrol.h"
#include "mission/AmbientBed.h"
#include "mission/PlayScreenController.h"
#include "platform/engine.h"
#include "state/GameManager.h"

namespace hunter {
namespace {

// Checks two looping sounds against the game state that governs them. For the ambient bed, the
// tests switch the scope flag, time scale and bullet camera, step the engine, and read the
// source's volume and playing state. For the charge sound, a table of states sets the GameManager
// and Patrol flags around one attacking animal. Scope flag and GameManager are shared between
// tests, so they are reset around each use.
struct BedFixture : ::testing::Test {
  Engine engine;
  AudioSource* source = nullptr;
  AmbientBed* bed = nullptr;
  void SetUp() override {
    // zoom is a static member and would carry over from another test. It is cleared here and again
    // in TearDown, so a failed test cannot leave the scope up.
    PlayScreenController::zoom = false;
    GameObject& o = engine.createObject("Ambient bed");
    source = &o.addComponent<AudioSource>();
    source->playOnAwake = false;
    source->clip = AudioClip::tone("wind", 200, 2.0f);
    bed = &o.addComponent<AmbientBed>();
    bed->Source = source;
    bed->FadeSeconds = 0.5f;
  }
  void TearDown() override { PlayScreenController::zoom = false; }
  // Runs in fixed steps of 0.05 s, so 1.0 gives 20 steps. The cast drops any remainder, so
  // durations should be multiples of 0.05.
  void seconds(double s) {
    for (int i = 0; i < static_cast<int>(s / 0.05); ++i) engine.step(0.05);
  }
};

// The fade takes 0.5 s. After 0.1 s the volume is still on its way up, and a further second is
// well past the end, so exact levels can be compared. After the pause it climbs again instead of
// returning at full.
TEST_F(BedFixture, RisesInTheOpenFadesInTheScopeAndStopsOnPause) {
  seconds(0.1);
  ASSERT_TRUE(source->isPlaying());
  EXPECT_LT(source->volume, bed->Volume) << "rises from silence, not at full at once";
  EXPECT_TRUE(source->loop);
  seconds(1.0);
  EXPECT_FLOAT_EQ(source->volume, bed->Volume);

  PlayScreenController::zoom = true;
  seconds(1.0);
  EXPECT_FLOAT_EQ(source->volume, bed->ScopeVolume);
  EXPECT_TRUE(source->isPlaying());

  engine.time().setTimeScale(0);  // the pause menu
  seconds(0.1);
  EXPECT_FALSE(source->isPlaying());
  engine.time().setTimeScale(1);
  PlayScreenController::zoom = false;
  seconds(0.1);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_LT(source->volume, bed->Volume);
}

TEST_F(BedFixture, KeepsPlayingThroughTheBulletCamerasFrozenWorld) {
  GameObject& screen = engine.createObject("PlayScreen");
  auto& psc = screen.addComponent<PlayScreenController>();
  // A time scale of 0 also means the pause menu. The bed tells the two apart through this screen's
  // BulletCamActive, so without the link the frozen world would count as a pause.
  bed->Screen = &psc;
  seconds(0.2);
  psc.BulletCamActive = true;
  engine.time().setTimeScale(0);
  seconds(0.2);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FALSE(bed->paused());
}

// What the attacker is doing, and whether its gallop is heard.
struct ChargeCase {
  const char* name;
  bool alarmed;  // the first shot has been fired
  bool dead;
  bool decided;  // the mission is over (the animals stand)
  bool frozen;   // time scale 0: paused or the bullet camera
  bool heard;
};

class ChargeSoundTest : public ::testing::TestWithParam<ChargeCase> {};

TEST_P(ChargeSoundTest, PlaysWhileTheAttackerChargesOnly) {
  const ChargeCase& c = GetParam();
  GameManager::resetForNewProcess();
  Engine engine;
  GameObject& animal = engine.createObject("Bear");
  auto& source = animal.addComponent<AudioSource>();
  source.playOnAwake = false;
  source.clip = AudioClip::tone("gallop", 80, 1.0f);
  auto& patrol = animal.addComponent<Patrol>();
  patrol.Attacker = true;
  animal.addComponent<ChargeSound>();
  // A frame before the shot sets the baseline of silence, so a sound heard later was started by
  // the state applied below.
  engine.step(0.05);
  EXPECT_FALSE(source.isPlaying()) << "not before the shot";
  GameManager& gm = GameManager::Instance();
  gm.IsFired = c.alarmed;
  patrol.Dead = c.dead;
  gm.GAMESTOPED = c.decided;
  if (c.frozen) engine.time().setTimeScale(0);
  engine.step(0.05);
  EXPECT_EQ(source.isPlaying(), c.heard);
  if (c.heard) {
    EXPECT_TRUE(source.loop);
  }
  // Clears the fired and stopped flags, which would otherwise still be set for the next test in
  // the process.
  GameManager::resetForNewProcess();
}

// Only the first row is heard. Each of the others differs from it in one flag, so a failing row
// names the condition that was not respected.
INSTANTIATE_TEST_SUITE_P(
    States, ChargeSoundTest,
    ::testing::Values(ChargeCase{"Charging", true, false, false, false, true},
                      ChargeCase{"NotAlarmed", false, false, false, false, false},
                      ChargeCase{"Dead", true, true, false, false, false},
                      ChargeCase{"MissionDecided", true, false, true, false, false},
                      ChargeCase{"WorldFrozen", true, false, false, true, false}),
    [](const ::testing::TestParamInfo<ChargeCase>& i) { return std::string(i.param.name); });

// Full volume at distance 0, falling with distance, and exactly 0 past HearingDistance. A NaN
// distance must give 0 too: comparisons with NaN are false, so it can slip through a plain range
// check.
TEST(ChargeSoundLoudness, FadesWithDistance) {
  Engine engine;
  auto& sound = engine.createObject("Bear").addComponent<ChargeSound>();
  EXPECT_FLOAT_EQ(sound.loudnessAt(0), sound.Volume);
  EXPECT_GT(sound.loudnessAt(20), sound.loudnessAt(60));
  EXPECT_EQ(sound.loudnessAt(sound.HearingDistance + 1), 0.0f);
  EXPECT_EQ(sound.loudnessAt(std::nanf("")), 0.0f);
}

}  // namespace
}  // namespace hunter
