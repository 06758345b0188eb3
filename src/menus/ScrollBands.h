#pragma once
// The band table the two list scrollers share: the first band holding the count fires its
// trigger on the list's animator and marks the scroll done; later bands are skipped.
#include <span>

#include "platform/animation.h"

namespace hunter {

struct ScrollBand {
  int from, to;  // inclusive
  const char* trigger;
};

inline void fireScrollBand(Animator* animator, int count, std::span<const ScrollBand> bands, bool& done) {
  if (animator) animator->setEnabled(true);
  for (const ScrollBand& b : bands) {
    if (done) break;
    if (count >= b.from && count <= b.to) {
      if (animator) animator->setTrigger(b.trigger);
      done = true;
    }
  }
}

}  // namespace hunter
