// Under an opaque panel over the whole screen (the loading panel) the renderer draws neither the
// 3D view nor the widgets below the panel: the HUD names the topmost widget that hides the whole
// frame, and nothing when a widget may let something through (see-through colour, a picture, a
// partial fill, a box smaller than the screen).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/engine.h"
#include "platform/render.h"
#include "platform/render_gl_internal.h"
#include "platform/ui.h"

namespace hunter {
namespace {

struct PanelCase {
  const char* name;
  float alpha;
  bool fullScreen;
  bool picture;
  float fill;  // below 1: filled from the left
  bool hides;
};

class CoveringPanel : public ::testing::TestWithParam<PanelCase> {};

TEST_P(CoveringPanel, HidesTheViewAndTheWidgetsBelowOnlyWhenOpaqueOverTheWholeFrame) {
  const PanelCase& c = GetParam();
  Engine engine;
  engine.service<RenderSettings>().setScreenSize(1280, 720);
  GameObject& hud = engine.createObject("HUD");
  hud.addComponent<Canvas>();
  hud.addComponent<UiRect>().stretch();
  GameObject& below = engine.createObject("Crosshair", &hud);
  below.addComponent<UiRect>().place({0.5f, 0.5f}, {0, 0}, {40, 40});
  below.addComponent<UiImage>();
  GameObject& panelObject = engine.createObject("Panel", &hud);
  UiRect& rect = panelObject.addComponent<UiRect>();
  if (c.fullScreen)
    rect.stretch();
  else
    rect.place({0.5f, 0.5f}, {0, 0}, {1000, 600});
  UiImage& panel = panelObject.addComponent<UiImage>();
  panel.color = Color{0.02f, 0.03f, 0.02f, c.alpha};
  if (c.picture) panel.sprite = Sprite::create(std::make_shared<Texture>(64, 64));
  if (c.fill < 1) {
    panel.fillMethod = FillMethod::Horizontal;
    panel.setFillAmount(c.fill);
  }
  GameObject& above = engine.createObject("Percent", &panelObject);
  above.addComponent<UiRect>().place({0.5f, 0.5f}, {0, 0}, {300, 40});
  above.addComponent<Text>().text = "40 %";
  engine.runFrames(1);

  const FrameDescription frame = describeFrame(engine);
  ASSERT_EQ(frame.widgets.size(), 3u);
  const std::optional<size_t> covering = gl::HudLayer::coveringWidget(engine, frame);
  const std::optional<ViewportRect> open = gl::HudLayer::uncovered(engine, frame);
  if (!c.hides) {
    EXPECT_FALSE(covering) << "widget " << covering.value_or(0) << " was taken to hide the frame";
    EXPECT_FALSE(open);
    return;
  }
  ASSERT_TRUE(covering);
  EXPECT_EQ(frame.widgets[*covering], &panel) << "the panel, not what is drawn above it";
  ASSERT_TRUE(open);
  EXPECT_LE(open->width * open->height, 0) << "no part of the 3D view is in sight";
}

INSTANTIATE_TEST_SUITE_P(
    Panels, CoveringPanel,
    ::testing::Values(PanelCase{"opaqueOverTheWholeFrame", 1, true, false, 1, true},
                      PanelCase{"seeThrough", 0.9f, true, false, 1, false},
                      PanelCase{"smallerThanTheScreen", 1, false, false, 1, false},
                      PanelCase{"aPictureMayHaveHoles", 1, true, true, 1, false},
                      PanelCase{"partlyFilled", 1, true, false, 0.5f, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hunter
