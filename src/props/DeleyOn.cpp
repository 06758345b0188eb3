/*
 * Starts one timed sequence at the first run, which switches OnObj on when its wait ends.
 */
#include "props/DeleyOn.h"

namespace hunter {

DeleyOn::DeleyOn() { HUNTER_SEQUENCE(DeleyOn, ShowLater); }

void DeleyOn::onFirstRun() { startSequence("ShowLater"); }

Sequence DeleyOn::ShowLater() {
  co_await waitSeconds(kDelaySeconds);
  if (GameObject* o = OnObj.get()) o->setActive(true);
}

}  // namespace hunter
