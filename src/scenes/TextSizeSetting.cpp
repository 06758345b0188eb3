/*
 * Copies the saved text scale into the UI system without caching it.
 */
#include "scenes/TextSizeSetting.h"

#include "platform/engine.h"
#include "platform/ui.h"
#include "scenes/PlayerOptions.h"

namespace hunter {

void TextSizeSetting::update() { engine().service<UiSystem>().setTextScale(options::textScale(engine().store())); }

}  // namespace hunter
