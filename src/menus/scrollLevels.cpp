/*
 * Resets its flags and asks fireScrollBand for the campaign trigger on each showing; OFFaNIMATOR1
 * then disables the animator once, and dONE1 makes repeated calls do nothing until the next
 * showing.
 */
#include "menus/scrollLevels.h"

#include "menus/ScrollBands.h"
#include "state/GameManager.h"

namespace hunter {

scrollLevels::scrollLevels() { HUNTER_OPERATION(scrollLevels, OFFaNIMATOR1); }

void scrollLevels::onEnable() {
  static constexpr ScrollBand kBands[] = {{8, 14, "8-14"}, {15, 17, "15-17"}, {18, 20, "18-20"}};
  dONE1 = false;
  dONE = false;
  fireScrollBand(ScrollRectAnimcAMPAIGN.get(), GameManager::Instance().GetLevelUnlock(), kBands, dONE);
}

void scrollLevels::OFFaNIMATOR1() {
  if (dONE1) return;
  if (Animator* a = ScrollRectAnimcAMPAIGN.get()) a->setEnabled(false);
  dONE1 = true;
}

}  // namespace hunter
