#pragma once
// The settings panel's controls, in three columns: sound and picture (sound on/off, the graphics
// quality level, dynamic resolution on/off, the listener's volume pair, the effects, animal and interface volumes), aim and
// keys (look sensitivity in the open view and the scope, invert vertical look, the keys of fire,
// scope, thermal and pause), seeing and hearing (captions, colour-blind-safe cues, text size, a
// quick replay of the bullet camera). Every control saves at once.
//
// The panel's own buttons (privacy, erase, advert consent, back) are laid out by the caller on
// the bottom row; `bottomRow` returns the place of each of the four slots.
#include "platform/engine.h"
#include "platform/maths.h"

namespace hunter {

void buildSettingsControls(Engine& engine, GameObject& panel);
// The centre of slot 0..3 of the bottom row, from the panel's bottom edge.
Vec2 settingsBottomSlot(int slot);

// The scene-wide appliers of the saved sound, quality and text size choices; every scene that
// shows the game carries them.
void buildSettingsAppliers(Engine& engine);

}  // namespace hunter
