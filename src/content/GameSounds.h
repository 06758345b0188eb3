#pragma once
// The game's sounds, made in code: shots, reloads, hit confirmations, deaths, the roar, the alert
// and the button click.
#include <memory>

#include "platform/audio.h"

namespace hunter {

struct GameSounds {
  std::shared_ptr<AudioClip> shot, reload, headShot, bodyShot, deerDeath, doeDeath, roar, playerDie, detect, button,
      alert, keyClick, keyClick2;
};

// Synthesised once per process; every scene shares them.
const GameSounds& gameSounds();

}  // namespace hunter
