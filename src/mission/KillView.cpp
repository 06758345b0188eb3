#include "mission/KillView.h"

namespace hunter {

// The engine disables every enabled behaviour before it tears a scene down, so the count always
// returns to zero with the scene.
void KillView::onEnable() { ++showing_; }
void KillView::onDisable() { --showing_; }

}  // namespace hunter
