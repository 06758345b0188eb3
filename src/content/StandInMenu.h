#pragma once
// A plain menu scene named "mainMenu" for the windowed game until the real menus arrive: it
// offers the newest unlocked campaign level, any earlier one, the next wanted target, and quit.
// Choosing launches the mission the way level selection does.
#include <memory>

#include "content/PlayScene.h"
#include "platform/engine.h"

namespace hunter {

void registerStandInMenu(Engine& engine, std::shared_ptr<const GameData> data);

}  // namespace hunter
