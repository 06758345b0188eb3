// The renderer on a real OpenGL context: screenshots of the demo valley are not blank, show the
// HUD, change with the scope's field of view and with the thermal filter, and the windowed loop
// runs. Needs a display: DISPLAY, or an Xvfb this test starts itself (pictures alone also work on
// SDL's offscreen driver); without one the tests are skipped with the reason. Mesa's software
// renderer is enough (LIBGL_ALWAYS_SOFTWARE=1).
#include <gtest/gtest.h>


#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/MissionLaunch.h"
#include "fixtures/DisplayTest.h"
#include "mission/PlayScreenController.h"
#include "mission/gameHandler.h"
#include "animals/Patrol.h"
#include "shooting/PlayerLook.h"
#include "fixtures/RenderDemo.h"
#include "app/window_main.h"
#include "platform/app_services.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/input.h"
#include "services/CustomAnalytics.h"
#include "state/GameManager.h"
#include "platform/render.h"
#include "platform/render_gl_internal.h"
#include "platform/render_gl_instanced.h"
#include "platform/render_gl_program.h"
#include "platform/render_gl_water.h"
#include "platform/screenshot.h"
#include "platform/ui.h"
#include "platform/window_sdl.h"

namespace hunter {
namespace {

struct Patch {
  Vec3 mean{0};     // 0..1 per channel
  float stddev = 0; // of luminance, 0..1
};

// Statistics of the pixels inside a rect given in screen points (origin bottom-left).
Patch patchOf(const Image& img, PixelRect r) {
  const int x0 = std::clamp(static_cast<int>(r.x), 0, img.width - 1);
  const int x1 = std::clamp(static_cast<int>(r.x + r.width), x0 + 1, img.width);
  const int yTop0 = std::clamp(static_cast<int>(static_cast<float>(img.height) - (r.y + r.height)), 0, img.height - 1);
  const int yTop1 = std::clamp(static_cast<int>(static_cast<float>(img.height) - r.y), yTop0 + 1, img.height);
  double sum[3] = {0, 0, 0}, lum = 0, lum2 = 0;
  int n = 0;
  for (int y = yTop0; y < yTop1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
      const double l = (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0;
      for (int c = 0; c < 3; ++c) sum[c] += p[c] / 255.0;
      lum += l;
      lum2 += l * l;
      ++n;
    }
  Patch out;
  out.mean = Vec3(static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n));
  const double m = lum / n;
  out.stddev = static_cast<float>(std::sqrt(std::max(0.0, lum2 / n - m * m)));
  return out;
}

// Mean absolute difference of two pictures of one size, 0..1.
float difference(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return 1;
  double d = 0;
  for (size_t i = 0; i < a.pixels.size(); i += 4)
    for (size_t c = 0; c < 3; ++c) d += std::abs(static_cast<int>(a.pixels[i + c]) - static_cast<int>(b.pixels[i + c]));
  return static_cast<float>(d / (static_cast<double>(a.pixels.size()) / 4 * 3 * 255));
}

float luminance(Vec3 c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

class RenderSmokeTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    dir_ = std::filesystem::temp_directory_path() / ("hunter_render_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    DisplayTest::TearDown();
  }
  std::filesystem::path dir_;
};

TEST_F(RenderSmokeTest, DemoScreenshotIsNotBlankAndShowsTheHud) {
  Engine engine;
  RenderDemo demo;
  const auto png = dir_ / "valley.png";
  ASSERT_EQ(runScreenshot(engine, [&](Engine& e) { demo = buildRenderDemo(e); }, 3, png), 0);

  auto bytes = AppServices::readFile(png);
  ASSERT_TRUE(bytes.has_value());
  const ImageDecodeResult decoded =
      decodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
  ASSERT_TRUE(decoded.image) << decoded.error;
  const Image& img = *decoded.image;
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 720);
  EXPECT_GT(patchOf(img, {0, 0, 1280, 720}).stddev, 0.08f) << "the picture is (nearly) one colour";

