#pragma once
// The game's sprays: blood at a hit, the rifle's muzzle flash and smoke, and dust where a missed
// bullet strikes the ground. Few particles each: they are drawn one by one.
#include "platform/render.h"

namespace hunter::particlePresets {

// A dark red spray that falls.
ParticleBurst blood();
// A short red cloud at the wound, under the spray.
ParticleBurst bloodMist();
// A few dark drops that stay where the bullet went in (the spray sits on the struck zone, so they
// ride with the animal as it falls).
ParticleBurst woundMark();
// A short orange flash, white at its core, that glows and does not fall.
ParticleBurst muzzleFlash();
// A grey puff that drifts up from the muzzle and thins out.
ParticleBurst muzzleSmoke();
// A brown-grey puff thrown out of the ground that falls back.
ParticleBurst groundDust();
// A thin pale streak left behind a flying bullet: it follows the bullet and keeps streaming
// while the bullet camera holds the world still.
ParticleBurst bulletTrail();

}  // namespace hunter::particlePresets
