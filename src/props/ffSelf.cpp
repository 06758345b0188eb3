#include "props/ffSelf.h"

namespace hunter {

ffSelf::ffSelf() { HUNTER_SEQUENCE(ffSelf, HideSelf); }

// A deactivation ends the running wait with the object, so each activation gets a full offtime.
void ffSelf::onEnable() { startSequence("HideSelf"); }

Sequence ffSelf::HideSelf() {
  co_await waitSeconds(offtime);
  gameObject().setActive(false);
}

}  // namespace hunter
