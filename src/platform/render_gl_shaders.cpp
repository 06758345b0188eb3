// The OpenGL backend's shaders, as sources put together per variant.
//  - Does: the GLSL of the lit surfaces, the sky, particles and blob shadows, each built with
//    #defines for what a draw needs (texture, detail, bones, both faces, thermal view, rim light,
//    fog, clouds, the sun's glow); compile and link them; the cloud layer's noise texture.
//  - Does not: choose a variant or set uniforms (render_gl.cpp).
//
// Why variants and not uniform switches: a software rasteriser runs both sides of a branch for
// every pixel even when a uniform decides it, so every option left in one shader is paid for by
// every draw that does not use it (the clouds' noise under a sky without clouds, the thermal
// mapping outside the thermal view).
#include <algorithm>
#include <cmath>

#include "platform/maths.h"
#include "platform/render_gl_internal.h"
#include "platform/render_gl_program.h"

namespace hunter::gl {
namespace {

// The sun, sky light, rim and fog of a surface point, for whichever stage lights it.
constexpr const char* kLitCommon = R"(
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
vec3 lightOf(vec3 n) { return uAmbient * (0.72 + 0.38 * n.y) + uLightColor * max(dot(n, uLightDir), 0.0); }
#ifdef RIM
float rimOf(vec3 n, vec3 toEye) { return pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.06; }
#else
float rimOf(vec3 n, vec3 toEye) { return 0.0; }
#endif
#ifdef FOG
float fogOf(vec3 world) {
  float d = length(world - uCameraPos) * uFogDensity;
  return clamp(exp(-d * d), 0.0, 1.0);
}
#else
float fogOf(vec3 world) { return 1.0; }
#endif
)";

// The thermal view, folded into the scene's shaders instead of a pass over the finished picture:
// an iron-bow scale from a surface's heat, plus a little of its brightness so that the shapes of
// a cold scene stay readable. Cold is near black, the filter's colour marks lukewarm, then
// orange, and the hottest is white-yellow.
constexpr const char* kThermalCommon = R"(
#ifdef THERMAL
uniform vec3 uThermalColor;
uniform float uThermalIntensity;
vec3 thermalOf(vec3 c, float surfaceHeat) {
  float lum = dot(c, vec3(0.299, 0.587, 0.114));
  float heat = clamp(surfaceHeat + lum * 0.15, 0.0, 1.0);
  vec3 cold = vec3(0.01, 0.01, 0.03);
  vec3 cool = vec3(0.06, 0.07, 0.2);
  vec3 orange = vec3(1.0, 0.55, 0.08);
  vec3 hot = vec3(1.0, 1.0, 0.82);
  vec3 mapped = heat < 0.35 ? mix(cold, cool, heat / 0.35)
              : heat < 0.6  ? mix(cool, uThermalColor, (heat - 0.35) / 0.25)
              : heat < 0.8  ? mix(uThermalColor, orange, (heat - 0.6) / 0.2)
                            : mix(orange, hot, (heat - 0.8) / 0.2);
  return mix(c, mapped, uThermalIntensity);
}
#else
vec3 thermalOf(vec3 c, float surfaceHeat) { return c; }
#endif
)";

