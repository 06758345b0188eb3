/*
 * Draws small primitives with the programs, GL states, vertex layouts and texture kinds that
 * frames use, so that the driver builds its shader variants before a real frame needs them. The
 * constructor makes a tiny target, two textures and two triangles, then queues one entry per
 * combination in draws_. The owner calls step repeatedly until it returns true; each call
 * continues at next_, draws until its time budget is spent and puts the shared GL state back. The
 * programs and the particle buffers come from the caller and are not deleted here.
 */
#include "platform/render_gl_warmup.h"

#include <array>
#include <string>

#include "platform/log.h"

namespace hunter::gl {
namespace {

constexpr int kSize = 16;  // pixels across the warm-up target

// A texture of `size` pixels in the format and with the sampling of the renderer's material
// textures (mipmapped) or of the HUD's font atlas (plain), so that the variants made for it are
// the ones the frames ask for.
GLuint makeTexture(bool mipmapped) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  const std::array<unsigned char, 4 * 4 * 4> pixels{};
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With a mipmapped filter the texture is complete only once its 2x2 and 1x1 levels exist.
  if (mipmapped) glGenerateMipmap(GL_TEXTURE_2D);
  return id;
}

// One triangle in front of the camera in both vertex layouts.
MeshData shapeTriangle() {
  MeshData m;
  m.addVertex({{-0.5f, -0.5f, 0.5f}, {0, 0, -1}, {0, 0}});
  m.addVertex({{0.5f, -0.5f, 0.5f}, {0, 0, -1}, {1, 0}});
  m.addVertex({{0, 0.5f, 0.5f}, {0, 0, -1}, {0.5f, 1}});
  m.indices = {0, 1, 2};
  return m;
}

// Only position and normal are given; the other fields of Mesh::Vertex keep their defaults.
Mesh codeTriangle() {
  Mesh m;
  m.vertices = {{{-0.5f, -0.5f, 0.5f}, {0, 0, -1}}, {{0.5f, -0.5f, 0.5f}, {0, 0, -1}}, {{0, 0.5f, 0.5f}, {0, 0, -1}}};
  m.indices = {0, 1, 2};
  return m;
}

// The program must already be in use, since glUniform acts on the current one. A name it lacks
// gives -1 and is skipped, so draw can make the same calls for lit and unlit programs.
void uniform(GLuint program, const char* name, int value) {
  const GLint at = glGetUniformLocation(program, name);
  if (at >= 0) glUniform1i(at, value);
}

void uniform(GLuint program, const char* name, float value) {
  const GLint at = glGetUniformLocation(program, name);
  if (at >= 0) glUniform1f(at, value);
}

void identity(GLuint program, const char* name) {
  static const std::array<float, 16> kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const GLint at = glGetUniformLocation(program, name);
  if (at >= 0) glUniformMatrix4fv(at, 1, GL_FALSE, kIdentity.data());
}

}  // namespace

ShaderWarmUp::ShaderWarmUp(const WarmUpPrograms& programs) : programs_(programs) {
  // Of the scene target's formats; a driver that refuses so small a one draws to nothing, which
  // only costs the warm-up its use.
  std::string error;
  if (!target_.ensure(kSize, kSize, GL_LINEAR, error)) logWarning("Renderer: the warm-up's " + error);
  mipmapped_ = makeTexture(true);
  plain_ = makeTexture(false);
  shape_ = GpuMesh(shapeTriangle());
  codeMesh_ = GpuMesh(codeTriangle());
  // Creating the target, textures and meshes left bindings behind.
  restoreDefaults();

  // The lit programs in every state, with either kind of texture left bound; the see-through pass
  // draws the unit shapes (water, glass) only.
  for (GLuint lit : programs_.lit)
    for (bool mipmapped : {true, false}) {
      draws_.push_back({lit, State::Opaque, Layout::Shape, mipmapped});
      draws_.push_back({lit, State::Opaque, Layout::CodeMesh, mipmapped});
      draws_.push_back({lit, State::SeeThrough, Layout::Shape, mipmapped});
    }
  // Two draws per unlit program and six per lit one. With two lit and one unlit that makes 14,
  // then one for the sky, three for particles and one for the copy if it is wanted: 19.
  for (GLuint unlit : programs_.unlit) {
    draws_.push_back({unlit, State::StencilMark, Layout::CodeMesh, false});
    draws_.push_back({unlit, State::StencilRing, Layout::CodeMesh, false});
  }
  draws_.push_back({programs_.sky, State::Sky, Layout::None, false});
  for (State s : {State::Covering, State::Glowing, State::Shadow}) draws_.push_back({programs_.particle, s, Layout::None, false});
  // Program 0 is only a placeholder, as draw handles the copy before it would use the program.
  if (programs_.copyToFrame) draws_.push_back({0, State::Copy, Layout::None, false});
}

// The two meshes free their own buffers as members, but the target and the textures are plain
// names and must be deleted here, with the context current.
ShaderWarmUp::~ShaderWarmUp() {
  target_.release();
  if (mipmapped_) glDeleteTextures(1, &mipmapped_);
  if (plain_) glDeleteTextures(1, &plain_);
}

