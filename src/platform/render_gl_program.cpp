/*
 * Turns a frame and one camera pass into the values and shader options its lit programs share, and
 * builds program variants on demand. One SceneUniforms drives the defines, the key bits and the
 * uploaded values, so an option added to one must be added to the others.
 */
#include "platform/render_gl_program.h"

#include "platform/log.h"

namespace hunter::gl {

DeviceUploads& deviceUploads() {
  static DeviceUploads counts;
  return counts;
}

SceneUniforms sceneUniformsOf(const FrameDescription& frame, const CameraPass& pass) {
  SceneUniforms u;
  u.viewProj = pass.projection * pass.view;
  u.cameraPosition = pass.position;
  u.lightDirection = frame.sunDirection;
  u.lightColor = Vec3(frame.sunColor);
  u.ambient = Vec3(frame.ambientLight);
  // Fog switched off is drawn by the fog programs at no density, where the fog term is exactly
  // one: switching it off in a scene (the thermal view does) then links no other program.
  u.fog = true;
  u.fogColor = Vec3(frame.fogColor);
  u.fogDensity = frame.fog ? frame.fogDensity : 0.0f;
  u.rim = frame.effects;
  u.thermal = pass.filter && pass.filter->intensity > 0;
  // The filter is dereferenced only when thermal is on, which already implies it is not null.
  u.thermalIntensity = u.thermal ? clamp01(pass.filter->intensity) : 0.0f;
  u.thermalColor = u.thermal ? Vec3(pass.filter->color) : Vec3(0);
  return u;
}

std::string sceneDefines(const SceneUniforms& u) {
  return std::string(u.rim ? "#define RIM\n" : "") + (u.fog ? "#define FOG\n" : "") + (u.thermal ? "#define THERMAL\n" : "");
}

// One bit per define, so rim and fog without thermal give 1 | 2 = 3.
uint32_t sceneKey(const SceneUniforms& u) { return (u.rim ? 1u : 0) | (u.fog ? 2u : 0) | (u.thermal ? 4u : 0); }

// The program must be in use, since glUniform calls write to the current one. Uniforms a variant
// lacks have location -1, which GL ignores.
void applySceneUniforms(Program& p, const SceneUniforms& u) {
  p.set("uViewProj", u.viewProj);
  p.set("uLightDir", u.lightDirection);
  p.set("uLightColor", u.lightColor);
  p.set("uAmbient", u.ambient);
  p.set("uCameraPos", u.cameraPosition);
  p.set("uFogColor", u.fogColor);
  p.set("uFogDensity", u.fogDensity);
  p.set("uThermalColor", u.thermalColor);
  p.set("uThermalIntensity", u.thermalIntensity);
}

Program& ProgramSet::build(uint32_t key, const ShaderSources& sources) {
  auto program = std::make_unique<Program>();
  std::string error;
  if (!program->build(sources, error) && !reported_) {
    reported_ = true;
    logError("Renderer: a shader variant does not build: " + error);
  }
  // A failed program is stored too, so later lookups find it instead of compiling again.
  return *programs_.insert_or_assign(key, std::move(program)).first->second;
}

}  // namespace hunter::gl
