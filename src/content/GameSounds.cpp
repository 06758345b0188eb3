#include "content/GameSounds.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "platform/maths.h"

namespace hunter {
namespace {

using W = AudioClip::Waveform;
using Layer = AudioClip::Layer;
constexpr int kRate = 22050;
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

std::vector<float> samplesOf(const std::vector<Layer>& layers, uint32_t seed) {
  return AudioClip::synthesize("", layers, kRate, seed)->samples();
}

// A one-pole low-pass: what distance, air and ground do to a sound's highs.
std::vector<float> lowPass(std::vector<float> s, float cutoffHz) {
  const float a = 1.0f - std::exp(-kTau * cutoffHz / kRate);
  float y = 0;
  for (float& x : s) x = y += a * (x - y);
  return s;
}

// Adds `in` to `out` from `atSeconds`, scaled by `gain`; `out` grows to hold it.
void mixInto(std::vector<float>& out, const std::vector<float>& in, float atSeconds, float gain) {
  const auto at = static_cast<size_t>(atSeconds * kRate);
  if (out.size() < at + in.size()) out.resize(at + in.size(), 0.0f);
  for (size_t i = 0; i < in.size(); ++i) out[at + i] += gain * in[i];
}

// Scales the loudest sample to `peak`.
void normalise(std::vector<float>& s, float peak) {
  float top = 0;
  for (float x : s) top = std::max(top, std::fabs(x));
  if (top > 1e-6f)
    for (float& x : s) x *= peak / top;
}

// Makes a loop of `seconds` from a longer take: the extra at the end is faded into the start, so
// the last sample leads into the first without a step.
std::vector<float> loopOf(std::vector<float> take, float seconds) {
  const auto length = static_cast<size_t>(seconds * kRate);
  if (take.size() <= length) take.resize(length + 1, 0.0f);
  const size_t fade = std::min(take.size() - length, length / 4);
  for (size_t i = 0; i < fade; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(fade);
    take[i] = take[i] * t + take[length + i] * (1 - t);
  }
  take.resize(length);
  return take;
}

std::shared_ptr<AudioClip> clip(const char* name, std::vector<float> s) {
  return std::make_shared<AudioClip>(name, kRate, std::move(s));
}

// The bolt: lifted, drawn back (the case rings as it drops), pushed home and locked.
std::vector<float> bolt(uint32_t seed) {
  std::vector<float> s;
  auto click = [&](float at, float hz, float gain) {
    mixInto(s, samplesOf({Layer{W::Square, hz, hz * 0.8f, 0, 0.012f, 0.5f, 0.0005f, 0.004f, 300},
                          Layer{W::Noise, 0, 0, 0, 0.02f, 0.6f, 0.0005f, 0.005f, 220}}, seed + static_cast<uint32_t>(at * 100)),
            at, gain);
  };
  auto slide = [&](float at, float seconds, float gain) {
    mixInto(s, lowPass(samplesOf({Layer{W::Noise, 0, 0, 0, seconds, 0.5f, 0.02f, 0.03f, 4}}, seed + 7), 2600), at, gain);
  };
  click(0.0f, 2100, 0.7f);
  slide(0.05f, 0.13f, 0.5f);
  click(0.19f, 1800, 0.5f);
  mixInto(s, samplesOf({Layer{W::Triangle, 3300, 3100, 0, 0.09f, 0.25f, 0.001f, 0.02f, 45},
                        Layer{W::Triangle, 4700, 4500, 0.03f, 0.06f, 0.15f, 0.001f, 0.02f, 60}}, seed), 0.24f, 1);
  slide(0.5f, 0.11f, 0.55f);
  click(0.62f, 1500, 0.8f);
  click(0.7f, 1250, 0.6f);
  normalise(s, 0.8f);
  return s;
}

// A bear's roar: two detuned saws falling in pitch, roughened by a fast growl, through the throat
// (a low-pass), over breathy noise.
std::vector<float> roar(uint32_t seed) {
  std::vector<float> s = samplesOf({Layer{W::Saw, 118, 72, 0, 1.5f, 0.5f, 0.12f, 0.45f, 0.4f},
                                    Layer{W::Saw, 171, 109, 0.02f, 1.45f, 0.35f, 0.12f, 0.45f, 0.4f},
                                    Layer{W::Noise, 0, 0, 0, 1.5f, 0.35f, 0.08f, 0.5f, 0.6f}},
                                   seed);
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    s[i] *= 0.6f + 0.4f * std::sin(kTau * (27 + 6 * t) * t);
  }
  s = lowPass(lowPass(s, 1400), 2200);
  normalise(s, 0.85f);
  return s;
}

// Keeps the band between `lowHz` and `highHz`: the colour of a breath through a throat or a nose.
std::vector<float> bandPass(const std::vector<float>& s, float lowHz, float highHz) {
  std::vector<float> high = lowPass(s, highHz);
  const std::vector<float> low = lowPass(s, lowHz);
  for (size_t i = 0; i < high.size(); ++i) high[i] -= low[i];
  return high;
}

// Hooves and breath of a charging animal, on a loop of two strides. Each stride lands two heavy
// beats, then the chest empties in a hard, voiced huff (throat noise over a low growl) and fills
// again in a short, thinner pull; once a loop it snorts through the nose, a sharp rattling burst.
std::vector<float> charge(uint32_t seed) {
  const float loop = 1.2f, stride = 0.6f;
  std::vector<float> s;
  // Three strides are laid down; the third is faded into the start by loopOf.
  for (int n = 0; n < 3; ++n) {
    const float at = stride * static_cast<float>(n);
    const auto beat = static_cast<uint32_t>(n);
    for (float hoof : {0.0f, 0.13f}) {
      mixInto(s, samplesOf({Layer{W::Sine, 85, 38, 0, 0.12f, 0.8f, 0.002f, 0.03f, 22}}, seed), at + hoof, 1);
      mixInto(s, lowPass(samplesOf({Layer{W::Noise, 0, 0, 0, 0.07f, 0.6f, 0.001f, 0.02f, 40}}, seed + 1 + beat), 700),
              at + hoof, 0.7f);
    }
    // Out: throat noise and a growl under it, rising fast and trailing off.
    std::vector<float> huff = bandPass(samplesOf({Layer{W::Noise, 0, 0, 0, 0.26f, 1.0f, 0.03f, 0.16f, 3}}, seed + 10 + beat), 250, 1400);
    mixInto(huff, lowPass(samplesOf({Layer{W::Saw, 96, 78, 0, 0.24f, 0.35f, 0.03f, 0.14f, 3}}, seed), 650), 0, 1);
    mixInto(s, huff, at + 0.19f, 0.9f);
    // In: quieter and higher, through the nose.
    mixInto(s, bandPass(samplesOf({Layer{W::Noise, 0, 0, 0, 0.12f, 1.0f, 0.04f, 0.06f, 0}}, seed + 20 + beat), 900, 3200),
            at + 0.46f, 0.35f);
  }
  // The snort, once a loop (and again at the laid-down third stride so the join hides it too).
  for (float at : {0.2f, 1.4f}) {
    std::vector<float> snort = bandPass(samplesOf({Layer{W::Noise, 0, 0, 0, 0.11f, 1.0f, 0.004f, 0.03f, 14}}, seed + 30), 600, 2600);
    for (size_t i = 0; i < snort.size(); ++i) snort[i] *= 0.55f + 0.45f * std::sin(kTau * 38 * static_cast<float>(i) / kRate);
    mixInto(s, snort, at, 1.1f);
  }
  s = loopOf(std::move(s), loop);
  normalise(s, 0.8f);
  return s;
}

// The valley's bed, in stereo: wind that rises and falls (whole cycles over the loop), each side
// from its own noise so that it sounds wide rather than from a point, and birds calling now and
// then, a short trill each, from one side or the other. Left and right interleaved.
std::vector<float> ambient(uint32_t seed) {
  const float loop = 16.0f;
  Random rng(seed);
  auto wind = [&](uint32_t noiseSeed) {
    std::vector<float> w = lowPass(lowPass(samplesOf({Layer{W::Noise, 0, 0, 0, loop + 2, 1.0f, 0, 0, 0}}, noiseSeed), 380), 600);
    for (size_t i = 0; i < w.size(); ++i) {
      const float t = static_cast<float>(i) / kRate;
      w[i] *= 0.55f + 0.3f * std::sin(kTau * 2 * t / loop) + 0.15f * std::sin(kTau * 5 * t / loop + 1.3f);
    }
    normalise(w, 0.35f);
    return w;
  };
  std::vector<float> left = wind(seed), right = wind(seed + 101);
  for (int call = 0; call < 9; ++call) {
    const float at = rng.range(0.3f, loop - 1.2f);
    const float pitch = rng.range(2600.0f, 4400.0f), gain = rng.range(0.06f, 0.14f);
    const int notes = rng.range(3, 7);
    const float side = rng.range(-0.9f, 0.9f);  // -1 left .. 1 right, balanced as the mixer pans
    std::vector<Layer> trill;
    for (int n = 0; n < notes; ++n) {
      const float up = rng.range(0.85f, 1.25f);
      trill.push_back(Layer{W::Sine, pitch * up, pitch * up * rng.range(1.05f, 1.3f), 0.085f * static_cast<float>(n),
                            0.06f, 1.0f, 0.006f, 0.02f, 8});
    }
    const std::vector<float> song = samplesOf(trill, seed + static_cast<uint32_t>(call));
    mixInto(left, song, at, gain * std::min(1.0f, 1.0f - side));
    mixInto(right, song, at, gain * std::min(1.0f, 1.0f + side));
  }
  left = loopOf(std::move(left), loop);
  right = loopOf(std::move(right), loop);
  std::vector<float> s(left.size() * 2);
  for (size_t i = 0; i < left.size(); ++i) {
    s[2 * i] = left[i];
    s[2 * i + 1] = right[i];
  }
  return s;
}

GameSounds make(uint32_t seed) {
  GameSounds s;
  s.shot = makeRifleReport({});
  s.reload = clip("reload", bolt(seed));
  s.headShot = AudioClip::synthesize("head shot", {Layer{W::Triangle, 880, 880, 0, 0.18f, 0.5f, 0.005f, 0.05f, 0},
                                                   Layer{W::Triangle, 1320, 1320, 0.12f, 0.3f, 0.5f, 0.005f, 0.2f, 0}});
  s.bodyShot = AudioClip::synthesize("body shot", {Layer{W::Triangle, 660, 660, 0, 0.25f, 0.5f, 0.005f, 0.15f, 0}});
  s.deerDeath = AudioClip::chirp("deer death", 420, 160, 0.7f, 0.45f, W::Saw);
  s.doeDeath = AudioClip::chirp("doe death", 620, 260, 0.6f, 0.4f, W::Saw);
  s.roar = clip("roar", roar(seed));
  s.playerDie = AudioClip::chirp("player death", 300, 60, 1.2f, 0.5f, W::Square);
  s.detect = AudioClip::tone("detect", 1400, 0.08f, 0.3f, W::Sine);
  s.button = AudioClip::tone("button", 900, 0.04f, 0.3f, W::Square);
  s.alert = AudioClip::synthesize("alert", {Layer{W::Sine, 740, 740, 0, 0.15f, 0.4f, 0.005f, 0.03f, 0},
                                            Layer{W::Sine, 988, 988, 0.17f, 0.2f, 0.4f, 0.005f, 0.05f, 0}});
  s.keyClick = AudioClip::noiseBurst("key click", 0.02f, 0.3f, 60);
  // The typewriter's second key: a shorter, brighter tap.
  s.keyClick2 = AudioClip::noiseBurst("key click 2", 0.012f, 0.25f, 90);
  s.charge = clip("charge", charge(seed));
  s.ambient = std::make_shared<AudioClip>("ambient", kRate, ambient(seed), 2);
  return s;
}

}  // namespace

