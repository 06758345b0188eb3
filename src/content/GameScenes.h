#pragma once
// The game's build list of scenes and the data they are built from:
//   0 "Splash"     advert consent at the first start, then the splash, then build index 1
//   1 "Loader"     loads the main menu behind the loading panel
//   2 "mainMenu"   the main menu and level selection
//   3 "DemoScene"  the play scene
// Scenes not in the list ("WeaponScreen", "MissionScreen", "PlayScene") are logged and ignored.
#include <memory>
#include <string_view>

#include "content/PlayScene.h"
#include "platform/engine.h"

namespace hunter {

// The build list's names, by build index.
inline constexpr std::string_view kGameSceneNames[] = {"Splash", "Loader", "mainMenu", "DemoScene"};

void registerGameScenes(Engine& engine, std::shared_ptr<const GameData> data);

}  // namespace hunter
