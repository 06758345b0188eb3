// The terrain's chunks are drawn nearest first: looking across hills, whichever way the view
// points, the depth test rejects the ground and skirts behind the nearer ground before they are
// shaded, so each pixel of the view is shaded about once. Counted with an occlusion query: every
// fragment that passes the depth test is one the rasteriser shaded.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "fixtures/DisplayTest.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/render_data.h"
#include "platform/render_gl_internal.h"
#include "platform/screenshot.h"
#include "platform/terrain.h"

namespace hunter {
namespace {

struct Corner {
  const char* name;
  float x, z;  // where the camera stands, looking at the terrain's middle
};

class TerrainDrawOrder : public DisplayTest, public ::testing::WithParamInterface<Corner> {};

TEST_P(TerrainDrawOrder, ShadesTheViewAboutOncePerPixelFromEveryCorner) {
  const Corner& c = GetParam();
  constexpr int kWidth = 320, kHeight = 180;
  Engine engine;
  std::string error;
  auto shot = OffscreenRenderer::open(engine, kWidth, kHeight, &error);
  ASSERT_TRUE(shot) << error;
  engine.service<QualitySettings>().setQualityLevel(2);  // the view at the frame's own size
  // Rows of hills one behind the other, on a grid of many chunks.
  auto ground = std::make_shared<const TerrainData>(makeHillTerrain(129, 256, 14, 0.03f, Vec3(-128, 0, -128)));
  engine.beginBatch();
  GameObject& terrain = engine.createObject("Terrain");
  terrain.addComponent<Renderer>("terrain", std::make_shared<Material>()).terrain = ground;
  GameObject& eye = engine.createObject("Main Camera");
  eye.setTag("MainCamera");
  eye.transform().setPosition({c.x, ground->heightAt(c.x, c.z) + 3, c.z});
  eye.transform().setLocalEulerAngles({4, glm::degrees(std::atan2(-c.x, -c.z)), 0});
  eye.addComponent<Camera>().farClipPlane = 1000;
  engine.endBatch();
  shot->capture(3);  // programs made and warmed up before counting

  GLuint query = 0;
  glGenQueries(1, &query);
  glBeginQuery(GL_SAMPLES_PASSED, query);
  const Image picture = shot->capture(1);
  glEndQuery(GL_SAMPLES_PASSED);
  GLuint shaded = 0;
  glGetQueryObjectuiv(query, GL_QUERY_RESULT, &shaded);
  glDeleteQueries(1, &query);

  ASSERT_EQ(picture.width, kWidth);
  const double perPixel = static_cast<double>(shaded) / (kWidth * kHeight);
  EXPECT_GE(perPixel, 0.99) << "the view (ground and sky) is shaded everywhere";
  EXPECT_LT(perPixel, 1.15) << "ground behind nearer ground was shaded before being hidden";
}

INSTANTIATE_TEST_SUITE_P(Corners, TerrainDrawOrder,
                         ::testing::Values(Corner{"southWest", -110, -110}, Corner{"southEast", 110, -110},
                                           Corner{"northWest", -110, 110}, Corner{"northEast", 110, 110}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hunter
