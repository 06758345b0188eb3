#pragma once
// The cross-promotion icon and the advert-consent controls, built for a host screen (the main
// menu): the icon with its next-icon child and close control, and a panel with the consent
// answer, allow / withdraw buttons and the way back to the first-start consent screen.
#include "platform/engine.h"
#include "platform/maths.h"

namespace hunter {

inline constexpr float kPromoIconSize = 150;

// The icon anchored at the left edge of `parent`, its centre `y` reference pixels above the
// middle. It stays hidden while the promotion catalogue is empty.
GameObject& buildPromoIcon(Engine& engine, GameObject& parent, float y = 0);

// A button that opens the advert-consent panel, and the panel itself (inactive), under `parent`.
GameObject& buildConsentSettingsPanel(Engine& engine, GameObject& parent, Vec2 buttonAnchor, Vec2 buttonPosition);

}  // namespace hunter
