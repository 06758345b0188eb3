#pragma once
// Inside the OpenGL backend: the water of flooded terrain.
//  - Does: draw each water surface found this camera (a plane over the terrain at its water
//    level) as a grid that swells gently, with ripples carried downstream that catch the sun and
//    the sky towards the horizon, all following the frame's time, so equal times give equal
//    pictures; blended over the ground below.
//  - Does not: find the surfaces (the terrain's drawing does) or decide the water level.
#include <string>
#include <vector>

#include "platform/maths.h"
#include "platform/render_gl_internal.h"
#include "platform/render_gl_program.h"

namespace hunter::gl {

// The water's shader for the scene's rim, fog and thermal view.
ShaderSources waterShader(const SceneUniforms& scene);

// Cells across the water's grid.
inline constexpr int kWaterGridCells = 48;

class WaterSurfaces {
 public:
  bool init(std::string& error);
  void clear() { surfaces_.clear(); }
  // A unit plane (x-z, centred) under `model`: `grid` (the cells of it to draw), or all of it.
  void add(const Mat4& model, const GpuMesh* grid = nullptr) { surfaces_.push_back({model, grid}); }
  // With blending on and depth writes off; `time` in seconds. Counted as "water" into `counts`
  // when given.
  void draw(const SceneUniforms& scene, double time, FrameDrawCounts* counts = nullptr);
  // The program drawn with for these scene options, linked on first use.
  Program& program(const SceneUniforms& scene);

 private:
  ProgramSet programs_;  // by the scene's rim, fog and thermal view
  GpuMesh grid_;
  struct Surface {
    Mat4 model;
    const GpuMesh* grid;  // null: grid_
  };
  std::vector<Surface> surfaces_;
};

}  // namespace hunter::gl
