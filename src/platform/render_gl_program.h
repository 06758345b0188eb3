#pragma once
// Inside the OpenGL backend: shader programs (compiled from parts, uniform locations looked up
// once), the shader variants (render_gl_shaders.cpp), the scene's lighting uniforms that every lit
// program of a camera shares, the lit shader sources the instanced and impostor programs are built
// from, and the count of what was drawn.
//
// Each option of a shader is a #define of its source, not a uniform switch: a software rasteriser
// runs both sides of a branch for every pixel whatever a uniform says, so an option left in is
// paid for by every draw that does not use it.
#include <epoxy/gl.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "platform/maths.h"
#include "platform/render.h"

namespace hunter::gl {

// What OpenGlRenderBackend::uploads() reports, added to where each is made.
DeviceUploads& deviceUploads();

// A shader's source from its parts, after the version line.
inline std::string glsl(std::initializer_list<const char*> parts) {
  std::string out = "#version 330 core\n";
  for (const char* p : parts) out += p;
  return out;
}

inline GLuint compile(GLenum type, const char* source, std::string& error) {
  const GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader compile failed: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

inline GLuint link(const char* vertex, const char* fragment, std::string& error) {
  const GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return 0;
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  ++deviceUploads().programsLinked;
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shader link failed: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

struct ShaderSources {
  std::string vertex, fragment;
};

// Uniform locations looked up once per program.
class Program {
 public:
  Program() = default;
  ~Program() {
    if (id_) glDeleteProgram(id_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  bool build(const char* vs, const char* fs, std::string& error) {
    id_ = link(vs, fs, error);
    return id_ != 0;
  }
  bool build(const ShaderSources& sources, std::string& error) {
    return build(sources.vertex.c_str(), sources.fragment.c_str(), error);
  }
  bool valid() const { return id_ != 0; }
  void use() const { glUseProgram(id_); }
  GLuint id() const { return id_; }
  GLint at(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    const GLint loc = glGetUniformLocation(id_, name);
    locations_.emplace(name, loc);
    return loc;
  }
  void set(const char* n, const Mat4& m) { glUniformMatrix4fv(at(n), 1, GL_FALSE, glm::value_ptr(m)); }
  void set(const char* n, const glm::mat3& m) { glUniformMatrix3fv(at(n), 1, GL_FALSE, glm::value_ptr(m)); }
  void set(const char* n, const Vec4& v) { glUniform4fv(at(n), 1, glm::value_ptr(v)); }
  void set(const char* n, const Vec3& v) { glUniform3fv(at(n), 1, glm::value_ptr(v)); }
  void set(const char* n, const Vec2& v) { glUniform2fv(at(n), 1, glm::value_ptr(v)); }
  void set(const char* n, float v) { glUniform1f(at(n), v); }
  void set(const char* n, int v) { glUniform1i(at(n), v); }
  void set(const char* n, bool v) { glUniform1i(at(n), v ? 1 : 0); }
  // The camera pass whose uniforms it holds now (a count kept by whoever draws with it).
  uint64_t pass = 0;

 private:
  GLuint id_ = 0;
  std::map<std::string, GLint, std::less<>> locations_;
};

// A lit surface: the scene's shapes, terrain, meshes and instanced sets.
struct LitVariant {
  enum class Surface : uint8_t { Plain, Texture, Detail };
  Surface surface = Surface::Plain;  // a texture over it, or a repeated detail ("_DetailTiles")
  bool perPixel = false;             // lighting and fog per pixel instead of per vertex
  bool skinned = false;              // posed by bones ("uBones")
  bool doubleSided = false;          // lit on whichever face it shows
  bool thermal = false;              // the thermal view's colour scale
  bool rim = false;                  // the rim light
  bool fog = false;
  bool unlit = false;                // one flat colour (outlines); only `skinned` counts with it
  bool instanced = false;            // per-instance matrix, tint, heat and crossfade share
  uint32_t key() const;
  std::string defines() const;
};
ShaderSources litShader(const LitVariant& variant);

struct SkyVariant {
  bool clouds = false;
  bool sunGlow = false;
  bool thermal = false;
  uint32_t key() const;
};
ShaderSources skyShader(const SkyVariant& variant);
ShaderSources particleShader(bool thermal);

// The clouds' value noise: one random value per cell of a square kCloudNoiseCells across that
// repeats, smoothly interpolated over kCloudNoiseTexelsPerCell texels per cell, row by row as
// 16-bit values (for a GL_R16 texture with GL_REPEAT and linear filtering).
inline constexpr int kCloudNoiseCells = 64;
inline constexpr int kCloudNoiseTexelsPerCell = 4;
std::vector<uint16_t> cloudNoise(uint32_t seed);
// The sky's cloud-noise texture on the current context: the game's noise as a repeating, linearly
// filtered GL_R16 texture (left unbound; the caller owns it).
GLuint makeCloudNoiseTexture();

// Programs by variant key, each built the first time it is asked for.
class ProgramSet {
 public:
  template <class MakeSources>
  Program& get(uint32_t key, MakeSources make) {
    auto it = programs_.find(key);
    return it != programs_.end() ? *it->second : build(key, make());
  }

 private:
  // A variant that does not build stays empty (its draws show nothing), logged once per set.
  Program& build(uint32_t key, const ShaderSources& sources);
  std::map<uint32_t, std::unique_ptr<Program>> programs_;
  bool reported_ = false;
};

// The sources other programs light surfaces alike with: the sun, sky light, rim and fog
// (litCommonGlsl; RIM and FOG defines switch the last two on), the thermal mapping (THERMAL;
// without it thermalOf gives its colour back), and the lit vertex and fragment stages.
const char* litCommonGlsl();
const char* thermalCommonGlsl();
// An ordered 4x4 dither threshold in 0..1 per pixel: two draws that keep complementary shares of
// the pixels crossfade without blending.
inline constexpr const char* kDitherGlsl = R"(
float ditherAt(vec2 p) {
  ivec2 i = ivec2(mod(p, 4.0));
  const float m[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0, 3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
  return (m[i.x + i.y * 4] + 0.5) / 16.0;
}
)";

// What every lit program of one camera is given.
struct SceneUniforms {
  Mat4 viewProj{1};
  Vec3 cameraPosition{0};
  Vec3 lightDirection{0, 1, 0};
  Vec3 lightColor{1};
  Vec3 ambient{0};
  bool fog = false;
  Vec3 fogColor{0};
  float fogDensity = 0;
  bool rim = false;
  bool thermal = false;
  Vec3 thermalColor{0};
  float thermalIntensity = 0;
};
SceneUniforms sceneUniformsOf(const FrameDescription& frame, const CameraPass& pass);
// The RIM, FOG and THERMAL defines these uniforms ask for, and their bits as a variant key.
std::string sceneDefines(const SceneUniforms& u);
uint32_t sceneKey(const SceneUniforms& u);
void applySceneUniforms(Program& program, const SceneUniforms& u);

// Adds what a draw submitted to its group's counts, when counting (`counts` not null).
void addDrawCounts(FrameDrawCounts* counts, std::string_view group, const DrawCounts& drawn);

}  // namespace hunter::gl
