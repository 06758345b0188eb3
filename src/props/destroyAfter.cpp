#include "props/destroyAfter.h"

#include "platform/engine.h"

namespace hunter {

void destroyAfter::update() {
  timer += engine().time().deltaTime();
  // The object goes at the end of the frame; asking again on the frames between would only
  // queue the same destruction twice.
  if (timer >= destroyTime && !destroying_) {
    destroying_ = true;
    engine().destroy(gameObject());
  }
}

}  // namespace hunter
