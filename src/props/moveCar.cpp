/*
 * Moves forward by frame time, but checks GAMESTOPED on every update, so movement resumes if the
 * flag is cleared.
 */
#include "props/moveCar.h"

#include "platform/engine.h"
#include "state/GameManager.h"

namespace hunter {

void moveCar::update() {
  if (GameManager::Instance().GAMESTOPED) return;
  transform().translate(axis::forward * speed * engine().time().deltaTime(), Space::Self);
}

}  // namespace hunter
