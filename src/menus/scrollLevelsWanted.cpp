/*
 * Does for the wanted list what scrollLevels does for the campaign, with its own animator and
 * bands.
 */
#include "menus/scrollLevelsWanted.h"

#include "menus/ScrollBands.h"
#include "state/GameManager.h"

namespace hunter {

scrollLevelsWanted::scrollLevelsWanted() { HUNTER_OPERATION(scrollLevelsWanted, OFFaNIMATOR); }

void scrollLevelsWanted::onEnable() {
  // Trigger names are not the ranges: "6-15" goes with 8 to 15, so change the numbers and names
  // separately.
  static constexpr ScrollBand kBands[] = {{8, 15, "6-15"}, {16, 21, "15-22"}, {22, 25, "25"}};
  dONE1 = false;
  dONE = false;
  fireScrollBand(ScrollRectAnim.get(), GameManager::Instance().GetWantedLevelUnlock(), kBands, dONE);
}

void scrollLevelsWanted::OFFaNIMATOR() {
  if (dONE1) return;
  if (Animator* a = ScrollRectAnim.get()) a->setEnabled(false);
  dONE1 = true;
}

}  // namespace hunter
