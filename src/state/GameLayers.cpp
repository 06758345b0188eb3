/*
 * Gives each layer number from the header its text name in the engine's layer table, one call per
 * layer.
 */
#include "state/GameLayers.h"

#include "platform/layers.h"

namespace hunter::gameLayers {

void nameAll() {
  layers::setName(kPossibleTarget, "PossibleTarget");
  layers::setName(kTerrain, "Terrain");
  layers::setName(kPlayer, "Player");
  layers::setName(kAnimal, "Animal");
  layers::setName(kVehicle, "Vehicle");
  layers::setName(kProps, "Props");
}

}  // namespace hunter::gameLayers
