#pragma once
// Applies a saved sound-off choice ("Sounds" above 0) to the scene it sits in: when it first
// runs it disables every audio source found. While sound stays off it also disables each source
// that appears later (a level's animals switched on, a spawned animal), so a silenced game stays
// silent for the whole scene.
#include <vector>

#include "platform/audio.h"
#include "platform/behaviour.h"

namespace hunter {

class SoundHelper : public BehaviourOf<SoundHelper> {
 public:
  std::vector<Ref<AudioSource>> audioSources;  // the sources found and disabled

  void onFirstRun() override;
  void update() override;

 private:
  void silenceAll();
};

}  // namespace hunter
