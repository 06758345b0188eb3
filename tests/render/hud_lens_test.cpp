// The scope's lens as the HUD draws it, on a real context: the bars fill exactly the pixels
// beside the aspect-kept picture in their colour, the picture's opaque parts show their own
// colour, its see-through middle leaves the view below untouched and its translucent marks blend
// over it, at screens whose bar edges fall on whole and on half pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fixtures/DisplayTest.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/screenshot.h"
#include "platform/ui.h"

namespace hunter {
namespace {

struct LensCase {
  const char* name;
  int width, height;
};

class HudLens : public DisplayTest, public ::testing::WithParamInterface<LensCase> {};

// 64 x 64: opaque blue outside a circle of radius 28, fading to clear by radius 26, clear inside
// but for a translucent white square of 8 texels in the middle.
std::shared_ptr<Texture> lensPicture() {
  Image img;
  img.width = img.height = 64;
  img.pixels.assign(64 * 64 * 4, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = &img.pixels[(static_cast<size_t>(y) * 64 + x) * 4];
      const float r = std::hypot(x + 0.5f - 32, y + 0.5f - 32);
      if (r > 26) {
        p[2] = 255;
        p[3] = static_cast<uint8_t>(255 * std::min(1.0f, (r - 26) / 2));
      } else if (std::abs(x + 0.5f - 32) < 4 && std::abs(y + 0.5f - 32) < 4) {
        p[0] = p[1] = p[2] = 255;
        p[3] = 128;
      }
    }
  return std::make_shared<Texture>(std::move(img));
}

struct Rgb {
  int r, g, b;
};

Rgb at(const Image& img, int x, int yTop) {
  const uint8_t* p = &img.pixels[(static_cast<size_t>(yTop) * img.width + x) * 4];
  return {p[0], p[1], p[2]};
}

bool near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string str(Rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

TEST_P(HudLens, BarsPictureAndSeeThroughMiddle) {
  const LensCase& c = GetParam();
  Engine engine;
  std::string error;
  auto shot = OffscreenRenderer::open(engine, c.width, c.height, &error);
  ASSERT_TRUE(shot) << error;
  engine.beginBatch();
  GameObject& eye = engine.createObject("Camera");
  Camera& camera = eye.addComponent<Camera>();
  camera.clearFlags = CameraClear::SolidColor;
  camera.backgroundColor = Color{0.2f, 0.6f, 0.3f, 1};
  GameObject& hud = engine.createObject("HUD");
  hud.addComponent<Canvas>();
  hud.addComponent<UiRect>().stretch();
  GameObject& lensObject = engine.createObject("Lens", &hud);
  lensObject.addComponent<UiRect>().stretch();
  UiImage& lens = lensObject.addComponent<UiImage>();
  lens.sprite = Sprite::create(lensPicture());
  lens.preserveAspect = true;
  lens.aspectBars = Color{0.9f, 0.1f, 0.1f, 1};
  engine.endBatch();
  engine.service<QualitySettings>().setQualityLevel(2);

  const Image frame = shot->capture(1);
  lensObject.setActive(false);
  const Image view = shot->capture(1);
  ASSERT_EQ(frame.width, c.width);
  ASSERT_EQ(view.width, c.width);

  // The picture's box, centred; the bars hold the pixels whose centres lie outside it. A centre on
  // an edge goes to the right or the lower of the two (OpenGL's rule, in rows counted down).
  const float side = static_cast<float>(std::min(c.width, c.height));
  const float left = (static_cast<float>(c.width) - side) / 2, top = (static_cast<float>(c.height) - side) / 2;
  const int firstColumn = static_cast<int>(std::ceil(left - 0.5f)), endColumn = static_cast<int>(std::ceil(left + side - 0.5f));
  const int firstRow = static_cast<int>(std::floor(top + 0.5f)), endRow = static_cast<int>(std::floor(top + side + 0.5f));
  // The bars' colour as the HUD's 8-bit colours hold it.
  const Rgb bars{230, 26, 26}, blue{0, 0, 255};
  const int midX = c.width / 2, midY = c.height / 2;
  if (firstColumn > 0) {
    for (int y : {0, midY, c.height - 1}) {
      EXPECT_TRUE(near(at(frame, 0, y), bars, 0)) << "left bar at row " << y << ": " << str(at(frame, 0, y));
      EXPECT_TRUE(near(at(frame, firstColumn - 1, y), bars, 0))
          << "the left bar's last column " << firstColumn - 1 << " at row " << y << ": " << str(at(frame, firstColumn - 1, y));
      EXPECT_TRUE(near(at(frame, endColumn, y), bars, 0)) << "the right bar's first column " << endColumn;
      EXPECT_TRUE(near(at(frame, c.width - 1, y), bars, 0)) << "right bar at row " << y;
    }
    // The picture's first and last columns, at its opaque corners: its own blue, not the bars.
    for (int y : {firstRow, endRow - 1}) {
      EXPECT_TRUE(near(at(frame, firstColumn, y), blue, 1)) << "column " << firstColumn << " row " << y << ": "
                                                            << str(at(frame, firstColumn, y));
      EXPECT_TRUE(near(at(frame, endColumn - 1, y), blue, 1)) << "column " << endColumn - 1 << " row " << y;
    }
  }
  if (firstRow > 0) {
    for (int x : {0, midX, c.width - 1}) {
      EXPECT_TRUE(near(at(frame, x, firstRow - 1), bars, 0)) << "the top bar's last row " << firstRow - 1 << ": "
                                                             << str(at(frame, x, firstRow - 1));
      EXPECT_TRUE(near(at(frame, x, endRow), bars, 0)) << "the bottom bar's first row " << endRow;
    }
    for (int x : {firstColumn, endColumn - 1}) {
      EXPECT_TRUE(near(at(frame, x, firstRow), blue, 1)) << "row " << firstRow << " column " << x << ": "
                                                         << str(at(frame, x, firstRow));
      EXPECT_TRUE(near(at(frame, x, endRow - 1), blue, 1)) << "row " << endRow - 1 << " column " << x;
    }
  }
  // Between the middle mark and the ring the view shows as drawn without the HUD.
  const int clearX = midX + static_cast<int>(side * 0.25f);
  EXPECT_TRUE(near(at(frame, clearX, midY), at(view, clearX, midY), 0))
      << "see-through middle " << str(at(frame, clearX, midY)) << " over " << str(at(view, clearX, midY));
  // The half-transparent white mark: halfway between the view and white.
  const Rgb under = at(view, midX, midY), mark = at(frame, midX, midY);
  const Rgb half{(under.r + 255) / 2, (under.g + 255) / 2, (under.b + 255) / 2};
  EXPECT_TRUE(near(mark, half, 3)) << "the mark " << str(mark) << " over " << str(under);
}

INSTANTIATE_TEST_SUITE_P(Screens, HudLens,
                         ::testing::Values(LensCase{"wide", 640, 360}, LensCase{"wideBarsEndingOnHalfPixels", 641, 360},
                                           LensCase{"tall", 360, 640}, LensCase{"tallBarsEndingOnHalfPixels", 360, 641}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hunter
