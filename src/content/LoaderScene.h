#pragma once
// Build index 1: the loading panel, whose manager loads the main menu "mainMenu".
#include "platform/engine.h"

namespace hunter {

void buildLoaderScene(Engine& engine);

}  // namespace hunter
