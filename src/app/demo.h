#pragma once
#include "app/options.h"

namespace hunter {
class Engine;
// A small scene that exercises the engine headless: objects, behaviours, timed sequences,
// delayed calls and the time scale. Prints what happened; returns the exit code.
int runDemo(Engine& engine, const AppOptions& options);
}  // namespace hunter
