// The sky's program against the plain form of its formula (powers by pow(), kept here as the
// reference): at dawn, by day and at dusk, with and without clouds and the sun's glow, the two
// draw the same picture within a step or two of each 0..255 channel. A view looking at the sun
// over the horizon shows the gradient, the ground side, the sun's core and glow and the clouds.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "fixtures/DisplayTest.h"
#include "platform/render_gl_internal.h"
#include "platform/render_gl_program.h"
#include "platform/window_sdl.h"

namespace hunter {
namespace {

// The sky's colours as the renderer derives them, and the sky program's plain formula.
constexpr const char* kReferenceSky = R"(
in vec3 vRay;
uniform vec3 uSkyColor;
uniform vec3 uHorizonColor;
uniform vec3 uGroundColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uCloudCover;
uniform sampler2D uCloudNoise;
out vec4 fragColor;
float noise(vec2 p) { return texture(uCloudNoise, p * CLOUD_NOISE_SCALE).r; }
void main() {
  vec3 dir = normalize(vRay);
  float h = dir.y;
  vec3 c = h > 0.0 ? mix(uHorizonColor, uSkyColor, pow(clamp(h, 0.0, 1.0), 0.45))
                   : mix(uHorizonColor, uGroundColor, clamp(-h * 4.0, 0.0, 1.0));
  float s = max(dot(dir, uSunDir), 0.0);
#ifdef SUN_GLOW
  vec3 sun = uSunColor * (pow(s, 900.0) * 2.0 + pow(s, 12.0) * 0.18);
#else
  vec3 sun = vec3(0.0);
#endif
#ifdef CLOUDS
  if (h > 0.0) {
    vec2 p = dir.xz / (h + 0.08) * 1.6;
    float n = noise(p) * 0.55 + noise(p * 2.3 + 7.1) * 0.3 + noise(p * 5.1 + 3.7) * 0.15;
    float cover = smoothstep(1.0 - uCloudCover, 1.05 - uCloudCover * 0.6, n) * smoothstep(0.0, 0.25, h);
    vec3 lit = mix(uHorizonColor, uSunColor, 0.55) + uSunColor * pow(s, 6.0) * 0.5;
    vec3 cloud = mix(lit, lit * 0.72, smoothstep(0.6, 1.0, n));
    c = mix(c + sun * 0.25, cloud, cover * 0.9) + sun * (1.0 - cover);
  } else {
    c += sun;
  }
#else
  c += sun;
#endif
  fragColor = vec4(thermalOf(c, 0.02), 0.02);
}
)";

struct SkyCase {
  const char* name;
  Vec3 skyColor, sunColor, sunDirection;
  float cloudCover;
  bool sunGlow;
};
void PrintTo(const SkyCase& c, std::ostream* os) { *os << c.name; }

class SkyProgramTest : public DisplayTest, public ::testing::WithParamInterface<SkyCase> {};

constexpr int kWidth = 192, kHeight = 108;

std::vector<uint8_t> draw(gl::Program& program, const SkyCase& c, GLuint noise) {
  program.use();
  // Looking at the sun's bearing, a little above the horizon, with a wide view: the ground side,
  // the horizon, the sun and the sky high above all show.
  const Vec3 toSun = glm::normalize(Vec3(c.sunDirection.x, 0, c.sunDirection.z));
  const Vec3 forward = glm::normalize(toSun + Vec3(0, 0.25f, 0));
  const Vec3 right = glm::normalize(glm::cross(forward, Vec3(0, 1, 0)));
  const Vec3 up = glm::cross(right, forward);
  program.set("uRay", glm::mat3(right * 1.4f, up * 0.8f, forward));
  const Vec3 horizon = glm::mix(c.skyColor, Vec3(1), 0.35f);
  program.set("uSkyColor", c.skyColor);
  program.set("uHorizonColor", horizon);
  program.set("uGroundColor", horizon * 0.8f);
  program.set("uSunDir", glm::normalize(c.sunDirection));
  program.set("uSunColor", c.sunColor);
  program.set("uCloudCover", c.cloudCover);
  program.set("uCloudNoise", 0);
  glBindTexture(GL_TEXTURE_2D, noise);
  glClear(GL_COLOR_BUFFER_BIT);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  return out;
}

TEST_P(SkyProgramTest, DrawsThePlainFormulasPicture) {
  const SkyCase& c = GetParam();
  WindowConfig config;
  config.hidden = true;
  config.width = kWidth;
  config.height = kHeight;
  config.resizable = false;
  std::string error;
  auto window = GameWindow::open(config, &error);
  ASSERT_TRUE(window) << error;

  const GLuint noise = gl::makeCloudNoiseTexture();
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glViewport(0, 0, kWidth, kHeight);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);

