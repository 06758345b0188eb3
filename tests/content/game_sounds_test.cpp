// The game's synthesised sounds: the same for a seed, bounded, not silent and of the right
// length; every rifle its own report with an echo; the loops join end to start.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "content/GameSounds.h"

namespace hunter {
namespace {

struct SoundCase {
  const char* name;
  std::function<std::shared_ptr<AudioClip>(const GameSounds&)> of;
  float minSeconds, maxSeconds;
  bool loops;
};

class GameSound : public ::testing::TestWithParam<SoundCase> {};

std::string soundName(const ::testing::TestParamInfo<SoundCase>& info) { return info.param.name; }

float rms(const std::vector<float>& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) sum += double(s[i]) * s[i];
  return to > from ? static_cast<float>(std::sqrt(sum / double(to - from))) : 0.0f;
}

TEST_P(GameSound, IsTheSameForASeedBoundedAudibleAndOfItsLength) {
  const SoundCase& c = GetParam();
  const GameSounds a = makeGameSounds(3), b = makeGameSounds(3);
  const auto clip = c.of(a);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->samples(), c.of(b)->samples());
  EXPECT_GE(clip->length(), c.minSeconds);
  EXPECT_LE(clip->length(), c.maxSeconds);
  float peak = 0;
  for (float x : clip->samples()) {
    ASSERT_TRUE(std::isfinite(x));
    peak = std::max(peak, std::fabs(x));
  }
  EXPECT_LE(peak, 1.0f);
  EXPECT_GT(peak, 0.2f) << "too quiet to hear";
  EXPECT_GT(rms(clip->samples(), 0, clip->sampleCount()), 0.01f);
  if (c.loops) {
    // On each side, the last sample leads into the first as smoothly as neighbours inside do.
    const auto& s = clip->samples();
    const auto ch = static_cast<size_t>(clip->channels());
    for (size_t side = 0; side < ch; ++side) {
      float inside = 0;
      for (size_t i = side + ch; i < s.size(); i += ch) inside = std::max(inside, std::fabs(s[i] - s[i - ch]));
      EXPECT_LE(std::fabs(s[side] - s[s.size() - ch + side]), inside) << "side " << side;
    }
  }
}

// The valley's bed is wide: two sides as loud as each other, but not the same signal (a mono
// bed copied to both would measure a correlation of 1).
TEST(AmbientBedSound, IsStereoWithSidesOfTheirOwn) {
  const auto clip = makeGameSounds(3).ambient;
  ASSERT_EQ(clip->channels(), 2);
  const auto& s = clip->samples();
  double ll = 0, rr = 0, lr = 0;
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    ll += double(s[i]) * s[i];
    rr += double(s[i + 1]) * s[i + 1];
    lr += double(s[i]) * s[i + 1];
  }
  ASSERT_GT(ll, 0);
  ASSERT_GT(rr, 0);
  EXPECT_NEAR(10 * std::log10(ll / rr), 0.0, 1.5) << "one side louder by that many dB";
  EXPECT_LT(std::fabs(lr / std::sqrt(ll * rr)), 0.8) << "the sides are nearly the same signal";
}

INSTANTIATE_TEST_SUITE_P(
    Every, GameSound,
    ::testing::Values(SoundCase{"shot", [](const GameSounds& s) { return s.shot; }, 1.5f, 3.5f, false},
                      SoundCase{"reload", [](const GameSounds& s) { return s.reload; }, 0.6f, 1.2f, false},
                      SoundCase{"roar", [](const GameSounds& s) { return s.roar; }, 1.2f, 2.0f, false},
                      SoundCase{"charge", [](const GameSounds& s) { return s.charge; }, 1.1f, 1.3f, true},
                      SoundCase{"ambient", [](const GameSounds& s) { return s.ambient; }, 15.0f, 17.0f, true}),
    soundName);

// A charging animal is heard breathing, not only running: after each stride's two hoof beats
// have died away its huff carries on, in the band of a breath (well above the hooves' thud).
TEST(ChargeSound, BreathesBetweenTheHoofBeats) {
  const auto clip = makeGameSounds(3).charge;
  const auto& s = clip->samples();
  const auto at = [](float seconds) { return static_cast<size_t>(seconds * 22050); };
  const float hooves = rms(s, at(0.13f), at(0.17f));
  for (float stride : {0.0f, 0.6f}) {
    SCOPED_TRACE(stride);
    const float breath = rms(s, at(stride + 0.3f), at(stride + 0.4f));
    EXPECT_GT(breath, 0.2f * hooves) << "a huff after the beats";
    // The hooves alone have fallen to a few percent by then; what is left is not their low thud.
    std::vector<float> high(s.begin() + static_cast<std::ptrdiff_t>(at(stride + 0.3f)),
                            s.begin() + static_cast<std::ptrdiff_t>(at(stride + 0.4f)));
    float changes = 0;
    for (size_t i = 1; i < high.size(); ++i) changes += std::fabs(high[i] - high[i - 1]);
    EXPECT_GT(changes / static_cast<float>(high.size()), 0.1f * breath) << "breath noise, not a thud";
  }
}

TEST(RifleReport, EveryGunSoundsItsOwnAndTheValleyAnswers) {
  std::vector<std::shared_ptr<AudioClip>> reports;
  for (int gun = 0; gun < 10; ++gun) reports.push_back(makeRifleReport({gun, 0.6f + 0.12f * gun, 0.5f + 0.02f * gun}));
  for (size_t i = 0; i < reports.size(); ++i)
    for (size_t j = i + 1; j < reports.size(); ++j) EXPECT_NE(reports[i]->samples(), reports[j]->samples()) << i << " " << j;
  EXPECT_EQ(makeRifleReport({4, 1.1f, 0.6f})->samples(), makeRifleReport({4, 1.1f, 0.6f})->samples());
  // The crack is loudest at once; the echo comes back after a pause that is quieter than it.
  const auto& s = reports[3]->samples();
  const auto at = [](float seconds) { return static_cast<size_t>(seconds * 22050); };
  const float crack = rms(s, 0, at(0.05f)), gap = rms(s, at(0.2f), at(0.26f)), echo = rms(s, at(0.27f), at(0.33f));
  EXPECT_GT(crack, 2 * echo);
  EXPECT_GT(echo, gap * 1.2f);
  // A hostile value in a gun's data gives a sound, not a failure.
  const auto odd = makeRifleReport({-3, std::nanf(""), 1e9f});
  ASSERT_NE(odd, nullptr);
  EXPECT_GT(odd->sampleCount(), 0u);
}

}  // namespace
}  // namespace hunter
