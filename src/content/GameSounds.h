#pragma once
// The game's sounds, made in code: each rifle's report with the valley's echo, the bolt, hit
// confirmations, deaths, the roar, a charging animal's hooves and breath, the valley's ambient
// bed (wind and birds), the alert and the button click.
#include <cstdint>
#include <memory>

#include "platform/audio.h"

namespace hunter {

struct GameSounds {
  std::shared_ptr<AudioClip> shot, reload, headShot, bodyShot, deerDeath, doeDeath, roar, playerDie, detect, button,
      alert, keyClick, keyClick2;
  // Loops: a charging animal's gallop and breath, and the valley's wind and birds (in stereo).
  // Each ends where it starts, so a looping source plays it without a click.
  std::shared_ptr<AudioClip> charge, ambient;
};

// Every sound, built from a seed (the noise in them); the same seed gives the same samples.
GameSounds makeGameSounds(uint32_t seed);
// Synthesised once per process; every scene shares them.
const GameSounds& gameSounds();

// What makes one rifle's report its own: its number in the gun list, how hard it kicks (heavier
// rounds boom lower and longer) and its barrel length (a short barrel cracks sharper).
struct RifleVoice {
  int gun = 0;
  float recoil = 1;
  float barrelLength = 0.6f;
};
// The report with the valley's echo: a crack and boom, then the slopes answering, duller and later.
std::shared_ptr<AudioClip> makeRifleReport(const RifleVoice& voice);
// The same, made once per voice in a process and shared after.
std::shared_ptr<AudioClip> rifleReport(const RifleVoice& voice);

}  // namespace hunter
