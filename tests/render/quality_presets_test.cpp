// The graphics quality presets change what is drawn and at what size: each level's render scale,
// reach and vegetation reach the frame description; vegetation is thinned beyond its full-density
// range as whole props; and, on a real context, a lower render scale changes the 3D view's pixels
// while the HUD's text stays as it is at full scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "fixtures/RenderDemo.h"
#include "fixtures/DisplayTest.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/render.h"
#include "platform/screenshot.h"
#include "platform/ui.h"

namespace hunter {
namespace {

TEST(QualityPresets, MediumIsTheDefaultAndEachLevelCostsMoreThanTheOneBelow) {
  Engine engine;
  QualitySettings& q = engine.service<QualitySettings>();
  EXPECT_EQ(q.qualityLevel(), 1);
  const auto& p = q.presets();
  ASSERT_EQ(p.size(), 3u);
  for (size_t i = 1; i < p.size(); ++i) {
    SCOPED_TRACE(p[i].name);
    EXPECT_GT(p[i].renderScale, p[i - 1].renderScale);
    EXPECT_GT(p[i].drawDistance, p[i - 1].drawDistance);
    EXPECT_GE(p[i].vegetationDensity, p[i - 1].vegetationDensity);
  }
  EXPECT_FLOAT_EQ(p.back().renderScale, 1.0f);
  EXPECT_LT(p.front().vegetationDensity, 1.0f);
  EXPECT_FALSE(p.front().effects);
  EXPECT_TRUE(p.back().perPixelLighting);
}

TEST(QualityPresets, TheFrameCarriesThePresetTimesTheDynamicFactor) {
  struct Case {
    int level;
    float dynamic;
  };
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{1, 0.7f}, Case{2, 0.5f}, Case{2, 0.1f}}) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " dynamic " + std::to_string(c.dynamic));
    Engine engine;
    QualitySettings& q = engine.service<QualitySettings>();
    q.setQualityLevel(c.level);
    q.setDynamicScale(c.dynamic);
    const float dynamic = std::max(c.dynamic, QualitySettings::kMinDynamicScale);  // clamped
    const FrameDescription f = describeFrame(engine);
    EXPECT_FLOAT_EQ(f.renderScale, q.current().renderScale * dynamic);
    EXPECT_EQ(f.perPixelLighting, q.current().perPixelLighting);
    EXPECT_EQ(f.effects, q.current().effects);
  }
}

// A field of trees (three stacked parts each, like the valley's) in front of a camera.
struct Forest {
  Engine engine;
  std::map<std::string, int> partsDrawn;  // per tree
  explicit Forest(int level) {
    engine.service<QualitySettings>().setQualityLevel(level);
    GameObject& cam = engine.createObject("cam");
    cam.addComponent<Camera>().farClipPlane = 1000;
    for (int row = 0; row < 20; ++row)
      for (int col = -5; col <= 5; ++col) {
        GameObject& tree = engine.createObject("tree " + std::to_string(row) + "," + std::to_string(col));
        tree.transform().setPosition({col * 7.3f, 0, 10 + row * 9.1f});
        for (const float y : {1.0f, 4.0f, 7.0f}) {
          GameObject& part = engine.createObject("part", &tree);
          part.transform().setLocalPosition({0, y, 0});
          part.addComponent<Renderer>("cone", std::make_shared<Material>()).vegetation = true;
        }
      }
    const FrameDescription f = describeFrame(engine);
    for (const DrawItem& i : f.cameras.at(0).opaque) ++partsDrawn[i.renderer->gameObject().parentObject()->name()];
  }
};

TEST(QualityPresets, VegetationIsThinnedBeyondItsRangeAsWholeTrees) {
  Forest low(0), high(2);
  int nearLow = 0, nearHigh = 0, farLow = 0, farHigh = 0;
  const auto isNear = [](const std::string& name) { return 10 + std::stoi(name.substr(5)) * 9.1f < kVegetationFullDensityRange - 5; };
  for (const auto& [name, parts] : high.partsDrawn) (isNear(name) ? nearHigh : farHigh)++;
  for (const auto& [name, parts] : low.partsDrawn) {
    // A tree the low preset draws, it draws whole: as many parts as the high one (the view
    // volume may cut the top of a near tree in both).
    EXPECT_EQ(parts, high.partsDrawn[name]) << name << " lost only some of its parts";
    (isNear(name) ? nearLow : farLow)++;
  }
  EXPECT_EQ(nearLow, nearHigh) << "near vegetation must always be drawn";
  const float density = low.engine.service<QualitySettings>().current().vegetationDensity;
  ASSERT_GT(farHigh, 100);
  EXPECT_NEAR(static_cast<float>(farLow) / static_cast<float>(farHigh), density, 0.15f);
  // The same trees every frame.
  Forest again(0);
  EXPECT_EQ(again.partsDrawn, low.partsDrawn);
}

// ---- on a real context

// Mean absolute difference of two pictures inside a rect given top-left in image rows, 0..255.
double difference(const Image& a, const Image& b, int x0, int y0, int w, int h) {
  double sum = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      for (int c = 0; c < 3; ++c) {
        const size_t i = (static_cast<size_t>(y) * a.width + x) * 4 + c;
        sum += std::abs(static_cast<int>(a.pixels[i]) - static_cast<int>(b.pixels[i]));
      }
  return sum / (static_cast<double>(w) * h * 3);
}

using RenderScale = DisplayTest;

TEST_F(RenderScale, ALowerScaleRedrawsTheViewButNotTheHudText) {
  Engine engine;
  std::string error;
  auto shot = OffscreenRenderer::open(engine, 640, 360, &error);
  ASSERT_TRUE(shot) << error;
  engine.beginBatch();
  RenderDemo demo = buildRenderDemo(engine);
  engine.endBatch();
  for (const ObjectRef& a : demo.animals)
    if (Behaviour* b = a->getComponent<Behaviour>()) b->setEnabled(false);  // hold them still
  QualitySettings& q = engine.service<QualitySettings>();
  q.setQualityLevel(2);
  const Image full = shot->capture(2);
  q.setDynamicScale(QualitySettings::kMinDynamicScale);
  const Image half = shot->capture(1);
  ASSERT_EQ(full.width, 640);
  ASSERT_EQ(half.width, 640) << "the picture keeps the window's size";

  // The 3D view is drawn from fewer pixels: its edges (the rail, the hills, the trees) move.
  const double scene = difference(full, half, 0, 200, 640, 150);
  EXPECT_GT(scene, 0.5) << "the 3D view looks the same at half scale";
  // The title text over the sky is drawn by the HUD at the window's resolution, over a sky whose
  // smooth gradient scales up unchanged: the same pixels in both.
  const PixelRect title = engine.service<UiSystem>().screenRectOf(*demo.label);
  const int top = 360 - static_cast<int>(title.y + title.height);
  EXPECT_LT(difference(full, half, static_cast<int>(title.x), top, 200, 20), scene * 0.1)
      << "the HUD text changed with the 3D view's scale";
}

}  // namespace
}  // namespace hunter
