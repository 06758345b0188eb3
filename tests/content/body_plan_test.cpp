// Species body plans: the zones a shot takes sit on the body as drawn, for every species and in
// every pose (a ray at the drawn head takes the "Head" zone, at the drawn body the "Target"
// zone); the generated meshes are deterministic for a seed, closed, facing out and of a sane
// size; and the poses follow the animation state, with blended changes of gait.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "animals/Patrol.h"
#include "content/AnimalPoser.h"
#include "content/AnimalTemplates.h"
#include "content/BodyMesh.h"
#include "content/BodyPlan.h"
#include "content/BodyPose.h"
#include "fixtures/MeshChecks.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "state/GameLayers.h"
#include "state/GameManager.h"

namespace hunter {
namespace {

// ---- zones on the drawn body

struct ZoneCase {
  const char* species;
  const char* state;  // the animator state the animal is shown in
  uint32_t seed = 1;  // the individual
};

std::string zoneCaseName(const ::testing::TestParamInfo<ZoneCase>& info) {
  return std::string(info.param.species) + "_" + info.param.state +
         (info.param.seed == 1 ? "" : "_individual" + std::to_string(info.param.seed));
}

// Draws nothing, but is not the null renderer: the animals are posed for it as for a window.
class DrawingStandIn final : public RenderBackend {
 public:
  const char* name() const override { return "drawing stand-in"; }
  void render(Engine&, const FrameDescription&) override {}
};

// An animal of `c`'s species showing `c`'s state for 20 frames, its rules standing aside.
GameObject& showAnimal(Engine& engine, const ZoneCase& c) {
  gameLayers::nameAll();
  AnimalLook look;
  look.species = c.species;
  look.name = c.species;
  look.seed = c.seed;
  GameObject& tmpl = makeDeerTemplate(engine, look);
  GameObject& animal = engine.instantiate(tmpl, Vec3(0), identityRotation());
  engine.destroy(tmpl);
  animal.getComponent<Patrol>()->setEnabled(false);
  animal.getComponent<Animator>()->play(c.state);
  engine.runFrames(20);
  return animal;
}

// What the player sees along a ray: the posed flesh (ears, eyes, antlers and tusks aside),
// which bone the nearest triangle belongs to.
struct DrawnBody {
  std::vector<Vec3> corners;  // posed, three per triangle
  std::vector<int> bone;      // one per triangle

  DrawnBody(const BodyPlan& plan, const std::vector<Mat4>& pose, const Mat4& toWorld) {
    BodyPlan flesh = plan;
    flesh.shells.clear();
    const Mesh mesh = buildBodyMesh(flesh);
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      std::map<int, int> votes;
      for (size_t k = 0; k < 3; ++k) {
        const Mesh::Vertex& v = mesh.vertices[mesh.indices[i + k]];
        const Mat4 skin = pose[static_cast<size_t>(v.bones.x)] * v.weights.x + pose[static_cast<size_t>(v.bones.y)] * v.weights.y;
        corners.push_back(Vec3(toWorld * skin * Vec4(v.position, 1)));
        ++votes[static_cast<int>(v.weights.x >= 0.5f ? v.bones.x : v.bones.y)];
      }
      bone.push_back(std::max_element(votes.begin(), votes.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
    }
  }

  // The bone drawn nearest along a ray from +x towards -x through (y, z); -1 for none.
  int seenAt(float y, float z) const {
    int best = -1;
    float nearest = -1e9f;
    for (size_t t = 0; t < bone.size(); ++t) {
      const Vec3 a = corners[t * 3], b = corners[t * 3 + 1], c = corners[t * 3 + 2];
      const Vec2 p(y, z), pa(a.y, a.z), pb(b.y, b.z), pc(c.y, c.z);
      const float d = (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x);
      if (std::abs(d) < 1e-12f) continue;
      const float u = ((pb.x - p.x) * (pc.y - p.y) - (pb.y - p.y) * (pc.x - p.x)) / d;
      const float v = ((pc.x - p.x) * (pa.y - p.y) - (pc.y - p.y) * (pa.x - p.x)) / d;
      const float w = 1 - u - v;
      if (u < 0 || v < 0 || w < 0) continue;
      const float x = a.x * u + b.x * v + c.x * w;
      if (x > nearest) nearest = x, best = bone[t];
    }
    return best;
  }
};

class ZonesOnTheDrawnBody : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(ZonesOnTheDrawnBody, ARayAtTheHeadTakesTheHeadZoneAndAtTheBodyTheTargetZone) {
  const ZoneCase& c = GetParam();
  Engine engine;
  engine.service<RenderSystem>().setBackend(std::make_unique<DrawingStandIn>());
  GameObject& animal = showAnimal(engine, c);

