// The 3D view's scale-up into the frame (gl::SceneCopy) on a real OpenGL context: the picture is
// the one a filtered glBlitFramebuffer of the drawn part makes, into an offscreen target (the
// driver's general path) and into a window's own framebuffer (where llvmpipe takes its span-based
// path), and nothing past the drawn part of a larger texture leaks in.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures/DisplayTest.h"
#include "platform/render_gl_internal.h"
#include "platform/render_gl_scene_copy.h"
#include "platform/window_sdl.h"

namespace hunter {
namespace {

struct CopyCase {
  const char* name;
  int usedWidth, usedHeight;        // the part of the view drawn
  int textureWidth, textureHeight;  // the view's texture, grown by an earlier, larger scale
  int frameWidth, frameHeight;
  bool toWindow;
};

class SceneCopyTest : public DisplayTest, public ::testing::WithParamInterface<CopyCase> {};

// A picture with detail in every pixel (a half-pixel shift or a flip shows), as BGRA bytes, and
// smooth enough that two filters' rounding of the weights differs by a step at most.
uint8_t channel(int x, int y, int c) {
  return static_cast<uint8_t>(std::lround(128 + 100 * std::sin(x * 0.7 + c) * std::cos(y * 0.9 - c)));
}

std::vector<uint8_t> readBack(int width, int height) {
  std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
  return out;
}

GLuint makeTexture(int width, int height, const std::vector<uint8_t>& bgra) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

GLuint framebufferOf(GLuint texture) {
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  return fbo;
}

TEST_P(SceneCopyTest, MatchesAFilteredBlitOfTheDrawnPart) {
  const CopyCase& c = GetParam();
  WindowConfig config;
  config.hidden = true;
  config.width = c.frameWidth;
  config.height = c.frameHeight;
  config.resizable = false;
  std::string error;
  auto window = GameWindow::open(config, &error);
  ASSERT_TRUE(window) << error;

  // The drawn part alone (the reference's source), and the view's larger texture: the drawn part
  // at its bottom-left, its last column and row repeated once past it (as the renderer does), and
  // loud magenta beyond, which a copy reading too far would bring in.
  std::vector<uint8_t> used(static_cast<size_t>(c.usedWidth) * c.usedHeight * 4);
  std::vector<uint8_t> grown(static_cast<size_t>(c.textureWidth) * c.textureHeight * 4);
  for (int y = 0; y < c.textureHeight; ++y)
    for (int x = 0; x < c.textureWidth; ++x) {
      const bool inside = x <= c.usedWidth && y <= c.usedHeight;
      const int sx = std::min(x, c.usedWidth - 1), sy = std::min(y, c.usedHeight - 1);
      for (int ch = 0; ch < 4; ++ch) {
        const uint8_t magenta[4] = {255, 0, 255, 255};
        grown[(static_cast<size_t>(y) * c.textureWidth + x) * 4 + ch] = inside ? channel(sx, sy, ch) : magenta[ch];
        if (x < c.usedWidth && y < c.usedHeight) used[(static_cast<size_t>(y) * c.usedWidth + x) * 4 + ch] = channel(x, y, ch);
      }
    }
  const GLuint usedTexture = makeTexture(c.usedWidth, c.usedHeight, used);
  const GLuint grownTexture = makeTexture(c.textureWidth, c.textureHeight, grown);
  const GLuint usedFbo = framebufferOf(usedTexture);

  // Where the pictures land: a target of the frame's size, or the window's framebuffer.
  const GLuint frameTexture = makeTexture(c.frameWidth, c.frameHeight, std::vector<uint8_t>(
                                                                            static_cast<size_t>(c.frameWidth) * c.frameHeight * 4));
  const GLuint frameFbo = framebufferOf(frameTexture);
  const GLuint target = c.toWindow ? 0 : frameFbo;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, usedFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
  glBlitFramebuffer(0, 0, c.usedWidth, c.usedHeight, 0, 0, c.frameWidth, c.frameHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  if (c.toWindow) glReadBuffer(GL_BACK);
  const std::vector<uint8_t> expected = readBack(c.frameWidth, c.frameHeight);

  gl::SceneCopy copy;
  ASSERT_TRUE(copy.init(error)) << error;
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glViewport(0, 0, c.frameWidth, c.frameHeight);
  copy.draw(grownTexture, c.usedWidth, c.usedHeight, c.textureWidth, c.textureHeight);
  const std::vector<uint8_t> got = readBack(c.frameWidth, c.frameHeight);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // The two filters round their weights differently (llvmpipe's blit is the closer to exact by
  // about half a step on average): a few steps at most, under one and a half on average. A shift by half a
  // pixel, a flip or the texture's unused part showing would be tens of steps.
  int worst = 0, worstAt = 0;
  double sum = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    const int d = std::abs(static_cast<int>(got[i]) - static_cast<int>(expected[i]));
    sum += d;
    if (d > worst) {
      worst = d;
      worstAt = static_cast<int>(i);
    }
  }
  EXPECT_LT(sum / static_cast<double>(got.size()), 1.5);
  const int pixel = worstAt / 4;
  EXPECT_LE(worst, 3) << "at pixel (" << pixel % c.frameWidth << ", " << pixel / c.frameWidth << ") channel "
                      << worstAt % 4;

  GLuint fbos[] = {usedFbo, frameFbo}, textures[] = {usedTexture, grownTexture, frameTexture};
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(2, fbos);
  glDeleteTextures(3, textures);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, SceneCopyTest,
    ::testing::Values(CopyCase{"scaledUpIntoATarget", 52, 29, 52, 29, 128, 72, false},
                      CopyCase{"fromTheCornerOfAGrownTexture", 52, 29, 90, 50, 128, 72, false},
                      CopyCase{"scaledUpIntoTheWindow", 52, 29, 90, 50, 128, 72, true},
                      CopyCase{"unscaledIntoTheWindow", 128, 72, 140, 80, 128, 72, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hunter
