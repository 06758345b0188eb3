/*
 * One bound operation flips between two modes, and GameManager's flag is the only record of which
 * is active. Each branch changes the player, the truck and both control sets together with the
 * flag.
 */
#include "props/PlayersControles.h"

#include "platform/physics.h"
#include "props/car.h"
#include "state/GameManager.h"

namespace hunter {

namespace {
void showAll(const std::vector<ObjectRef>& objects, bool shown) {
  for (const ObjectRef& r : objects)
    if (GameObject* o = r.get()) o->setActive(shown);
}

// A kinematic body is not moved by forces, so a parked truck stays put. The body and the car
// component are handled separately, and either may be missing.
void wakeTruck(GameObject* truck, bool driving) {
  if (!truck) return;
  if (Rigidbody* rb = truck->getComponent<Rigidbody>()) rb->setIsKinematic(!driving);
  if (car* c = truck->getComponent<car>()) c->setEnabled(driving);
}
}  // namespace

PlayersControles::PlayersControles() { HUNTER_OPERATION(PlayersControles, ShiftControles); }

void PlayersControles::ShiftControles() {
  GameManager& g = GameManager::Instance();
  if (!g.IsSniperControls) {
    if (GameObject* p = Player.get()) p->setActive(false);
    wakeTruck(PickUp.get(), true);
    g.IsSniperControls = true;
    showAll(PickUpControles, true);
    showAll(SniperControles, false);
  } else {
    g.IsSniperControls = false;
    if (GameObject* p = Player.get()) {
      p->setActive(true);
      // Without a PlayerPsition object the player is still shown, with the pose it already has.
      if (GameObject* at = PlayerPsition.get())
        p->transform().setPositionAndRotation(at->transform().position(), at->transform().rotation());
    }
    wakeTruck(PickUp.get(), false);
    showAll(PickUpControles, false);
    showAll(SniperControles, true);
  }
}

}  // namespace hunter
