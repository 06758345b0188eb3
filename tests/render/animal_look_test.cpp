// Every species drawn from its body plan on a real OpenGL context, seen from the side against a
// plain background: each one's silhouette differs from every other's, and a pose shows in the
// picture (grazing, lying dead, rearing up, running change the outline). With HUNTER_SAVE_PICTURES set to a
// folder, the pictures are written there to be looked at.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "content/AnimalPoser.h"
#include "content/BodyMesh.h"
#include "content/BodyPlan.h"
#include "fixtures/DisplayTest.h"
#include "platform/animation.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/screenshot.h"
#include "platform/window_sdl.h"

namespace hunter {
namespace {

constexpr int kWidth = 320, kHeight = 200;
const Color kBackground{0.8f, 0.85f, 0.9f, 1};

// Which pixels the animal covers.
std::vector<bool> silhouette(const Image& img) {
  std::vector<bool> mask(static_cast<size_t>(img.width) * img.height);
  for (size_t i = 0; i < mask.size(); ++i) {
    const uint8_t* p = &img.pixels[i * 4];
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(p[c] - static_cast<int>(kBackground[c] * 255)));
    mask[i] = d > 24;
  }
  return mask;
}

// Pixels in one silhouette but not the other, as a share of those in either.
float apart(const std::vector<bool>& a, const std::vector<bool>& b) {
  int either = 0, one = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    either += a[i] || b[i];
    one += a[i] != b[i];
  }
  return either ? static_cast<float>(one) / static_cast<float>(either) : 0;
}

class AnimalLookTest : public DisplayTest {
 protected:

  // The animal of `species` at the origin facing +z, seen from its right side (or, for a picture
  // to look at, from ahead and above against the sky).
  Image picture(std::string_view species, const char* clip = nullptr, bool threeQuarters = false) {
    Engine engine;
    engine.service<RenderSettings>().fog = false;
    GameObject& eye = engine.createObject("eye");
    const Vec3 from = threeQuarters ? Vec3(3.2f, 1.5f, 2.6f) : Vec3(5, 0.8f, 0);
    eye.transform().setPosition(from);
    eye.transform().setLocalRotation(lookRotation(Vec3(0, 0.65f, 0) - from));
    Camera& cam = eye.addComponent<Camera>();
    cam.fieldOfView = 30;
    cam.clearFlags = threeQuarters ? CameraClear::Skybox : CameraClear::SolidColor;
    cam.backgroundColor = kBackground;
    GameObject& body = engine.createObject(std::string(species));
    auto plan = std::make_shared<const BodyPlan>(makeBodyPlan(species, 1, true));
    Renderer& r = body.addComponent<Renderer>("mesh");
    r.mesh = bodyMeshFor(*plan);
    r.localBounds = {r.mesh->bounds().center, r.mesh->bounds().extents * 1.5f};
    // A clip of the scenery animals ("eat", "death" ...) or a state of the others ("Attack" ...).
    if (clip && std::isupper(static_cast<unsigned char>(clip[0]))) {
      Animator& anim = body.addComponent<Animator>();
      anim.addState(clip);
    } else if (clip) {
      LegacyAnimation& anim = body.addComponent<LegacyAnimation>();
      anim.addClip({clip, 2, WrapMode::Loop});
      anim.defaultClip = clip;
    }
    AnimalPoser& poser = body.addComponent<AnimalPoser>();
    poser.plan = plan;
    poser.bodies.emplace_back(&r);
    std::string error;
    auto offscreen = OffscreenRenderer::open(engine, threeQuarters ? 2 * kWidth : kWidth,
                                             threeQuarters ? 2 * kHeight : kHeight, &error);
    EXPECT_TRUE(offscreen) << error;
    if (!offscreen) return {};
    Image img = offscreen->capture(30);
    if (const char* dir = std::getenv("HUNTER_SAVE_PICTURES")) {
      const std::string name = std::string(species) + (clip ? std::string("_") + clip : "") + (threeQuarters ? "_34" : "");
      saveScreenshot(img, std::filesystem::path(dir) / (name + ".png"));
      if (!threeQuarters) picture(species, clip, true);
    }
    return img;
  }
};

TEST_F(AnimalLookTest, EverySpeciesHasASilhouetteOfItsOwn) {
  std::map<std::string, std::vector<bool>> shapes;
  for (std::string_view s : kSpecies) {
    const Image img = picture(s);
    ASSERT_EQ(img.width, kWidth);
    shapes[std::string(s)] = silhouette(img);
    const auto covered = std::count(shapes[std::string(s)].begin(), shapes[std::string(s)].end(), true);
    EXPECT_GT(covered, kWidth * kHeight / 50) << s << " is (nearly) not drawn";
  }
  for (auto a = shapes.begin(); a != shapes.end(); ++a)
    for (auto b = std::next(a); b != shapes.end(); ++b)
      EXPECT_GT(apart(a->second, b->second), 0.15f) << a->first << " and " << b->first << " look alike";
}

TEST_F(AnimalLookTest, PosesChangeTheOutline) {
  struct Case {
    const char* species;
    const char* pose;
  } cases[] = {{"doe", "eat"}, {"deer", "death"}, {"bear", "Attack"}, {"boar", "Run"}};
  for (const Case& c : cases) {
    const auto standing = silhouette(picture(c.species));
    EXPECT_GT(apart(standing, silhouette(picture(c.species, c.pose))), 0.1f) << c.species << " " << c.pose;
  }
}

}  // namespace
}  // namespace hunter
