#pragma once
// The pictures of the valley's trees drawn as impostors, made while a loading panel shows: the
// menu and the hunts share them, and each tree variant costs a software renderer tens of
// milliseconds, too much for the one frame that builds the scene.
#include <vector>

#include "platform/scenes.h"

namespace hunter {

// Preparation steps of a scene that shows the valley: one tree variant's pictures a frame.
std::vector<SceneManager::PreparationStep> valleyImpostorPreparation();

}  // namespace hunter
