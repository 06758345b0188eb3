// Fog switched off is drawn by the fog programs at no density: their picture must be the one the
// programs built without fog draw, in and out of the thermal view, lit per vertex and per pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "fixtures/DisplayTest.h"
#include "platform/engine.h"
#include "platform/render_gl_program.h"
#include "platform/screenshot.h"

namespace hunter {
namespace {

class FogOff : public DisplayTest {};

constexpr int kSize = 48;

// A ground plane running from under the camera far into the distance, drawn with `variant` into
// a small target of its own; the target's RGBA bytes.
std::vector<unsigned char> drawGround(const gl::LitVariant& variant, float fogDensity) {
  gl::Program program;
  std::string error;
  EXPECT_TRUE(program.build(gl::litShader(variant), error)) << error;
  GLuint fbo = 0, colour = 0, depth = 0, vao = 0, vbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSize, kSize);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  glViewport(0, 0, kSize, kSize);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // Position and normal per corner; the colour is one constant attribute.
  const float ground[] = {-60, -1.5f, -1,   0, 1, 0, 60, -1.5f, -1,   0, 1, 0, 60, -1.5f, -300, 0, 1, 0,
                          -60, -1.5f, -1,   0, 1, 0, 60, -1.5f, -300, 0, 1, 0, -60, -1.5f, -300, 0, 1, 0};
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(ground), ground, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  glVertexAttrib4f(3, 1, 1, 1, 1);

  gl::SceneUniforms scene;
  scene.viewProj = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 1000.0f);
  scene.lightDirection = glm::normalize(Vec3(0.3f, 0.8f, 0.2f));
  scene.lightColor = Vec3(0.9f, 0.85f, 0.7f);
  scene.ambient = Vec3(0.3f, 0.35f, 0.4f);
  scene.fog = variant.fog;
  scene.fogColor = Vec3(0.8f, 0.2f, 0.6f);
  scene.fogDensity = fogDensity;
  scene.rim = variant.rim;
  scene.thermal = variant.thermal;
  scene.thermalColor = Vec3(0.7f, 0.2f, 0.1f);
  // Half strength, so that the colour under the thermal scale (and its fog) still shows.
  scene.thermalIntensity = variant.thermal ? 0.5f : 0.0f;
  program.use();
  gl::applySceneUniforms(program, scene);
  program.set("uModel", Mat4(1));
  program.set("uNormalMatrix", glm::mat3(1));
  program.set("uColor", Vec4(0.35f, 0.55f, 0.25f, 1));
  program.set("uHeat", 0.2f);
  program.set("uTransparent", false);
  glDrawArrays(GL_TRIANGLES, 0, 6);

  std::vector<unsigned char> pixels(static_cast<size_t>(kSize) * kSize * 4);
  glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &colour);
  glDeleteRenderbuffers(1, &depth);
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  glUseProgram(0);
  return pixels;
}

int largestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  int most = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
  return most;
}

TEST_F(FogOff, FogProgramsAtNoDensityDrawWhatProgramsWithoutFogDraw) {
  Engine engine;
  std::string error;
  auto shot = OffscreenRenderer::open(engine, 64, 64, &error);
  ASSERT_TRUE(shot) << error;
  for (bool perPixel : {false, true})
    for (bool thermal : {false, true})
      for (bool rim : {false, true}) {
        gl::LitVariant v{.perPixel = perPixel, .thermal = thermal, .rim = rim};
        SCOPED_TRACE(v.defines());
        v.fog = false;
        const std::vector<unsigned char> without = drawGround(v, 0.05f);
        v.fog = true;
        const std::vector<unsigned char> atNoDensity = drawGround(v, 0.0f);
        const std::vector<unsigned char> fogged = drawGround(v, 0.05f);
        // The ground covers the bottom half: the comparison is of a drawn picture.
        EXPECT_GT(without[4 * (kSize * 4 + kSize / 2) + 1], 0);
        EXPECT_LE(largestDifference(without, atNoDensity), 1);
        // And the fog, where it has a density, does show in the same programs.
        EXPECT_GT(largestDifference(without, fogged), 20);
      }
}

}  // namespace
}  // namespace hunter
