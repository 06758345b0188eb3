/*
 * Registers its one operation on construction, so that scene data can call it by name.
 */
#include "scenes/MiniGameIndex.h"

#include "platform/engine.h"
#include "platform/scenes.h"

namespace hunter {

MiniGameIndex::MiniGameIndex() { HUNTER_OPERATION(MiniGameIndex, LoadScene); }

void MiniGameIndex::LoadScene() { engine().service<SceneManager>().loadScene(0); }

}  // namespace hunter
