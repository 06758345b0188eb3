#include "content/AnimalTemplates.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "animals/ChargeSound.h"
#include "animals/DeerDeathAndAnimHandler.h"
#include "animals/DieIDle.h"
#include "animals/MoveBetweenPoints.h"
#include "animals/Patrol.h"
#include "animals/Patrol1.h"
#include "content/AnimalPoser.h"
#include "content/BodyMesh.h"
#include "content/GameSounds.h"
#include "mission/KillView.h"
#include "platform/animation.h"
#include "platform/camera.h"
#include "platform/layers.h"
#include "state/GameLayers.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "shooting/OutlinesHADER.h"

namespace hunter {

namespace animalLooks {
AnimalLook deer() { return {}; }
AnimalLook doe() { return {"Doe", "doe", 1, false, 2}; }
AnimalLook boar() { return {"Boar", "boar", 1, true, 2}; }
AnimalLook bear() { return {"Bear", "bear", 1, true, 2}; }
AnimalLook wolf() { return {"Wolf", "wolf", 1, true, 2}; }
AnimalLook cow() { return {"Cow", "cow", 1, false, 1.5f}; }

AnimalLook named(std::string_view appearance) {
  if (appearance == "doe") return doe();
  if (appearance == "boar") return boar();
  if (appearance == "bear") return bear();
  if (appearance == "wolf") return wolf();
  if (appearance == "cow") return cow();
  return deer();
}
}  // namespace animalLooks

uint32_t individualSeed(int level, int spawn) {
  // Each level starts the round of individuals at a place of its own; the spawns go round from it.
  uint32_t h = static_cast<uint32_t>(level) * 0x9E3779B1u;
  h ^= h >> 15;
  h *= 0x85EBCA77u;
  h ^= h >> 13;
  const uint32_t start = h % kIndividualsPerSpecies;
  return 1 + (start + static_cast<uint32_t>(spawn < 0 ? -spawn : spawn)) % kIndividualsPerSpecies;
}

AnimalLook spawnLook(const AnimalData& animal, int level, int spawn) {
  AnimalLook look = animalLooks::named(animal.appearance);
  look.male = animal.male;
  look.seed = individualSeed(level, spawn);
  return look;
}

std::vector<AnimalData> previewGrazers(int seed) {
  std::vector<AnimalData> grazers;
  for (int i = 0; i < 3; ++i) {
    AnimalData grazer;
    grazer.kind = AnimalKind::Grazer;
    grazer.role = AnimalRole::Scenery;
    grazer.at = {-30.0f + 30.0f * static_cast<float>(i), 70.0f + 8.0f * static_cast<float>((seed + i) % 3)};
    grazer.appearance = i == 1 ? "deer" : "doe";
    grazers.push_back(grazer);
  }
  return grazers;
}

std::optional<int> previewSeedOf(int level) {
  if (level == 1) return 1;
  if (level >= 5 && level <= 9) return level * 3;
  return std::nullopt;
}

AnimalLook wantedLook(const WantedTarget& target) {
  AnimalLook look = animalLooks::named(target.appearance);
  look.name = target.name;
  look.seed = individualSeed(0, target.index);
  return look;
}

std::shared_ptr<const BodyPlan> bodyPlanOf(const AnimalLook& look) {
  // A plan follows from the species, the individual and the sex alone, so each is made once and
  // shared by every animal (of every mission) that has that look.
  static std::mutex guard;
  static std::map<std::tuple<std::string, uint32_t, bool>, std::shared_ptr<const BodyPlan>, std::less<>> plans;
  const std::lock_guard<std::mutex> lock(guard);
  auto key = std::make_tuple(look.species, look.seed, look.male);
  auto it = plans.find(key);
  if (it == plans.end())
    it = plans.emplace(std::move(key), std::make_shared<const BodyPlan>(makeBodyPlan(look.species, look.seed, look.male)))
             .first;
  return it->second;
}

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

// Every trigger leads to its state from every living state, and "Dead" has no way out, so the
// corpse stays down even though some rules keep firing "Idle" on it.
void addAnimalStates(Animator& anim) {
  // "Idle" comes first, so it is the entry state.
  for (const char* t : kAnimalTriggers) anim.addState(t, lower(t));
  for (const char* from : kAnimalTriggers) {
    if (std::string_view(from) == "Dead") continue;
    for (const char* to : kAnimalTriggers)
      if (std::string_view(from) != to) anim.addTransition(from, to, to);
  }
}

// Every animal's animator is a copy of one made once: copies share its states and transitions,
// so a mission's hundred animals (and their templates) do not each build and free them.
Animator& addAnimalAnimator(GameObject& o) {
  static const Animator* const prototype = [] {
    auto* a = new Animator;  // kept for the whole run: every animal's animator shares its graph
    addAnimalStates(*a);
    return a;
  }();
  return o.addComponent<Animator>(*prototype);
}

NavMeshAgent& addAgent(GameObject& o, const BodyPlan& plan, const AnimalLook& look) {
  auto& agent = o.addComponent<NavMeshAgent>();
  agent.speed = look.walkSpeed;
  agent.acceleration = 8;
  agent.angularSpeed = 240;
  agent.radius = plan.size.x;
  agent.height = plan.size.y;
  return agent;
}

BoxCollider& addStandingBox(GameObject& o, const BodyPlan& plan) {
  auto& body = o.addComponent<Rigidbody>();
  body.setIsKinematic(true);
  body.setUseGravity(false);
  auto& box = o.addComponent<BoxCollider>();
  box.setSize(plan.size);
  box.setCenter({0, plan.size.y * 0.5f, 0});
  return box;
}

// The root's body: a kinematic rigid body so trigger volumes report it, and a box around the
// animal on the layer rays ignore.
void addBody(GameObject& o, const BodyPlan& plan) {
  o.setLayer(layers::kIgnoreRaycast);
  addStandingBox(o, plan);
}

// Animals glow in the thermal view.
const std::shared_ptr<Material>& animalMaterial() {
  static const std::shared_ptr<Material> m = [] {
    auto mat = std::make_shared<Material>();
    mat->name = "animal coat";
    mat->setFloat("_Heat", 0.92f);
    return mat;
  }();
  return m;
}

// The drawn body: the plan's meshes, made when first drawn (a headless run never makes them),
// culled by a box that holds every pose (lying, rearing).
Renderer& addBodyRenderer(GameObject& o, const std::shared_ptr<const BodyPlan>& plan) {
  auto& r = o.addComponent<Renderer>("mesh", animalMaterial());
  r.makeMesh = [plan](int level) { return bodyMeshFor(*plan, level); };
  r.lodErrors = bodyLevelErrors(*plan);
  const Vec3 s = plan->size;
  const float reach = std::max(s.x, std::max(s.y, s.z)) * 0.65f;
  r.localBounds = {{0, s.y * 0.5f, 0}, Vec3(reach)};
  r.blobShadow = std::max(s.x, s.z) * 0.55f;
  return r;
}

AnimalPoser& addPoser(GameObject& o, const std::shared_ptr<const BodyPlan>& plan, Renderer& body) {
  auto& poser = o.addComponent<AnimalPoser>();
  poser.plan = plan;
  poser.bodies.emplace_back(&body);
  return poser;
}

void addLook(GameObject& o, const std::shared_ptr<const BodyPlan>& plan, bool withMarkers) {
  addBodyRenderer(o, plan);
  o.addComponent<OutlinesHADER>();
  if (withMarkers) {
    o.addComponent<OffscreenIndicator>();
    o.addComponent<RadarMarker>();
  }
}

GameObject& zone(Engine& engine, GameObject& parent, const char* name, const char* tag, const Vec3& at) {
  GameObject& z = engine.createObject(name, &parent);
  z.setTag(tag);
  z.setLayer(gameLayers::kPossibleTarget);
  z.transform().setLocalPosition(at);
  return z;
}

GameObject& boxZone(Engine& engine, GameObject& parent, const char* name, const char* tag, const ZoneBox& box,
                    AnimalPoser& poser) {
  GameObject& z = zone(engine, parent, name, tag, box.centre);
  z.addComponent<BoxCollider>().setSize(box.size);
  poser.zones.push_back({&z, box.bone, box.centre});
  return z;
}

// Head and body zones: children 0 and 1, where the plan draws the head and the torso.
void addOuterZones(Engine& engine, GameObject& root, const BodyPlan& plan, AnimalPoser& poser) {
  boxZone(engine, root, "HeadZone", "Head", plan.head, poser);
  boxZone(engine, root, "BodyZone", "Target", plan.body, poser);
}

// Heart, lungs and brain: children 2, 3 and 4, hidden with the corpse.
void addInnerZones(Engine& engine, GameObject& root, const BodyPlan& plan, AnimalPoser& poser) {
  boxZone(engine, root, "Heart", "Heart", plan.heart, poser);
  boxZone(engine, root, "Lungs", "Lungs", plan.lungs, poser);
  boxZone(engine, root, "Brain", "Brain", plan.brain, poser);
}

// Views of animals, drawn over the hunter's own cameras. The view of an animal just killed is
// drawn above everything else, the bullet camera included, so a placed-dead animal's view that
// comes at the same moment (it shows once the quota is complete) cannot cover it.
constexpr int kSceneryViewDepth = 4;
constexpr int kKillViewDepth = 6;

// A camera beside the animal looking at it, off until the view is shown.
GameObject& addViewCamera(Engine& engine, GameObject& root, const BodyPlan& plan, int depth) {
  GameObject& view = engine.createObject("AnimalCamera", &root);
  const float len = plan.size.z, h = plan.size.y;
  const Vec3 at(len * 1.6f, h * 1.2f, len * 0.8f);
  view.transform().setLocalPosition(at);
  view.transform().setLocalRotation(lookRotation(Vec3(0, h * 0.5f, 0) - at));
  auto& cam = view.addComponent<Camera>();
  cam.fieldOfView = 40;
  cam.depth = static_cast<float>(depth);
  view.addComponent<KillView>();  // the play screen hides its HUD while this view shows
  view.setActive(false);
  return view;
}

GameObject& makeTarget(Engine& engine, const AnimalLook& look, bool attacker) {
  const auto plan = bodyPlanOf(look);
  GameObject& root = engine.createTemplate(look.name);
  root.setTag("Enemy");
  addBody(root, *plan);
  addAgent(root, *plan, look);
  addAnimalAnimator(root);
  addLook(root, plan, true);
  AnimalPoser& poser = addPoser(root, plan, *root.getComponent<Renderer>());
  addOuterZones(engine, root, *plan, poser);
  addInnerZones(engine, root, *plan, poser);
  GameObject& view = addViewCamera(engine, root, *plan, kKillViewDepth);
  auto& patrol = root.addComponent<Patrol>();
  patrol.Male = look.male;
  patrol.Attacker = attacker;
  patrol.camera = view;
  if (attacker) {
    // Its hooves and breath while it charges.
    auto& hooves = root.addComponent<AudioSource>();
    hooves.playOnAwake = false;
    hooves.clip = gameSounds().charge;
    hooves.spatial = true;  // heard from the side the animal runs on
    auto& charge = root.addComponent<ChargeSound>();  // finds the source on its object
    // ChargeSound already fades the gallop with distance; the source only adds the direction.
    hooves.minDistance = charge.HearingDistance;
  }
  return root;
}

}  // namespace

