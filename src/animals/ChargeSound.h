#pragma once
// A charging animal's hooves and breath: a looping source on the animal that plays while it runs
// at the hunter, louder as it comes closer, and stops when it reaches him, dies, the mission is
// decided or the world stands still.
#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/ref.h"

namespace hunter {

class ChargeSound : public BehaviourOf<ChargeSound> {
 public:
  Ref<AudioSource> Source;  // the animal's own (found on the object when not set); its clip is the gallop
  float Volume = 0.9f;       // right at the stand
  float HearingDistance = 120;  // metres at which it fades out

  void onCreate() override;
  void update() override;

  // The loudness at `metres` from the listener (before the player's volume setting).
  float loudnessAt(float metres) const;
};

}  // namespace hunter
