/*
 * Holds the fixed light and haze settings for each hour and computes the ground's detail picture.
 * The names and the enum convert both ways, and the enum picks a complete set of values for the
 * scene. The picture is value noise: four lattices of random numbers, from coarse to fine, are
 * blended smoothly and summed for each pixel. It depends on nothing but seed and size, and the
 * valley's own copy is computed once and then shared.
 */
#include "content/ValleyLook.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/maths.h"

namespace hunter {

// The match is exact and case-sensitive: "Dawn" gives nothing.
std::optional<TimeOfDay> timeOfDayNamed(std::string_view name) {
  if (name == "dawn") return TimeOfDay::Dawn;
  if (name == "day") return TimeOfDay::Day;
  if (name == "dusk") return TimeOfDay::Dusk;
  return std::nullopt;
}

const char* timeOfDayName(TimeOfDay time) {
  switch (time) {
    case TimeOfDay::Dawn: return "dawn";
    case TimeOfDay::Day: return "day";
    case TimeOfDay::Dusk: return "dusk";
  }
  // Reached only by a value outside the named ones, such as a cast integer.
  return "day";
}

// Fields not assigned below keep the defaults of SceneLook.
SceneLook valleyLook(TimeOfDay time) {
  SceneLook l;
  switch (time) {
    case TimeOfDay::Day:
      l.skyColor = {0.40f, 0.60f, 0.90f, 1};
      l.fogColor = {0.68f, 0.76f, 0.84f, 1};
      l.fogDensity = 0.0055f;
      l.ambientLight = {0.45f, 0.47f, 0.53f, 1};
      l.sunDirection = {0.45f, 0.80f, -0.40f};
      l.sunColor = {0.95f, 0.90f, 0.80f, 1};
      l.cloudCover = 0.45f;
      break;
    case TimeOfDay::Dawn:
      // A low sun behind the stand, warm light and a cool morning haze over the valley.
      l.skyColor = {0.42f, 0.52f, 0.76f, 1};
      l.fogColor = {0.80f, 0.75f, 0.74f, 1};
      l.fogDensity = 0.0052f;
      l.ambientLight = {0.42f, 0.41f, 0.48f, 1};
      l.sunDirection = {0.55f, 0.22f, -0.80f};
      l.sunColor = {1.00f, 0.74f, 0.50f, 1};
      l.cloudCover = 0.35f;
      break;
    // The lowest sun of the three (y is 0.16, against 0.22 at dawn), on the opposite side in x,
    // with the densest fog.
    case TimeOfDay::Dusk:
      l.skyColor = {0.26f, 0.32f, 0.56f, 1};
      l.fogColor = {0.78f, 0.54f, 0.44f, 1};
      l.fogDensity = 0.0075f;
      l.ambientLight = {0.30f, 0.28f, 0.38f, 1};
      l.sunDirection = {-0.65f, 0.16f, -0.70f};
      l.sunColor = {1.00f, 0.56f, 0.32f, 1};
      l.cloudCover = 0.55f;
      break;
  }
  return l;
}

Image makeGroundDetail(uint32_t seed, int size) {
  // Keeps the divisions by size valid and bounds the memory: a size of 0 gives an 8 by 8 picture.
  size = std::clamp(size, 8, 1024);
  Random rng(0x9d0c4a11ull ^ seed);
  // Lattices of random values with periods that divide the picture, so it repeats seamlessly.
  auto lattice = [&](int period) {
    std::vector<float> v(static_cast<size_t>(period) * period);
    for (float& x : v) x = rng.value();
    return v;
  };
  struct Octave {
    int period;
    float weight;
    std::vector<float> values;
  };
  std::vector<Octave> octaves;
  // The weights add up to 1, so n is a weighted average of lattice values. Periods are capped at
  // the size: at size 8, the last two octaves also use 8. The lattices draw from one generator in
  // turn, so reordering the octaves changes the picture.
  for (auto [period, weight] : {std::pair{4, 0.45f}, {8, 0.3f}, {16, 0.15f}, {64, 0.1f}})
    octaves.push_back({std::min(period, size), weight, lattice(std::min(period, size))});
  Image img;
  img.width = img.height = size;
  img.pixels.resize(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float n = 0;
      for (const Octave& o : octaves) {
        // Pixel to lattice position: at size 128 and period 4, x = 40 gives fx = 1.25, so x0 = 1,
        // tx = 0.25 and the smoothed sx is about 0.156.
        const float fx = static_cast<float>(x) * o.period / size, fy = static_cast<float>(y) * o.period / size;
        const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
        const float tx = fx - x0, ty = fy - y0;
        const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
        // The remainder wraps the neighbour past the last column or row back to 0, which joins
        // opposite edges of the picture.
        auto at = [&](int i, int j) { return o.values[static_cast<size_t>((j % o.period) * o.period + i % o.period)]; };
        const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
        const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
        n += o.weight * (top + (bottom - top) * sy);
      }
      // About 0.5 on average, from roughly 0.4 to 0.6: the shader doubles it.
      const float v = 0.5f + (n - 0.5f) * 0.34f;
      uint8_t* p = &img.pixels[(static_cast<size_t>(y) * size + x) * 4];
      // The channels are scaled slightly apart for a warm grey: a v of 0.5 gives 128, 127 and 122.
      p[0] = static_cast<uint8_t>(std::clamp(v * 1.01f, 0.0f, 1.0f) * 255);
      p[1] = static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255);
      p[2] = static_cast<uint8_t>(std::clamp(v * 0.96f, 0.0f, 1.0f) * 255);
      p[3] = 255;
    }
  return img;
}

std::shared_ptr<Texture> groundDetailTexture() {
  // Built on the first call; later callers share the same texture, so changing it through one
  // pointer changes it for them all.
  static const std::shared_ptr<Texture> texture = [] {
    auto t = std::make_shared<Texture>(makeGroundDetail(20261224));
    t->name = "ground detail";
    return t;
  }();
  return texture;
}

}  // namespace hunter
