#include "platform/layers.h"

#include <array>
#include <initializer_list>

namespace hunter::layers {
namespace {
constexpr std::array<std::string_view, kCount> kNames = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "",
    "PossibleTarget", "Terrain", "Player", "Animal", "Vehicle", "Props", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};
}

int nameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i)
    if (kNames[i] == name) return i;
  return -1;
}

std::string_view layerToName(int layer) { return layer >= 0 && layer < kCount ? kNames[layer] : std::string_view{}; }

uint32_t mask(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  for (auto n : names) m |= bit(nameToLayer(n));
  return m;
}

}  // namespace hunter::layers
