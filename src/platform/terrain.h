#pragma once
// A height-mapped terrain: a square grid of heights over a square of `size` metres, with its
// corner at `origin`. Shared by physics (height-field collider), navigation (nav mesh input)
// and rendering. The heights are in metres above origin.y.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/maths.h"

namespace hunter {

struct TerrainData {
  int resolution = 0;          // samples per side (at least 2)
  float size = 0;              // metres per side
  Vec3 origin{0};              // world position of sample (0, 0)
  std::vector<float> heights;  // resolution * resolution, row z, column x

  bool valid() const {
    return resolution >= 2 && size > 0 && heights.size() == static_cast<size_t>(resolution) * resolution;
  }
  float cellSize() const { return size / static_cast<float>(resolution - 1); }
  float sample(int x, int z) const {
    x = std::clamp(x, 0, resolution - 1);
    z = std::clamp(z, 0, resolution - 1);
    return heights[static_cast<size_t>(z) * resolution + x];
  }
  // Bilinear height at a world (x, z), as world y; clamped to the edge outside the square.
  float heightAt(float worldX, float worldZ) const {
    if (!valid()) return origin.y;
    float fx = std::clamp((worldX - origin.x) / cellSize(), 0.0f, static_cast<float>(resolution - 1));
    float fz = std::clamp((worldZ - origin.z) / cellSize(), 0.0f, static_cast<float>(resolution - 1));
    int x0 = static_cast<int>(std::floor(fx)), z0 = static_cast<int>(std::floor(fz));
    float tx = fx - x0, tz = fz - z0;
    float h0 = sample(x0, z0) + (sample(x0 + 1, z0) - sample(x0, z0)) * tx;
    float h1 = sample(x0, z0 + 1) + (sample(x0 + 1, z0 + 1) - sample(x0, z0 + 1)) * tx;
    return origin.y + h0 + (h1 - h0) * tz;
  }
  bool contains(float worldX, float worldZ) const {
    return worldX >= origin.x && worldZ >= origin.z && worldX <= origin.x + size && worldZ <= origin.z + size;
  }
  float minHeight() const { return heights.empty() ? 0 : *std::min_element(heights.begin(), heights.end()); }
  float maxHeight() const { return heights.empty() ? 0 : *std::max_element(heights.begin(), heights.end()); }
};

// Rolling hills from Perlin noise: the benchmark and test terrain, and the base of the valley.
inline TerrainData makeHillTerrain(int resolution, float size, float amplitude, float frequency = 0.02f,
                                   Vec3 origin = Vec3(0)) {
  TerrainData t;
  t.resolution = resolution;
  t.size = size;
  t.origin = origin;
  t.heights.resize(static_cast<size_t>(resolution) * resolution);
  float cell = size / static_cast<float>(resolution - 1);
  for (int z = 0; z < resolution; ++z)
    for (int x = 0; x < resolution; ++x)
      t.heights[static_cast<size_t>(z) * resolution + x] =
          amplitude * perlinNoise(x * cell * frequency + 0.5f, z * cell * frequency + 0.5f);
  return t;
}

}  // namespace hunter
