#pragma once
// The game's build list of scenes and the data they are built from.
#include <memory>

#include "content/PlayScene.h"
#include "platform/engine.h"

namespace hunter {

// Registers the scenes the game can load ("DemoScene", the play scene, for now). Scenes not in
// the list ("mainMenu" until the menus arrive, "WeaponScreen", ...) are logged and ignored.
void registerGameScenes(Engine& engine, std::shared_ptr<const GameData> data);

}  // namespace hunter
