#include "content/ParticlePresets.h"

namespace hunter::particlePresets {

ParticleBurst blood() {
  ParticleBurst b;
  b.color = {0.50f, 0.02f, 0.02f, 1.0f};
  b.count = 32;
  b.speed = 2.5f;
  b.spread = 55;
  b.size = 0.05f;
  b.lifetime = 0.9f;
  b.gravity = 9.81f;
  return b;
}

ParticleBurst muzzleFlash() {
  ParticleBurst b;
  b.color = {1.0f, 0.85f, 0.45f, 1.0f};
  b.count = 14;
  b.speed = 6;
  b.spread = 14;
  b.size = 0.12f;
  b.lifetime = 0.08f;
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
  ParticleBurst b;
  b.color = {0.55f, 0.47f, 0.36f, 0.85f};
  b.count = 18;
  b.speed = 3;
  b.spread = 35;
  b.size = 0.22f;
  b.lifetime = 1.1f;
  b.gravity = 4;
  b.seed = 3;
  return b;
}

ParticleBurst bulletTrail() {
  ParticleBurst b;
  b.color = {0.85f, 0.85f, 0.8f, 0.5f};
  b.count = 16;
  b.speed = 1.6f;
  b.speedVariation = 1;  // spread along the streak, from the base back
  b.spread = 2;
  b.size = 0.012f;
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
