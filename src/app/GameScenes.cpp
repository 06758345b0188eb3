/*
 * Registers the play scene's builder, whose captured shared pointer keeps the game data alive for
 * later loads.
 */
#include "app/GameScenes.h"

#include "platform/scenes.h"

namespace hunter {

void registerGameScenes(Engine& engine, std::shared_ptr<const GameData> data) {
  auto& scenes = engine.service<SceneManager>();
  scenes.addScene("DemoScene", [data](Engine& e) { buildPlayScene(e, *data); });
}

}  // namespace hunter
