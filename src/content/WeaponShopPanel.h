#pragma once
// The weapon selection panel's shop: the gun list down the left, the gun on display in the middle
// (its model held in front of the menu camera, its name above, the arrows at its sides), its stats,
// price and purchase box on the right, the not-enough-coins notice and Play. vehicleSelection
// runs it; Play equips the gun on display and moves on to the level selection.
#include "content/GameData.h"
#include "platform/camera.h"
#include "platform/engine.h"

namespace hunter {

class GameMainMenu;
class vehicleSelection;

// Fills `panel` (the menu's weapon selection panel); the gun models are shown in front of `view`.
vehicleSelection& buildWeaponShop(Engine& engine, const GameData& data, GameObject& panel, Camera& view,
                                  GameMainMenu& menu);

// The lines of a gun's stats panel: only what differs between the guns in a hunt.
struct GunStatLine {
  std::string caption;
  std::string value;
  float bar;  // 0..1 against the strongest gun, for the bar beside the value
};
std::vector<GunStatLine> gunStats(const GunTable& table, int gun);

}  // namespace hunter
