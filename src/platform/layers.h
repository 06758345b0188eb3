#pragma once
// The named layer table. The engine names its own layers (0 "Default", 1 "TransparentFX",
// 2 "Ignore Raycast", the one ray casts ignore by default, 4 "Water", 5 "UI"); the game names the
// others it uses with `setName`, once at start-up, like a project's layer settings. The table is
// process-wide: every engine of the process sees the same names.
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace hunter::layers {

inline constexpr int kCount = 32;
inline constexpr int kDefault = 0;
inline constexpr int kTransparentFX = 1;
inline constexpr int kIgnoreRaycast = 2;
inline constexpr int kWater = 4;
inline constexpr int kUI = 5;
// Layers below this are the engine's own and cannot be renamed.
inline constexpr int kFirstUserLayer = 8;

// Every layer except the ray-cast-ignoring one.
inline constexpr uint32_t kDefaultRaycastMask = ~(1u << kIgnoreRaycast);
inline constexpr uint32_t kAll = ~0u;

// Names a user layer (kFirstUserLayer..kCount-1). Refused with an error for an engine layer, an
// index out of range, an empty name or a name another layer already has; naming a layer again
// with its own name is fine.
bool setName(int layer, std::string_view name);
// -1 for an unknown name.
int nameToLayer(std::string_view name);
// "" for an unnamed layer.
std::string_view layerToName(int layer);
constexpr uint32_t bit(int layer) { return layer >= 0 && layer < kCount ? (1u << layer) : 0u; }
uint32_t mask(std::initializer_list<std::string_view> names);

}  // namespace hunter::layers
