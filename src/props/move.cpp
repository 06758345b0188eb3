/*
 * Scales the step by frame time: speed 5 over 0.02 s moves 0.1.
 */
#include "props/move.h"

#include "platform/engine.h"

namespace hunter {

void move::update() { transform().translate(axis::forward * speed * engine().time().deltaTime(), Space::Self); }

}  // namespace hunter
