#include "content/AnimalTemplates.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "animals/DeerDeathAndAnimHandler.h"
#include "animals/DieIDle.h"
#include "animals/MoveBetweenPoints.h"
#include "animals/Patrol.h"
#include "animals/Patrol1.h"
#include "platform/animation.h"
#include "platform/camera.h"
#include "platform/layers.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "shooting/OutlinesHADER.h"

namespace hunter {

namespace animalLooks {
AnimalLook deer() { return {}; }
AnimalLook doe() {
  AnimalLook l;
  l.name = "Doe";
  l.tint = {0.70f, 0.52f, 0.34f, 1};
  l.length = 1.4f;
  l.height = 1.15f;
  l.male = false;
  return l;
}
AnimalLook boar() {
  AnimalLook l;
  l.name = "Boar";
  l.meshKind = "animal:boar";
  l.tint = {0.30f, 0.24f, 0.20f, 1};
  l.length = 1.3f;
  l.height = 0.9f;
  l.width = 0.55f;
  return l;
}
AnimalLook bear() {
  AnimalLook l;
  l.name = "Bear";
  l.meshKind = "animal:bear";
  l.tint = {0.28f, 0.18f, 0.10f, 1};
  l.length = 2.0f;
  l.height = 1.5f;
  l.width = 0.9f;
  return l;
}
AnimalLook wolf() {
  AnimalLook l;
  l.name = "Wolf";
  l.meshKind = "animal:wolf";
  l.tint = {0.50f, 0.50f, 0.52f, 1};
  l.length = 1.3f;
  l.height = 0.95f;
  l.width = 0.4f;
  return l;
}
AnimalLook cow() {
  AnimalLook l;
  l.name = "Cow";
  l.meshKind = "animal:cow";
  l.tint = {0.92f, 0.90f, 0.86f, 1};
  l.length = 2.1f;
  l.height = 1.6f;
  l.width = 0.8f;
  l.walkSpeed = 1.5f;
  l.male = false;
  return l;
}
}  // namespace animalLooks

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

NavMeshAgent& addAgent(GameObject& o, const AnimalLook& look) {
  auto& agent = o.addComponent<NavMeshAgent>();
  agent.speed = look.walkSpeed;
  agent.acceleration = 8;
  agent.angularSpeed = 240;
  agent.radius = look.width;
  agent.height = look.height;
  return agent;
}

// The root's body: a kinematic rigid body so trigger volumes report it, and a box around the
// animal on the layer rays ignore.
void addBody(GameObject& o, const AnimalLook& look) {
  o.setLayer(layers::kIgnoreRaycast);
  auto& body = o.addComponent<Rigidbody>();
  body.setIsKinematic(true);
  body.setUseGravity(false);
  auto& box = o.addComponent<BoxCollider>();
  box.setSize({look.width, look.height, look.length});
  box.setCenter({0, look.height * 0.5f, 0});
}

void addLook(GameObject& o, const AnimalLook& look, bool withMarkers) {
  auto& r = o.addComponent<Renderer>(look.meshKind);
  r.localBounds = {{0, look.height * 0.5f, 0}, {look.width * 0.5f, look.height * 0.5f, look.length * 0.5f}};
  r.tint = look.tint;
  o.addComponent<OutlinesHADER>();
  if (withMarkers) {
    o.addComponent<OffscreenIndicator>();
    o.addComponent<RadarMarker>();
  }
}

GameObject& zone(Engine& engine, GameObject& parent, const char* name, const char* tag, const Vec3& at) {
  GameObject& z = engine.createObject(name, &parent);
  z.setTag(tag);
  z.setLayer(layers::kPossibleTarget);
  z.transform().setLocalPosition(at);
  return z;
}

void boxZone(Engine& engine, GameObject& parent, const char* name, const char* tag, const Vec3& at, const Vec3& size) {
  zone(engine, parent, name, tag, at).addComponent<BoxCollider>().setSize(size);
}

// Head and body zones: children 0 and 1.
void addOuterZones(Engine& engine, GameObject& root, const AnimalLook& look) {
  const float h = look.height, len = look.length, w = look.width;
  boxZone(engine, root, "HeadZone", "Head", {0, h * 0.85f, len * 0.5f}, {w * 0.6f, h * 0.3f, len * 0.25f});
  auto& body = zone(engine, root, "BodyZone", "Target", {0, h * 0.55f, 0}).addComponent<CapsuleCollider>();
  body.setDirection(2);
  body.setRadius(std::min(w, h) * 0.45f);
  body.setHeight(len * 0.85f);
}

// Heart, lungs and brain: children 2, 3 and 4, hidden with the corpse.
void addInnerZones(Engine& engine, GameObject& root, const AnimalLook& look) {
  const float h = look.height, len = look.length, w = look.width;
  boxZone(engine, root, "Heart", "Heart", {0, h * 0.45f, len * 0.22f}, Vec3(w * 0.3f));
  boxZone(engine, root, "Lungs", "Lungs", {0, h * 0.6f, len * 0.1f}, {w * 0.5f, h * 0.2f, len * 0.2f});
  boxZone(engine, root, "Brain", "Brain", {0, h * 0.9f, len * 0.55f}, Vec3(w * 0.2f));
}

// Views of animals, drawn over the hunter's own cameras. The view of an animal just killed is
// drawn above everything else, the bullet camera included, so a placed-dead animal's view that
// comes at the same moment (it shows once the quota is complete) cannot cover it.
constexpr int kSceneryViewDepth = 4;
constexpr int kKillViewDepth = 6;

// A camera beside the animal looking at it, off until the view is shown.
GameObject& addViewCamera(Engine& engine, GameObject& root, const AnimalLook& look, int depth) {
  GameObject& view = engine.createObject("AnimalCamera", &root);
  const Vec3 at(look.length * 1.6f, look.height * 1.2f, look.length * 0.8f);
  view.transform().setLocalPosition(at);
  view.transform().setLocalRotation(lookRotation(Vec3(0, look.height * 0.5f, 0) - at));
  auto& cam = view.addComponent<Camera>();
  cam.fieldOfView = 40;
  cam.depth = static_cast<float>(depth);
  view.setActive(false);
  return view;
}

GameObject& makeTarget(Engine& engine, const AnimalLook& look, bool attacker) {
  GameObject& root = engine.createTemplate(look.name);
  root.setTag("Enemy");
  addBody(root, look);
  addAgent(root, look);
  addAnimalStates(root.addComponent<Animator>());
  addLook(root, look, true);
  addOuterZones(engine, root, look);
  addInnerZones(engine, root, look);
  GameObject& view = addViewCamera(engine, root, look, kKillViewDepth);
  auto& patrol = root.addComponent<Patrol>();
  patrol.Male = look.male;
  patrol.Attacker = attacker;
  patrol.camera = view;
  return root;
}

}  // namespace

