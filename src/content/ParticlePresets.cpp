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

}  // namespace hunter::particlePresets