GameObject& makeDeerTemplate(Engine& engine, const AnimalLook& look) { return makeTarget(engine, look, false); }

GameObject& makeAttackerTemplate(Engine& engine, const AnimalLook& look) { return makeTarget(engine, look, true); }

GameObject& makeProtectedTemplate(Engine& engine, const AnimalLook& look) {
  const auto plan = bodyPlanOf(look);
  GameObject& root = engine.createTemplate(look.name);
  root.setTag("Opponent");
  addBody(root, *plan);
  addAgent(root, *plan, look);
  addAnimalAnimator(root);
  addLook(root, plan, true);
  AnimalPoser& poser = addPoser(root, plan, *root.getComponent<Renderer>());
  addOuterZones(engine, root, *plan, poser);
  GameObject& view = addViewCamera(engine, root, *plan, kKillViewDepth);
  auto& p = root.addComponent<Patrol1>();
  p.Male = look.male;
  p.Runner = true;
  p.camera = view;
  return root;
}

GameObject& makeGrazerTemplate(Engine& engine, const AnimalLook& look) {
  const auto plan = bodyPlanOf(look);
  GameObject& root = engine.createTemplate(look.name);
  addStandingBox(root, *plan);
  auto& anim = root.addComponent<LegacyAnimation>();
  anim.addClip({"idle", 2.0f, WrapMode::Loop});
  anim.addClip({"eat", 2.0f, WrapMode::Loop});
  anim.addClip({"run", 0.8f, WrapMode::Loop});
  anim.addClip({"death", 1.5f, WrapMode::ClampForever});
  anim.defaultClip = "idle";
  addPoser(root, plan, addBodyRenderer(root, plan));
  auto& h = root.addComponent<DeerDeathAndAnimHandler>();
  h.Idle = "idle";
  h.Eat = "eat";
  h.Run = "run";
  h.DeathAnim = "death";
  h.IsUsingRandomAnims = true;
  return root;
}

