#include "platform/render_gl_scene_copy.h"

#include "platform/render_gl_program.h"

namespace hunter::gl {
namespace {

// The corners come from the vertex index: no vertex buffer. Both triangles share their diagonal's
// corners exactly, so the rasteriser sees one rectangle.
constexpr const char* kVertex = R"(
uniform vec2 uUvMax;
out vec2 vUv;
void main() {
  const vec2 corners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));
  vec2 c = corners[gl_VertexID];
  vUv = c * uUvMax;
  gl_Position = vec4(c * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Nothing but the fetch: any arithmetic on the colour takes the copy off the fast path.
constexpr const char* kFragment = R"(
uniform sampler2D uView;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(uView, vUv); }
)";

}  // namespace

SceneCopy::~SceneCopy() {
  if (program_) glDeleteProgram(program_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool SceneCopy::init(std::string& error) {
  const std::string vs = glsl({kVertex}), fs = glsl({kFragment});
  program_ = link(vs.c_str(), fs.c_str(), error);
  if (!program_) return false;
  uvMax_ = glGetUniformLocation(program_, "uUvMax");
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "uView"), 0);
  glUseProgram(0);
  glGenVertexArrays(1, &vao_);
  return true;
}

void SceneCopy::draw(GLuint texture, int usedWidth, int usedHeight, int textureWidth, int textureHeight) {
  if (!program_ || textureWidth < 1 || textureHeight < 1) return;
  glUseProgram(program_);
  glUniform2f(uvMax_, static_cast<float>(usedWidth) / static_cast<float>(textureWidth),
              static_cast<float>(usedHeight) / static_cast<float>(textureHeight));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBindSampler(0, 0);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace hunter::gl