GameObject& makeDeerTemplate(Engine& engine, const AnimalLook& look) { return makeTarget(engine, look, false); }

GameObject& makeAttackerTemplate(Engine& engine, const AnimalLook& look) { return makeTarget(engine, look, true); }

GameObject& makeProtectedTemplate(Engine& engine, const AnimalLook& look) {
  GameObject& root = engine.createTemplate(look.name);
  root.setTag("Opponent");
  addBody(root, look);
  addAgent(root, look);
  addAnimalStates(root.addComponent<Animator>());
  addLook(root, look, true);
  addOuterZones(engine, root, look);
  GameObject& view = addViewCamera(engine, root, look, kKillViewDepth);
  auto& p = root.addComponent<Patrol1>();
  p.Male = look.male;
  p.Runner = true;
  p.camera = view;
  return root;
}

GameObject& makeGrazerTemplate(Engine& engine, const AnimalLook& look) {
  GameObject& root = engine.createTemplate(look.name);
  auto& body = root.addComponent<Rigidbody>();
  body.setIsKinematic(true);
  body.setUseGravity(false);
  auto& box = root.addComponent<BoxCollider>();
  box.setSize({look.width, look.height, look.length});
  box.setCenter({0, look.height * 0.5f, 0});
  auto& anim = root.addComponent<LegacyAnimation>();
  anim.addClip({"idle", 2.0f, WrapMode::Loop});
  anim.addClip({"eat", 2.0f, WrapMode::Loop});
  anim.addClip({"run", 0.8f, WrapMode::Loop});
  anim.addClip({"death", 1.5f, WrapMode::ClampForever});
  anim.defaultClip = "idle";
  auto& r = root.addComponent<Renderer>(look.meshKind);
  r.localBounds = {{0, look.height * 0.5f, 0}, {look.width * 0.5f, look.height * 0.5f, look.length * 0.5f}};
  r.tint = look.tint;
  auto& h = root.addComponent<DeerDeathAndAnimHandler>();
  h.Idle = "idle";
  h.Eat = "eat";
  h.Run = "run";
  h.DeathAnim = "death";
  h.IsUsingRandomAnims = true;
  return root;
}

