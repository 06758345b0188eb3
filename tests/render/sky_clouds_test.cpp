// The sky's cloud layer: looking up under a clouded sky the picture is patchy, bright clouds on
// blue; under a clear one it is a smooth gradient. The clouds come from a noise texture, so a
// texture the sampler cannot read (say, one set to filter through mip levels it does not have)
// shows here as a clear sky.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixtures/DisplayTest.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/render.h"
#include "platform/render_data.h"
#include "platform/screenshot.h"

namespace hunter {
namespace {

// The spread of luminance over the picture, 0..1.
double luminanceSpread(const Image& img) {
  double sum = 0, sum2 = 0;
  const size_t n = img.pixels.size() / 4;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = &img.pixels[i * 4];
    const double l = (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0;
    sum += l;
    sum2 += l * l;
  }
  const double mean = sum / n;
  return std::sqrt(std::max(0.0, sum2 / n - mean * mean));
}

class SkyClouds : public DisplayTest {
 protected:
  Image skyUnder(float cloudCover) {
    Engine engine;
    std::string error;
    auto shot = OffscreenRenderer::open(engine, 320, 180, &error);
    EXPECT_TRUE(shot) << error;
    if (!shot) return {};
    RenderSettings& settings = engine.service<RenderSettings>();
    settings.cloudCover = cloudCover;
    settings.fog = false;
    engine.beginBatch();
    GameObject& eye = engine.createObject("Main Camera");
    eye.setTag("MainCamera");
    eye.transform().setLocalEulerAngles({-50, 0, 0});  // well above the horizon
    eye.addComponent<Camera>();
    engine.endBatch();
    return shot->capture(2);
  }
};

TEST_F(SkyClouds, ShowUnderACloudedSkyOnly) {
  const Image clear = skyUnder(0), clouded = skyUnder(0.6f);
  ASSERT_FALSE(clear.pixels.empty());
  ASSERT_FALSE(clouded.pixels.empty());
  EXPECT_LT(luminanceSpread(clear), 0.03) << "a clear sky is a smooth gradient";
  EXPECT_GT(luminanceSpread(clouded), luminanceSpread(clear) + 0.03) << "no clouds in a clouded sky";
}

}  // namespace
}  // namespace hunter