  const AnimalPoser* poser = animal.getComponent<AnimalPoser>();
  ASSERT_NE(poser, nullptr);
  const Renderer* r = animal.getComponent<Renderer>();
  ASSERT_EQ(r->pose.size(), static_cast<size_t>(kBoneCount));
  const DrawnBody drawn(*poser->plan, r->pose, animal.transform().localToWorldMatrix());

  PhysicsWorld& physics = engine.service<PhysicsWorld>();
  int headRays = 0, headTaken = 0, bodyRays = 0, bodyTaken = 0, takenAnywhere = 0, takenOnTheBody = 0;
  for (float y = 0.02f; y < 2.6f; y += 0.05f)
    for (float z = -1.6f; z < 1.6f; z += 0.05f) {
      const int bone = drawn.seenAt(y, z);
      // As the rifle takes a shot: the first "Head" or "Target" zone along the ray.
      std::string taken;
      for (const RaycastHit& hit : physics.raycastAll({5, y, z}, {-1, 0, 0}, 100, layers::bit(gameLayers::kPossibleTarget))) {
        const std::string& tag = hit.collider->gameObject().tag();
        if (tag == "Head" || tag == "Target") {
          taken = tag;
          break;
        }
      }
      if (!taken.empty()) {
        ++takenAnywhere;
        takenOnTheBody += bone >= 0;
      }
      const bool head = bone == boneIndex(Bone::Head);
      const bool body = bone == boneIndex(Bone::Pelvis) || bone == boneIndex(Bone::Chest);
      if (!head && !body) continue;
      (head ? headRays : bodyRays) += 1;
      if (head && taken == "Head") ++headTaken;
      if (body && taken == "Target") ++bodyTaken;
    }
  ASSERT_GT(headRays, 8) << "the head is hardly drawn";
  ASSERT_GT(bodyRays, 40) << "the body is hardly drawn";
  EXPECT_GE(static_cast<float>(headTaken) / static_cast<float>(headRays), 0.85f)
      << headTaken << " of " << headRays << " rays at the drawn head took the head zone";
  // The body's edges, where it melts into the legs and the neck, lie outside its box.
  EXPECT_GE(static_cast<float>(bodyTaken) / static_cast<float>(bodyRays), 0.75f)
      << bodyTaken << " of " << bodyRays << " rays at the drawn body took the body zone";
  // And the zones stay on the animal: a shot beside it is not taken.
  EXPECT_GE(static_cast<float>(takenOnTheBody) / static_cast<float>(takenAnywhere), 0.8f)
      << takenAnywhere - takenOnTheBody << " of " << takenAnywhere << " rays that took a zone missed the drawn animal";
}

// Headless, only the bones the zones hang on are posed and no renderer gets a pose; the zones
// must stand exactly where they stand when the body is drawn, or shots would differ.
TEST_P(ZonesOnTheDrawnBody, StandExactlyWhereTheyDoWhenNothingIsDrawn) {
  const ZoneCase& c = GetParam();
  auto zonesOf = [&](bool drawn, bool& posedForDrawing) {
    Engine engine;
    if (drawn) engine.service<RenderSystem>().setBackend(std::make_unique<DrawingStandIn>());
    GameObject& animal = showAnimal(engine, c);
    posedForDrawing = animal.getComponent<Renderer>()->pose.size() == static_cast<size_t>(kBoneCount);
    std::vector<std::pair<Vec3, Quat>> out;
    for (const AnimalPoser::ZoneFollow& z : animal.getComponent<AnimalPoser>()->zones)
      out.push_back({z.zone->transform().position(), z.zone->transform().rotation()});
    return out;
  };
  bool posedDrawn = false, posedHeadless = true;
  const auto drawn = zonesOf(true, posedDrawn);
  const auto headless = zonesOf(false, posedHeadless);
  EXPECT_TRUE(posedDrawn);
  EXPECT_FALSE(posedHeadless) << "headless, the body's skinning matrices are left out";
  ASSERT_EQ(drawn.size(), headless.size());
  ASSERT_GE(drawn.size(), 2u);
  for (size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(drawn[i].first, headless[i].first) << "zone " << i;
    EXPECT_EQ(drawn[i].second, headless[i].second) << "zone " << i;
  }
}

std::vector<ZoneCase> zoneCases() {
  std::vector<ZoneCase> cases;
  for (const char* s : {"deer", "doe", "boar", "bear", "wolf", "cow"})
    for (const char* state : {"Idle", "Walk", "Fear", "Attack"}) cases.push_back({s, state});
  // Other individuals, larger or smaller: their zones follow their bodies.
  for (const char* s : {"deer", "doe", "boar", "bear", "wolf", "cow"})
    for (uint32_t seed : {3u, 6u}) cases.push_back({s, "Walk", seed});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EverySpecies, ZonesOnTheDrawnBody, ::testing::ValuesIn(zoneCases()), zoneCaseName);

// ---- the generated meshes

struct MeshCase {
  const char* species;
  bool male;
  int level = 0;
};

class BodyMeshOf : public ::testing::TestWithParam<MeshCase> {};

std::string meshCaseName(const ::testing::TestParamInfo<MeshCase>& info) {
  return std::string(info.param.species) + (info.param.male ? "_male" : "_female") +
         (info.param.level ? "_level" + std::to_string(info.param.level) : "");
}

TEST_P(BodyMeshOf, IsTheSameForASeedAndDiffersForAnother) {
  const MeshCase& c = GetParam();
  const Mesh a = buildBodyMesh(makeBodyPlan(c.species, 7, c.male), c.level);
  const Mesh b = buildBodyMesh(makeBodyPlan(c.species, 7, c.male), c.level);
  const Mesh other = buildBodyMesh(makeBodyPlan(c.species, 8, c.male), c.level);
  testing::expectSameMesh(a, b);
  EXPECT_TRUE(testing::meshesDiffer(a, other));
}

// Closed and consistently wound, vertex by vertex (the flesh and every shell are one surface
// each); facing out with a good share of the body's box inside; about the size of the animal
// the plan describes (antlers may rise above it); bound to the plan's bones.
void expectASoundBody(const BodyPlan& plan, const Mesh& m) {
  testing::expectClosedAndFacingOut(
      m, {testing::EdgeEnds::ByVertex, 0.5 * plan.size.x * plan.size.y * plan.size.z * 0.1, 0.99f, 1e-12f});
  const Bounds b = m.bounds();
  testing::expectSizeBetween(m, {plan.size.x * 0.5f, plan.size.y * 0.5f, plan.size.z * 0.65f},
                             {plan.size.x * 1.5f, plan.size.y + 0.7f, plan.size.z * 1.35f});
  EXPECT_GT(b.min().y, -0.01f);
  EXPECT_LT(b.max().y, plan.size.y + 0.7f);
  for (const Mesh::Vertex& v : m.vertices) {
    ASSERT_LT(v.bones.x, kBoneCount);
    ASSERT_LT(v.bones.y, kBoneCount);
    ASSERT_NEAR(v.weights.x + v.weights.y, 1.0f, 1e-5f);
  }
}

TEST_P(BodyMeshOf, IsClosedFacesOutAndFitsTheAnimal) {
  const MeshCase& c = GetParam();
  const BodyPlan plan = makeBodyPlan(c.species, 3, c.male);
  const Mesh m = buildBodyMesh(plan, c.level);
  // The full mesh holds enough to look smooth through the scope.
  if (c.level == 0) {
    EXPECT_GT(m.indices.size(), 9000u);
  }
  expectASoundBody(plan, m);
}

INSTANTIATE_TEST_SUITE_P(EverySpecies, BodyMeshOf,
                         ::testing::Values(MeshCase{"deer", true}, MeshCase{"deer", false}, MeshCase{"doe", false},
                                           MeshCase{"boar", true}, MeshCase{"bear", true}, MeshCase{"wolf", true},
                                           MeshCase{"cow", false}, MeshCase{"deer", true, 2}, MeshCase{"boar", true, 4},
                                           MeshCase{"cow", false, kBodyLevels - 1}),
                         meshCaseName);

// Every lighter level of every species: as sound a body as the full one, no heavier than the
// level before (the coarsest a small share of the full mesh), its flesh made of the full flesh's own vertices (so the same bones and coat), and its
// surface within kBodyLevelReach times its error of the full one both ways: the full mesh's
// points lie near it (no thin part, a tail or a tine, drawn in), and it bulges nowhere away from
// the full mesh. Sampled, to keep it quick.
class BodyLevelsOf : public ::testing::TestWithParam<MeshCase> {};

TEST_P(BodyLevelsOf, AreSoundLighterAndStayWithinTheirErrorOfTheFullMesh) {
  const MeshCase& c = GetParam();
  const BodyPlan plan = makeBodyPlan(c.species, 5, c.male);
  const std::shared_ptr<const Mesh> full = bodyMeshFor(plan);
  BodyPlan fleshOnly = plan;
  fleshOnly.shells.clear();
  const Mesh fullFlesh = buildBodyMesh(fleshOnly);
  std::map<std::tuple<float, float, float>, const Mesh::Vertex*> fleshVertices;
  for (const Mesh::Vertex& v : fullFlesh.vertices) fleshVertices[{v.position.x, v.position.y, v.position.z}] = &v;
  size_t previous = full->indices.size();
  float previousError = 0;
  for (int level = 1; level < kBodyLevels; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const std::shared_ptr<const Mesh> m = bodyMeshFor(plan, level);
    expectASoundBody(plan, *m);
    EXPECT_LE(m->indices.size(), previous);
    previous = m->indices.size();
    const float error = bodyLevelError(plan, level);
    EXPECT_GT(error, previousError * 1.5f);
    previousError = error;
    for (const Mesh::Vertex& v : buildBodyMesh(fleshOnly, level).vertices) {
      const auto found = fleshVertices.find({v.position.x, v.position.y, v.position.z});
      ASSERT_NE(found, fleshVertices.end()) << "a vertex the full flesh does not have";
      EXPECT_EQ(v.bones, found->second->bones);
      EXPECT_EQ(v.weights, found->second->weights);
      EXPECT_EQ(v.color, found->second->color);
    }
    float toLevel = 0, toFull = 0;
    for (size_t i = 0; i < full->vertices.size(); i += 13)
      toLevel = std::max(toLevel, testing::distanceToSurface(*m, full->vertices[i].position));
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3 * 7) {
      const Vec3 centre = (m->vertices[m->indices[i]].position + m->vertices[m->indices[i + 1]].position +
                           m->vertices[m->indices[i + 2]].position) / 3.0f;
      toFull = std::max(toFull, testing::distanceToSurface(*full, centre));
    }
    EXPECT_LE(toLevel, error * kBodyLevelReach);
    EXPECT_LE(toFull, error * kBodyLevelReach);
  }
  // A distant animal costs a small share of a near one.
  EXPECT_LT(previous, full->indices.size() / 6);
  EXPECT_EQ(bodyLevelErrors(plan).size(), static_cast<size_t>(kBodyLevels - 1));
  EXPECT_EQ(bodyLevelErrors(plan).back(), bodyLevelError(plan, kBodyLevels - 1));
}

INSTANTIATE_TEST_SUITE_P(EverySpecies, BodyLevelsOf,
                         ::testing::Values(MeshCase{"deer", true}, MeshCase{"doe", false}, MeshCase{"boar", true},
                                           MeshCase{"bear", true}, MeshCase{"wolf", true}, MeshCase{"cow", false}),
                         meshCaseName);

TEST(BodyPlanTest, OnlyAMaleDeerCarriesAntlersAndOnlyTheBoarTusks) {
  auto tubes = [](const BodyPlan& p) {
    return std::count_if(p.shells.begin(), p.shells.end(), [](const BodyShell& s) { return s.kind == BodyShell::Kind::Tube; });
  };
  EXPECT_GT(tubes(makeBodyPlan("deer", 1, true)), 4);
  EXPECT_EQ(tubes(makeBodyPlan("deer", 1, false)), 0);
  EXPECT_EQ(tubes(makeBodyPlan("boar", 1, true)), 2);
  EXPECT_EQ(tubes(makeBodyPlan("wolf", 1, true)), 0);
  EXPECT_EQ(makeBodyPlan("unicorn").species, "deer");
  EXPECT_GT(makeBodyPlan("boar").bristles, 0);
}

// The thickness of a plan's lower legs at the knee.
float legThickness(const BodyPlan& plan) {
  for (const BodyBlob& b : plan.blobs)
    if (b.part == BodyPart::LowerLeg) return b.ra;
  return 0;
}

TEST(BodyPlanTest, IndividualsDifferInBuildCoatMarkingsAndAntlersWithinTheirSpeciesSize) {
  for (std::string_view species : kSpecies) {
    SCOPED_TRACE(std::string(species));
    std::vector<BodyPlan> plans;
    for (uint32_t seed = 1; seed <= kIndividualsPerSpecies; ++seed) plans.push_back(makeBodyPlan(species, seed, true));
    float slightest = legThickness(plans[0]), stoutest = slightest;
    for (size_t i = 0; i < plans.size(); ++i) {
      for (size_t j = i + 1; j < plans.size(); ++j) {
        EXPECT_NE(plans[i].coat.base, plans[j].coat.base) << "individuals " << i + 1 << " and " << j + 1;
        EXPECT_NE(plans[i].coat.bellyReach, plans[j].coat.bellyReach) << "individuals " << i + 1 << " and " << j + 1;
      }
      // The same size and hit zones as every other of its kind: a shot lands as on any of them.
      EXPECT_EQ(plans[i].size, plans[0].size);
      EXPECT_EQ(plans[i].head.centre, plans[0].head.centre);
      EXPECT_EQ(plans[i].body.size, plans[0].body.size);
      const Vec3 tone = Vec3(plans[i].coat.base) / Vec3(plans[0].coat.base);
      for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(tone[ch], 1.0f, 0.4f) << "still the species' colour";
      slightest = std::min(slightest, legThickness(plans[i]));
      stoutest = std::max(stoutest, legThickness(plans[i]));
    }
    EXPECT_GT(stoutest / slightest, 1.03f) << "every individual has the same build";
    EXPECT_LT(stoutest / slightest, 1.2f);
  }
  // Stags carry antlers of three to five points a side, not all the same.
  std::set<int> points;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    const int n = makeBodyPlan("deer", seed, true).antlerPoints;
    EXPECT_GE(n, 3);
    EXPECT_LE(n, 5);
    points.insert(n);
  }
  EXPECT_GE(points.size(), 2u);
  EXPECT_EQ(makeBodyPlan("deer", 1, false).antlerPoints, 0);
  EXPECT_EQ(makeBodyPlan("boar", 1, true).antlerPoints, 0);
}

// Plans are shared between the animals (and missions) with the same look: the shared plan is the
// one its look makes, and a look that differs in the species, the individual or the sex alone
// gets a plan of its own.
TEST(BodyPlanTest, ALooksPlanIsSharedAndIsTheOneItsLookMakes) {
  AnimalLook stag = animalLooks::deer();
  stag.seed = 3;
  AnimalLook hind = stag;
  hind.male = false;
  AnimalLook other = stag;
  other.seed = 4;
  AnimalLook boar = animalLooks::boar();
  boar.seed = 3;
  AnimalLook renamed = stag;
  renamed.name = "Wanted stag";
  const auto first = bodyPlanOf(stag);
  EXPECT_EQ(bodyPlanOf(stag), first);
  EXPECT_EQ(bodyPlanOf(renamed), first) << "the name is not part of the body";
  const struct {
    AnimalLook look;
    bool sharesTheStagsPlan;
  } cases[] = {{stag, true}, {hind, false}, {other, false}, {boar, false}};
  for (const auto& [look, sharesTheStagsPlan] : cases) {
    SCOPED_TRACE(look.species + " " + std::to_string(look.seed) + (look.male ? " male" : " female"));
    const auto shared = bodyPlanOf(look);
    EXPECT_EQ(shared == first, sharesTheStagsPlan);
    const BodyPlan fresh = makeBodyPlan(look.species, look.seed, look.male);
    EXPECT_EQ(shared->species, fresh.species);
    EXPECT_EQ(shared->seed, fresh.seed);
    EXPECT_EQ(shared->male, fresh.male);
    EXPECT_EQ(shared->antlerPoints, fresh.antlerPoints);
    EXPECT_EQ(shared->coat.base, fresh.coat.base);
    EXPECT_EQ(shared->head.centre, fresh.head.centre);
    for (size_t b = 0; b < fresh.bones.size(); ++b) EXPECT_EQ(shared->bones[b].joint, fresh.bones[b].joint);
  }
}

TEST(IndividualSeedTest, IsTheSameEveryRunDiffersBetweenNeighboursAndStaysInRange) {
  std::set<uint32_t> firsts;
  for (int level = 0; level <= 30; ++level) {
    firsts.insert(individualSeed(level, 0));
    for (int spawn = 0; spawn < 9; ++spawn) {
      const uint32_t seed = individualSeed(level, spawn);
      ASSERT_GE(seed, 1u);
      ASSERT_LE(seed, kIndividualsPerSpecies);
      EXPECT_EQ(seed, individualSeed(level, spawn));
      EXPECT_NE(seed, individualSeed(level, spawn + 1)) << "level " << level << " spawn " << spawn;
    }
  }
  EXPECT_GE(firsts.size(), 4u) << "every level would open on the same animal";
}

// ---- poses

Vec3 jointAt(const BodyPlan& plan, const BodyPose& pose, Bone b) {
  return Vec3(boneMatrices(plan, pose)[static_cast<size_t>(boneIndex(b))] * Vec4(plan.bone(b).joint, 1));
}
Vec3 footAt(const BodyPlan& plan, const BodyPose& pose) {
  const auto m = boneMatrices(plan, pose);
  return Vec3(m[static_cast<size_t>(boneIndex(Bone::LowerBackLeft))] * Vec4(plan.bone(Bone::LowerBackLeft).joint * Vec3(1, 0, 1), 1));
}

// The bone matrices are the chain of products a bone's pose stands for: the body moved, rolled
// and pitched about the pelvis, then each bone turned at its joint on its parent, from the body as
// built. Worked out here the long way, for every gait part-way through, with only some bones
// wanted too.
TEST(BodyPoseTest, BoneMatricesAreTheChainOfTheirTurnsAndMoves) {
  const auto turn = [](const Vec3& e) {
    return glm::rotate(Mat4(1), glm::radians(e.y), Vec3(0, 1, 0)) * glm::rotate(Mat4(1), glm::radians(e.x), Vec3(1, 0, 0)) *
           glm::rotate(Mat4(1), glm::radians(e.z), Vec3(0, 0, 1));
  };
  for (const char* species : {"deer", "bear"}) {
    const BodyPlan plan = makeBodyPlan(species, 2, true);
    for (Gait gait : {Gait::Idle, Gait::Walk, Gait::Run, Gait::Graze, Gait::Fear, Gait::Charge, Gait::Attack, Gait::Dead}) {
      SCOPED_TRACE(std::string(species) + " gait " + std::to_string(static_cast<int>(gait)));
      BodyPose pose = gaitPose(plan, gait, 0.37f);
      // Rolled and pitched at once, so the order of the two shows.
      pose.roll += 11;
      pose.pitch -= 7;
      const Vec3 pivot = plan.bone(Bone::Pelvis).joint;
      const float drop = pose.sink * std::max(plan.body.centre.y - plan.size.x * 0.45f, 0.0f);
      const Mat4 root = glm::translate(Mat4(1), pose.offset - Vec3(0, drop, 0)) * glm::translate(Mat4(1), pivot) *
                        glm::rotate(Mat4(1), glm::radians(pose.roll), Vec3(0, 0, 1)) *
                        glm::rotate(Mat4(1), glm::radians(pose.pitch), Vec3(1, 0, 0)) * glm::translate(Mat4(1), -pivot);
      std::array<Mat4, kBoneCount> world{};
      const auto all = boneMatrices(plan, pose);
      const BoneSet some = boneBit(Bone::Head) | boneBit(Bone::Pelvis);
      const auto few = boneMatrices(plan, pose, some);
      for (int i = 0; i < kBoneCount; ++i) {
        const BoneRest& b = plan.bones[static_cast<size_t>(i)];
        const Mat4 parent = b.parent < 0 ? root : world[static_cast<size_t>(b.parent)];
        const Vec3 from = b.parent < 0 ? Vec3(0) : plan.bones[static_cast<size_t>(b.parent)].joint;
        world[static_cast<size_t>(i)] = parent * glm::translate(Mat4(1), b.joint - from) * turn(pose.turn[static_cast<size_t>(i)]);
        const Mat4 skin = world[static_cast<size_t>(i)] * glm::translate(Mat4(1), -b.joint);
        for (int c = 0; c < 4; ++c)
          for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(all[static_cast<size_t>(i)][c][r], skin[c][r], 1e-5f) << "bone " << i;
            if (some >> i & 1u) {
              EXPECT_EQ(few[static_cast<size_t>(i)][c][r], all[static_cast<size_t>(i)][c][r]) << "bone " << i;
            }
          }
      }
    }
  }
}