GameObject& makePlacedDeadTemplate(Engine& engine, const AnimalLook& look) {
  const auto plan = bodyPlanOf(look);
  GameObject& root = engine.createTemplate(look.name);
  addAnimalAnimator(root);
  addPoser(root, plan, addBodyRenderer(root, plan)).lyingDead = true;
  // Lying on its side: the body box is low and wide.
  GameObject& body = engine.createObject("Body", &root);
  auto& box = body.addComponent<BoxCollider>();
  box.setSize({plan->size.y, plan->size.x, plan->size.z});
  box.setCenter({0, plan->size.x * 0.5f, 0});
  engine.createObject("Shadow", &root).addComponent<Renderer>("plane").tint = {0, 0, 0, 0.35f};
  addViewCamera(engine, root, *plan, kSceneryViewDepth);  // child 2, the view DieIDle shows
  auto& d = root.addComponent<DieIDle>();
  d.Dead = true;
  d.Anim = root.getComponent<Animator>();
  return root;
}

GameObject& makeWalkerTemplate(Engine& engine, const AnimalLook& look, int waypointSlots) {
  const auto plan = bodyPlanOf(look);
  GameObject& root = engine.createTemplate(look.name);
  root.setTag("Target");
  root.setLayer(gameLayers::kPossibleTarget);
  addStandingBox(root, *plan);
  addAgent(root, *plan, look);
  addAnimalAnimator(root);
  root.addComponent<OutlinesHADER>();
  root.addComponent<RadarMarker>();
  GameObject& mesh = engine.createObject("Mesh", &root);
  addPoser(root, plan, addBodyRenderer(mesh, plan));
  GameObject& rag = engine.createObject("Ragdoll", &root);
  addPoser(rag, plan, addBodyRenderer(rag, plan)).lyingDead = true;
  rag.setActive(false);
  GameObject& view = addViewCamera(engine, root, *plan, kKillViewDepth);
  auto& m = root.addComponent<MoveBetweenPoints>();
  m.male = look.male;
  m.Runner = true;
  m.cam = view;
  m.Mesh = mesh;
  m.Ragdoll = rag;
  m.points.resize(waypointSlots > 0 ? static_cast<size_t>(waypointSlots) : 0);
  return root;
}

}  // namespace hunter
