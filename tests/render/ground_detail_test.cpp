// The ground's repeated detail texture: sharp at the camera's feet and, far off where many of its
// texels fall into one pixel, filtered down to their average instead of flickering between them
// (the repeat sampler reads the mip level that fits the pixel, one level per pixel).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "fixtures/DisplayTest.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/render.h"
#include "platform/render_data.h"
#include "platform/screenshot.h"
#include "platform/terrain.h"

namespace hunter {
namespace {

// Black and white texels in a checkerboard: its average is mid-grey, and any texel read alone is
// black or white.
std::shared_ptr<Texture> checkerboard(int size) {
  Image img;
  img.width = img.height = size;
  img.channels = 4;
  img.pixels.resize(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint8_t* p = &img.pixels[(static_cast<size_t>(y) * size + x) * 4];
      p[0] = p[1] = p[2] = (x + y) % 2 ? 255 : 0;
      p[3] = 255;
    }
  return std::make_shared<Texture>(std::move(img));
}

// The mean difference between each pixel and its right-hand neighbour in rows y0..y1 (from the
// top), 0..255 in grey.
double rowRoughness(const Image& img, int y0, int y1) {
  double sum = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x + 1 < img.width; ++x) {
      const uint8_t* p = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
      sum += std::abs(static_cast<int>(p[1]) - static_cast<int>(p[5]));
      ++n;
    }
  return sum / n;
}

class GroundDetail : public DisplayTest {};

TEST_F(GroundDetail, IsSharpNearAndAveragedFar) {
  constexpr int kWidth = 320, kHeight = 180;
  Engine engine;
  std::string error;
  auto shot = OffscreenRenderer::open(engine, kWidth, kHeight, &error);
  ASSERT_TRUE(shot) << error;
  engine.service<QualitySettings>().setQualityLevel(2);  // fine detail, the view at the frame's size
  auto ground = std::make_shared<const TerrainData>(makeHillTerrain(65, 400, 0, 0.02f, Vec3(-200, 0, -200)));
  auto material = std::make_shared<Material>();
  material->mainTexture = checkerboard(64);
  material->setFloat("_DetailTiles", 100);  // 4 m per repeat, 6 cm per texel
  engine.beginBatch();
  GameObject& terrain = engine.createObject("Terrain");
  terrain.addComponent<Renderer>("terrain", material).terrain = ground;
  GameObject& eye = engine.createObject("Main Camera");
  eye.setTag("MainCamera");
  eye.transform().setPosition({0, 0.6f, -190});
  eye.transform().setLocalEulerAngles({20, 0, 0});  // the horizon near the top of the picture
  Camera& camera = eye.addComponent<Camera>();
  camera.farClipPlane = 1000;
  camera.clearFlags = CameraClear::SolidColor;
  engine.endBatch();
  const Image picture = shot->capture(2);
  ASSERT_EQ(picture.width, kWidth);

  // At the bottom the texels are several pixels wide: the checkerboard shows, dark and light.
  // Just under the horizon (row 33) a pixel covers many texels: an even grey.
  const auto green = [&](int x, int y) { return picture.pixels[(static_cast<size_t>(y) * kWidth + x) * 4 + 1]; };
  int darkest = 255, lightest = 0;
  for (int x = 0; x < kWidth; ++x) {
    darkest = std::min<int>(darkest, green(x, kHeight - 5));
    lightest = std::max<int>(lightest, green(x, kHeight - 5));
  }
  EXPECT_LT(darkest * 3, lightest) << "near ground does not show the texels";
  EXPECT_LT(rowRoughness(picture, 38, 60), 4.0) << "far ground flickers between texels";
}

}  // namespace
}  // namespace hunter
