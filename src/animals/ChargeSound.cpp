/*
 * Ties a looping audio source to the charge of the Patrol on the same object. Each frame update()
 * asks charging(), stops the source when the answer is no, and otherwise sets the volume before it
 * makes sure the clip runs.
 */
#include "animals/ChargeSound.h"

#include <algorithm>
#include <cmath>

#include "animals/Patrol.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "scenes/PlayerOptions.h"
#include "state/GameManager.h"

namespace hunter {

void ChargeSound::onCreate() {
  if (!Source) Source = getComponent<AudioSource>();
}

float ChargeSound::loudnessAt(float metres) const {
  if (!std::isfinite(metres) || HearingDistance <= 0) return 0;
  // With the defaults 0.9 and 120, 60 m gives near 0.5 and a loudness of 0.225; from 120 m on the
  // clamp holds it at 0.
  const float near = std::clamp(1.0f - metres / HearingDistance, 0.0f, 1.0f);
  return Volume * near * near;
}

void ChargeSound::update() {
  AudioSource* source = Source.get();
  const Patrol* patrol = getComponent<Patrol>();
  if (!source || !source->clip || !patrol) return;
  // The charge is heard while it runs: not once the mission is decided (the animals stand) nor
  // while the world is stopped.
  const bool charging =
      patrol->charging() && !GameManager::Instance().GAMESTOPED && engine().time().timeScale() > 0;
  if (!charging) {
    if (source->isPlaying()) source->stop();
    return;
  }
  // Stays 0 without a main camera, which gives the full Volume.
  float metres = 0;
  if (Camera* listener = Camera::main()) metres = glm::length(listener->transform().position() - transform().position());
  source->volume = loudnessAt(metres) * options::volume(engine().store(), options::kVolumeAnimals);
  if (!source->isPlaying()) {
    source->loop = true;
    source->play();
  }
}

}  // namespace hunter
