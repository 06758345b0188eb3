// The levels of detail of every species on a real OpenGL context: seen from where the renderer
// swaps one level for the next, the two pictures are all but the same (no pop as an animal walks
// off), and the renderer does swap there.
// With HUNTER_SAVE_PICTURES set to a folder, the pictures are written there to be looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/BodyMesh.h"
#include "content/BodyPlan.h"
#include "fixtures/DisplayTest.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/screenshot.h"

namespace hunter {
namespace {

constexpr int kWidth = 480, kHeight = 320;
constexpr float kFieldOfView = 30;
const Color kBackground{0.55f, 0.62f, 0.5f, 1};

struct View {
  Image picture;
  int lod = -1;  // the level the frame's description picked
};

// The animal at the origin seen from its right at `distance` from the middle of its box, drawn
// at `level` (or, with -1, at the level the renderer picks), in a picture when asked for.
View look(const BodyPlan& plan, float distance, int level, bool draw = true) {
  Engine engine;
  engine.service<RenderSettings>().setScreenSize(kWidth, kHeight);
  engine.service<RenderSettings>().fog = false;
  auto shared = std::make_shared<const BodyPlan>(plan);
  GameObject& body = engine.createObject(plan.species);
  Renderer& r = body.addComponent<Renderer>("mesh");
  if (level >= 0) {
    r.mesh = bodyMeshFor(plan, level);
  } else {
    r.makeMesh = [shared](int l) { return bodyMeshFor(*shared, l); };
    r.lodErrors = bodyLevelErrors(plan);
  }
  const Bounds box = bodyMeshFor(plan)->bounds();
  r.localBounds = box;
  GameObject& eye = engine.createObject("eye");
  const Vec3 from = box.center + Vec3(distance, 0, 0);
  eye.transform().setPosition(from);
  eye.transform().setLocalRotation(lookRotation(box.center - from));
  Camera& cam = eye.addComponent<Camera>();
  cam.fieldOfView = kFieldOfView;
  cam.clearFlags = CameraClear::SolidColor;
  cam.backgroundColor = kBackground;
  View v;
  const FrameDescription f = describeFrame(engine);
  if (!f.cameras.empty() && !f.cameras[0].opaque.empty()) v.lod = f.cameras[0].opaque[0].lod;
  if (!draw) return v;
  std::string error;
  auto offscreen = OffscreenRenderer::open(engine, kWidth, kHeight, &error);
  EXPECT_TRUE(offscreen) << error;
  if (offscreen) v.picture = offscreen->capture(2);
  return v;
}

// How far off the camera level `level`'s error shows as exactly kLevelOfDetailPixels.
float switchDistance(const BodyPlan& plan, int level, float renderScale) {
  const float pixelsPerMetre = kLevelOfDetailPixels / bodyLevelError(plan, level);
  return static_cast<float>(kHeight) * renderScale / (2 * std::tan(glm::radians(kFieldOfView) * 0.5f) * pixelsPerMetre);
}

// The share of the pixels the animal covers in either picture that differ by more than a
// small step of colour between the two.
float changed(const Image& a, const Image& b) {
  int covered = 0, differ = 0;
  for (size_t i = 0; i + 3 < a.pixels.size() && i + 3 < b.pixels.size(); i += 4) {
    int fromBackground = 0, apart = 0;
    for (int c = 0; c < 3; ++c) {
      const int background = static_cast<int>(kBackground[c] * 255);
      fromBackground = std::max({fromBackground, std::abs(a.pixels[i + c] - background), std::abs(b.pixels[i + c] - background)});
      apart = std::max(apart, std::abs(a.pixels[i + c] - b.pixels[i + c]));
    }
    covered += fromBackground > 12;
    differ += apart > 40;
  }
  return covered ? static_cast<float>(differ) / static_cast<float>(covered) : 1.0f;
}

// Below this share of changed pixels two pictures of an animal look the same: what changes is a
// pixel here and there along the outline, which even a distant animal's few hundred pixels
// hide; a blotch of a cow's coat coming or going (levels simplified by shape alone) changes
// 8 to 12 per cent.
constexpr float kUnseen = 0.06f;

class AnimalLevelsTest : public DisplayTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AnimalLevelsTest, SwapWhereTheChangeDoesNotShow) {
  const BodyPlan plan = makeBodyPlan(GetParam(), 2, true);
  const float renderScale = Engine().service<QualitySettings>().current().renderScale;
  for (int level = 1; level < kBodyLevels; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const float at = switchDistance(plan, level, renderScale);
    const View finer = look(plan, at, level - 1), swapped = look(plan, at, level);
    ASSERT_FALSE(finer.picture.pixels.empty());
    // Just nearer the renderer keeps the finer level, just farther it takes this one.
    EXPECT_EQ(look(plan, at * 0.97f, -1, false).lod, level - 1);
    EXPECT_EQ(look(plan, at * 1.03f, -1, false).lod, level);
    EXPECT_LT(changed(finer.picture, swapped.picture), kUnseen);
    if (const char* dir = std::getenv("HUNTER_SAVE_PICTURES")) {
      const std::string name = plan.species + "_level" + std::to_string(level);
      saveScreenshot(finer.picture, std::filesystem::path(dir) / (name + "_finer.png"));
      saveScreenshot(swapped.picture, std::filesystem::path(dir) / (name + ".png"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EverySpecies, AnimalLevelsTest, ::testing::Values("deer", "doe", "boar", "bear", "wolf", "cow"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace hunter
