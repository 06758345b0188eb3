#include "animals/DeerDeathAndAnimHandler.h"

#include "platform/engine.h"
#include "platform/physics.h"

namespace hunter {

DeerDeathAndAnimHandler::DeerDeathAndAnimHandler() {
  HUNTER_SEQUENCE(DeerDeathAndAnimHandler, Animation);
  HUNTER_SEQUENCE(DeerDeathAndAnimHandler, StartAgain);
  HUNTER_SEQUENCE(DeerDeathAndAnimHandler, Removal);
}

void DeerDeathAndAnimHandler::onFirstRun() {
  if (!Anim)
    if (LegacyAnimation* a = getComponent<LegacyAnimation>()) Anim = a;
  if (IsUsingRandomAnims) startSequence("Animation");
}

void DeerDeathAndAnimHandler::update() {
  // 1. The body collider and the first collider of the hierarchy never push each other. The
  // search starts at the own object, so with a collider of its own the two are one and the same
  // and there is nothing to ignore.
  Collider* own = getComponent<Collider>();
  Collider* first = getComponentInChildren<Collider>();
  if (own && first && own != first && own->isActiveAndEnabled() && first->isActiveAndEnabled()) {
    PhysicsWorld& physics = engine().service<PhysicsWorld>();
    if (!physics.isIgnoringCollision(*own, *first)) physics.ignoreCollision(*own, *first);
  }

  // 2. Run straight ahead.
  if (RunOnDeath && isRunOnStart && !IsDeath) {
    if (LegacyAnimation* a = Anim.get()) a->crossFade(Run);
    transform().translate(axis::forward * (RunSpeed * engine().time().deltaTime()), Space::Self);
  }

  // 3. Dying: the death clip holds its last frame and the object goes 2 s after the first such frame.
  if (IsDeath) {
    if (own && own->enabled()) own->setEnabled(false);
    if (first && first->enabled()) first->setEnabled(false);
    stopSequence("Animation");
    if (LegacyAnimation* a = Anim.get()) {
      if (AnimationState* s = a->state(DeathAnim)) s->wrapMode = WrapMode::ClampForever;
      a->play(DeathAnim);
    }
    IsUsingRandomAnims = RunOnDeath = isRunOnStart = false;
    if (!removalStarted_) {
      removalStarted_ = true;
      startSequence("Removal");
    }
  }

  // 4. Escape removes every animal of this kind at once.
  if (Escape) engine().destroy(gameObject());
}

void DeerDeathAndAnimHandler::onTriggerEnter(Collider& other) {
  if (other.gameObject().compareTag("GameOver")) Escape = true;
}

Sequence DeerDeathAndAnimHandler::Animation() {
  if (LegacyAnimation* a = Anim.get()) a->crossFade(Idle);
  co_await waitSeconds(4);
  startSequence("StartAgain");
}

Sequence DeerDeathAndAnimHandler::StartAgain() {
  if (LegacyAnimation* a = Anim.get()) a->crossFade(Eat);
  co_await waitSeconds(2);
  startSequence("Animation");
}

Sequence DeerDeathAndAnimHandler::Removal() {
  co_await waitSeconds(2);
  engine().destroy(gameObject());
}

}  // namespace hunter
