/*
 * Adds a turn scaled by frame time: Speed 90 over 0.02 s gives 1.8 degrees.
 */
#include "props/RotateMe.h"

#include "platform/engine.h"

namespace hunter {

void RotateMe::update() { transform().rotate(axis::right, Speed * engine().time().deltaTime(), Space::Self); }

}  // namespace hunter
