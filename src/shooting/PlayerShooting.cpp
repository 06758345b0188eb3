#include "shooting/PlayerShooting.h"

#include <array>

#include "mission/PlayScreenController.h"
#include "mission/gameHandler.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "state/keys.h"

namespace hunter {
namespace {
// Gun index -> clip base name. Gun 0 uses the third model's clips, as the gun table says.
constexpr std::array<const char*, 10> kGunClipBase = {"Gun3", "Gun1", "Gun2", "Gun4", "Gun5",
                                                      "Gun6", "Gun7", "Gun8", "Gun9", "Gun10"};
const char* clipBase(int weapon) {
  return weapon >= 0 && weapon < static_cast<int>(kGunClipBase.size()) ? kGunClipBase[static_cast<size_t>(weapon)]
                                                                       : kGunClipBase[0];
}
}  // namespace

PlayerShooting::PlayerShooting() { HUNTER_SEQUENCE(PlayerShooting, Reload); }

std::string PlayerShooting::fireClip(int weapon) { return std::string(clipBase(weapon)) + "_Fire"; }
std::string PlayerShooting::reloadClip(int weapon) { return std::string(clipBase(weapon)) + "_Reload"; }

void PlayerShooting::RELOADGUN() { startSequence("Reload"); }

Sequence PlayerShooting::Reload() {
  // The animation of the equipped gun's object, looked up at the start of every reload.
  LegacyAnimation* anim = nullptr;
  int weapon = engine().store().getInt(keys::Weapons);
  if (gameHandler* gh = gameHandler::_instancee.get())
    if (weapon >= 0 && weapon < static_cast<int>(gh->PlayerWihWeapon.size()))
      if (GameObject* gun = gh->PlayerWihWeapon[static_cast<size_t>(weapon)].get())
        anim = gun->getComponent<LegacyAnimation>();
  Ref<LegacyAnimation> animRef = anim;
  co_await waitSeconds(0.5);
  if (LegacyAnimation* a = animRef.get()) a->play(reloadClip(weapon));
  PlayScreenController::OFFZoom = false;
  co_await waitSeconds(1.5);
  if (GameObject* holder = BulletHolder.get())
    if (Button* b = holder->getComponent<Button>()) b->interactable = true;
}

}  // namespace hunter
