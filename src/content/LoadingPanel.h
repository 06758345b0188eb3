#pragma once
// The loading panel every scene shows while the next one loads: a title, a progress bar with its
// percentage, and a row of dots lit one after another, driven by the panel's LoadingManager.
#include "platform/engine.h"
#include "scenes/LoadingManager.h"

namespace hunter {

// A full-screen panel under `parent`, carrying its LoadingManager (which registers itself when
// the panel is first shown).
LoadingManager& buildLoadingPanel(Engine& e, GameObject& parent, bool active);

}  // namespace hunter
