#pragma once
// The game's sprays: blood at a hit and the rifle's muzzle flash.
#include "platform/render.h"

namespace hunter::particlePresets {

// A dark red spray that falls.
ParticleBurst blood();
// A short yellow-white flash that glows and does not fall.
ParticleBurst muzzleFlash();

}  // namespace hunter::particlePresets
