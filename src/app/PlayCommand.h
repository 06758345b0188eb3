#pragma once
// `hunter play` (one mission, headless or in a window) and `hunter` with no command (the game in
// a window from its first screen).
#include "app/options.h"

namespace hunter {

// Headless with --headless, --bot or --script (unless --window); in a window otherwise. Asking
// for a window where there is no display is an error (exit 1), not a headless run.
int runPlayCommand(const AppOptions& options);

// The game in a window; without a display (or with --headless) the bot plays level 1 headless.
int runGameCommand(const AppOptions& options);

}  // namespace hunter
