#pragma once
// The main menu's garage. The garage sells the pickup truck (the car shop entry
// of car 0: its purchase box with the price until it is owned, then its drive button, which goes
// on to the level selection), with the truck turning towards the pointer beside the page.
#include "menus/GameMainMenu.h"
#include "platform/camera.h"
#include "platform/engine.h"

namespace hunter {

// `mainPanel` is the page the garage's button sits on and returns to.
void buildGarage(Engine& e, GameMainMenu& menu, GameObject& canvas, GameObject& mainPanel, Camera& view);

}  // namespace hunter
