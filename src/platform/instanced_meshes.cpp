#include "platform/instanced_meshes.h"

#include <algorithm>
#include <cmath>

#include "platform/render.h"

namespace hunter {
namespace {

// A fixed value in 0..1 per instance, from where it stands on the ground, so that a thinner
// meadow is a subset of a fuller one and an instance keeps its answer from frame to frame.
float rankOf(const Vec3& p) {
  const auto cell = [](float v) { return static_cast<uint64_t>(static_cast<int64_t>(std::floor(v * 20.0f))); };
  uint64_t z = cell(p.x) * 0x9E3779B97F4A7C15ull ^ cell(p.z) * 0xC2B2AE3D27D4EB4Full;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

Bounds transformed(const Bounds& local, const Mat4& m) {
  const Vec3 centre(m * Vec4(local.center, 1));
  Vec3 extents(0);
  for (int axis = 0; axis < 3; ++axis) extents += glm::abs(Vec3(m[axis])) * local.extents[axis];
  return {centre, extents};
}

float distanceToBox(const Vec3& point, const Bounds& b) {
  return glm::length(glm::max(glm::abs(point - b.center) - b.extents, Vec3(0)));
}

}  // namespace

void InstancedMeshes::setInstances(std::vector<MeshInstance> instances) {
  instances_ = std::move(instances);
  bounds_.clear();
  ranks_.clear();
  // Exactly one of each per instance: the sets are kept for the scene's life.
  bounds_.reserve(instances_.size());
  ranks_.reserve(instances_.size());
  const Bounds local = mesh ? mesh->bounds() : Bounds{};
  Vec3 lo(1e30f), hi(-1e30f);
  for (const MeshInstance& i : instances_) {
    const Bounds b = transformed(local, i.model);
    bounds_.push_back(b);
    ranks_.push_back(rankOf(Vec3(i.model[3])));
    lo = glm::min(lo, b.min());
    hi = glm::max(hi, b.max());
  }
  all_ = instances_.empty() ? Bounds{} : Bounds::fromMinMax(lo, hi);
}

ImpostorBand impostorBandFor(float impostorDistance) {
  if (!std::isfinite(impostorDistance) || impostorDistance <= 0) return {};
  return {impostorDistance, std::max(4.0f, impostorDistance * 0.12f)};
}

void selectInstances(const InstancedMeshes& set, const InstanceView& view, InstanceSelection& out) {
  out.clear();
  const auto& bounds = set.instanceBounds();
  const auto& ranks = set.instanceRanks();
  const float density = std::clamp(std::isfinite(view.vegetationDensity) ? view.vegetationDensity : 1.0f, 0.0f, 1.0f);
  const bool impostors = set.impostor && !view.orthographic && view.band.width > 0;
  for (size_t i = 0; i < bounds.size(); ++i) {
    const Bounds& b = bounds[i];
    const float distance = distanceToBox(view.position, b);
    if (distance > view.reach) continue;
    if (set.thinOutAt > 0) {
      // Full near the camera, then falling with the square of the distance, none at thinOutAt.
      const float left = std::max(0.0f, 1.0f - distance / set.thinOutAt);
      if (ranks[i] >= density * std::min(1.0f, 1.4f * left * left)) continue;
    } else if (set.vegetation && distance > kVegetationFullDensityRange && !keepsVegetation(b.center, density)) {
      continue;
    }
    if (!testPlanesAABB(view.planes, b)) continue;
    const auto index = static_cast<uint32_t>(i);
    if (!impostors) {
      out.meshes.push_back({index, 1});
      continue;
    }
    // The distance to the instance's middle: the switch is the same seen from any side.
    const float t =
        (glm::length(b.center - view.position) * view.impostorDistanceScale - view.band.start) / view.band.width;
    if (t <= 0) {
      out.meshes.push_back({index, 1});
    } else if (t >= 1) {
      out.impostors.push_back({index, 1});
    } else {
      out.meshes.push_back({index, 1 - t});
      out.impostors.push_back({index, t});
    }
  }
}

}  // namespace hunter
