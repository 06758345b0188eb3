// Instanced scenery and the river on a real OpenGL context: a set of instances draws the same
// picture as the same objects drawn one by one; every tree's impostor atlas is the same each time
// it is made and shows the tree in every view; the river's surface moves with time and is the
// same for the same time. With HUNTER_SAVE_PICTURES set to a folder, the pictures are written
// there to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "content/ValleyGrass.h"
#include "content/ValleyMeshes.h"
#include "fixtures/DisplayTest.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/instanced_meshes.h"
#include "platform/render.h"
#include "platform/render_gl_instanced.h"
#include "platform/screenshot.h"

namespace hunter {
namespace {

constexpr int kWidth = 320, kHeight = 200;
const Color kBackground{0.8f, 0.85f, 0.9f, 1};

void save(const Image& img, const std::string& name) {
  if (const char* dir = std::getenv("HUNTER_SAVE_PICTURES")) saveScreenshot(img, std::filesystem::path(dir) / (name + ".png"));
}

Camera& lookFrom(Engine& engine, Vec3 from, Vec3 at, CameraClear clear = CameraClear::SolidColor) {
  GameObject& eye = engine.createObject("eye");
  eye.transform().setPosition(from);
  eye.transform().setLocalRotation(lookRotation(at - from));
  Camera& cam = eye.addComponent<Camera>();
  cam.clearFlags = clear;
  cam.backgroundColor = kBackground;
  return cam;
}

class InstancedLookTest : public DisplayTest {};

// Placements that turn, stretch unevenly and tint: what the instanced shader must get right.
struct Placement {
  Vec3 position;
  float yaw;
  Vec3 scale;
  Color tint;
};
const Placement kPlacements[] = {{{-5, 0, 2}, 0, {1.2f, 1.2f, 1.2f}, {1, 1, 1, 1}},
                                 {{-2.5f, 0, 0}, 35, {1.6f, 0.9f, 1.1f}, {0.8f, 0.9f, 1, 1}},
                                 {{0, 0, 3}, 120, {2, 2.6f, 2}, {1.1f, 1, 0.8f, 1}},
                                 {{2.5f, 0, -1}, 210, {0.9f, 1.4f, 1.3f}, {0.9f, 0.9f, 0.9f, 1}},
                                 {{5, 0, 1}, 300, {1.4f, 1.1f, 0.8f}, {1, 0.85f, 0.85f, 1}}};

struct MeshCase {
  const char* name;
  std::shared_ptr<const Mesh> (*mesh)();
  float size = 1;  // times the placements' scale, so that each kind fills a fair part of the view
};

class InstancedMatchesOneByOne : public InstancedLookTest, public ::testing::WithParamInterface<MeshCase> {
 protected:
  Image picture(bool instanced) {
    Engine engine;
    engine.service<RenderSettings>().fog = false;
    lookFrom(engine, {0, 1.8f, -6}, {0, 1.2f, 1});
    const std::shared_ptr<const Mesh> mesh = GetParam().mesh();
    auto material = std::make_shared<Material>();
    material->color = {0.95f, 1, 0.95f, 1};
    if (instanced) {
      auto& set = engine.createObject("set").addComponent<InstancedMeshes>(mesh, material);
      set.vegetation = false;
      std::vector<MeshInstance> instances;
      for (const Placement& p : kPlacements)
        instances.push_back({glm::translate(Mat4(1), p.position) * glm::mat4_cast(eulerToQuat({0, p.yaw, 0})) *
                                 glm::scale(Mat4(1), p.scale * GetParam().size),
                             p.tint});
      set.setInstances(std::move(instances));
    } else {
      for (const Placement& p : kPlacements) {
        GameObject& o = engine.createObject("one");
        o.transform().setPosition(p.position);
        o.transform().setEulerAngles({0, p.yaw, 0});
        o.transform().setLocalScale(p.scale * GetParam().size);
        auto& r = o.addComponent<Renderer>("mesh", material);
        r.mesh = mesh;
        r.localBounds = mesh->bounds();
        r.tint = p.tint;
      }
    }
    std::string error;
    auto offscreen = OffscreenRenderer::open(engine, kWidth, kHeight, &error);
    EXPECT_TRUE(offscreen) << error;
    if (!offscreen) return {};
    return offscreen->capture(1);
  }
};

TEST_P(InstancedMatchesOneByOne, WithinATolerance) {
  const Image one = picture(false), many = picture(true);
  ASSERT_EQ(one.pixels.size(), many.pixels.size());
  ASSERT_FALSE(one.pixels.empty());
  save(one, std::string("instanced_") + GetParam().name + "_one_by_one");
  save(many, std::string("instanced_") + GetParam().name + "_instanced");
  size_t covered = 0, apart = 0;
  for (size_t i = 0; i < one.pixels.size(); i += 4) {
    int toBackground = 0, between = 0;
    for (size_t c = 0; c < 3; ++c) {
      toBackground = std::max(toBackground, std::abs(one.pixels[i + c] - static_cast<int>(kBackground[c] * 255)));
      between = std::max(between, std::abs(one.pixels[i + c] - many.pixels[i + c]));
    }
    covered += toBackground > 24;
    apart += between > 6;
  }
  const size_t pixels = one.pixels.size() / 4;
  EXPECT_GT(covered, pixels / 50) << "the meshes are (nearly) not drawn";
  // Rounding of the normals may move an edge pixel here and there, no more.
  EXPECT_LT(apart, pixels / 500) << apart << " pixels differ";
}

INSTANTIATE_TEST_SUITE_P(
    SceneryMeshes, InstancedMatchesOneByOne,
    ::testing::Values(MeshCase{"conifer", [] { return sceneryVariants(SceneryKind::Conifer)[0]; }},
                      MeshCase{"broadleaf", [] { return sceneryVariants(SceneryKind::Broadleaf)[1]; }},
                      MeshCase{"rock", [] { return sceneryVariants(SceneryKind::Rock)[2]; }},
                      MeshCase{"flowers", [] { return tuftMeshes()[1]; }, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The atlas's two pictures as bytes, read back from the GPU.
std::vector<uint8_t> texels(GLuint texture) {
  std::vector<uint8_t> out(static_cast<size_t>(gl::kImpostorCell) * gl::kImpostorViews * gl::kImpostorCell * 4);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  return out;
}

TEST_F(InstancedLookTest, ImpostorAtlasIsTheSameEachTimeAndShowsEveryTreeInEveryView) {
  Engine engine;
  std::string error;
  auto offscreen = OffscreenRenderer::open(engine, 16, 16, &error);  // for its context
  ASSERT_TRUE(offscreen) << error;
  std::vector<uint8_t> previous;
  for (SceneryKind kind : {SceneryKind::Conifer, SceneryKind::Broadleaf})
    for (const std::shared_ptr<const Mesh>& mesh : sceneryVariants(kind)) {
      gl::InstancedDrawer first, second;
      ASSERT_TRUE(first.init(error)) << error;
      ASSERT_TRUE(second.init(error)) << error;
      // A copy: a mesh of its own, made again from the same numbers.
      const auto copy = std::make_shared<const Mesh>(*mesh);
      const gl::ImpostorAtlas* a = first.atlas(mesh);
      const gl::ImpostorAtlas* b = second.atlas(copy);
      ASSERT_TRUE(a && b);
      const std::vector<uint8_t> colour = texels(a->color), normal = texels(a->normal);
      EXPECT_EQ(colour, texels(b->color)) << mesh->name;
      EXPECT_EQ(normal, texels(b->normal)) << mesh->name;
      EXPECT_NE(colour, previous) << "two variants with one picture";
      previous = colour;
      const int rowWidth = gl::kImpostorCell * gl::kImpostorViews;
      if (std::getenv("HUNTER_SAVE_PICTURES")) {
        Image img;
        img.width = rowWidth;
        img.height = gl::kImpostorCell;
        img.channels = 4;
        for (int y = gl::kImpostorCell - 1; y >= 0; --y)  // pictures run from the top
          img.pixels.insert(img.pixels.end(), colour.begin() + static_cast<std::ptrdiff_t>(y) * rowWidth * 4,
                            colour.begin() + static_cast<std::ptrdiff_t>(y + 1) * rowWidth * 4);
        save(img, "impostor_" + mesh->name + "_" + std::to_string(previous.size() % 97));
      }
      for (int view = 0; view < gl::kImpostorViews; ++view) {
        int covered = 0, lowest = -1;
        Vec3 lowestColour(0);
        for (int y = 0; y < gl::kImpostorCell; ++y)  // rows run from the bottom
          for (int x = view * gl::kImpostorCell; x < (view + 1) * gl::kImpostorCell; ++x) {
            const uint8_t* t = &colour[(static_cast<size_t>(y) * rowWidth + x) * 4];
            if (t[3] <= 127) continue;
            ++covered;
            if (lowest < 0 || lowest == y) {
              lowest = y;
              lowestColour += Vec3(t[0], t[1], t[2]);
            }
          }
        const int cell = gl::kImpostorCell * gl::kImpostorCell;
        EXPECT_GT(covered, cell / 10) << mesh->name << " view " << view;
        EXPECT_LT(covered, cell * 9 / 10) << mesh->name << " view " << view << " is filled, not a tree";
        // Upright: what stands lowest is the bark of the trunk (redder than it is green).
        EXPECT_GT(lowestColour.r, lowestColour.g) << mesh->name << " view " << view << " is upside down";
      }
    }
}

// A tree 100 m off, drawn at the quality level given: High draws its mesh, Low its impostor.
Image farTree(std::shared_ptr<const Mesh> mesh, int quality) {
  Engine engine;
  engine.service<RenderSettings>().fog = false;
  engine.service<QualitySettings>().setQualityLevel(quality);
  lookFrom(engine, {0, 10, -100}, {0, 10, 0});
  auto& set = engine.createObject("tree").addComponent<InstancedMeshes>(std::move(mesh), nullptr);
  set.impostor = true;
  set.vegetation = false;  // Low would thin it out
  set.setInstances({{glm::translate(Mat4(1), Vec3(0)) * glm::mat4_cast(eulerToQuat({0, 70, 0})) *
                         glm::scale(Mat4(1), Vec3(20)),
                     colors::white}});
  std::string error;
  auto offscreen = OffscreenRenderer::open(engine, 2 * kWidth, 2 * kHeight, &error);
  EXPECT_TRUE(offscreen) << error;
  if (!offscreen) return {};
  return offscreen->capture(1);
}

TEST_F(InstancedLookTest, AFarTreesImpostorCoversWhatItsMeshDoes) {
  for (SceneryKind kind : {SceneryKind::Conifer, SceneryKind::Broadleaf}) {
    const auto& mesh = sceneryVariants(kind)[2];
    const Image near = farTree(mesh, 2), far = farTree(mesh, 0);
    ASSERT_FALSE(near.pixels.empty());
    save(near, "far_" + mesh->name + "_mesh");
    save(far, "far_" + mesh->name + "_impostor");
    size_t both = 0, either = 0, covered = 0;
    for (size_t i = 0; i < near.pixels.size(); i += 4) {
      const auto off = [&](const Image& img) {
        int d = 0;
        for (size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(img.pixels[i + c] - static_cast<int>(kBackground[c] * 255)));
        return d > 24;
      };
      const bool a = off(near), b = off(far);
      both += a && b;
      either += a || b;
      covered += a;
    }
    EXPECT_GT(covered, 400u) << mesh->name << " is (nearly) not drawn";
    // The same outline in the same place: mirrored, shifted or wrongly sized cards overlap far less.
    EXPECT_GT(static_cast<double>(both) / static_cast<double>(std::max<size_t>(either, 1)), 0.7) << mesh->name;
  }
}

// A flooded hollow seen from its bank, `frames` frames (of 1/60 s) after the start.
Image river(int frames) {
  Engine engine;
  lookFrom(engine, {0, 6, -30}, {0, 0, 0}, CameraClear::Skybox);
  GameObject& ground = engine.createObject("ground");
  auto material = std::make_shared<Material>();
  material->setFloat("_WaterLevel", 2.5f);
  auto& r = ground.addComponent<Renderer>("terrain", material);
  r.terrain = std::make_shared<TerrainData>(makeHillTerrain(65, 96, 4, 0.03f, {-48, 0, -48}));
  std::string error;
  auto offscreen = OffscreenRenderer::open(engine, kWidth, kHeight, &error);
  EXPECT_TRUE(offscreen) << error;
  if (!offscreen) return {};
  return offscreen->capture(frames);
}

TEST_F(InstancedLookTest, RiverMovesWithTimeAndIsTheSameForTheSameTime) {
  const Image early = river(10), again = river(10), later = river(70);
  ASSERT_FALSE(early.pixels.empty());
  save(early, "river_early");
  save(later, "river_later");
  EXPECT_EQ(early.pixels, again.pixels);
  ASSERT_EQ(early.pixels.size(), later.pixels.size());
  size_t moved = 0;
  for (size_t i = 0; i < early.pixels.size(); i += 4) {
    int d = 0;
    for (size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(early.pixels[i + c] - later.pixels[i + c]));
    moved += d > 4;
  }
  EXPECT_GT(moved, early.pixels.size() / 4 / 50) << "the water stood still";
}

}  // namespace
}  // namespace hunter