// Lit per vertex (the default: the meshes are fine enough that it does not show), a pixel's
// colour is worked out at the corners as `shade * texel + add`: the surface's colour, light and
// fog in `shade`, the rim light and the fog's own colour in `add`; without a texture the two are
// one sum. Both faces' values travel for a double-sided surface. With PER_PIXEL the normal and
// position travel instead and the pixel lights itself. INSTANCED takes each copy's matrix, tint,
// heat and crossfade share from per-instance attributes (locations 6-11).
constexpr const char* kLitVertex = R"(
#if defined(SURFACE_TEXTURE) || defined(SURFACE_DETAIL)
#define TEXTURED
#endif
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec2 aBones;
layout(location = 5) in vec2 aWeights;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 uColor;
#ifdef SKINNED
uniform mat4 uBones[32];
#endif
#ifdef INSTANCED
layout(location = 6) in mat4 aInstanceModel;
layout(location = 10) in vec4 aInstanceTint;
layout(location = 11) in vec2 aInstanceHeatShare;
flat out float vHeat;
flat out float vShare;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
#if defined(UNLIT)
#elif defined(PER_PIXEL)
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
#else
out vec3 vShade;
out float vAlpha;
#ifdef TEXTURED
out vec3 vAdd;
#endif
#ifdef DOUBLE_SIDED
out vec3 vShadeBack;
#ifdef TEXTURED
out vec3 vAddBack;
#endif
#endif
// The colour at this corner on the side facing along n, fogged, as shade (times the texel) and add.
void shadeOf(vec3 n, vec3 toEye, float fog, vec3 base, out vec3 shade, out vec3 add) {
  shade = base * lightOf(n) * fog;
  add = vec3(rimOf(n, toEye)) * fog + uFogColor * (1.0 - fog);
}
#endif
void main() {
  vec4 local = vec4(aPosition, 1.0);
  vec3 normal = aNormal;
#ifdef SKINNED
  mat4 skin = uBones[int(aBones.x)] * aWeights.x + uBones[int(aBones.y)] * aWeights.y;
  local = skin * local;
  normal = mat3(skin) * normal;
#endif
#ifdef INSTANCED
  // Rotation times scale: the normal goes through the same 3x3 divided by each axis's squared
  // scale, which is the inverse transpose without inverting a matrix per vertex.
  mat3 m3 = mat3(aInstanceModel);
  vec4 world = aInstanceModel * local;
  vec3 n = normalize(m3 * (normal / vec3(dot(m3[0], m3[0]), dot(m3[1], m3[1]), dot(m3[2], m3[2]))));
  vec4 tint = aInstanceTint;
  vHeat = aInstanceHeatShare.x;
  vShare = aInstanceHeatShare.y;
#else
  vec4 world = uModel * local;
  vec3 n = normalize(uNormalMatrix * normal);
  vec4 tint = vec4(1.0);
#endif
  gl_Position = uViewProj * world;
#ifdef TEXTURED
  vUv = aUv;
#endif
#if defined(UNLIT)
#elif defined(PER_PIXEL)
  vWorld = world.xyz;
  vNormal = n;
  vColor = aColor * tint;
#else
  vec3 toEye = normalize(uCameraPos - world.xyz);
  vec4 base = uColor * aColor * tint;
  float fog = fogOf(world.xyz);
  vec3 shade, add;
  shadeOf(n, toEye, fog, base.rgb, shade, add);
#ifdef TEXTURED
  vShade = shade;
  vAdd = add;
#else
  vShade = shade + add;
#endif
#ifdef DOUBLE_SIDED
  shadeOf(-n, toEye, fog, base.rgb, shade, add);
#ifdef TEXTURED
  vShadeBack = shade;
  vAddBack = add;
#else
  vShadeBack = shade + add;
#endif
#endif
  vAlpha = base.a;
#endif
}
)";

constexpr const char* kLitFragment = R"(
#if defined(SURFACE_TEXTURE) || defined(SURFACE_DETAIL)
#define TEXTURED
#endif
uniform vec4 uColor;
uniform bool uTransparent;
#ifdef INSTANCED
flat in float vHeat;
flat in float vShare;
#define HEAT vHeat
#else
uniform float uHeat;
#define HEAT uHeat
#endif
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#ifdef SURFACE_DETAIL
uniform float uDetailTiles;
#endif
#if defined(UNLIT)
#elif defined(PER_PIXEL)
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
#else
in vec3 vShade;
in float vAlpha;
#ifdef TEXTURED
in vec3 vAdd;
#endif
#ifdef DOUBLE_SIDED
in vec3 vShadeBack;
#ifdef TEXTURED
in vec3 vAddBack;
#endif
#endif
#endif
out vec4 fragColor;
// A detail texture repeated across the surface, about mid-grey: it brightens and darkens the
// colours under it rather than replacing them.
#ifdef SURFACE_DETAIL
vec3 detailOf(vec2 uv) { return texture(uTexture, uv * uDetailTiles).rgb * 2.0; }
#endif
void main() {
#ifdef INSTANCED
  // Fading out where its impostor fades in: the pixels the impostor does not keep.
  if (vShare < 1.0 && ditherAt(gl_FragCoord.xy) >= vShare) discard;
#endif
#if defined(UNLIT)
  fragColor = vec4(uColor.rgb, HEAT);
#else
#if defined(PER_PIXEL)
  vec4 base = uColor * vColor;
#if defined(SURFACE_DETAIL)
  base.rgb *= detailOf(vUv);
#elif defined(SURFACE_TEXTURE)
  base *= texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
#endif
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float fog = fogOf(vWorld);
  vec3 color = mix(uFogColor, base.rgb * lightOf(n) + vec3(rimOf(n, normalize(uCameraPos - vWorld))), fog);
  float alpha = base.a;
#else
#ifdef DOUBLE_SIDED
  vec3 shade = gl_FrontFacing ? vShade : vShadeBack;
#ifdef TEXTURED
  vec3 add = gl_FrontFacing ? vAdd : vAddBack;
#endif
#else
  vec3 shade = vShade;
#ifdef TEXTURED
  vec3 add = vAdd;
#endif
#endif
  float alpha = vAlpha;
#if defined(SURFACE_DETAIL)
  vec3 color = shade * detailOf(vUv) + add;
#elif defined(SURFACE_TEXTURE)
  vec4 texel = texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
  vec3 color = shade * texel.rgb + add;
  alpha *= texel.a;
#else
  vec3 color = shade;
#endif
#endif
  color = thermalOf(color, HEAT);
  fragColor = vec4(color, uTransparent ? alpha : HEAT);
#endif
}
)";

