#pragma once
// The settings panel's sound toggle and two-step graphics toggle. Sound off disables the audio
// sources of the scene (not a volume) and is saved in "Sounds"; graphics high or low is the
// platform quality level 1 or 0, saved in "Graphics". Both saved choices are applied again when
// the block first runs.
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/render_data.h"

namespace hunter {

class SoundSetting : public BehaviourOf<SoundSetting> {
 public:
  // The sources the toggle switches; replaced by every source in the scene when the first entry
  // is missing (an empty list included).
  std::vector<Ref<AudioSource>> audioSource;
  std::shared_ptr<Sprite> OnPicture, OffPicture;
  ObjectRef SoundButton;
  ObjectRef GraphicButton;
  std::shared_ptr<Sprite> HighPicture, LowPicture;
  bool IsOn = true;
  bool IsHigh = true;

  SoundSetting();
  void onFirstRun() override;

  void OnSound();
  void OffSound();
  void Click_SoundOnOff();
  void GrapicsHigh();
  void GrapicsLow();
  void GraphicHL();

 private:
  void findSourcesIfMissing();
  void switchSources(bool enabled);
};

}  // namespace hunter
