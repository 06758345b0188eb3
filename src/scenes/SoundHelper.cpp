#include "scenes/SoundHelper.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/settings_store.h"
#include "state/keys.h"

namespace hunter {

void SoundHelper::silenceAll() {
  for (AudioSource* s : engine().findObjectsOfType<AudioSource>()) {
    if (!s->enabled()) continue;
    s->setEnabled(false);
    if (std::find(audioSources.begin(), audioSources.end(), Ref<AudioSource>(s)) == audioSources.end())
      audioSources.push_back(s);
  }
}

void SoundHelper::onFirstRun() {
  if (engine().store().getInt(keys::Sounds) > 0) silenceAll();
}

void SoundHelper::update() {
  // Sound switched on again (the settings toggle enables the sources itself): nothing to do.
  if (engine().store().getInt(keys::Sounds) > 0) silenceAll();
}

}  // namespace hunter
