// A frame drawn into a window's own framebuffer (where llvmpipe takes its span-based path for the
// 3D view's copy and for screen-aligned rects whose shader and formats allow it) looks as the same
// frame drawn into an offscreen target (its general path): the scaled view, the widgets and the
// text alike.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "fixtures/DisplayTest.h"
#include "fixtures/RenderDemo.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/screenshot.h"
#include "platform/window_sdl.h"

namespace hunter {
namespace {

class WindowFrame : public DisplayTest, public ::testing::WithParamInterface<int> {};

// The demo with its animals held still, at quality 2 and the given dynamic scale factor.
void build(Engine& engine, float dynamicScale) {
  engine.beginBatch();
  RenderDemo demo = buildRenderDemo(engine);
  engine.endBatch();
  for (const ObjectRef& a : demo.animals)
    if (Behaviour* b = a->getComponent<Behaviour>()) b->setEnabled(false);
  QualitySettings& q = engine.service<QualitySettings>();
  q.setQualityLevel(2);
  q.setDynamicScale(dynamicScale);
}

TEST_P(WindowFrame, LooksAsTheSameFrameDrawnOffscreen) {
  const float scale = static_cast<float>(GetParam()) / 100.0f;
  constexpr int kWidth = 640, kHeight = 360;
  Image offscreen;
  {
    Engine engine;
    std::string error;
    auto shot = OffscreenRenderer::open(engine, kWidth, kHeight, &error);
    ASSERT_TRUE(shot) << error;
    build(engine, scale);
    offscreen = shot->capture(2);
  }
  Image windowed;
  {
    WindowConfig config;
    config.width = kWidth;
    config.height = kHeight;
    config.hidden = true;
    config.resizable = false;
    config.vsync = false;
    std::string error;
    auto window = GameWindow::open(config, &error);
    ASSERT_TRUE(window) << error;
    std::unique_ptr<OpenGlRenderBackend> backend = OpenGlRenderBackend::create(window->sdlWindow(), &error);
    ASSERT_TRUE(backend) << error;
    OpenGlRenderBackend* gpu = backend.get();
    Engine engine;
    engine.service<RenderSettings>().setScreenSize(kWidth, kHeight);
    engine.service<RenderSystem>().setBackend(std::move(backend));
    build(engine, scale);
    engine.runFrames(2);
    windowed = gpu->readPixels();
    engine.service<RenderSystem>().setBackend(std::make_unique<NullRenderBackend>());
  }
  ASSERT_EQ(offscreen.width, kWidth);
  ASSERT_EQ(windowed.width, kWidth);
  ASSERT_EQ(windowed.pixels.size(), offscreen.pixels.size());
  // The two paths round their filters' and blends' weights differently: a step or two here and
  // there. A misplaced copy, a lost HUD or swapped colour channels would be tens of steps.
  double sum = 0;
  int worst = 0;
  size_t worstAt = 0;
  for (size_t i = 0; i < windowed.pixels.size(); ++i) {
    if (i % 4 == 3) continue;
    const int d = std::abs(static_cast<int>(windowed.pixels[i]) - static_cast<int>(offscreen.pixels[i]));
    sum += d;
    if (d > worst) {
      worst = d;
      worstAt = i;
    }
  }
  const size_t pixel = worstAt / 4;
  EXPECT_LT(sum / (static_cast<double>(kWidth) * kHeight * 3), 0.5);
  EXPECT_LE(worst, 8) << "at (" << pixel % kWidth << ", " << pixel / kWidth << ") channel " << worstAt % 4;
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowFrame, ::testing::Values(100, 50),
                         [](const auto& info) { return "scalePercent" + std::to_string(info.param); });

}  // namespace
}  // namespace hunter