  // The title sits over the sky: where it is the pixels vary (glyphs), beside it the sky is smooth.
  const UiSystem& ui = engine.service<UiSystem>();
  const PixelRect title = ui.screenRectOf(*demo.label);
  const Patch text = patchOf(img, {title.x, title.y + title.height - 40, 420, 36});
  const Patch sky = patchOf(img, {600, title.y + title.height - 40, 300, 36});
  EXPECT_GT(text.stddev, sky.stddev + 0.08f) << "no title text over the sky";
  EXPECT_GT(luminance(sky.mean), 0.45f) << "the top of the view should be bright sky";
  EXPECT_GT(sky.mean.b, sky.mean.r) << "the sky should be bluish";

  // The fire button is a red panel with a white label: nothing like the sky.
  const Patch fire = patchOf(img, ui.screenRectOf(*demo.fire));
  EXPECT_GT(fire.mean.r, fire.mean.b + 0.2f);
  EXPECT_GT(glm::length(fire.mean - sky.mean), 0.25f);
}

TEST_F(RenderSmokeTest, HudHiddenLeavesOnlyTheScene) {
  Engine engine;
  std::string error;
  auto shot = OffscreenRenderer::open(engine, 1280, 720, &error);
  ASSERT_TRUE(shot) << error;
  engine.beginBatch();
  RenderDemo demo = buildRenderDemo(engine);
  engine.endBatch();
  const Image withHud = shot->capture(2);
  const PixelRect fire = engine.service<UiSystem>().screenRectOf(*demo.fire);
  demo.hud->gameObject().setActive(false);
  const Image without = shot->capture(1);
  const Patch a = patchOf(withHud, fire), b = patchOf(without, fire);
  EXPECT_GT(glm::length(a.mean - b.mean), 0.15f) << "the button area looks the same without the HUD";
}

TEST_F(RenderSmokeTest, ScopeViewDiffersFromTheWideView) {
  Engine engine;
  std::string error;
  auto shot = OffscreenRenderer::open(engine, 1280, 720, &error);
  ASSERT_TRUE(shot) << error;
  engine.beginBatch();
  RenderDemo demo = buildRenderDemo(engine);
  engine.endBatch();
  demo.hud->gameObject().setActive(false);
  demo.animals.front()->getComponent<Behaviour>()->setEnabled(false);  // hold the walking deer still
  const Image wide = shot->capture(2);
  demo.camera->fieldOfView = 12;
  const Image scope = shot->capture(1);
  EXPECT_GT(difference(wide, scope), 0.04f) << "narrowing the field of view changed nothing";
  // Through the scope the middle of the view fills the picture, so its centre matches the wide
  // view's centre better than its corners match the wide view's corners.
  const PixelRect centre{620, 340, 40, 40};
  EXPECT_LT(glm::length(patchOf(wide, centre).mean - patchOf(scope, centre).mean), 0.25f);
}

TEST_F(RenderSmokeTest, ThermalFilterShowsAnimalsHotAndLaterCamerasDrawOverIt) {
  Engine engine;
  std::string error;
  auto shot = OffscreenRenderer::open(engine, 1280, 720, &error);
  ASSERT_TRUE(shot) << error;
  engine.beginBatch();
  RenderDemo demo = buildRenderDemo(engine);
  engine.endBatch();
  demo.hud->gameObject().setActive(false);
  demo.animals.front()->getComponent<Behaviour>()->setEnabled(false);
  const Image normal = shot->capture(2);
  demo.thermal->setIsOn(true);
  // A small camera of higher depth over the bottom-left corner, without a filter.
  GameObject& inset = engine.createObject("Inset");
  inset.transform().setPosition(demo.camera->transform().position());
  inset.transform().setRotation(demo.camera->transform().rotation());
  Camera& insetCamera = inset.addComponent<Camera>();
  insetCamera.depth = 10;
  insetCamera.rect = {0, 0, 0.25f, 0.25f};
  const Image thermal = shot->capture(1);
  EXPECT_GT(difference(normal, thermal), 0.05f);

  const GameObject& deer = *demo.animals.front();
  const Vec3 p = demo.camera->worldToScreenPoint(deer.transform().position() + Vec3(0, 1.1f, 0));
  ASSERT_GT(p.z, 0);
  const Patch animal = patchOf(thermal, {p.x - 3, p.y - 3, 6, 6});
  const Patch ground = patchOf(thermal, {300, 150, 200, 60});
  EXPECT_GT(luminance(animal.mean), luminance(ground.mean) + 0.25f) << "the deer is not hotter than the ground";
  // The inset is drawn after the filter, in natural colours: near its top it shows bright blue
  // sky, where the filtered picture is dark.
  const Patch insetSky = patchOf(thermal, {20, 150, 280, 20});
  EXPECT_GT(luminance(insetSky.mean), 0.4f) << "the later camera was filtered too";
  EXPECT_GT(insetSky.mean.b, insetSky.mean.r);
}

// Each group counts what its renderers handed the driver in the frames drawn while counting: a
// box is one draw of the unit box's triangles, under its top object's name; what the camera does
// not see and frames drawn after counting stops add nothing.
TEST_F(RenderSmokeTest, DrawCountsAddUpWhatEachGroupSubmitted) {
  Engine engine;
  std::string error;
  auto shot = OffscreenRenderer::open(engine, 1280, 720, &error);
  ASSERT_TRUE(shot) << error;
  engine.createObject("Camera").addComponent<Camera>();
  auto box = [&](const char* name, Vec3 at, GameObject* parent) -> GameObject& {
    GameObject& o = engine.createObject(name, parent);
    o.transform().setPosition(at);
    o.addComponent<Renderer>("box", std::make_shared<Material>());
    return o;
  };
  GameObject& stack = engine.createObject("Stack 2");
  box("Crate", {-1, 0, 6}, &stack);
  box("Lid", {0, 0.5f, 0}, &box("Crate", {1, 0, 6}, &stack));
  box("Barrel 1", {0, 1.5f, 8}, nullptr);
  box("Behind (Clone)", {0, 0, -6}, nullptr);
  GameObject& canvas = engine.createObject("Hud");
  canvas.addComponent<Canvas>();
  GameObject& panel = engine.createObject("Panel", &canvas);
  panel.addComponent<UiRect>().place({0, 0}, {100, 100}, {200, 50}, {0, 0});
  panel.addComponent<UiImage>().color = {0, 0, 0, 0.5f};

  FrameDrawCounts counts;
  shot->countDraws(&counts);
  shot->capture(3);  // the two frames before the picture are not drawn
  shot->countDraws(nullptr);
  shot->capture(1);

  const gl::MeshData unit = gl::buildShape(gl::Shape::Box);
  const auto triangles = static_cast<int64_t>(unit.indices.size() / 3);
  const auto vertices = static_cast<int64_t>(unit.vertices.size());
  ASSERT_TRUE(counts.count("Stack"));
  EXPECT_EQ(counts["Stack"].draws, 3);
  EXPECT_EQ(counts["Stack"].triangles, 3 * triangles);
  EXPECT_EQ(counts["Stack"].vertices, 3 * vertices);
  ASSERT_TRUE(counts.count("Barrel"));
  EXPECT_EQ(counts["Barrel"].draws, 1);
  EXPECT_FALSE(counts.count("Behind")) << "a box behind the camera was drawn";
  EXPECT_EQ(counts["sky"].draws, 1);
  ASSERT_TRUE(counts.count("hud"));
  EXPECT_NEAR(counts["hud"].pixels, 200.0 * 50.0, 1.0);
}

// The renderer builds its shader variants when a draw first needs one: each must compile and
// link, or the draws that need it would silently show nothing.
TEST_F(RenderSmokeTest, EveryShaderVariantBuilds) {
  Engine engine;
  std::string error;
  auto shot = OffscreenRenderer::open(engine, 64, 64, &error);
  ASSERT_TRUE(shot) << error;
  const auto builds = [](const gl::ShaderSources& sources, const std::string& what) {
    gl::Program p;
    std::string why;
    EXPECT_TRUE(p.build(sources, why)) << what << ": " << why;
  };
  for (uint32_t bits = 0; bits < 64; ++bits)
    for (auto surface : {gl::LitVariant::Surface::Plain, gl::LitVariant::Surface::Texture, gl::LitVariant::Surface::Detail}) {
      gl::LitVariant v;
      v.surface = surface;
      v.perPixel = bits & 1;
      v.skinned = bits & 2;
      v.doubleSided = bits & 4;
      v.thermal = bits & 8;
      v.rim = bits & 16;
      v.fog = bits & 32;
      builds(gl::litShader(v), "lit " + v.defines());
    }
  // Instanced sets are plain meshes without bones.
  for (uint32_t bits = 0; bits < 16; ++bits) {
    gl::LitVariant v;
    v.instanced = true;
    v.perPixel = bits & 1;
    v.thermal = bits & 2;
    v.rim = bits & 4;
    v.fog = bits & 8;
    builds(gl::litShader(v), "lit " + v.defines());
  }
  for (bool skinned : {false, true}) {
    gl::LitVariant v;
    v.unlit = true;
    v.skinned = skinned;
    builds(gl::litShader(v), "lit " + v.defines());
  }
  for (uint32_t bits = 0; bits < 8; ++bits)
    builds(gl::skyShader({bits & 1u ? true : false, bits & 2u ? true : false, bits & 4u ? true : false}),
           "sky " + std::to_string(bits));
  for (bool thermal : {false, true}) builds(gl::particleShader(thermal), "particles");
  for (uint32_t bits = 0; bits < 8; ++bits) {
    gl::SceneUniforms scene;
    scene.rim = bits & 1;
    scene.fog = bits & 2;
    scene.thermal = bits & 4;
    builds(gl::waterShader(scene), "water " + gl::sceneDefines(scene));
    builds(gl::impostorShader(scene), "impostors " + gl::sceneDefines(scene));
  }
}

// Dynamic resolution draws a smaller view into the corner of the target a larger one was drawn in
// (so that it is not freed and made again each time the scale moves): the picture is the one a
// renderer that only ever drew at the smaller scale makes, edges included.
TEST_F(RenderSmokeTest, AViewDrawnSmallerAfterALargerOneLooksAsIfDrawnAtThatSizeOnly) {
  const auto render = [&](const std::vector<float>& scales) -> Image {
    Engine engine;
    std::string error;
    auto shot = OffscreenRenderer::open(engine, 640, 360, &error);
    if (!shot) return {};
    engine.beginBatch();
    buildRenderDemo(engine).hud->gameObject().setActive(false);
    engine.endBatch();
    QualitySettings& quality = engine.service<QualitySettings>();
    quality.setQualityLevel(2);
    Image last;
    for (float scale : scales) {
      quality.setDynamicScale(scale);
      last = shot->capture(1);
    }
    return last;
  };
  const Image shrunk = render({1.0f, 0.7f, 0.5f}), direct = render({0.5f, 0.5f, 0.5f});
  ASSERT_FALSE(shrunk.pixels.empty());
  ASSERT_EQ(shrunk.pixels.size(), direct.pixels.size());
  size_t differing = 0;
  for (size_t i = 0; i < shrunk.pixels.size(); ++i) differing += shrunk.pixels[i] != direct.pixels[i];
  EXPECT_EQ(differing, 0u) << "of " << shrunk.pixels.size() << " channel values";
}

TEST_F(RenderSmokeTest, WindowedLoopRunsFramesAndCloses) {
  const std::string& problem = VirtualDisplay::instance().windowProblem();
  if (!problem.empty()) GTEST_SKIP() << "no display for the windowed loop: " << problem;
  Engine engine;
  WindowedOptions options;
  options.window.vsync = false;
  options.window.maxFps = 0;
  options.sound = false;
  options.maxFrames = 5;
  RenderDemo demo;
  options.start = [&](Engine& e) { demo = buildRenderDemo(e); };
  FrameStats stats;
  options.stats = &stats;
  ASSERT_EQ(runWindowed(engine, options), 0);
  EXPECT_EQ(stats.frames, 5);
  EXPECT_EQ(engine.service<RenderSystem>().framesRendered(), 5);
  EXPECT_GT(stats.medianMs, 0);
  // The engine is left with the null backend and goes on headless.
  EXPECT_NE(engine.service<RenderSystem>().nullBackend(), nullptr);
  engine.step();
}

}  // namespace
}  // namespace hunter