std::shared_ptr<AudioClip> makeRifleReport(const RifleVoice& v) {
  const float recoil = std::clamp(std::isfinite(v.recoil) ? v.recoil : 1.0f, 0.3f, 2.5f);
  const float barrel = std::clamp(std::isfinite(v.barrelLength) ? v.barrelLength : 0.6f, 0.3f, 1.0f);
  const auto seed = static_cast<uint32_t>(101 + std::clamp(v.gun, 0, 1000));
  // Each gun sits a little higher or lower, so two rifles are told apart by ear too.
  const float tune = 1.0f + 0.035f * static_cast<float>(v.gun % 5 - 2);
  const float bass = 120.0f * tune / std::sqrt(recoil);
  std::vector<float> crack = samplesOf({Layer{W::Noise, 0, 0, 0, 0.09f, 1.0f, 0.0003f, 0.02f, 60}}, seed);
  crack = lowPass(crack, 9000.0f * tune * (1.3f - 0.5f * barrel));
  std::vector<float> boom = samplesOf({Layer{W::Sine, bass, bass * 0.35f, 0, 0.45f, 0.7f, 0.001f, 0.05f, 7 / recoil},
                                       Layer{W::Noise, 0, 0, 0, 0.6f, 0.9f, 0.001f, 0.05f, 6 / recoil}},
                                      seed + 1);
  boom = lowPass(boom, 900.0f * tune / recoil + 300.0f);
  std::vector<float> dry;
  mixInto(dry, crack, 0, 1);
  mixInto(dry, boom, 0, 0.5f + 0.2f * recoil);
  // The valley answers: the near slope first and brightest, the far ones later and duller, then a
  // rolling rumble.
  std::vector<float> s = dry;
  for (auto [delay, gain, cutoff] : {std::tuple{0.27f, 0.34f, 2600.0f}, {0.61f, 0.22f, 1500.0f}, {1.02f, 0.13f, 900.0f},
                                     {1.55f, 0.07f, 600.0f}})
    mixInto(s, lowPass(lowPass(dry, cutoff), cutoff * 1.5f), delay, gain);
  mixInto(s, lowPass(samplesOf({Layer{W::Noise, 0, 0, 0, 2.0f, 0.12f * recoil, 0.15f, 0.4f, 1.6f}}, seed + 2), 420),
          0.12f, 1);
  normalise(s, 0.95f);
  return clip(("shot " + std::to_string(v.gun)).c_str(), std::move(s));
}

std::shared_ptr<AudioClip> rifleReport(const RifleVoice& v) {
  static std::mutex guard;
  static std::map<std::tuple<int, float, float>, std::shared_ptr<AudioClip>> made;
  std::lock_guard lock(guard);
  auto& clip = made[{v.gun, v.recoil, v.barrelLength}];
  if (!clip) clip = makeRifleReport(v);
  return clip;
}

GameSounds makeGameSounds(uint32_t seed) { return make(seed); }

const GameSounds& gameSounds() {
  static const GameSounds sounds = make(1);
  return sounds;
}

}  // namespace hunter
