#include "platform/render_gl_water.h"

#include <cmath>

namespace hunter::gl {
namespace {

// The surface rises and falls a few centimetres in long swells that travel downstream (+x).
constexpr const char* kSwell = R"(
uniform float uTime;
float swellOf(vec2 p) {
  return 0.05 * sin(p.x * 0.35 - uTime * 1.3 + sin(p.y * 0.2)) + 0.03 * sin(dot(p, vec2(0.21, 0.5)) - uTime * 0.9);
}
)";

constexpr const char* kWaterVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec3 vWorld;
out float vFog;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  world.y += swellOf(world.xz);
  vWorld = world.xyz;
  vFog = fogOf(world.xyz);
  gl_Position = uViewProj * world;
}
)";

// Ripples: three trains of small waves carried downstream at their own speeds and angles; their
// slopes tilt the surface's normal, which lights it, sets how much sky it mirrors and where the
// sun glints.
constexpr const char* kWaterFragment = R"(
in vec3 vWorld;
in float vFog;
uniform vec4 uWaterColor;
out vec4 fragColor;
vec2 rippleSlope(vec2 p) {
  // A slow warp of the plane breaks the trains' straight crests into something less regular.
  p += 0.8 * sin(p.yx * vec2(0.43, 0.31) + uTime * vec2(0.35, 0.27));
  vec2 k1 = vec2(2.1, 0.6), k2 = vec2(3.3, -1.4), k3 = vec2(5.2, 2.3);
  return k1 * (0.024 * cos(dot(k1, p) - uTime * 2.4)) + k2 * (0.015 * cos(dot(k2, p) - uTime * 3.1)) +
         k3 * (0.008 * cos(dot(k3, p) - uTime * 4.3));
}
void main() {
  // Far off the ripples are finer than a pixel: they fade to the calm surface instead of shimmering.
  vec2 g = rippleSlope(vWorld.xz) * clamp(1.4 - length(uCameraPos - vWorld) / 90.0, 0.25, 1.0);
  vec3 n = normalize(vec3(-g.x, 1.0, -g.y));
  vec3 toEye = normalize(uCameraPos - vWorld);
  float fresnel = pow(1.0 - max(dot(n, toEye), 0.0), 4.0);
  vec3 c = mix(uWaterColor.rgb * lightOf(n), uFogColor * 1.05, clamp(fresnel * 0.75, 0.0, 1.0));
  c += uLightColor * (pow(max(dot(n, normalize(uLightDir + toEye)), 0.0), 80.0) * 0.7);
  c = mix(uFogColor, c, vFog);
  c = thermalOf(c, 0.04);
  fragColor = vec4(c, mix(uWaterColor.a, 0.94, fresnel));
}
)";

}  // namespace

bool WaterSurfaces::init(std::string& error) {
  // The plain variant shows the sources build here; the others are made when first drawn.
  if (!program(SceneUniforms{}).valid()) {
    error = "the water's shader does not build";
    return false;
  }
  // A water surface spans the whole valley, and the swell and fog worked out per vertex need
  // vertices along it.
  grid_ = GpuMesh(buildWaterGrid(kWaterGridCells));
  return true;
}

ShaderSources waterShader(const SceneUniforms& scene) {
  const std::string defines = sceneDefines(scene);
  return {glsl({defines.c_str(), litCommonGlsl(), kSwell, kWaterVertex}),
          glsl({defines.c_str(), litCommonGlsl(), thermalCommonGlsl(), kSwell, kWaterFragment})};
}

Program& WaterSurfaces::program(const SceneUniforms& scene) {
  return programs_.get(sceneKey(scene), [&] { return waterShader(scene); });
}

void WaterSurfaces::draw(const SceneUniforms& scene, double time, FrameDrawCounts* counts) {
  if (surfaces_.empty()) return;
  Program& program = this->program(scene);
  program.use();
  applySceneUniforms(program, scene);
  // Wrapped every hour, so that single-precision sines stay smooth in a long session.
  program.set("uTime", static_cast<float>(std::fmod(std::max(time, 0.0), 3600.0)));
  program.set("uWaterColor", Vec4(0.20f, 0.36f, 0.46f, 0.78f));
  glDisable(GL_CULL_FACE);
  for (const Surface& w : surfaces_) {
    const GpuMesh& grid = w.grid ? *w.grid : grid_;
    program.set("uModel", w.model);
    grid.draw();
    addDrawCounts(counts, "water", {1, grid.indexCount() / 3, grid.vertexCount()});
  }
  glEnable(GL_CULL_FACE);
}

}  // namespace hunter::gl
