/*
 * Switches a button on when a matching collider enters and off when one leaves. The tag test looks
 * for a substring, so "Player" and "PlayerPos" both match.
 */
#include "shooting/controleHnadler.h"

#include <string>

#include "platform/physics.h"

namespace hunter {
namespace {
bool isPlayer(const Collider& other) { return other.gameObject().tag().find("Player") != std::string::npos; }
}  // namespace

void controleHnadler::onTriggerEnter(Collider& other) {
  if (!isPlayer(other)) return;
  if (GameObject* button = ControleButton.get()) button->setActive(true);
}

void controleHnadler::onTriggerExit(Collider& other) {
  if (!isPlayer(other)) return;
  if (GameObject* button = ControleButton.get()) button->setActive(false);
}

}  // namespace hunter