namespace hunter {
namespace {

// The real play scene, level 1, with the hunt started by a tap on its start button.
TEST_F(RenderSmokeTest, LevelOneShowsTheHudAndTheScopeViewDiffers) {
  GameManager::resetForNewProcess();
  static auto data = loadGameData(HUNTER_SOURCE_ASSETS);
  auto capture = [&](const std::string& name, const std::string& script) -> std::optional<Image> {
    Engine engine;
    const auto png = dir_ / name;
    MissionRequest req;
    req.level = 1;
    int rc = runScreenshot(
        engine,
        [&](Engine& e) {
          launchMission(e, data, req);
          InputScript::parse(script).script.attach(e.service<Input>());
        },
        40, png);
    if (rc != 0) return std::nullopt;
    auto bytes = AppServices::readFile(png);
    if (!bytes) return std::nullopt;
    return decodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size())).image;
  };
  // Start the hunt; for the second picture also open the scope.
  auto normal = capture("level1.png", "frame 3 click 640 90\n");
  auto scoped = capture("level1-scope.png", "frame 3 click 640 90\nframe 12 click 990 80\n");
  ASSERT_TRUE(normal && scoped);
  EXPECT_GT(patchOf(*normal, {0, 0, 1280, 720}).stddev, 0.05f) << "the picture is (nearly) one colour";
  const Patch sky = patchOf(*normal, {560, 600, 160, 40});
  const Patch fire = patchOf(*normal, {1090, 60, 130, 130});  // the fire button, bottom right
  EXPECT_GT(glm::length(fire.mean - sky.mean), 0.2f) << "the HUD's fire button looks like the sky";
  EXPECT_GT(difference(*normal, *scoped), 0.05f) << "the scope view looks like the normal view";
}

