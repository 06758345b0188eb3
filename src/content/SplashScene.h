#pragma once
// Build index 0 until the consent screen takes its place: the game's title on a plain backdrop
// that goes on to the loader scene (build index 1) after a short wait.
#include "platform/engine.h"

namespace hunter {

inline constexpr float kSplashSeconds = 2;

void buildSplashScene(Engine& engine);

}  // namespace hunter