  const gl::SkyVariant variant{.clouds = c.cloudCover > 0, .sunGlow = c.sunGlow};
  const gl::ShaderSources shipped = gl::skyShader(variant);
  const std::string defines = std::string(variant.clouds ? "#define CLOUDS\n" : "") +
                              (variant.sunGlow ? "#define SUN_GLOW\n" : "") + "#define CLOUD_NOISE_SCALE " +
                              std::to_string(1.0 / gl::kCloudNoiseCells) + "\n";
  const std::string reference = "#version 330 core\n" + defines + gl::thermalCommonGlsl() + kReferenceSky;
  gl::Program fast, plain;
  ASSERT_TRUE(fast.build(shipped, error)) << error;
  ASSERT_TRUE(plain.build(shipped.vertex.c_str(), reference.c_str(), error)) << error;

  const std::vector<uint8_t> got = draw(fast, c, noise), expected = draw(plain, c, noise);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  int worst = 0, worstAt = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    if (i % 4 == 3) continue;  // alpha is a constant
    const int d = std::abs(static_cast<int>(got[i]) - static_cast<int>(expected[i]));
    if (d > worst) {
      worst = d;
      worstAt = static_cast<int>(i / 4);
    }
  }
  EXPECT_LE(worst, 2) << "at pixel (" << worstAt % kWidth << ", " << worstAt / kWidth << ")";

  // The view is not one flat colour: the sun's core is there, and with clouds the sky is patchy.
  int brightest = 0, darkest = 255;
  for (size_t i = 0; i < expected.size(); i += 4) {
    brightest = std::max<int>(brightest, expected[i]);
    darkest = std::min<int>(darkest, expected[i]);
  }
  EXPECT_GT(brightest - darkest, 40) << "the view shows no sun or gradient";
  glDeleteVertexArrays(1, &vao);
  glDeleteTextures(1, &noise);
}

const SkyCase kSkies[] = {
    {"DawnClear", {0.55f, 0.45f, 0.5f}, {1.0f, 0.6f, 0.35f}, {0.3f, 0.08f, 1.0f}, 0, true},
    {"DawnClouded", {0.55f, 0.45f, 0.5f}, {1.0f, 0.6f, 0.35f}, {0.3f, 0.08f, 1.0f}, 0.6f, true},
    {"DayClear", {0.35f, 0.55f, 0.9f}, {1.0f, 0.97f, 0.9f}, {0.2f, 0.45f, 0.8f}, 0, true},
    {"DayClouded", {0.35f, 0.55f, 0.9f}, {1.0f, 0.97f, 0.9f}, {0.2f, 0.45f, 0.8f}, 0.5f, true},
    {"DayCloudedNoGlow", {0.35f, 0.55f, 0.9f}, {1.0f, 0.97f, 0.9f}, {0.2f, 0.45f, 0.8f}, 0.8f, false},
    {"DuskClear", {0.45f, 0.3f, 0.4f}, {1.0f, 0.45f, 0.2f}, {-0.8f, 0.05f, 0.4f}, 0, true},
    {"DuskClouded", {0.45f, 0.3f, 0.4f}, {1.0f, 0.45f, 0.2f}, {-0.8f, 0.05f, 0.4f}, 0.7f, true},
};
INSTANTIATE_TEST_SUITE_P(Skies, SkyProgramTest, ::testing::ValuesIn(kSkies),
                         [](const ::testing::TestParamInfo<SkyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hunter
