#include "animals/DieIDle.h"

#include "state/GameManager.h"

namespace hunter {

DieIDle::DieIDle() { HUNTER_OPERATION(DieIDle, Cameraa); }

void DieIDle::update() {
  if (!Dead) return;
  if (Animator* a = Anim.get()) a->setTrigger("Dead");
  if (!compareTag("Dead")) gameObject().setTag("Dead");
  const GameManager& g = GameManager::Instance();
  // The view comes once; later frames would only ask for the same thing again.
  if (!viewScheduled_ && g.DeerDied + g.TotalDeerToKillByHeadShot >= g.TotalDeerToKill) {
    viewScheduled_ = true;
    invoke("Cameraa", 1.8);
  }
}

void DieIDle::Cameraa() {
  Transform& t = transform();
  if (t.childCount() > 2) t.getChild(2)->gameObject().setActive(true);
}

}  // namespace hunter
