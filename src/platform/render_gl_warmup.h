#pragma once
// Inside the OpenGL backend: the shader warm-up, for render_gl.cpp (and tests of it).
//  - Does: draw once with each of the renderer's programs in each pipeline state its frames use
//    (opaque, see-through, outline stencil mark and ring, sky, covering and glowing particles,
//    blob shadows with their depth offset; the unit shapes' and the code-made meshes' vertex
//    layouts; a mipmapped material texture or the HUD's plain one left bound) into a small target
//    of the scene target's formats, and one scaled copy of it into the frame's framebuffer. A
//    driver that compiles a shader variant the first time a program draws in a given state
//    (Mesa's llvmpipe compiles each with LLVM, several milliseconds apiece) then has them all
//    before the first frame that needs them.
//  - Does not: draw anything that shows (the copy lands in the frame's corner before the frame
//    is drawn over it), touch the renderer's caches, or keep GL state: it leaves the defaults the
//    frame sets up again.
// The work is done in slices (step()), so that a loading panel keeps moving while it runs.
#include <epoxy/gl.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/render_gl_internal.h"
#include "platform/render_gl_scene_copy.h"

namespace hunter::gl {

struct WarmUpPrograms {
  std::vector<GLuint> lit;    // the lit programs' variants to prepare for the opaque and see-through passes
  std::vector<GLuint> unlit;  // the outline's flat ones, for its stencil mark and ring
  GLuint sky = 0;
  GLuint particle = 0;
  GLuint emptyVao = 0;     // the sky's: no attributes
  GLuint particleVao = 0;  // the particles' and shadows' stream buffer
  GLuint particleVbo = 0;
  GLuint frameFbo = 0;     // where the frame is put together (0: the window)
  bool copyToFrame = true; // false while there is no frame to copy into yet
  SceneCopy* copy = nullptr; // how the view is copied into the frame (null: a filtered blit)
};

class ShaderWarmUp {
 public:
  explicit ShaderWarmUp(const WarmUpPrograms& programs);
  ~ShaderWarmUp();
  ShaderWarmUp(const ShaderWarmUp&) = delete;
  ShaderWarmUp& operator=(const ShaderWarmUp&) = delete;

  // Draws the next combinations until `budget` has passed (at least one); true once all are drawn.
  bool step(std::chrono::microseconds budget = std::chrono::microseconds(4000));
  bool done() const { return next_ >= draws_.size(); }
  size_t drawn() const { return next_; }
  size_t total() const { return draws_.size(); }

 private:
  enum class State { Opaque, SeeThrough, StencilMark, StencilRing, Sky, Covering, Glowing, Shadow, Copy };
  enum class Layout { Shape, CodeMesh, None };
  struct Draw {
    GLuint program;
    State state;
    Layout layout;
    bool mipmappedTexture;
  };
  void draw(const Draw& d);
  void setState(State state);
  void restoreDefaults();

  WarmUpPrograms programs_;
  std::vector<Draw> draws_;
  size_t next_ = 0;
  RenderTarget target_;
  GLuint mipmapped_ = 0, plain_ = 0;
  GpuMesh shape_, codeMesh_;
};

}  // namespace hunter::gl
