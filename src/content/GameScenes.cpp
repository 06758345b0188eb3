/*
 * Fills the scene manager with the game's scenes, in the order of kGameSceneNames, and attaches
 * preparation steps to the menu and play scenes.
 */
#include "content/GameScenes.h"

#include "content/ConsentScene.h"
#include "content/LoaderScene.h"
#include "content/MainMenuScene.h"
#include "content/ValleyImpostors.h"
#include "platform/scenes.h"

namespace hunter {

void registerGameScenes(Engine& engine, std::shared_ptr<const GameData> data) {
  auto& scenes = engine.service<SceneManager>();
  // DemoScene is the last one added, so finding it means the whole list is in place.
  if (scenes.indexOf("DemoScene") >= 0) return;  // registered already
  scenes.addScene(std::string(kGameSceneNames[0]), [](Engine& e) { buildConsentScene(e); });
  scenes.addScene(std::string(kGameSceneNames[1]), buildLoaderScene);
  // The captured shared pointer keeps the data alive for as long as the builder is held.
  scenes.addScene(std::string(kGameSceneNames[2]), [data](Engine& e) { buildMainMenuScene(e, *data); });
  scenes.addScene(std::string(kGameSceneNames[3]), [data](Engine& e) { buildPlayScene(e, *data); });
  scenes.setPreparation(kGameSceneNames[3], playScenePreparation(data));
  scenes.setPreparation(kGameSceneNames[2], valleyImpostorPreparation());
}

}  // namespace hunter