// The real play scene drawn offscreen at a chosen size, with the hunt started.
class PlaySceneFrames : public RenderSmokeTest {
 protected:
  void open(int width, int height, int level = 1) {
    GameManager::resetForNewProcess();
    static auto data = loadGameData(HUNTER_SOURCE_ASSETS);
    std::string error;
    shot_ = OffscreenRenderer::open(engine_, width, height, &error);
    ASSERT_TRUE(shot_) << error;
    MissionRequest req;
    req.level = level;
    engine_.beginBatch();
    launchMission(engine_, data, req);
    engine_.endBatch();
    engine_.runFrames(2);
    gh_ = gameHandler::_instancee.get();
    ASSERT_NE(gh_, nullptr);
    Transform* play = gh_->Objective->transform().find("Play");
    ASSERT_NE(play, nullptr);
    play->gameObject().getComponent<Button>()->click();
    engine_.runFrames(2);
  }
  PlayScreenController& screen() { return *gh_->PSC.get(); }
  Engine engine_;
  std::unique_ptr<OffscreenRenderer> shot_;
  gameHandler* gh_ = nullptr;
};

bool isBlack(const Image& img, int x, int yFromBottom) {
  const uint8_t* p = &img.pixels[(static_cast<size_t>(img.height - 1 - yFromBottom) * img.width + x) * 4];
  return p[0] < 8 && p[1] < 8 && p[2] < 8;
}

