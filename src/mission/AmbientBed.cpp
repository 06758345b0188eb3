/*
 * Moves a looping source's volume towards a target each frame, and stops the source while the game
 * is paused.
 */
#include "mission/AmbientBed.h"

#include <algorithm>

#include "mission/PlayScreenController.h"
#include "platform/engine.h"
#include "scenes/PlayerOptions.h"

namespace hunter {

bool AmbientBed::paused() const {
  return engine().time().timeScale() <= 0 && !(Screen && Screen->BulletCamActive);
}

void AmbientBed::update() {
  AudioSource* source = Source.get();
  if (!source || !source->clip) return;
  if (paused()) {
    if (source->isPlaying()) source->stop();
    return;
  }
  const float target = (PlayScreenController::zoom ? ScopeVolume : Volume) *
                       options::volume(engine().store(), options::kVolumeAnimals);
  if (!source->isPlaying()) {
    // Back from a pause (or first heard): rise from silence rather than start at full.
    source->volume = 0;
    source->loop = true;
    source->play();
  }
  // The step is a share of full volume: a 0.06 second frame with FadeSeconds at 0.6 moves it by at
  // most 0.1. A FadeSeconds of 0 gives a step of 1, which reaches the target at once.
  const float step = FadeSeconds > 0 ? engine().time().realDeltaTime() / FadeSeconds : 1.0f;
  source->volume += std::clamp(target - source->volume, -step, step);
}

}  // namespace hunter