GameObject& makePlacedDeadTemplate(Engine& engine, const AnimalLook& look) {
  GameObject& root = engine.createTemplate(look.name);
  addAnimalStates(root.addComponent<Animator>());
  auto& r = root.addComponent<Renderer>(look.meshKind);
  r.localBounds = {{0, look.width * 0.5f, 0}, {look.height * 0.5f, look.width * 0.5f, look.length * 0.5f}};
  r.tint = look.tint;
  // Lying on its side: the body box is low and wide.
  GameObject& body = engine.createObject("Body", &root);
  auto& box = body.addComponent<BoxCollider>();
  box.setSize({look.height, look.width, look.length});
  box.setCenter({0, look.width * 0.5f, 0});
  engine.createObject("Shadow", &root).addComponent<Renderer>("plane").tint = {0, 0, 0, 0.35f};
  addViewCamera(engine, root, look, kSceneryViewDepth);  // child 2, the view DieIDle shows
  auto& d = root.addComponent<DieIDle>();
  d.Dead = true;
  d.Anim = root.getComponent<Animator>();
  return root;
}

GameObject& makeWalkerTemplate(Engine& engine, const AnimalLook& look, int waypointSlots) {
  GameObject& root = engine.createTemplate(look.name);
  root.setTag("Target");
  root.setLayer(layers::kPossibleTarget);
  auto& body = root.addComponent<Rigidbody>();
  body.setIsKinematic(true);
  body.setUseGravity(false);
  auto& box = root.addComponent<BoxCollider>();
  box.setSize({look.width, look.height, look.length});
  box.setCenter({0, look.height * 0.5f, 0});
  addAgent(root, look);
  addAnimalStates(root.addComponent<Animator>());
  root.addComponent<OutlinesHADER>();
  root.addComponent<RadarMarker>();
  GameObject& mesh = engine.createObject("Mesh", &root);
  auto& r = mesh.addComponent<Renderer>(look.meshKind);
  r.localBounds = {{0, look.height * 0.5f, 0}, {look.width * 0.5f, look.height * 0.5f, look.length * 0.5f}};
  r.tint = look.tint;
  GameObject& rag = engine.createObject("Ragdoll", &root);
  auto& rr = rag.addComponent<Renderer>(look.meshKind);
  rr.localBounds = {{0, look.width * 0.5f, 0}, {look.height * 0.5f, look.width * 0.5f, look.length * 0.5f}};
  rr.tint = look.tint;
  rag.setActive(false);
  GameObject& view = addViewCamera(engine, root, look, kKillViewDepth);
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
