#include "content/ParticlePresets.h"

namespace hunter::particlePresets {

ParticleBurst blood() {
  ParticleBurst b;
  b.color = {0.50f, 0.02f, 0.02f, 1.0f};
  b.count = 48;
  b.speed = 2.8f;
  b.speedVariation = 0.85f;  // a spurt filled from the wound out, not a shell of drops
  b.spread = 45;
  b.size = 0.045f;
  b.lifetime = 0.9f;
  b.gravity = 9.81f;
  return b;
}

ParticleBurst bloodMist() {
  ParticleBurst b;
  b.color = {0.55f, 0.03f, 0.03f, 0.55f};
  b.count = 8;
  b.speed = 0.5f;
  b.speedVariation = 0.7f;
  b.spread = 70;
  b.size = 0.22f;
  b.lifetime = 0.45f;
  b.gravity = 0.3f;
  b.seed = 5;
  return b;
}

ParticleBurst woundMark() {
  ParticleBurst b;
  b.color = {0.30f, 0.01f, 0.01f, 0.95f};
  b.count = 3;
  b.speed = 0.02f;
  b.spread = 90;
  b.size = 0.09f;
  b.lifetime = 6;  // through the fall and the kill view
  b.gravity = 0;
  b.seed = 9;
  return b;
}

ParticleBurst muzzleFlash() {
  ParticleBurst b;
  // Few, small and orange: added together they glow white only at the core.
  b.color = {1.0f, 0.62f, 0.24f, 0.65f};
  b.count = 10;
  b.speed = 8;
  b.spread = 9;
  b.size = 0.07f;
  b.lifetime = 0.07f;
  b.gravity = 0;
  b.additive = true;
  return b;
}

ParticleBurst muzzleSmoke() {
  ParticleBurst b;
  b.color = {0.72f, 0.72f, 0.70f, 0.45f};
  b.count = 10;
  b.speed = 0.6f;
  b.spread = 25;
  b.size = 0.07f;
  b.lifetime = 0.48f;  // within the flash's half second, which hides the object again
  b.gravity = -0.8f;   // warm smoke rises
  b.extra = true;      // the flash already says a shot went off
  b.seed = 7;
  return b;
}

ParticleBurst groundDust() {
  // A puff a player sees at a hundred metres (a metre or two across), thrown up and falling back.
  ParticleBurst b;
  b.color = {0.52f, 0.44f, 0.32f, 0.8f};
  b.count = 30;
  b.speed = 3.2f;
  b.speedVariation = 0.8f;
  b.spread = 30;
  b.size = 0.42f;
  b.lifetime = 1.3f;
  b.gravity = 3;
  b.seed = 3;
  return b;
}

ParticleBurst bulletTrail() {
  // Many small, faint glows close together read as one streak rather than a row of beads; short,
  // so it ends before the camera riding behind the bullet.
  ParticleBurst b;
  b.color = {1.0f, 0.95f, 0.85f, 0.4f};
  b.count = 40;
  b.speed = 0.7f;
  b.speedVariation = 1;  // spread along the streak, from the base back
  b.spread = 1.5f;
  b.size = 0.01f;
  b.lifetime = 0.3f;
  b.gravity = 0;
  b.additive = true;
  b.loop = true;
  b.realTime = true;
  b.extra = true;
  b.seed = 11;
  return b;
}

}  // namespace hunter::particlePresets