TEST(BodyPoseTest, GaitsMoveTheRightParts) {
  const BodyPlan doe = makeBodyPlan("doe");
  const float stand = jointAt(doe, gaitPose(doe, Gait::Idle, 0.3f), Bone::Head).y;
  EXPECT_GT(glm::length(footAt(doe, gaitPose(doe, Gait::Walk, 0.1f)) - footAt(doe, gaitPose(doe, Gait::Walk, 0.35f))), 0.05f);
  EXPECT_GT(glm::length(footAt(doe, gaitPose(doe, Gait::Run, 0.05f)) - footAt(doe, gaitPose(doe, Gait::Run, 0.2f))), 0.1f);
  EXPECT_LT(glm::length(footAt(doe, gaitPose(doe, Gait::Idle, 0.1f)) - footAt(doe, gaitPose(doe, Gait::Idle, 0.35f))), 1e-4f);
  EXPECT_LT(jointAt(doe, gaitPose(doe, Gait::Graze, 0.3f), Bone::Head).y, stand - 0.4f) << "grazing, the head is down";
  EXPECT_GT(jointAt(doe, gaitPose(doe, Gait::Fear, 0.3f), Bone::Head).y, stand) << "afraid, the head is up";
  // Dead: fallen onto its side, the body low and the legs to the side.
  const BodyPose dead = gaitPose(doe, Gait::Dead, 3.0f);
  EXPECT_LT(jointAt(doe, dead, Bone::Chest).y, doe.size.x);
  EXPECT_GT(std::abs(footAt(doe, dead).x), 0.3f);
  EXPECT_GT(jointAt(doe, gaitPose(doe, Gait::Dead, 0.3f), Bone::Chest).y, jointAt(doe, dead, Bone::Chest).y)
      << "the fall takes time";
  // A bear rears up to attack; a wolf lunges with its head low.
  const BodyPlan bear = makeBodyPlan("bear");
  EXPECT_GT(jointAt(bear, gaitPose(bear, Gait::Attack, 0.5f), Bone::Head).y,
            jointAt(bear, gaitPose(bear, Gait::Idle, 0), Bone::Head).y + 0.4f);
  const BodyPlan wolf = makeBodyPlan("wolf");
  EXPECT_LT(jointAt(wolf, gaitPose(wolf, Gait::Attack, 0.5f), Bone::Head).y, jointAt(wolf, gaitPose(wolf, Gait::Idle, 0), Bone::Head).y);
}

