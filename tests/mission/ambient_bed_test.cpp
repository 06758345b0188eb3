// The valley's ambient bed fades down through the scope, stops on pause and rises again after;
// a charging animal's gallop plays only while it charges, louder when near.
#include <gtest/gtest.h>

#include "animals/ChargeSound.h"
#include "animals/Patrol.h"
#include "mission/AmbientBed.h"
#include "mission/PlayScreenController.h"
#include "platform/engine.h"

namespace hunter {
namespace {

struct BedFixture : ::testing::Test {
  Engine engine;
  AudioSource* source = nullptr;
  AmbientBed* bed = nullptr;
  void SetUp() override {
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
  void seconds(double s) {
    for (int i = 0; i < static_cast<int>(s / 0.05); ++i) engine.step(0.05);
  }
};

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
  bed->Screen = &psc;
  seconds(0.2);
  psc.BulletCamActive = true;
  engine.time().setTimeScale(0);
  seconds(0.2);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FALSE(bed->paused());
}

TEST(ChargeSoundTest, PlaysWhileChargingOnlyAndFadesWithDistance) {
  Engine engine;
  GameObject& animal = engine.createObject("Bear");
  auto& source = animal.addComponent<AudioSource>();
  source.playOnAwake = false;
  source.clip = AudioClip::tone("gallop", 80, 1.0f);
  auto& patrol = animal.addComponent<Patrol>();
  patrol.Attacker = true;
  auto& sound = animal.addComponent<ChargeSound>();
  engine.step(0.05);
  EXPECT_FALSE(source.isPlaying()) << "standing still";
  patrol.isOnRun = true;
  engine.step(0.05);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_TRUE(source.loop);
  patrol.Dead = true;
  engine.step(0.05);
  EXPECT_FALSE(source.isPlaying());

  EXPECT_FLOAT_EQ(sound.loudnessAt(0), sound.Volume);
  EXPECT_GT(sound.loudnessAt(20), sound.loudnessAt(60));
  EXPECT_EQ(sound.loudnessAt(sound.HearingDistance + 1), 0.0f);
  EXPECT_EQ(sound.loudnessAt(std::nanf("")), 0.0f);
}

}  // namespace
}  // namespace hunter
