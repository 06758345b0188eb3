#include "shooting/OutlinesHADER.h"

#include "platform/engine.h"
#include "scenes/PlayerOptions.h"

namespace hunter {

// Not yet attached, so this only records the setting; the renderer reads it from the first frame.
OutlinesHADER::OutlinesHADER() {
  setEnabled(false);
  // The outline is red; for a player who cannot tell red, a thicker line says the same by shape.
  if (Engine* e = Engine::currentOrNull(); e && options::on(e->store(), options::kColourBlind)) width = kColourBlindWidth;
}

}  // namespace hunter
