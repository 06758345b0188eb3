// The sky program's fragment cost: the sky drawn over a whole 1024 x 576 view (the 3D view of a
// 1280 x 720 window at render scale 0.8) with the view ray crossing the horizon and the sun, with
// clouds and without, waiting for each draw to finish. In play the sky covers only the pixels the
// scene leaves uncovered (about 40 % of level 29's view). Run under Xvfb; on Mesa's llvmpipe set
// LP_NUM_THREADS=2 and pin two cores to match a two-core frame.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/render_gl_internal.h"
#include "platform/render_gl_program.h"
#include "platform/window_sdl.h"

namespace hunter {
namespace {

void BM_SkyFullView(benchmark::State& state) {
  constexpr int width = 1024, height = 576;
  WindowConfig config;
  config.hidden = true;
  config.width = width;
  config.height = height;
  config.resizable = false;
  std::string error;
  auto window = GameWindow::open(config, &error);
  if (!window) {
    state.SkipWithError(("no OpenGL context: " + error).c_str());
    return;
  }
  const bool clouds = state.range(0) != 0;
  gl::Program sky;
  if (!sky.build(gl::skyShader(gl::SkyVariant{.clouds = clouds, .sunGlow = true}), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const GLuint noise = gl::makeCloudNoiseTexture();
  GLuint vao = 0, colour = 0, fbo = 0;
  // An offscreen target like the renderer's scaled 3D view.
  glGenTextures(1, &colour);
  glBindTexture(GL_TEXTURE_2D, colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);

  sky.use();
  const Vec3 sunDirection = glm::normalize(Vec3(0.2f, 0.3f, 1.0f));
  const Vec3 forward = glm::normalize(Vec3(0, 0.2f, 1)), right(-1, 0, 0), up = glm::cross(right, forward);
  sky.set("uRay", glm::mat3(right * 0.8f, up * 0.45f, forward));
  sky.set("uSkyColor", Vec3(0.35f, 0.55f, 0.9f));
  sky.set("uHorizonColor", Vec3(0.58f, 0.71f, 0.94f));
  sky.set("uGroundColor", Vec3(0.46f, 0.57f, 0.75f));
  sky.set("uSunDir", sunDirection);
  sky.set("uSunColor", Vec3(1.0f, 0.97f, 0.9f));
  sky.set("uCloudCover", 0.5f);
  sky.set("uCloudNoise", 0);
  glBindTexture(GL_TEXTURE_2D, noise);
  for (int i = 0; i < 5; ++i) glDrawArrays(GL_TRIANGLES, 0, 3);  // the program's first use compiles it
  glFinish();
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &colour);
  glDeleteTextures(1, &noise);
  glDeleteVertexArrays(1, &vao);
}
BENCHMARK(BM_SkyFullView)->ArgName("clouds")->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hunter

BENCHMARK_MAIN();
