#include "scenes/ColourBlindCue.h"

#include "platform/engine.h"
#include "scenes/PlayerOptions.h"

namespace hunter {

void ColourBlindCue::update() {
  if (GameObject* c = cue.get()) c->setActive(options::on(engine().store(), options::kColourBlind));
}

}  // namespace hunter
