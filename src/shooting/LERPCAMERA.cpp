/*
 * The first run clears the saved flag and records the start; the first update after it raises the
 * flag and takes the single step.
 */
#include "shooting/LERPCAMERA.h"

#include "platform/engine.h"
#include "platform/settings_store.h"
#include "state/keys.h"

namespace hunter {

void LERPCAMERA::onFirstRun() {
  engine().store().setInt(keys::Moved, 0);
  lastPosition = transform().position();
}

void LERPCAMERA::update() {
  SettingsStore& store = engine().store();
  if (store.getInt(keys::Moved) != 0) return;
  // Raised before the target check, so a missing EndPosition also uses up the move.
  store.setInt(keys::Moved, 1);
  GameObject* end = EndPosition.get();
  if (!end) return;
  const Vec3 target = end->transform().position() - Vec3(0, 0, 10);
  // A 0.02 s frame covers a tenth of the way.
  transform().setPosition(lerpClamped(lastPosition, target, engine().time().deltaTime() * 5));
}

}  // namespace hunter