TEST(BodyPoseTest, GaitComesFromTheTemplatesStatesAndClips) {
  const std::pair<const char*, Gait> cases[] = {
      {"Idle", Gait::Idle}, {"Walk", Gait::Walk}, {"Run", Gait::Run},    {"Fear", Gait::Fear},
      {"Attack", Gait::Attack}, {"Dead", Gait::Dead}, {"Reached", Gait::Idle}, {"idle", Gait::Idle},
      {"eat", Gait::Graze},   {"run", Gait::Run},   {"death", Gait::Dead},  {"", Gait::Idle},
  };
  for (const auto& [name, gait] : cases) EXPECT_EQ(gaitOfState(name), gait) << name;
}

TEST(AnimalPoserTest, ChangesOfGaitBlendWithoutAJumpAndAnAttackerCharges) {
  Engine engine;
  gameLayers::nameAll();
  GameObject& tmpl = makeAttackerTemplate(engine, animalLooks::bear());
  GameObject& bear = engine.instantiate(tmpl, Vec3(0), identityRotation());
  engine.destroy(tmpl);
  bear.getComponent<Patrol>()->setEnabled(false);
  Animator& anim = *bear.getComponent<Animator>();
  const AnimalPoser& poser = *bear.getComponent<AnimalPoser>();
  const BodyPlan& plan = *poser.plan;
  engine.runFrames(10);
  EXPECT_EQ(poser.gait(), Gait::Idle);

  // Straight from standing to rearing up would move the head by a metre in one frame.
  const float jump = glm::length(jointAt(plan, gaitPose(plan, Gait::Attack, 0), Bone::Head) -
                                 jointAt(plan, gaitPose(plan, Gait::Idle, 0), Bone::Head));
  ASSERT_GT(jump, 0.5f);
  anim.play("Attack");
  Vec3 head = jointAt(plan, poser.pose(), Bone::Head);
  float largestStep = 0;
  for (int i = 0; i < 30; ++i) {
    engine.step();
    const Vec3 now = jointAt(plan, poser.pose(), Bone::Head);
    largestStep = std::max(largestStep, glm::length(now - head));
    head = now;
  }
  EXPECT_EQ(poser.gait(), Gait::Attack);
  EXPECT_LT(largestStep, jump * 0.25f);

  anim.play("Run");
  engine.step();
  EXPECT_EQ(poser.gait(), Gait::Run);
  GameManager::Instance().IsFired = true;
  engine.step();
  EXPECT_EQ(poser.gait(), Gait::Charge);
  GameManager::Instance().IsFired = false;
}

}  // namespace
}  // namespace hunter