bool ShaderWarmUp::step(std::chrono::microseconds budget) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  while (!done()) {
    draw(draws_[next_++]);
    // Checked after the draw, so even a zero budget makes progress by one entry per call. A single
    // slow draw can overrun the budget.
    if (Clock::now() - start >= budget) break;
  }
  restoreDefaults();
  return done();
}

// Sets a common base first and then what differs, so no state depends on the one drawn before it.
// Only Opaque writes depth.
void ShaderWarmUp::setState(State state) {
  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilMask(0xFF);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  switch (state) {
    case State::Opaque:
      glDepthMask(GL_TRUE);
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      glFrontFace(GL_CW);
      break;
    case State::SeeThrough:
    case State::Covering:
      glEnable(GL_BLEND);
      // Colour is blended by source alpha, while the factors zero and one leave the target's own
      // alpha as it was. Glowing differs in adding its colour without dimming what lies behind.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
      break;
    case State::Glowing:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      break;
    case State::Shadow:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
      glEnable(GL_POLYGON_OFFSET_FILL);
      // Negative offsets pull the shadow towards the viewer, so it does not flicker against the
      // surface it lies on.
      glPolygonOffset(-2, -8);
      break;
    case State::StencilMark:
      glDisable(GL_DEPTH_TEST);
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(GL_ALWAYS, 1, 0xFF);
      // Writes 1 wherever the mesh covers, with colour writes off. StencilRing then draws only
      // where the value is not 1, and its zero mask keeps the marks unchanged.
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      break;
    case State::StencilRing:
      glDisable(GL_DEPTH_TEST);
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
      glStencilMask(0x00);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
      break;
    case State::Sky:
    case State::Copy: break;
  }
}

void ShaderWarmUp::draw(const Draw& d) {
  glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
  glViewport(0, 0, kSize, kSize);
  if (d.state == State::Copy) {
    // The 3D view scaled up into the frame, filtered, as a render scale below 1 does.
    glBindFramebuffer(GL_FRAMEBUFFER, programs_.frameFbo);
    if (programs_.copy) {
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_CULL_FACE);
      glDisable(GL_STENCIL_TEST);
      glDisable(GL_BLEND);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      // 16 pixels become 24, a scale of 1.5, so the filter really has to interpolate.
      glViewport(0, 0, kSize + kSize / 2, kSize + kSize / 2);
      programs_.copy->draw(target_.color, kSize, kSize, kSize, kSize);
    } else {
      // The bind above set both reading and drawing to the frame; reading has to go back to the
      // small target.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.fbo);
      glBlitFramebuffer(0, 0, kSize, kSize, 0, 0, kSize + kSize / 2, kSize + kSize / 2, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    return;
  }
  setState(d.state);
  glUseProgram(d.program);
  if (d.layout != Layout::None) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, d.mipmappedTexture ? mipmapped_ : plain_);
    identity(d.program, "uModel");
    identity(d.program, "uViewProj");
    uniform(d.program, "uTexture", 0);
    // The plain texture is bound but not used, which covers untextured materials drawn while
    // another texture is still bound.
    uniform(d.program, "uUseTexture", d.mipmappedTexture ? 1 : 0);
    uniform(d.program, "uDetailTiles", 0.0f);
    uniform(d.program, "uSkinned", d.layout == Layout::CodeMesh ? 1 : 0);
    uniform(d.program, "uUnlit", d.state == State::StencilMark || d.state == State::StencilRing ? 1 : 0);
    uniform(d.program, "uTransparent", d.state == State::SeeThrough ? 1 : 0);
    (d.layout == Layout::Shape ? shape_ : codeMesh_).draw();
    return;
  }
  if (d.program == programs_.sky) {
    identity(d.program, "uInvViewProj");
    // A core profile refuses to draw without a bound vertex array, even when the vertices need no
    // buffer.
    glBindVertexArray(programs_.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    return;
  }
  // Particles and shadows: one quad streamed as the renderer streams them.
  struct Corner {
    float position[3];
    float uv[2];
    float color[4];
  };
  const std::array<Corner, 6> quad{{{{-0.5f, -0.5f, 0.5f}, {0, 0}, {1, 1, 1, 1}},
                                    {{0.5f, -0.5f, 0.5f}, {1, 0}, {1, 1, 1, 1}},
                                    {{0.5f, 0.5f, 0.5f}, {1, 1}, {1, 1, 1, 1}},
                                    {{-0.5f, -0.5f, 0.5f}, {0, 0}, {1, 1, 1, 1}},
                                    {{0.5f, 0.5f, 0.5f}, {1, 1}, {1, 1, 1, 1}},
                                    {{-0.5f, 0.5f, 0.5f}, {0, 1}, {1, 1, 1, 1}}}};
  identity(d.program, "uViewProj");
  glBindVertexArray(programs_.particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, programs_.particleVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, 6);
}

// Switches, masks and bindings go back to GL's defaults. Other values, such as the blend function
// and the viewport, stay as last set, so later drawing has to set its own.
void ShaderWarmUp::restoreDefaults() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glUseProgram(0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // Clearing obeys these masks too: with the zero stencil mask of StencilRing left in place, a
  // later stencil clear would change nothing.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
}

}  // namespace hunter::gl
