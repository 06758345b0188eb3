// The valley's generated scenery meshes and ground detail: the same for a seed, different for
// another, and sane (meshes closed, facing out and of the size the props scale them by; the
// detail picture mid-grey and repeating without a seam).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "content/BulletMesh.h"
#include "content/ValleyGrass.h"
#include "content/ValleyLook.h"
#include "content/ValleyMeshes.h"
#include "fixtures/MeshChecks.h"
#include "platform/engine.h"

namespace hunter {
namespace {

struct SceneryCase {
  const char* name;
  SceneryKind kind;
  Vec3 minSize, maxSize;  // the box the mesh must fill and stay inside
};

class SceneryMesh : public ::testing::TestWithParam<SceneryCase> {};

std::string sceneryName(const ::testing::TestParamInfo<SceneryCase>& info) { return info.param.name; }

TEST_P(SceneryMesh, IsTheSameForASeedAndDiffersForAnother) {
  const Mesh a = buildSceneryMesh(GetParam().kind, 3), b = buildSceneryMesh(GetParam().kind, 3);
  const Mesh other = buildSceneryMesh(GetParam().kind, 4);
  testing::expectSameMesh(a, b);
  EXPECT_TRUE(testing::meshesDiffer(a, other));
}

TEST_P(SceneryMesh, IsClosedFacesOutAndFitsItsBox) {
  const SceneryCase& c = GetParam();
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Mesh m = buildSceneryMesh(c.kind, seed);
    testing::expectClosedAndFacingOut(m, {.minVolume = 0.01});
    testing::expectSizeBetween(m, c.minSize, c.maxSize);
    EXPECT_LT(m.bounds().min().y, 0.0f) << "sunk into the ground, not floating over it";
    for (const Mesh::Vertex& v : m.vertices) {
      ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
      for (int ch = 0; ch < 3; ++ch) ASSERT_TRUE(v.color[ch] >= 0 && v.color[ch] <= 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SceneryMesh,
                         ::testing::Values(SceneryCase{"conifer", SceneryKind::Conifer, {0.4f, 1.0f, 0.4f}, {0.8f, 1.1f, 0.8f}},
                                           SceneryCase{"broadleaf", SceneryKind::Broadleaf, {0.6f, 0.9f, 0.6f}, {1.2f, 1.15f, 1.2f}},
                                           SceneryCase{"rock", SceneryKind::Rock, {0.7f, 0.6f, 0.7f}, {1.4f, 1.2f, 1.4f}}),
                         sceneryName);

TEST(BulletMeshTest, IsAClosedCopperSpitzerAlongZWithGroovesThatShowItsSpin) {
  const Mesh m = buildBulletMesh();
  testing::expectClosedAndFacingOut(m, {.minVolume = 5e-5});  // about a 4 cm by 12 cm spitzer
  const Bounds b = m.bounds();
  EXPECT_NEAR(b.size().z, 0.12f, 1e-4f);
  EXPECT_NEAR(b.size().x, 0.04f, 2e-3f);
  EXPECT_NEAR(b.size().y, 0.04f, 2e-3f);
  // Pointed at +z: the front end is much narrower than the base.
  float frontRadius = 0, baseRadius = 0;
  for (const Mesh::Vertex& v : m.vertices) {
    const float r = glm::length(Vec2(v.position.x, v.position.y));
    if (v.position.z > 0.05f) frontRadius = std::max(frontRadius, r);
    if (v.position.z < -0.05f) baseRadius = std::max(baseRadius, r);
  }
  EXPECT_LT(frontRadius, baseRadius * 0.6f);
  std::set<std::tuple<float, float, float>> colours;
  for (const Mesh::Vertex& v : m.vertices) colours.insert({v.color.r, v.color.g, v.color.b});
  EXPECT_GE(colours.size(), 2u) << "one flat colour would hide the spin";
}

TEST(StandMesh, BothPartsAreClosedBoxesOfTheStandsSize) {
  struct Case {
    StandPart part;
    Vec3 min, max;  // the box the part fills, metres
  };
  const Case cases[] = {{StandPart::Frame, {-1.35f, -0.1f, -1.74f}, {1.35f, kStandDeckHeight + 0.1f, 1.35f}},
                        {StandPart::AroundTheHunter, {-1.5f, kStandDeckHeight + 0.91f, -1.8f}, {1.5f, kStandDeckHeight + 2.6f, 1.4f}}};
  for (const Case& c : cases) {
    const Mesh m = buildStandMesh(c.part);
    ASSERT_FALSE(m.indices.empty());
    testing::expectClosedAndFacingOut(m, {.minVolume = 1e-3});
    const Bounds b = m.bounds();
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(b.min()[axis], c.min[axis], 0.02f) << m.name << " axis " << axis;
      EXPECT_NEAR(b.max()[axis], c.max[axis], 0.02f) << m.name << " axis " << axis;
    }
    testing::expectSameMesh(m, *standMesh(c.part));
  }
}

TerrainData slope() {
  TerrainData t;
  t.resolution = 33;
  t.size = 128;
  t.origin = {-64, 0, -64};
  t.heights.resize(33 * 33);
  for (int z = 0; z < 33; ++z)
    for (int x = 0; x < 33; ++x) t.heights[static_cast<size_t>(z * 33 + x)] = static_cast<float>(x) * 0.25f;  // rising east
  return t;
}

TEST(Meadow, FollowsTheSeedKeepsOutOfTheWaterAndThinsWithDistanceFromTheCamera) {
  const TerrainData t = slope();
  const StandData stand{"stand", 0, 0, 0};
  const float water = 2;  // the slope lies under water west of x = -32
  const MeadowTufts full = buildMeadow(t, stand, water, 3), again = buildMeadow(t, stand, water, 3);
  const MeadowTufts other = buildMeadow(t, stand, water, 4);
  ASSERT_FALSE(full[0].empty());
  size_t flowers = 0;
  for (size_t k = 0; k < kTuftKinds; ++k) {
    ASSERT_EQ(full[k].size(), again[k].size()) << "kind " << k;
    for (size_t i = 0; i < full[k].size(); ++i) ASSERT_EQ(full[k][i].model, again[k][i].model);
    if (k > 0) flowers += full[k].size();
    for (const MeshInstance& tuft : full[k]) {
      const Vec3 root(tuft.model[3]);
      const float d = std::hypot(root.x, root.z);
      ASSERT_LT(d, kMeadowRadius + 1);
      ASSERT_GT(d, 1.5f) << "nothing under the stand's legs";
      const float ground = t.heightAt(root.x, root.z);
      ASSERT_GE(ground, water) << "no grass in the river";
      ASSERT_LT(glm::length(Vec3(tuft.model[1])) * tuftMeshes()[k]->bounds().max().y, 0.8f) << "tufts stay knee-high";
    }
  }
  EXPECT_NE(full[0].back().model, other[0].back().model);
  EXPECT_GT(flowers, 0u);
  EXPECT_LT(flowers, full[0].size() / 4) << "flowers are a sprinkling in the grass";

  // Seen from the stand, as the renderer picks them.
  InstancedMeshes grass(tuftMeshes()[0], nullptr);
  grass.vegetation = false;
  grass.thinOutAt = kMeadowRadius;
  grass.setInstances(full[0]);
  InstanceView view;
  view.position = {0, 5.6f, 0};
  view.planes.fill(Plane{Vec3(0), 1});  // sees every way
  const auto kept = [&](float density) {
    view.vegetationDensity = density;
    InstanceSelection picked;
    selectInstances(grass, view, picked);
    return picked.meshes;
  };
  const auto all = kept(1);
  EXPECT_TRUE(kept(0).empty());
  EXPECT_LT(kept(0.25f).size(), all.size() / 2);
  int nearStand = 0, farOut = 0;
  for (const InstanceSelection::Pick& p : all) {
    const Vec3 root(full[0][p.index].model[3]);
    const float d = std::hypot(root.x, root.z);
    nearStand += d < 8;
    farOut += d > kMeadowRadius * 0.7f;
  }
  // Per square metre the ring near the stand is much thicker than the one far out.
  const double nearArea = 8.0 * 8.0, farArea = double(kMeadowRadius) * kMeadowRadius * (1 - 0.49);
  EXPECT_GT(nearStand / nearArea, 4 * (farOut / farArea));
}

TEST(GroundDetail, IsMidGreyRepeatsWithoutASeamAndFollowsTheSeed) {
  const Image a = makeGroundDetail(5), b = makeGroundDetail(5), other = makeGroundDetail(6);
  ASSERT_EQ(a.width, 128);
  ASSERT_EQ(a.pixels.size(), 128u * 128u * 4u);
  EXPECT_EQ(a.pixels, b.pixels);
  EXPECT_NE(a.pixels, other.pixels);
  auto grey = [&](int x, int y) { return static_cast<double>(a.pixels[(static_cast<size_t>(y) * a.width + x) * 4 + 1]); };
  double sum = 0, lo = 255, hi = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      sum += grey(x, y);
      lo = std::min(lo, grey(x, y));
      hi = std::max(hi, grey(x, y));
    }
  // The shader doubles it: about 128 keeps the ground's colours, and it must vary to show.
  EXPECT_NEAR(sum / (a.width * a.height), 128, 12);
  EXPECT_GT(hi - lo, 20);
  // Across the wrap the step is no larger than between any two neighbours inside.
  double inside = 0, across = 0;
  for (int y = 0; y < a.height; ++y) {
    across = std::max(across, std::fabs(grey(a.width - 1, y) - grey(0, y)));
    for (int x = 0; x + 1 < a.width; ++x) inside = std::max(inside, std::fabs(grey(x, y) - grey(x + 1, y)));
  }
  EXPECT_LE(across, inside + 1);
}

TEST(ValleyLookTest, EachHourHasItsOwnLightAndNamesRoundTrip) {
  for (TimeOfDay t : {TimeOfDay::Dawn, TimeOfDay::Day, TimeOfDay::Dusk})
    EXPECT_EQ(timeOfDayNamed(timeOfDayName(t)), t);
  EXPECT_FALSE(timeOfDayNamed("Dawn"));
  EXPECT_FALSE(timeOfDayNamed(""));
  const SceneLook dawn = valleyLook(TimeOfDay::Dawn), day = valleyLook(TimeOfDay::Day), dusk = valleyLook(TimeOfDay::Dusk);
  // The sun stands low at dawn and dusk and high by day, and its light is warmer when low.
  EXPECT_LT(glm::normalize(dawn.sunDirection).y, 0.35f);
  EXPECT_LT(glm::normalize(dusk.sunDirection).y, 0.35f);
  EXPECT_GT(glm::normalize(day.sunDirection).y, 0.6f);
  EXPECT_LT(dawn.sunColor.b / dawn.sunColor.r, day.sunColor.b / day.sunColor.r);
  EXPECT_LT(dusk.sunColor.b / dusk.sunColor.r, day.sunColor.b / day.sunColor.r);
}

}  // namespace
}  // namespace hunter
