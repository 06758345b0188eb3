// Cameras (conversions, matrices, frustum test) and the render data the renderer reads
// (quality presets, textures, sprites, materials, renderer bounds).
#include "platform/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render_data.h"

namespace hunter {
namespace {

// Absolute tolerance for one axis. It is applied to pixels for screen points and to world units
// for depths, so the same number is a much stricter demand on x and y of a screen point.
constexpr float kTolerance = 1e-3f;

// Checks the axes one by one so that a failure names the axis that is off. The checks are
// non-fatal, so the calling test runs on after a mismatch.
void expectNear(const Vec3& a, const Vec3& b, float tolerance = kTolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// Takes away the part of toPoint that runs along the ray and measures what is left, which is right
// only for a unit direction. With origin 0, direction (0, 0, 1) and p (3, 4, 10), the part along
// the ray is 10, the rest is (3, 4, 0) and the distance is 5. It measures to the endless line, so
// a point behind the origin can also give 0.
float distanceToRay(const Ray& ray, const Vec3& p) {
  const Vec3 toPoint = p - ray.origin;
  return glm::length(toPoint - ray.direction * glm::dot(toPoint, ray.direction));
}

// Angles are in degrees. Every object gets the same name, so a test with several cameras must tell
// them apart by the returned reference, which it uses only while its engine is alive.
Camera& makeCamera(Engine& engine, Vec3 position, Vec3 euler, float fov = 60) {
  GameObject& o = engine.createObject("Cam");
  o.transform().setPosition(position);
  o.transform().setEulerAngles(euler);
  Camera& c = o.addComponent<Camera>();
  c.fieldOfView = fov;
  return c;
}

// The point must lie in front of the camera and beyond the near plane, because the test demands
// that the ray runs from the near plane towards it.
struct RoundTripCase {
  const char* name;
  Vec3 position;
  Vec3 euler;
  bool orthographic;
  Vec3 worldPoint;
};

class CameraRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Sends a world point to the screen and back, then checks that the ray through the same pixel
// meets the point. The two ways back are checked separately because only the first uses the depth
// stored in screen.z.
TEST_P(CameraRoundTrip, WorldToScreenToWorldAndRayThroughThePoint) {
  const RoundTripCase& tc = GetParam();
  Engine engine;
  Camera& cam = makeCamera(engine, tc.position, tc.euler);
  cam.orthographic = tc.orthographic;
  cam.orthographicSize = 20;

  const Vec3 screen = cam.worldToScreenPoint(tc.worldPoint);
  // Depth is the distance along the viewing direction, not the straight line to the point. In the
  // case "ahead" the point (1, 2, 10) has depth 10, although it is about 10.25 away.
  const float expectedDepth = glm::dot(tc.worldPoint - tc.position, cam.transform().forward());
  EXPECT_NEAR(screen.z, expectedDepth, kTolerance);
  // The whole of screen goes back in, z included: x and y alone would only fix a line of possible
  // points. The tolerance is wider because the errors of two conversions add up.
  expectNear(cam.screenToWorldPoint(screen), tc.worldPoint, 2e-3f);

  const Ray ray = cam.screenPointToRay(screen);
  EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
  EXPECT_LT(distanceToRay(ray, tc.worldPoint), 2e-3f);
  // Needed beside the distance check, which a ray pointing the opposite way along the same line
  // would also pass.
  EXPECT_GT(glm::dot(tc.worldPoint - ray.origin, ray.direction), 0.0f) << "the ray points away from the point";
  // The ray starts on the near plane.
  EXPECT_NEAR(glm::dot(ray.origin - tc.position, cam.transform().forward()), cam.nearClipPlane, kTolerance);
}

// The poses cover no rotation, pitch with yaw, roll, and a parallel view straight down. In the
// last one the camera is at height 50 and the point at height 0, so the expected depth is 50. The
// lambda turns each case's name into the test's name, so names must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    CameraPoses, CameraRoundTrip,
    ::testing::Values(RoundTripCase{"ahead", {0, 0, 0}, {0, 0, 0}, false, {1, 2, 10}},
                      RoundTripCase{"turnedAndRaised", {5, 3, -2}, {15, 120, 0}, false, {33, -3, -15}},
                      RoundTripCase{"rolled", {0, 1, 0}, {-10, 30, 25}, false, {4, 6, 12}},
                      RoundTripCase{"orthoTopDown", {0, 50, 0}, {90, 0, 0}, true, {7, 0, -3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CameraTest, ScreenAxesFollowTheEngineConvention) {
  Engine engine;
  Camera& cam = makeCamera(engine, {0, 0, 0}, {0, 0, 0}, 90);
  const float aspect = 1280.0f / 720.0f;
  // Fatal, because every pixel value below is worked out for a 1280 by 720 screen and would mean
  // nothing for another shape.
  ASSERT_NEAR(cam.aspect(), aspect, 1e-5f);
  // With a 90 degree vertical view, a point as high as it is far lies on the top edge.
  expectNear(cam.worldToScreenPoint({0, 0, 10}), {640, 360, 10});
  // Half of 90 degrees has a tangent of 1, so at depth 10 the view reaches 10 up from its centre.
  // Height 10 is therefore the top edge, and y = 720 there shows that screen y grows upwards.
  expectNear(cam.worldToScreenPoint({0, 10, 10}), {640, 720, 10});
  // The half width is the half height times the aspect, 10 * 1.78 = 17.8, which puts this point on
  // the right edge.
  expectNear(cam.worldToScreenPoint({10 * aspect, 0, 10}), {1280, 360, 10});
  // Viewport x and y run from 0 to 1 starting at the bottom left corner, while z stays the depth
  // in world units and is not scaled.
  expectNear(cam.worldToViewportPoint({-10 * aspect, -10, 10}), {0, 0, 10});

  // Turned to look along +x, that direction is the centre of the screen.
  cam.transform().setEulerAngles({0, 90, 0});
  expectNear(cam.worldToScreenPoint({10, 0, 0}), {640, 360, 10});
  EXPECT_GT(cam.worldToScreenPoint({10, 0, -5}).x, 640.0f) << "-z is on the right when looking along +x";
}

TEST(CameraTest, PointBehindTheCameraHasNegativeDepthAndIsOutsideTheFrustum) {
  Engine engine;
  Camera& cam = makeCamera(engine, {0, 0, 0}, {0, 0, 0});
  const Vec3 behind{1, 1, -10};
  EXPECT_LT(cam.worldToScreenPoint(behind).z, 0.0f);
  // Depth keeps its sign and its size behind the camera, so callers can use z to reject such
  // points. Their x and y alone do not tell.
  EXPECT_NEAR(cam.worldToViewportPoint(behind).z, -10.0f, kTolerance);
  EXPECT_FALSE(testPlanesAABB(calculateFrustumPlanes(cam), Bounds{behind, Vec3(0.5f)}));
  // A point in the camera's own plane still converts to finite numbers.
  const Vec3 side = cam.worldToScreenPoint({1, 0, 0});
  // The depth of this point is 0, and a plain perspective division by it would give infinity or
  // NaN. The check rejects both.
  EXPECT_TRUE(std::isfinite(side.x) && std::isfinite(side.y));
}

TEST(CameraTest, MatricesAgreeWithTheConversions) {
  Engine engine;
  Camera& cam = makeCamera(engine, {2, 1, -3}, {10, 40, 0}, 50);
  const Vec3 world{-4, 5, 20};
  // Vectors are columns, so the product works from right to left: world to view first, then view
  // to clip space. Swapping the matrices would give a different result.
  const Vec4 clip = cam.projectionMatrix() * cam.viewMatrix() * Vec4(world, 1);
  const Vec3 ndc = Vec3(clip) / clip.w;
  const Vec3 viewport = cam.worldToViewportPoint(world);
  // Normalised device coordinates run from -1 to 1 and viewport coordinates from 0 to 1, hence the
  // times 2 minus 1: the centre 0.5 becomes 0.
  EXPECT_NEAR(ndc.x, viewport.x * 2 - 1, 1e-4f);
  EXPECT_NEAR(ndc.y, viewport.y * 2 - 1, 1e-4f);
  EXPECT_GT(ndc.z, -1.0f);
  EXPECT_LT(ndc.z, 1.0f);
}

TEST(CameraTest, AspectFollowsScreenSizeAndViewportRect) {
  Engine engine;
  Camera& cam = makeCamera(engine, {0, 0, 0}, {0, 0, 0});
  engine.service<RenderSettings>().setScreenSize(1000, 500);
  EXPECT_NEAR(cam.aspect(), 2.0f, 1e-6f);
  // The camera now covers 500 by 500 pixels of the 1000 by 500 screen, so its aspect drops from 2
  // to 1. Its centre is at x = 500 + 250 = 750, as screen points count from the corner of the
  // whole screen, not of the rect.
  cam.rect = {0.5f, 0, 0.5f, 1};  // right half of the screen
  EXPECT_NEAR(cam.aspect(), 1.0f, 1e-6f);
  expectNear(cam.worldToScreenPoint({0, 0, 5}), {750, 250, 5});

  LogCapture log;
  // An unusable size is reported once and the former one stays in force, so the aspect never has
  // to be worked out from a height of 0.
  engine.service<RenderSettings>().setScreenSize(0, 0);
  EXPECT_EQ(log.count("not a usable screen size"), 1);
  EXPECT_EQ(engine.service<RenderSettings>().screenWidth(), 1000);
}

// The two tagged cameras that are switched off come before the good one, so a search that stopped
// at the first tag would return the wrong camera. One is off as a component, the other through its
// object, and both ways must count.
TEST(CameraTest, MainIsTheFirstEnabledTaggedCameraAndAllAreSortedByDepth) {
  Engine engine;
  Camera& untagged = makeCamera(engine, {0, 0, 0}, {0, 0, 0});
  untagged.depth = 5;
  Camera& disabledMain = makeCamera(engine, {0, 0, 0}, {0, 0, 0});
  disabledMain.gameObject().setTag("MainCamera");
  disabledMain.setEnabled(false);
  Camera& inactiveMain = makeCamera(engine, {0, 0, 0}, {0, 0, 0});
  inactiveMain.gameObject().setTag("MainCamera");
  inactiveMain.gameObject().setActive(false);
  Camera& main = makeCamera(engine, {0, 0, 0}, {0, 0, 0});
  main.gameObject().setTag("MainCamera");
  main.depth = -1;

  EXPECT_EQ(Camera::main(), &main);
  // Lower depth comes first: -1 before 5, the reverse of the order in which the two were created.
  // The cameras that are off are left out.
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{&main, &untagged}));
  main.setEnabled(false);
  // There is no falling back to the untagged camera, although it is still enabled, so callers must
  // be ready for null.
  EXPECT_EQ(Camera::main(), nullptr);
}

struct FrustumCase {
  const char* name;
  Bounds box;
  bool expectedVisible;
};

class CameraFrustum : public ::testing::TestWithParam<FrustumCase> {};

// A box counts as visible as soon as part of it reaches into the volume. The box centred at x = -6
// lies past the left limit of 5.77 but its width brings it back in. The huge box has no corner
// inside the volume and must still be visible, so testing corners alone would not do.
TEST_P(CameraFrustum, BoxAgainstTheViewVolume) {
  Engine engine;
  Camera& cam = makeCamera(engine, {0, 0, 0}, {0, 0, 0}, 60);
  cam.farClipPlane = 100;
  engine.service<RenderSettings>().setScreenSize(1000, 1000);  // square: the side planes are at 30 degrees
  EXPECT_EQ(testPlanesAABB(calculateFrustumPlanes(cam), GetParam().box), GetParam().expectedVisible);
}

// At depth 10 a 60 degree square view spans |x|, |y| <= 10 * tan(30) = 5.77.
INSTANTIATE_TEST_SUITE_P(
    CameraBoxes, CameraFrustum,
    ::testing::Values(FrustumCase{"inside", {{0, 0, 10}, Vec3(1)}, true},
                      FrustumCase{"behind", {{0, 0, -10}, Vec3(1)}, false},
                      FrustumCase{"leftOutside", {{-8, 0, 10}, Vec3(1)}, false},
                      FrustumCase{"aboveOutside", {{0, 8, 10}, Vec3(1)}, false},
                      FrustumCase{"straddlesLeftPlane", {{-6, 0, 10}, Vec3(1)}, true},
                      FrustumCase{"beyondFar", {{0, 0, 102}, Vec3(1)}, false},
                      FrustumCase{"straddlesFar", {{0, 0, 100}, Vec3(1)}, true},
                      FrustumCase{"straddlesNear", {{0, 0, 0}, Vec3(1)}, true},
                      FrustumCase{"enclosesTheWholeVolume", {{0, 0, 0}, Vec3(500)}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CameraFrustumPlanes, FaceInwardsInTheDocumentedOrder) {
  Engine engine;
  Camera& cam = makeCamera(engine, {0, 0, 0}, {0, 0, 0});
  cam.nearClipPlane = 1;
  cam.farClipPlane = 50;
  const auto planes = calculateFrustumPlanes(cam);
  const Vec3 ahead{0, 0, 10};
  // Being inside means a positive distance to all six planes, so one flipped normal would fail
  // here.
  for (const Plane& p : planes) EXPECT_GT(p.signedDistance(ahead), 0.0f);
  // Each of the four side points stays at depth 10 and moves 100 along one axis, far beyond the
  // view's edge there. The signs thus tie each index to its side.
  EXPECT_LT(planes[0].signedDistance({-100, 0, 10}), 0.0f);  // left
  EXPECT_LT(planes[1].signedDistance({100, 0, 10}), 0.0f);   // right
  EXPECT_LT(planes[2].signedDistance({0, -100, 10}), 0.0f);  // bottom
  EXPECT_LT(planes[3].signedDistance({0, 100, 10}), 0.0f);   // top
  // The exact distance, not just its sign, shows that the normal has unit length: the camera is 1
  // behind the near plane, so the result is -1.
  EXPECT_NEAR(planes[4].signedDistance({0, 0, 0}), -1.0f, 1e-3f);   // near, 1 m in front
  EXPECT_NEAR(planes[5].signedDistance({0, 0, 60}), -10.0f, 1e-2f);  // far, at 50 m
}

// ---- render data

struct QualityCase {
  int requested;
  int expectedLevel;
  bool warns;
};

TEST(RenderQuality, OutOfRangeLevelsAreClampedWithOneWarning) {
  // Three levels make 0 to 2 the valid range. Anything above ends at 2 and anything below at 0: 99
  // becomes 2 and -1 becomes 0.
  const QualityCase cases[] = {{0, 0, false}, {1, 1, false}, {2, 2, false}, {3, 2, true}, {-1, 0, true}, {99, 2, true}};
  for (const QualityCase& tc : cases) {
    SCOPED_TRACE("requested " + std::to_string(tc.requested));
    // A new engine for each case, because repeated bad requests are warned about only once in a
    // row and an earlier case could otherwise silence a later one.
    Engine engine;
    QualitySettings& q = engine.service<QualitySettings>();
    ASSERT_EQ(q.names(), (std::vector<std::string>{"Low", "Medium", "High"}));
    LogCapture log;
    q.setQualityLevel(tc.requested);
    EXPECT_EQ(q.qualityLevel(), tc.expectedLevel);
    EXPECT_EQ(q.current().name, q.names()[static_cast<size_t>(tc.expectedLevel)]);
    EXPECT_EQ(log.count("no quality level"), tc.warns ? 1 : 0);
  }
}

TEST(RenderQuality, ABadLevelAppliedEveryFrameWarnsOnlyOnceInARow) {
  Engine engine;
  QualitySettings& q = engine.service<QualitySettings>();
  LogCapture log;
  for (int i = 0; i < 5; ++i) q.setQualityLevel(7);
  q.setQualityLevel(-3);
  q.setQualityLevel(1);
  q.setQualityLevel(7);
  // The five requests for 7 give one warning, and the 7 after other levels gives the second. Only
  // an unbroken repeat is silent, so a bad level is reported again when it comes back.
  EXPECT_EQ(log.count("no quality level 7"), 2);
  EXPECT_EQ(log.count("no quality level -3"), 1);
  EXPECT_EQ(q.qualityLevel(), 2);
}

// Write callback for the JPEG encoder. The encoder may hand over its output in several pieces, so
// each is added at the end. context must point to the vector that collects them.
void appendTo(void* context, void* data, int size) {
  static_cast<std::vector<uint8_t>*>(context)->insert(static_cast<std::vector<uint8_t>*>(context)->end(),
                                                       static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// Makes a plain grey picture of three bytes per pixel. The check is non-fatal because a fatal one
// cannot be used in a function that returns a value.
std::vector<uint8_t> makeJpeg(int width, int height) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width * height * 3), 128);
  std::vector<uint8_t> out;
  EXPECT_TRUE(stbi_write_jpg_to_func(appendTo, &out, width, height, 3, rgb.data(), 90));
  return out;
}

TEST(RenderTexture, DecodesAJpegAndReportsTheDecodersErrorForACorruptOne) {
  const std::vector<uint8_t> good = makeJpeg(24, 16);
  Texture::LoadResult ok = Texture::fromBytes(good);
  ASSERT_TRUE(ok.texture) << ok.error;
  EXPECT_EQ(ok.texture->width(), 24);
  EXPECT_EQ(ok.texture->height(), 16);

  std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 3));  // header, no picture
  const std::vector<uint8_t> garbage{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x13, 0x37};
  for (const auto& bad : {cut, garbage}) {
    Texture::LoadResult r = Texture::fromBytes(bad);
    EXPECT_FALSE(r.texture);
    // The loader must pass on the decoder's own message unchanged, so the expected text comes from
    // decoding the same bytes under the same size limit.
    EXPECT_EQ(r.error, decodeImage(bad, Texture::kMaxDimension).error);
    EXPECT_NE(r.error.find("JPEG"), std::string::npos) << r.error;
  }

  // A failed reload keeps the picture the texture had.
  Texture blank(512, 512);
  // The revision changes only when new pixels are taken in, so a failed load must leave it alone.
  // loadImage reports success by an empty string.
  const uint64_t revision = blank.revision();
  EXPECT_FALSE(blank.loadImage(garbage).empty());
  EXPECT_EQ(blank.width(), 512);
  EXPECT_EQ(blank.revision(), revision);
  EXPECT_TRUE(blank.loadImage(good).empty());
  EXPECT_EQ(blank.width(), 24);
  EXPECT_GT(blank.revision(), revision);
}

TEST(RenderTexture, APictureDrawnOnFirstUseIsDrawnOnceAndAWrongOneStaysBlank) {
  int draws = 0;
  // The size is given up front so that it can be asked for without drawing. The pixel count must
  // match it: 4 * 2 pixels of 4 bytes are 32.
  Texture poster(4, 2, [&] {
    ++draws;
    return Image{4, 2, 4, std::vector<uint8_t>(32, 7)};
  });
  EXPECT_EQ(poster.width(), 4);
  EXPECT_EQ(poster.height(), 2);
  EXPECT_TRUE(poster.pending());
  EXPECT_EQ(draws, 0) << "drawn before anything read it";
  EXPECT_EQ(poster.image().pixels, std::vector<uint8_t>(32, 7));
  EXPECT_EQ(poster.image().pixels, std::vector<uint8_t>(32, 7));
  EXPECT_EQ(draws, 1);
  EXPECT_FALSE(poster.pending());

  const struct {
    const char* name;
    Image drawn;
  } wrong[] = {
      {"another size", Image{3, 3, 4, std::vector<uint8_t>(36, 7)}},
      {"three channels", Image{4, 2, 3, std::vector<uint8_t>(24, 7)}},
      {"too few pixels", Image{4, 2, 4, std::vector<uint8_t>(20, 7)}},
  };
  // The first two pictures are consistent in themselves but do not match the 4 by 2, four channel
  // texture; the third has 20 bytes where 32 are needed. Each must leave 32 white bytes, the
  // promised size and one log line.
  for (const auto& w : wrong) {
    SCOPED_TRACE(w.name);
    LogCapture log;
    Texture t(4, 2, [&] { return w.drawn; });
    t.name = "poster";
    EXPECT_EQ(t.image().pixels, std::vector<uint8_t>(32, 255));
    EXPECT_EQ(t.width(), 4);
    EXPECT_EQ(log.count("Texture \"poster\""), 1);
  }

  // Pixels loaded over a picture not yet drawn win: it is never drawn.
  Texture replaced(8, 8, [&] {
    ++draws;
    return Image{8, 8, 4, std::vector<uint8_t>(256, 7)};
  });
  EXPECT_TRUE(replaced.loadImage(makeJpeg(24, 16)).empty());
  EXPECT_EQ(replaced.image().width, 24);
  // Still 1 from the first poster: neither the load nor the later read ran this drawing.
  EXPECT_EQ(draws, 1);

  // No drawing given: blank white of its size, as a plain blank texture.
  const Texture none(3, 2, std::function<Image()>{});
  // Calling an empty std::function throws, so an absent drawing must not be left pending.
  EXPECT_FALSE(none.pending());
  EXPECT_EQ(none.image().pixels, std::vector<uint8_t>(24, 255));

  // A drawing that reads its own texture sees it blank, not empty.
  Texture* self = nullptr;
  size_t seen = 0;
  Texture reads(2, 2, [&] {
    // Runs in the middle of the first read. The inner read must return the blank 2 * 2 * 4 = 16
    // bytes and not start the drawing again, which would recurse without end.
    seen = self->image().pixels.size();
    return Image{2, 2, 4, std::vector<uint8_t>(16, 9)};
  });
  // The drawing needs the texture's address, which exists only after construction. Setting it here
  // is in time because nothing is drawn before the first read.
  self = &reads;
  EXPECT_EQ(reads.image().pixels, std::vector<uint8_t>(16, 9));
  EXPECT_EQ(seen, 16u);
}

TEST(RenderTexture, OversizedPictureIsRefusedBeforeDecoding) {
  // Only the width is over the limit, by one pixel, and the small height keeps the test cheap.
  const std::vector<uint8_t> huge = makeJpeg(Texture::kMaxDimension + 1, 8);
  Texture::LoadResult r = Texture::fromBytes(huge);
  EXPECT_FALSE(r.texture);
  EXPECT_NE(r.error.find("over the limit"), std::string::npos) << r.error;
}

TEST(RenderSprite, RectMustLieInsideItsTexture) {
  auto texture = std::make_shared<Texture>(64, 32);
  auto whole = Sprite::create(texture);
  ASSERT_TRUE(whole);
  EXPECT_FLOAT_EQ(whole->rect().width, 64);
  EXPECT_FLOAT_EQ(whole->rect().height, 32);
  LogCapture log;
  // Starts at 40 and is 32 wide, so it would end at 72 in a texture 64 wide. It is refused with an
  // empty result and a log line, as is the missing texture below.
  EXPECT_FALSE(Sprite::create(texture, {40, 0, 32, 32}));
  EXPECT_FALSE(Sprite::create(nullptr));
  EXPECT_EQ(log.count("Sprite::create"), 2);
  // 32 + 32 is exactly 64: touching the edge is still inside.
  EXPECT_TRUE(Sprite::create(texture, {32, 0, 32, 32}, {0.5f, 0.5f}, 128));
}

TEST(RenderMaterial, OwnMaterialIsACopyAndInstancesShareTheAssignedOne) {
  Engine engine;
  auto shared = std::make_shared<Material>("Particles/Additive");
  shared->setColor("_TintColor", colors::red);
  GameObject& a = engine.createObject("a");
  Renderer& ra = a.addComponent<Renderer>("sphere", shared);
  GameObject& b = engine.instantiate(a);
  Renderer& rb = *b.getComponent<Renderer>();
  EXPECT_EQ(rb.sharedMaterial(), shared);

  // The first call to material() gives this renderer a copy of its own. The instance made above
  // must come before this call, or it would not get the shared material.
  ra.material().setColor("_TintColor", colors::white);
  EXPECT_EQ(shared->getColor("_TintColor"), colors::red) << "the own copy changed the shared material";
  EXPECT_EQ(ra.material().getColor("_TintColor"), colors::white);
  // After the copy, sharedMaterial() of this renderer returns the copy too, no longer the material
  // it was created with.
  EXPECT_EQ(&ra.material(), ra.sharedMaterial().get()) << "a second call made another copy";

  // A copy of a renderer with its own material does not share that instance.
  GameObject& c = engine.instantiate(a);
  Renderer& rc = *c.getComponent<Renderer>();
  // This instance was made after its source had a copy of its own, so a write here would show in
  // the source if the two still shared it.
  rc.material().color = colors::black;
  EXPECT_EQ(ra.material().color, colors::white);
  EXPECT_EQ(shared->getColor("_Missing", colors::black), colors::black);
}

TEST(RenderRenderer, WorldBoundsFollowTheTransform) {
  Engine engine;
  GameObject& o = engine.createObject("box");
  Renderer& r = o.addComponent<Renderer>("box");
  r.localBounds = {{0, 1, 0}, {1, 1, 2}};
  o.transform().setPosition({10, 0, 0});
  o.transform().setLocalScale({2, 2, 2});
  o.transform().setEulerAngles({0, 90, 0});  // local z now runs along world x
  // Scaling gives extents (2, 2, 4), and the quarter turn about y swaps x and z to (4, 2, 2). The
  // centre (0, 1, 0) scales to (0, 2, 0), is not moved by that turn, and ends at (10, 2, 0).
  const Bounds b = r.bounds();
  expectNear(b.center, {10, 2, 0});
  expectNear(b.extents, {4, 2, 2});
}

}  // namespace
}  // namespace hunter