// How far the lens reaches from the picture's middle along a row or a column offset by `off`
// pixels (the reticle's lines lie on the axes): the distance between the first black pixels
// found walking out on either side.
float lensChord(const Image& img, bool horizontal, int off) {
  const int cx = img.width / 2, cy = img.height / 2;
  auto black = [&](int along) {
    return horizontal ? isBlack(img, cx + along, cy + off) : isBlack(img, cx + off, cy + along);
  };
  const int limit = (horizontal ? img.width : img.height) / 2 - 1;
  int plus = 12, minus = 12;  // start beside the mil dots of the other axis
  while (plus < limit && !black(plus)) ++plus;
  while (minus < limit && !black(-minus)) ++minus;
  return static_cast<float>(plus + minus);
}

class ScopeOverlay : public PlaySceneFrames, public ::testing::WithParamInterface<std::pair<int, int>> {};

// The lens is as tall as it is wide on a wide and on a squarish screen, with black at the sides.
TEST_P(ScopeOverlay, IsRoundAtThisAspect) {
  const auto [width, height] = GetParam();
  open(width, height);
  if (HasFatalFailure()) return;
  screen().scopeButtonPressed();
  const Image frame = shot_->capture(3);
  ASSERT_EQ(frame.width, width);
  for (int off : {30, 120}) {
    const float across = lensChord(frame, true, off), down = lensChord(frame, false, off);
    EXPECT_GT(down, height * 0.5f) << "the lens is not open at offset " << off;
    EXPECT_NEAR(across / down, 1.0f, 0.04f) << "at offset " << off << ": " << across << " across, " << down << " down";
  }
  // The sides of a wide screen are black bars, not a stretched lens.
  if (width > height) {
    EXPECT_TRUE(isBlack(frame, width / 2 - height / 2 - 10, height / 2 + 30));
    EXPECT_TRUE(isBlack(frame, width / 2 + height / 2 + 10, height / 2 + 30));
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScopeOverlay, ::testing::Values(std::pair{1280, 720}, std::pair{960, 720}),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& i) {
                           return std::to_string(i.param.first) + "x" + std::to_string(i.param.second);
                         });

