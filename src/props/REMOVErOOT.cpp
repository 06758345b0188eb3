/*
 * Detaches the object once, at the first run; a parent given later is left alone.
 */
#include "props/REMOVErOOT.h"

namespace hunter {

void REMOVErOOT::onFirstRun() { transform().setParent(nullptr, true); }

}  // namespace hunter
