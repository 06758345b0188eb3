#pragma once
// The layers the game uses beyond the engine's own, by number and name. The zones a shot can
// take sit on "PossibleTarget"; the ground on "Terrain".
#include <cstdint>

namespace hunter::gameLayers {

inline constexpr int kPossibleTarget = 8;
inline constexpr int kTerrain = 9;
inline constexpr int kPlayer = 10;
inline constexpr int kAnimal = 11;
inline constexpr int kVehicle = 12;
inline constexpr int kProps = 13;

// Names the layers above in the engine's layer table. The game state does it when it is first
// made; calling it again changes nothing.
void nameAll();

}  // namespace hunter::gameLayers
