#pragma once
// Inside the OpenGL backend: the 3D view scaled up into the frame.
//  - Does: draw the drawn part of the 3D view's texture, bilinearly filtered, over the whole
//    viewport bound now as one screen-aligned rectangle (two triangles of six vertices), with a
//    fragment shader that only samples. Mesa's llvmpipe recognises exactly that shape (a
//    rectangle, a shader that is a single texture fetch, a B8G8R8A8 texture and target, no depth
//    or stencil buffer bound) and fills it with its span-based "linear" rasteriser, a few times
//    cheaper per pixel than the general shader path that glBlitFramebuffer's copy takes.
//  - Does not: set blending, depth, stencil or scissor (the caller leaves them off, or the scissor
//    on for the part to copy), or make the view's texture.
#include <epoxy/gl.h>

#include <string>

namespace hunter::gl {

class SceneCopy {
 public:
  SceneCopy() = default;
  ~SceneCopy();
  SceneCopy(const SceneCopy&) = delete;
  SceneCopy& operator=(const SceneCopy&) = delete;

  bool init(std::string& error);
  // Copies the `usedWidth` x `usedHeight` pixels at the bottom-left of `texture` (of
  // `textureWidth` x `textureHeight`) over the whole viewport. The texture filters linearly and
  // clamps to its edge; the filter reads half a pixel past the used part, which the caller fills.
  void draw(GLuint texture, int usedWidth, int usedHeight, int textureWidth, int textureHeight);

 private:
  GLuint program_ = 0;
  GLuint vao_ = 0;
  GLint uvMax_ = -1;
};

}  // namespace hunter::gl
