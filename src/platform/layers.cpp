/*
 * Keeps the layer names in one array indexed by layer number, built with the engine's names on
 * first use. Lookups by name scan it from layer 0 up, and both the duplicate check in setName and
 * the building of masks go through that scan.
 */
#include "platform/layers.h"

#include <array>
#include <initializer_list>
#include <string>

#include "platform/log.h"

namespace hunter::layers {
namespace {
std::array<std::string, kCount>& names() {
  static std::array<std::string, kCount> table = [] {
    std::array<std::string, kCount> t;
    t[kDefault] = "Default";
    t[kTransparentFX] = "TransparentFX";
    t[kIgnoreRaycast] = "Ignore Raycast";
    t[kWater] = "Water";
    t[kUI] = "UI";
    return t;
  }();
  return table;
}
}  // namespace

bool setName(int layer, std::string_view name) {
  const std::string what = "layers::setName(" + std::to_string(layer) + ", '" + std::string(name) + "'): ";
  if (layer < kFirstUserLayer || layer >= kCount) {
    logError(what + "only layers " + std::to_string(kFirstUserLayer) + ".." + std::to_string(kCount - 1) +
             " can be named; the lower ones are the engine's");
    return false;
  }
  if (name.empty()) {
    logError(what + "a layer name cannot be empty");
    return false;
  }
  if (const int other = nameToLayer(name); other >= 0 && other != layer) {
    logError(what + "layer " + std::to_string(other) + " already has that name");
    return false;
  }
  names()[static_cast<size_t>(layer)] = std::string(name);
  return true;
}

int nameToLayer(std::string_view name) {
  // Unnamed layers hold empty strings, so without this test an empty name would match layer 3.
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i)
    if (names()[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string_view layerToName(int layer) {
  // The view points into the table, so renaming that layer can invalidate it.
  return layer >= 0 && layer < kCount ? std::string_view(names()[static_cast<size_t>(layer)]) : std::string_view{};
}

uint32_t mask(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  // An unknown name gives -1, which bit turns into 0, so it adds nothing: "Water" and "UI" give 16
  // | 32 = 48.
  for (auto n : names) m |= bit(nameToLayer(n));
  return m;
}

}  // namespace hunter::layers