// Turns the view onto the nearest target animal and waits for the look to get there; returns it.
GameObject* lookAtAnAnimal(Engine& engine) {
  GameObject* view = engine.findWithTag("MainCamera");
  PlayerLook* look = view ? view->getComponent<PlayerLook>() : nullptr;
  if (!look) return nullptr;
  Patrol* nearest = nullptr;
  for (Patrol* p : engine.findObjectsOfType<Patrol>())
    if (!nearest || glm::distance(p->transform().position(), view->transform().position()) <
                        glm::distance(nearest->transform().position(), view->transform().position()))
      nearest = p;
  if (!nearest) return nullptr;
  const Vec3 d = nearest->transform().position() + Vec3(0, 0.9f, 0) - view->transform().position();
  look->PlayerYTargetAngle = std::remainder(glm::degrees(std::atan2(d.x, d.z)) - look->OffsetY, 360.0f);
  look->PlayerXTargetAngle = -glm::degrees(std::atan2(d.y, std::hypot(d.x, d.z))) - look->OffsetX;
  engine.runFor(2.5);
  return &nearest->gameObject();
}

// Pixels of the picture where the animal's body is, and of the ground in a ring around it.
struct AnimalContrast {
  float animal = 0, around = 0;
};
AnimalContrast contrastAt(const Image& frame, const Camera& camera, const GameObject& animal) {
  const Vec3 p = camera.worldToScreenPoint(animal.transform().position() + Vec3(0, 0.9f, 0));
  const Vec3 q = camera.worldToScreenPoint(animal.transform().position() + Vec3(0, 1.9f, 0));
  const float size = std::max(3.0f, std::abs(q.y - p.y));  // about a metre on screen
  AnimalContrast c;
  c.animal = luminance(patchOf(frame, {p.x - size * 0.2f, p.y - size * 0.2f, size * 0.4f, size * 0.4f}).mean);
  float sum = 0;
  for (Vec2 off : {Vec2(-3, -1), Vec2(3, -1), Vec2(-3, -2), Vec2(3, -2)})
    sum += luminance(patchOf(frame, {p.x + off.x * size, p.y + off.y * size * 0.5f, size * 0.5f, size * 0.5f}).mean);
  c.around = sum / 4;
  return c;
}

// Thermal vision finds animals: in the rendered thermal frame the animal is much brighter than
// the ground around it, whatever it looked like before.
TEST_F(PlaySceneFrames, ThermalVisionShowsTheAnimalBrightOverColdGround) {
  open(1280, 720, 2);
  if (HasFatalFailure()) return;
  GameObject* animal = lookAtAnAnimal(engine_);
  ASSERT_NE(animal, nullptr);
  const Camera& view = *engine_.findWithTag("MainCamera")->getComponent<Camera>();
  const Image normal = shot_->capture(1);
  const AnimalContrast before = contrastAt(normal, view, *animal);
  Transform* thermal = screen().BulletBaseContainer->transform().find("Thermal");
  ASSERT_NE(thermal, nullptr);
  thermal->gameObject().getComponent<Button>()->click();
  const Image hot = shot_->capture(2);
  const AnimalContrast after = contrastAt(hot, view, *animal);
  if (const char* keep = std::getenv("HUNTER_KEEP_FRAMES")) {
    saveScreenshot(normal, std::filesystem::path(keep) / "thermal-before.png");
    saveScreenshot(hot, std::filesystem::path(keep) / "thermal-after.png");
  }
  EXPECT_GT(after.animal, 0.7f) << "the animal does not glow";
  EXPECT_LT(after.around, 0.2f) << "the ground is not cold";
  EXPECT_GT(after.animal - after.around, before.animal - before.around + 0.3f) << "thermal vision does not make the animal stand out";
}

}  // namespace
}  // namespace hunter
