/*
 * Plays clips through a sequence that restarts itself: one run fades to one clip, waits, moves the
 * index on and starts the next run.
 */
#include "animals/IdleDeerDamage.h"

#include "platform/log.h"

namespace hunter {

IdleDeerDamage::IdleDeerDamage() { HUNTER_SEQUENCE(IdleDeerDamage, Animation); }

void IdleDeerDamage::onFirstRun() {
  if (!Anim)
    if (LegacyAnimation* a = getComponent<LegacyAnimation>()) Anim = a;
  if (IsUsingRandomAnims) startSequence("Animation");
}

Sequence IdleDeerDamage::Animation() {
  if (!randomAnims.empty()) {
    const int32_t count = static_cast<int32_t>(randomAnims.size());
    if (i < 0 || i >= count) {
      if (!reportedIndex_) logWarning("IdleDeerDamage on '" + name() + "': clip index " + std::to_string(i) +
                                      " is outside its " + std::to_string(count) + " clips; starting from the first");
      reportedIndex_ = true;
      i = 0;
    }
    if (LegacyAnimation* a = Anim.get()) a->crossFade(randomAnims[static_cast<size_t>(i)]);
    co_await waitSeconds(1.5);
    // With 3 clips the index runs 0, 1, 2 and back to 0.
    if (++i >= count) i = 0;
  }
  // With an empty list this is the only wait, so the sequence still pauses before it restarts
  // itself.
  co_await waitSeconds(0.01);
  startSequence("Animation");
}

}  // namespace hunter
