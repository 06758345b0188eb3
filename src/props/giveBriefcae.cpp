/*
 * Turns a tagged collider's entry into a hand-over: visibility is swapped first, then the
 * receiver's Patrol flags are set.
 */
#include "props/giveBriefcae.h"

#include "animals/Patrol.h"
#include "platform/physics.h"

namespace hunter {

void giveBriefcae::onTriggerEnter(Collider& other) {
  if (!other.compareTag(kCourierTag)) return;
  if (GameObject* o = thisbriefcase.get()) o->setActive(false);
  for (const ObjectRef* shown : {&reciverBriefcase, &ReciverArrow, &ReciverEffect})
    if (GameObject* o = shown->get()) o->setActive(true);
  // Without a Patrol on Reciver itself, the visible swap still stands but no run is started.
  if (GameObject* r = Reciver.get())
    if (Patrol* p = r->getComponent<Patrol>()) {
      p->idle = false;
      p->RunnerFormStart = true;
    }
}

}  // namespace hunter
