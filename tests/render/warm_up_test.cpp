// The renderer's shader warm-up on a real OpenGL context: it finishes in slices, is not redone
// once finished, and leaves nothing behind: a frame drawn after it is the frame drawn before it,
// pixel for pixel, with no OpenGL error reported.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fixtures/DisplayTest.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/screenshot.h"

namespace hunter {
namespace {

class WarmUpTest : public DisplayTest {};

// A still scene that draws in most of the renderer's states: opaque shapes, a see-through one, an
// outlined one, the sky and a blob shadow.
void buildStillScene(Engine& e) {
  GameObject& eye = e.createObject("Camera");
  eye.transform().setPosition({0, 1.5f, -6});
  eye.addComponent<Camera>();
  const struct {
    const char* name;
    Vec3 at;
    Color color;
  } boxes[] = {{"Ground", {0, -0.5f, 0}, {0.3f, 0.5f, 0.2f, 1}},
               {"Solid", {-1.5f, 0.5f, 0}, {0.8f, 0.3f, 0.2f, 1}},
               {"Glass", {1.5f, 0.5f, 0}, {0.4f, 0.6f, 0.9f, 0.5f}},
               {"Marked", {0, 0.5f, 1.5f}, {0.9f, 0.9f, 0.4f, 1}}};
  for (const auto& b : boxes) {
    GameObject& o = e.createObject(b.name);
    o.transform().setPosition(b.at);
    auto material = std::make_shared<Material>();
    material->color = b.color;
    Renderer& r = o.addComponent<Renderer>("box", material);
    if (std::string(b.name) == "Ground") o.transform().setLocalScale({20, 1, 20});
    if (std::string(b.name) == "Solid") r.blobShadow = 0.8f;
  }
  e.find("Marked")->addComponent<Outline>();
}

TEST_F(WarmUpTest, FinishesInSlicesAndLeavesTheFramesAsTheyWere) {
  Engine engine;
  std::string error;
  auto shot = OffscreenRenderer::open(engine, 320, 180, &error);
  ASSERT_TRUE(shot) << error;
  engine.beginBatch();
  buildStillScene(engine);
  engine.endBatch();
  const Image before = shot->capture(2);
  ASSERT_FALSE(before.pixels.empty());

  LogCapture log;
  RenderBackend& backend = engine.service<RenderSystem>().backend();
  int calls = 0;
  while (calls < 100 && !backend.warmUp()) ++calls;
  ASSERT_LT(calls, 100) << "the warm-up never finished";
  EXPECT_TRUE(backend.warmUp()) << "a finished warm-up is not started again";

  const Image after = shot->capture(1);
  ASSERT_EQ(after.pixels.size(), before.pixels.size());
  size_t differing = 0;
  for (size_t i = 0; i < before.pixels.size(); ++i) differing += before.pixels[i] != after.pixels[i];
  EXPECT_EQ(differing, 0u) << "the warm-up left state behind that changed the next frame";
  EXPECT_FALSE(log.contains("OpenGL reported error"));
}

}  // namespace
}  // namespace hunter
