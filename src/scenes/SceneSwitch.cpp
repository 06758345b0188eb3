/*
 * Schedules Switch by the name registered in the constructor, so the two spellings must stay the
 * same.
 */
#include "scenes/SceneSwitch.h"

#include "platform/engine.h"
#include "platform/scenes.h"

namespace hunter {

SceneSwitch::SceneSwitch() { HUNTER_OPERATION(SceneSwitch, Switch); }

void SceneSwitch::onFirstRun() { invoke("Switch", time); }

void SceneSwitch::Switch() { engine().service<SceneManager>().loadScene(1); }

}  // namespace hunter
