/*
 * Passes its own enabling and disabling on to companion, if one is set.
 */
#include "menus/ShowWithPanel.h"

namespace hunter {

void ShowWithPanel::onEnable() {
  if (GameObject* c = companion.get()) c->setActive(true);
}

void ShowWithPanel::onDisable() {
  if (GameObject* c = companion.get()) c->setActive(false);
}

}  // namespace hunter
