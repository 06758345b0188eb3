#include "content/GameSounds.h"

namespace hunter {
namespace {

using W = AudioClip::Waveform;
using Layer = AudioClip::Layer;

GameSounds make() {
  GameSounds s;
  // A rifle report: a sharp noise crack over a low thump.
  s.shot = AudioClip::synthesize("shot", {Layer{W::Noise, 0, 0, 0, 0.45f, 0.9f, 0.001f, 0.2f, 9},
                                          Layer{W::Sine, 90, 40, 0, 0.3f, 0.7f, 0.002f, 0.1f, 8}});
  // Bolt back and forward: two metallic clicks.
  s.reload = AudioClip::synthesize("reload", {Layer{W::Square, 1800, 1400, 0.0f, 0.05f, 0.35f, 0.001f, 0.02f, 30},
                                              Layer{W::Noise, 0, 0, 0.02f, 0.06f, 0.25f, 0.001f, 0.03f, 25},
                                              Layer{W::Square, 1500, 1900, 0.45f, 0.06f, 0.35f, 0.001f, 0.02f, 30},
                                              Layer{W::Noise, 0, 0, 0.47f, 0.06f, 0.25f, 0.001f, 0.03f, 25}});
  s.headShot = AudioClip::synthesize("head shot", {Layer{W::Triangle, 880, 880, 0, 0.18f, 0.5f, 0.005f, 0.05f, 0},
                                                   Layer{W::Triangle, 1320, 1320, 0.12f, 0.3f, 0.5f, 0.005f, 0.2f, 0}});
  s.bodyShot = AudioClip::synthesize("body shot", {Layer{W::Triangle, 660, 660, 0, 0.25f, 0.5f, 0.005f, 0.15f, 0}});
  s.deerDeath = AudioClip::chirp("deer death", 420, 160, 0.7f, 0.45f, W::Saw);
  s.doeDeath = AudioClip::chirp("doe death", 620, 260, 0.6f, 0.4f, W::Saw);
  s.roar = AudioClip::synthesize("roar", {Layer{W::Saw, 110, 70, 0, 1.4f, 0.6f, 0.1f, 0.5f, 0},
                                          Layer{W::Noise, 0, 0, 0, 1.4f, 0.3f, 0.1f, 0.5f, 0.5f}});
  s.playerDie = AudioClip::chirp("player death", 300, 60, 1.2f, 0.5f, W::Square);
  s.detect = AudioClip::tone("detect", 1400, 0.08f, 0.3f, W::Sine);
  s.button = AudioClip::tone("button", 900, 0.04f, 0.3f, W::Square);
  s.alert = AudioClip::synthesize("alert", {Layer{W::Sine, 740, 740, 0, 0.15f, 0.4f, 0.005f, 0.03f, 0},
                                            Layer{W::Sine, 988, 988, 0.17f, 0.2f, 0.4f, 0.005f, 0.05f, 0}});
  s.keyClick = AudioClip::noiseBurst("key click", 0.02f, 0.3f, 60);
  // The typewriter's second key: a shorter, brighter tap.
  s.keyClick2 = AudioClip::noiseBurst("key click 2", 0.012f, 0.25f, 90);
  return s;
}

}  // namespace

const GameSounds& gameSounds() {
  static const GameSounds sounds = make();
  return sounds;
}

}  // namespace hunter
