/*
 * Each enable starts a timed sequence that looks up its target after waiting.
 */
#include "ads/DelayEnableAds.h"

namespace hunter {

void DelayEnableAds::onEnable() { startSequence("showLater", showLater()); }

Sequence DelayEnableAds::showLater() {
  co_await waitSeconds(Delay);
  if (GameObject* target = OnOBJ.get()) target->setActive(true);
}

}  // namespace hunter
