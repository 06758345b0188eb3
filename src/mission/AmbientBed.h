#pragma once
// The valley's ambient bed (wind and birds) on a looping source: full in the open view, faded
// down while the hunter looks through the scope (he listens for the animal), and stopped while
// the game is paused. The bullet camera's frozen world keeps it playing.
#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/ref.h"

namespace hunter {

class PlayScreenController;

class AmbientBed : public BehaviourOf<AmbientBed> {
 public:
  Ref<AudioSource> Source;
  Ref<PlayScreenController> Screen;
  float Volume = 0.45f;       // in the open view
  float ScopeVolume = 0.12f;  // through the scope
  float FadeSeconds = 0.6f;   // from one to the other, on real time

  void update() override;

  // Paused: the world stands still and no bullet camera is showing a shot.
  bool paused() const;
};

}  // namespace hunter
