/*
 * Works out the cue's visibility afresh on each update, so a changed option takes effect without
 * reopening anything. With no hiddenWhile object, the option alone decides.
 */
#include "scenes/ColourBlindCue.h"

#include "platform/engine.h"
#include "scenes/PlayerOptions.h"

namespace hunter {

void ColourBlindCue::update() {
  GameObject* c = cue.get();
  if (!c) return;
  const GameObject* other = hiddenWhile.get();
  c->setActive(options::on(engine().store(), options::kColourBlind) && !(other && other->activeSelf()));
}

}  // namespace hunter
