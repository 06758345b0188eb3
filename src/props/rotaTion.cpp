/*
 * Scales the angles by frame time: axis (0, 1, 0) with Speed 20 turns 20 degrees a second.
 */
#include "props/rotaTion.h"

#include "platform/engine.h"

namespace hunter {

void rotaTion::update() { transform().rotate(RotaeAxis * engine().time().deltaTime() * Speed, Space::Self); }

}  // namespace hunter
