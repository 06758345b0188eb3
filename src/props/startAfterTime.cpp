/*
 * Schedules one delayed call by its registered name, which then activates each effect that still
 * resolves to an object.
 */
#include "props/startAfterTime.h"

namespace hunter {

startAfterTime::startAfterTime() { HUNTER_OPERATION(startAfterTime, OnObjects); }

void startAfterTime::onFirstRun() { invoke("OnObjects", Time); }

void startAfterTime::OnObjects() {
  for (const ObjectRef& e : effects)
    if (GameObject* o = e.get()) o->setActive(true);
}

}  // namespace hunter
