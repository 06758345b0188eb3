/*
 * Shakes the target by turning two Perlin noise samples per frame into offsets for the switched-on
 * axes.
 */
#include "shooting/AnimeDashShake.h"

#include "platform/engine.h"
#include "platform/maths.h"

namespace hunter {

void AnimeDashShake::onEnable() {
  if (!Target) Target = &gameObject();
  randomStart = engine().random().range(-1000.0f, 1000.0f);
}

void AnimeDashShake::update() {
  GameObject* target = Target.get();
  if (!target) return;
  const float u = randomStart + Speed * static_cast<float>(engine().time().time());
  // Maps noise from 0..1 to -1..1 before scaling: a sample of 0.75 at Magnitude 2 gives (1.5 - 1)
  // * 2 = 1.
  const float a = (2 * perlinNoise(u, 0) - 1) * Magnitude;
  const float b = (2 * perlinNoise(0, u) - 1) * Magnitude;
  Transform& t = target->transform();
  t.setLocalPosition({pX ? a : 0, pY ? b : 0, pZ ? b : 0});
  t.setLocalEulerAngles({rX ? a : 0, rY ? b : 0, rZ ? b : 0});
  t.setLocalScale({sX ? a : 1, sY ? b : 1, sZ ? b : 1});
}

}  // namespace hunter
