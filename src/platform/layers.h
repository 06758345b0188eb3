#pragma once
// The named layer table. Layer 2 is the one ray casts ignore by default.
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace hunter::layers {

inline constexpr int kCount = 32;
inline constexpr int kDefault = 0;
inline constexpr int kIgnoreRaycast = 2;
inline constexpr int kUI = 5;
inline constexpr int kPossibleTarget = 8;
inline constexpr int kTerrain = 9;
inline constexpr int kPlayer = 10;

// Every layer except the ray-cast-ignoring one.
inline constexpr uint32_t kDefaultRaycastMask = ~(1u << kIgnoreRaycast);
inline constexpr uint32_t kAll = ~0u;

// -1 for an unknown name.
int nameToLayer(std::string_view name);
// "" for an unnamed layer.
std::string_view layerToName(int layer);
constexpr uint32_t bit(int layer) { return layer >= 0 && layer < kCount ? (1u << layer) : 0u; }
uint32_t mask(std::initializer_list<std::string_view> names);

}  // namespace hunter::layers
