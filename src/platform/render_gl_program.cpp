#include "platform/render_gl_program.h"

namespace hunter::gl {

SceneUniforms sceneUniformsOf(const FrameDescription& frame, const CameraPass& pass) {
  SceneUniforms u;
  u.viewProj = pass.projection * pass.view;
  u.cameraPosition = pass.position;
  u.lightDirection = frame.sunDirection;
  u.lightColor = Vec3(frame.sunColor);
  u.ambient = Vec3(frame.ambientLight);
  u.fog = frame.fog;
  u.fogColor = Vec3(frame.fogColor);
  u.fogDensity = frame.fogDensity;
  u.rim = frame.effects;
  u.thermal = pass.filter && pass.filter->intensity > 0;
  u.thermalIntensity = u.thermal ? clamp01(pass.filter->intensity) : 0.0f;
  u.thermalColor = u.thermal ? Vec3(pass.filter->color) : Vec3(0);
  return u;
}

void applySceneUniforms(Program& p, const SceneUniforms& u) {
  p.set("uViewProj", u.viewProj);
  p.set("uLightDir", u.lightDirection);
  p.set("uLightColor", u.lightColor);
  p.set("uAmbient", u.ambient);
  p.set("uCameraPos", u.cameraPosition);
  p.set("uFog", u.fog);
  p.set("uFogColor", u.fogColor);
  p.set("uFogDensity", u.fogDensity);
  p.set("uRim", u.rim);
  p.set("uThermal", u.thermal);
  p.set("uThermalColor", u.thermalColor);
  p.set("uThermalIntensity", u.thermalIntensity);
}

}  // namespace hunter::gl
