#include "props/collRex.h"

#include "platform/animation.h"
#include "platform/physics.h"
#include "scenes/SoundManager.h"

namespace hunter {

void collRex::onTriggerEnter(Collider& other) {
  if (!other.compareTag(kPlayerTag)) return;
  // The predator's own animator: on this object, or on the animal when the jaws are a part of it.
  if (Animator* own = getComponentInParent<Animator>()) own->setTrigger("Attack");
  if (Animator* victim = other.getComponent<Animator>()) victim->setTrigger("Die");
  SoundManager::instance().PlayerDie();
}

}  // namespace hunter
