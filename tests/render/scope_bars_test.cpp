// The 3D view is not drawn under the scope's black bars: the HUD reports the part of the frame an
// opaque, full-screen, aspect-kept image leaves in sight, and nothing when such an image does not
// hide anything for sure (translucent bars, a box smaller than the screen, no picture).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/engine.h"
#include "platform/render.h"
#include "platform/render_gl_internal.h"
#include "platform/ui.h"

namespace hunter {
namespace {

struct LensCase {
  const char* name;
  int screenWidth, screenHeight;
  int pictureWidth, pictureHeight;
  float barsAlpha;
  bool fullScreen;
  std::optional<ViewportRect> open;
};

class ScopeBars : public ::testing::TestWithParam<LensCase> {};

TEST_P(ScopeBars, LeaveOnlyTheLensInSight) {
  const LensCase& c = GetParam();
  Engine engine;
  engine.service<RenderSettings>().setScreenSize(c.screenWidth, c.screenHeight);
  GameObject& hud = engine.createObject("HUD");
  hud.addComponent<Canvas>();
  hud.addComponent<UiRect>().stretch();
  GameObject& lensObject = engine.createObject("Lens", &hud);
  UiRect& rect = lensObject.addComponent<UiRect>();
  if (c.fullScreen)
    rect.stretch();
  else
    rect.place({0.5f, 0.5f}, {0, 0}, {400, 300});
  UiImage& lens = lensObject.addComponent<UiImage>();
  lens.sprite = Sprite::create(std::make_shared<Texture>(c.pictureWidth, c.pictureHeight));
  lens.preserveAspect = true;
  lens.aspectBars = Color{0, 0, 0, c.barsAlpha};
  engine.runFrames(1);

  const std::optional<ViewportRect> open = gl::HudLayer::uncovered(engine, describeFrame(engine));
  ASSERT_EQ(open.has_value(), c.open.has_value());
  if (!open) return;
  EXPECT_FLOAT_EQ(open->x, c.open->x);
  EXPECT_FLOAT_EQ(open->y, c.open->y);
  EXPECT_FLOAT_EQ(open->width, c.open->width);
  EXPECT_FLOAT_EQ(open->height, c.open->height);
}

INSTANTIATE_TEST_SUITE_P(
    Lenses, ScopeBars,
    ::testing::Values(LensCase{"roundLensOnAWideScreen", 1280, 720, 512, 512, 1, true, ViewportRect{280, 0, 720, 720}},
                      LensCase{"roundLensOnATallScreen", 720, 1280, 512, 512, 1, true, ViewportRect{0, 280, 720, 720}},
                      LensCase{"pictureOfTheScreensShape", 1280, 720, 1280, 720, 1, true, ViewportRect{0, 0, 1280, 720}},
                      LensCase{"translucentBarsHideNothing", 1280, 720, 512, 512, 0.5f, true, std::nullopt},
                      LensCase{"aSmallerBoxHidesNothingForSure", 1280, 720, 512, 512, 1, false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hunter
