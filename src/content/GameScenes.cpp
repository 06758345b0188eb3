#include "content/GameScenes.h"

#include "platform/scenes.h"

namespace hunter {

void registerGameScenes(Engine& engine, std::shared_ptr<const GameData> data) {
  auto& scenes = engine.service<SceneManager>();
  if (scenes.indexOf("DemoScene") >= 0) return;  // registered already
  scenes.addScene("DemoScene", [data](Engine& e) { buildPlayScene(e, *data); });
}

}  // namespace hunter
