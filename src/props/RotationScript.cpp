/*
 * Adds a fixed step per update, so 180 updates make a full turn.
 */
#include "props/RotationScript.h"

namespace hunter {

void RotationScript::update() { transform().rotate(axis::forward, kDegreesPerFrame, Space::Self); }

}  // namespace hunter