// A triangle that covers the viewport, made from the vertex number alone. It lies on the far
// plane: the sky, drawn after the scene with the depth test, is then shaded only where nothing
// covers it (a software rasteriser pays for every shaded pixel). The view ray of a pixel is
// linear across the screen, so it is worked out at the corners.
constexpr const char* kSkyVertex = R"(
uniform mat3 uRay;  // world direction of the view ray through (x, y) in device coordinates: uRay * (x, y, 1)
out vec3 vRay;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  vRay = uRay * vec3(p, 1.0);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(
in vec3 vRay;
uniform vec3 uSkyColor;
uniform vec3 uHorizonColor;
uniform vec3 uGroundColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uCloudCover;
uniform sampler2D uCloudNoise;
out vec4 fragColor;
// Smooth value noise with one value per unit square, read from a texture that repeats every
// kCloudNoiseCells units (much cheaper for a software rasteriser than hashing per pixel).
float noise(vec2 p) { return texture(uCloudNoise, p * CLOUD_NOISE_SCALE).r; }
void main() {
  vec3 dir = normalize(vRay);
  float h = dir.y;
  vec3 c = h > 0.0 ? mix(uHorizonColor, uSkyColor, pow(clamp(h, 0.0, 1.0), 0.45))
                   : mix(uHorizonColor, uGroundColor, clamp(-h * 4.0, 0.0, 1.0));
  // Whole powers of the sun's closeness by repeated products: a software rasteriser's pow() is
  // a logarithm and an exponential per pixel, and these are the same values to the eye.
  float s = max(dot(dir, uSunDir), 0.0);
  float s2 = s * s, s4 = s2 * s2, s6 = s4 * s2;
#ifdef SUN_GLOW
  float s12 = s6 * s6, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16, s64 = s32 * s32;
  float s128 = s64 * s64, s256 = s128 * s128, s512 = s256 * s256;
  vec3 sun = uSunColor * ((s512 * s256 * s128 * s4) * 2.0 + s12 * 0.18);
#else
  vec3 sun = vec3(0.0);
#endif
#ifdef CLOUDS
  if (h > 0.0) {
    // A cloud layer overhead: three octaves of value noise on the plane the view ray meets,
    // thinned towards the horizon where the layer is seen edge on.
    vec2 p = dir.xz / (h + 0.08) * 1.6;
    float n = noise(p) * 0.55 + noise(p * 2.3 + 7.1) * 0.3 + noise(p * 5.1 + 3.7) * 0.15;
    float cover = smoothstep(1.0 - uCloudCover, 1.05 - uCloudCover * 0.6, n) * smoothstep(0.0, 0.25, h);
    vec3 lit = mix(uHorizonColor, uSunColor, 0.55) + uSunColor * s6 * 0.5;
    vec3 cloud = mix(lit, lit * 0.72, smoothstep(0.6, 1.0, n));
    c = mix(c + sun * 0.25, cloud, cover * 0.9) + sun * (1.0 - cover);
  } else {
    c += sun;
  }
#else
  c += sun;
#endif
  fragColor = vec4(thermalOf(c, 0.02), 0.02);
}
)";

constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Blood and muzzle flashes are warm in the thermal view.
constexpr const char* kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float d = length(vUv * 2.0 - 1.0);
  if (d > 1.0) discard;
  fragColor = vec4(thermalOf(vColor.rgb, 0.6), vColor.a * smoothstep(1.0, 0.55, d));
}
)";

std::string source(const std::string& defines, std::initializer_list<const char*> parts) {
  std::string out = "#version 330 core\n" + defines;
  for (const char* p : parts) out += p;
  return out;
}

std::string define(const char* name, bool on) { return on ? std::string("#define ") + name + "\n" : std::string(); }

}  // namespace

uint32_t LitVariant::key() const {
  return static_cast<uint32_t>(surface) | (perPixel ? 1u << 2 : 0) | (skinned ? 1u << 3 : 0) |
         (doubleSided ? 1u << 4 : 0) | (thermal ? 1u << 5 : 0) | (rim ? 1u << 6 : 0) | (fog ? 1u << 7 : 0) |
         (unlit ? 1u << 8 : 0) | (instanced ? 1u << 9 : 0);
}

std::string LitVariant::defines() const {
  if (unlit) return define("UNLIT", true) + define("SKINNED", skinned) + define("INSTANCED", instanced);
  return define("SURFACE_TEXTURE", surface == Surface::Texture) + define("SURFACE_DETAIL", surface == Surface::Detail) +
         define("PER_PIXEL", perPixel) + define("SKINNED", skinned) + define("DOUBLE_SIDED", doubleSided) +
         define("THERMAL", thermal) + define("RIM", rim) + define("FOG", fog) + define("INSTANCED", instanced);
}

ShaderSources litShader(const LitVariant& v) {
  const std::string d = v.defines();
  return {source(d, {kLitCommon, kLitVertex}), source(d, {kLitCommon, kThermalCommon, kDitherGlsl, kLitFragment})};
}

uint32_t SkyVariant::key() const { return (clouds ? 1u : 0) | (sunGlow ? 2u : 0) | (thermal ? 4u : 0); }

ShaderSources skyShader(const SkyVariant& v) {
  const std::string d = define("CLOUDS", v.clouds) + define("SUN_GLOW", v.sunGlow) + define("THERMAL", v.thermal) +
                        "#define CLOUD_NOISE_SCALE " + std::to_string(1.0 / kCloudNoiseCells) + "\n";
  return {source(d, {kSkyVertex}), source(d, {kThermalCommon, kSkyFragment})};
}

ShaderSources particleShader(bool thermal) {
  const std::string d = define("THERMAL", thermal);
  return {source(d, {kParticleVertex}), source(d, {kThermalCommon, kParticleFragment})};
}

std::vector<uint16_t> cloudNoise(uint32_t seed) {
  constexpr int cells = kCloudNoiseCells, per = kCloudNoiseTexelsPerCell, size = cells * per;
  Random rng(0xc10dull ^ seed);
  std::vector<float> lattice(static_cast<size_t>(cells) * cells);
  for (float& v : lattice) v = rng.value();
  const auto at = [&](int x, int y) {
    return lattice[static_cast<size_t>(((y % cells + cells) % cells) * cells + (x % cells + cells) % cells)];
  };
  std::vector<uint16_t> out(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Texel centres: the texture's bilinear filter then follows the smooth curve between them.
      const float fx = (static_cast<float>(x) + 0.5f) / per, fy = (static_cast<float>(y) + 0.5f) / per;
      const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
      const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
      const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
      const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
      const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
      const float v = std::clamp(top + (bottom - top) * sy, 0.0f, 1.0f);
      out[static_cast<size_t>(y) * size + x] = static_cast<uint16_t>(std::lround(v * 65535.0f));
    }
  return out;
}

GLuint makeCloudNoiseTexture() {
  const std::vector<uint16_t> noise = cloudNoise(20261224);
  constexpr int size = kCloudNoiseCells * kCloudNoiseTexelsPerCell;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R16, size, size, 0, GL_RED, GL_UNSIGNED_SHORT, noise.data());
  ++deviceUploads().texturesUploaded;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

const char* litCommonGlsl() { return kLitCommon; }
const char* thermalCommonGlsl() { return kThermalCommon; }

}  // namespace hunter::gl
