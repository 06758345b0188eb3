// Which instances of a set a camera draws, and how: as the mesh near, as the impostor beyond the
// quality preset's impostor distance with a crossfade band between (shares adding up to one),
// none past the reach, behind the camera or thinned out; a scope's narrow view keeps trees as
// meshes farther; and which sets reach the backend at all.
#include <gtest/gtest.h>

#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/instanced_meshes.h"
#include "platform/render.h"

namespace hunter {
namespace {

// Places a single triangle at a chosen distance, runs selectInstances on it with a hand-built
// view, and counts the mesh and impostor picks that come back. aheadView makes the view, the test
// then fills in the band, reach, density or projection it is about, and pick builds the set and
// returns the selection. The last test goes through an Engine and describeFrame instead, because
// it asks which whole sets reach a camera's pass rather than which instances do.
std::shared_ptr<const Mesh> unitTriangle() {
  auto m = std::make_shared<Mesh>();
  for (const Vec3 p : {Vec3(-0.5f, 0, 0), Vec3(0.5f, 0, 0), Vec3(0, 1, 0)}) m->vertices.push_back({p});
  m->indices = {0, 1, 2};
  return m;
}

// One instance at `distance` metres ahead of a camera at the origin looking along +z.
InstanceSelection pick(float distance, const InstanceView& view, bool impostor = true, bool vegetation = false) {
  InstancedMeshes set(unitTriangle(), nullptr);
  set.impostor = impostor;
  set.vegetation = vegetation;
  MeshInstance i;
  // The triangle spans y 0 to 1, so lowering it by 0.5 centres it on the view axis, and a narrow
  // field of view cannot lose it over its height.
  i.model = glm::translate(Mat4(1), Vec3(0, -0.5f, distance));  // the box's middle at the eye's height
  set.setInstances({i});
  InstanceSelection out;
  selectInstances(set, view, out);
  return out;
}

InstanceView aheadView(float fieldOfView = 60) {
  InstanceView v;
  const Mat4 proj = glm::perspective(glm::radians(fieldOfView), 16.0f / 9.0f, 0.3f, 2000.0f);
  const Mat4 view = glm::lookAt(Vec3(0), Vec3(0, 0, 1), Vec3(0, 1, 0));
  v.planes = calculateFrustumPlanes(proj * view);
  // Relative to a 60 degree view: 60 degrees gives 1, while 7.5 degrees gives tan(3.75) / tan(30),
  // about 0.11. Narrowing the planes alone would leave the mesh-to-impostor switch where it was.
  v.impostorDistanceScale = std::tan(glm::radians(fieldOfView) * 0.5f) / std::tan(glm::radians(30.0f));
  return v;
}

struct SwitchCase {
  const char* name;
  int preset;          // quality level
  // Measured in band widths from the band's start, so the cases hold for whatever distances the
  // presets use. Inside the band it is also the impostor share expected: 0.25 means a quarter
  // impostor and three quarters mesh.
  float atBand;        // where the instance stands: 0 band start, 1 its end (negative nearer)
  bool mesh, impostor; // what is drawn
};

class ImpostorSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(ImpostorSwitch, HappensAtThePresetsDistance) {
  const SwitchCase& c = GetParam();
  // A new engine for each case, so the quality level set here does not carry over to the next one.
  Engine engine;
  QualitySettings& q = engine.service<QualitySettings>();
  q.setQualityLevel(c.preset);
  InstanceView view = aheadView();
  view.band = impostorBandFor(q.current().impostorDistance);
  const float distance = view.band.start + c.atBand * view.band.width;
  const InstanceSelection s = pick(distance, view);
  // These two have to be ASSERTs, since the branch below indexes the first pick of both lists.
  ASSERT_EQ(s.meshes.size(), c.mesh ? 1u : 0u) << "at " << distance << " m";
  ASSERT_EQ(s.impostors.size(), c.impostor ? 1u : 0u) << "at " << distance << " m";
  if (c.mesh && c.impostor) {
    EXPECT_NEAR(s.meshes[0].share + s.impostors[0].share, 1, 1e-5f) << "the crossfade hides or doubles the tree";
    EXPECT_NEAR(s.impostors[0].share, c.atBand, 1e-3f);
  } else {
    // Outside the band one list is empty and the other holds one pick, whose share must be exactly
    // 1: nothing is left half faded.
    for (const auto* list : {&s.meshes, &s.impostors})
      for (const InstanceSelection::Pick& p : *list) EXPECT_EQ(p.share, 1);
  }
}

// The positions sit on both sides of the band as well as inside it; 1.01 and -0.1 stay close to
// its edges, to catch a fade that starts early or ends late.
INSTANTIATE_TEST_SUITE_P(
    EveryPreset, ImpostorSwitch,
    ::testing::Values(SwitchCase{"lowNear", 0, -2, true, false}, SwitchCase{"lowInTheBand", 0, 0.25f, true, true},
                      SwitchCase{"lowFar", 0, 1.5f, false, true}, SwitchCase{"mediumNear", 1, -0.5f, true, false},
                      SwitchCase{"mediumInTheBand", 1, 0.75f, true, true}, SwitchCase{"mediumFar", 1, 1.01f, false, true},
                      SwitchCase{"highNear", 2, -0.1f, true, false}, SwitchCase{"highFar", 2, 3, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImpostorDistance, GrowsWithThePreset) {
  Engine engine;
  const auto& presets = engine.service<QualitySettings>().presets();
  ASSERT_EQ(presets.size(), 3u);
  EXPECT_LT(presets[0].impostorDistance, presets[1].impostorDistance);
  EXPECT_LT(presets[1].impostorDistance, presets[2].impostorDistance);
  // A tree a little past Low's switch is a mesh on High.
  InstanceView view = aheadView();
  // One metre past the end of Low's band, where the crossfade is over and the impostor stands
  // alone.
  const float distance = impostorBandFor(presets[0].impostorDistance).start + impostorBandFor(presets[0].impostorDistance).width + 1;
  view.band = impostorBandFor(presets[0].impostorDistance);
  EXPECT_EQ(pick(distance, view).impostors.size(), 1u);
  view.band = impostorBandFor(presets[2].impostorDistance);
  EXPECT_TRUE(pick(distance, view).impostors.empty());
}

struct PickCase {
  const char* name;
  float distance;
  float fieldOfView;
  bool orthographic, impostor, vegetation;
  // Share of the far vegetation to keep. The cases use 1 and 0, so the outcome does not depend on
  // which instances a partial density would pick.
  float density;
  size_t meshes, impostors;
};

class InstancePick : public ::testing::TestWithParam<PickCase> {};

TEST_P(InstancePick, FollowsViewReachAndThinning) {
  const PickCase& c = GetParam();
  InstanceView view = aheadView(c.fieldOfView);
  // With the switch set from 80 and the reach at 300, the 150 m cases lie between the two and the
  // 320 m case lies past both.
  view.band = impostorBandFor(80);
  view.reach = 300;
  view.orthographic = c.orthographic;
  view.vegetationDensity = c.density;
  const InstanceSelection s = pick(c.distance, view, c.impostor, c.vegetation);
  EXPECT_EQ(s.meshes.size(), c.meshes);
  EXPECT_EQ(s.impostors.size(), c.impostors);
}

// Each case after the first changes what decides the outcome. At density 0 vegetation still stands
// at 30 m but is gone at 150 m, so thinning must spare the near range.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstancePick,
    ::testing::Values(PickCase{"farTreeIsAnImpostor", 150, 60, false, true, false, 1, 0, 1},
                      PickCase{"throughAScopeItStaysAMesh", 150, 60.0f / 8, false, true, false, 1, 1, 0},
                      PickCase{"orthographicViewsDrawMeshes", 150, 60, true, true, false, 1, 1, 0},
                      PickCase{"aSetWithoutImpostorDrawsMeshes", 150, 60, false, false, false, 1, 1, 0},
                      PickCase{"beyondTheReachNothing", 320, 60, false, true, false, 1, 0, 0},
                      PickCase{"behindTheCameraNothing", -20, 60, false, true, false, 1, 0, 0},
                      PickCase{"nearVegetationStaysAtNoDensity", 30, 60, false, true, true, 0, 1, 0},
                      PickCase{"farVegetationGoesAtNoDensity", 150, 60, false, true, true, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InstancedSets, ReachTheBackendWhenTheirBoxIsSeen) {
  Engine engine;
  GameObject& eye = engine.createObject("eye");
  eye.addComponent<Camera>();
  struct Case {
    const char* name;
    Vec3 at;
    // A value of 0 means no thinning distance, as the first case shows by being seen 20 m away.
    float thinOutAt;
    bool seen;
  };
  const Case cases[] = {{"ahead", {0, 0, 20}, 0, true},
                        {"behind", {0, 0, -20}, 0, false},
                        {"grassBeyondItsThinning", {0, 0, 50}, 30, false},
                        {"grassWithinIt", {0, 0, 20}, 30, true}};
  for (const Case& c : cases) {
    GameObject& o = engine.createObject(c.name);
    auto& set = o.addComponent<InstancedMeshes>(unitTriangle(), nullptr);
    set.thinOutAt = c.thinOutAt;
    MeshInstance i;
    i.model = glm::translate(Mat4(1), c.at);
    set.setInstances({i});
  }
  GameObject& empty = engine.createObject("no instances");
  empty.addComponent<InstancedMeshes>(unitTriangle(), nullptr);
  const FrameDescription f = describeFrame(engine);
  ASSERT_EQ(f.cameras.size(), 1u);
  for (const Case& c : cases) {
    bool found = false;
    // Sets are matched by object name, so the names in the cases have to stay distinct.
    for (const InstancedMeshes* s : f.cameras[0].instanced) found |= s->gameObject().name() == c.name;
    EXPECT_EQ(found, c.seen) << c.name;
  }
  // Two of the four cases are seen. The total also catches the empty set, which the loop above
  // does not look for.
  EXPECT_EQ(f.cameras[0].instanced.size(), 2u) << "a set without instances is left out";
}

}  // namespace
}  // namespace hunter
