#pragma once
// The one way a mission starts. The menus, the headless runner, the bot's campaign and the window
// all launch through `launchMission`: it writes the chosen mission into the game state as level
// selection does, raises "LevelUnlock" to 1 on a fresh store for a campaign mission, sends
// "Mode_Selected_", equips the gun and loads the play scene at the next frame boundary. Callers never set the mission fields of `GameManager` themselves.
#include <memory>
#include <optional>

#include "content/PlayScene.h"
#include "platform/engine.h"

namespace hunter {

struct MissionRequest {
  int level = 1;           // a campaign level, or 0 for wanted mode (MissionNumbers.h)
  int wanted = 0;          // the wanted target (from 0) in wanted mode
  std::optional<int> gun;  // equip (and own) this gun first; the saved choice otherwise
};

// Registers the game's scenes (if not yet) and asks for the play scene dressed for `request`.
// The scene is built when the engine next steps.
void launchMission(Engine& engine, std::shared_ptr<const GameData> data, const MissionRequest& request);

}  // namespace hunter
