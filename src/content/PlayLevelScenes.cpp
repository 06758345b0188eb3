// What a level adds to its animals: the scripted vehicles of its opening scene (traffic crossing
// the view, a courier bringing a briefcase to a waiting target, which then runs for it), switched
// on per level by a cut-scene manager, and the predators' bite, with the body on the player that
// the bite finds.
#include "animals/Patrol.h"
#include "content/FallOnDeath.h"
#include "content/GroundFollower.h"
#include "content/PlaySceneParts.h"
#include "mission/gameHandler.h"
#include "mission/LevelsOnOffMAnager.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "props/REMOVErOOT.h"
#include "props/RotateMe.h"
#include "props/collRex.h"
#include "props/cutsceneManager.h"
#include "props/destroyAfter.h"
#include "props/giveBriefcae.h"
#include "props/move.h"
#include "props/moveCar.h"
#include "props/rotaTion.h"
#include "props/startAfterTime.h"

namespace hunter::play_scene {
namespace {

constexpr float kVehicleWheelRadius = 0.5f;
// A predator bites when the hunter on the stand is within reach of its jaws: about where the
// charge counts as having caught the player.
constexpr float kBiteReach = 8.0f;
constexpr float kDeckHeight = 4.0f;  // the stand's platform, where the hunter's body is

std::shared_ptr<Material> paint(std::string name, Color colour) {
  auto m = std::make_shared<Material>();
  m->name = std::move(name);
  m->color = colour;
  return m;
}

GameObject& part(Engine& e, GameObject& parent, const char* name, const char* shape, std::shared_ptr<Material> m, Vec3 at,
                 Vec3 size) {
  GameObject& o = e.createObject(name, &parent);
  o.transform().setLocalPosition(at);
  o.addComponent<Renderer>(shape, std::move(m)).localBounds = Bounds{{0, 0, 0}, size * 0.5f};
  return o;
}

// A boxy lorry or van on four turning wheels, facing +z; inactive until its scene starts it.
GameObject& vehicleBody(Engine& e, GameObject& parent, const VehicleData& v, Vec3 at, float yaw) {
  const bool courier = v.kind == VehicleKind::Courier;
  GameObject& o = e.createObject(courier ? "Courier van" : "Lorry", &parent);
  o.setActive(false);
  o.transform().setPosition(at);
  o.transform().setEulerAngles({0, yaw, 0});
  o.addComponent<Rigidbody>().setIsKinematic(true);
  auto& box = o.addComponent<BoxCollider>();
  box.setSize({2.2f, 2.4f, 5.6f});
  box.setCenter({0, 1.5f, 0});
  const Color colour = courier ? Color{0.85f, 0.85f, 0.8f, 1} : Color{0.2f, 0.35f, 0.6f, 1};
  auto body = paint("vehicle paint", colour);
  auto dark = paint("vehicle trim", {0.1f, 0.1f, 0.1f, 1});
  part(e, o, "Cab", "box", body, {0, 1.6f, 2.0f}, {2.1f, 1.8f, 1.6f});
  part(e, o, "Box", "box", courier ? body : paint("load", {0.55f, 0.45f, 0.3f, 1}), {0, 1.75f, -0.8f}, {2.2f, 2.3f, 3.9f});
  part(e, o, "Windscreen", "box", paint("vehicle glass", {0.2f, 0.25f, 0.3f, 1}), {0, 2.0f, 2.81f}, {1.8f, 0.7f, 0.04f});
  for (float x : {-1.0f, 1.0f})
    for (float z : {-1.9f, 1.9f}) {
      GameObject& wheel = e.createObject("Wheel", &o);
      wheel.transform().setLocalPosition({x, kVehicleWheelRadius, z});
      part(e, wheel, "Tyre", "cylinder", dark, {0, 0, 0}, {kVehicleWheelRadius * 2, 0.35f, kVehicleWheelRadius * 2})
          .transform()
          .setLocalEulerAngles({0, 0, 90});
      // Rolling without slipping: degrees per second = speed / radius in radians.
      wheel.addComponent<RotateMe>().Speed = glm::degrees(v.speed / kVehicleWheelRadius);
    }
  if (v.stopsWithMission)
    o.addComponent<moveCar>().speed = v.speed;
  else
    o.addComponent<move>().speed = v.speed;
  o.addComponent<GroundFollower>();
  return o;
}

// The k-th target (Patrol) among the level's animals, in the order they were placed.
Patrol* targetAnimal(const GameObject& level, const std::vector<AnimalData>& animals, int index) {
  int wantedRank = 0;
  for (int k = 0; k < index; ++k) wantedRank += animals[static_cast<size_t>(k)].kind == AnimalKind::Target;
  int rank = 0;
  for (GameObject* child : level.children())
    if (Patrol* p = child->getComponent<Patrol>()) {
      if (rank == wantedRank) return p;
      ++rank;
    }
  return nullptr;
}

// The briefcase changes hands in a volume where the receiver waits; the volume is built on the
// receiver and left where it stands, so it does not run off with it.
void handOver(Build& s, Patrol& receiver, GameObject& van) {
  Engine& e = s.e;
  auto leather = paint("briefcase", {0.35f, 0.2f, 0.08f, 1});
  GameObject& carried = part(e, van, "Briefcase", "box", leather, {1.15f, 1.3f, 2.0f}, {0.12f, 0.35f, 0.5f});
  GameObject& delivered = part(e, receiver.gameObject(), "Briefcase", "box", leather, {0.3f, 0.7f, 0.6f}, {0.12f, 0.35f, 0.5f});
  delivered.setActive(false);
  GameObject& arrow = part(e, receiver.gameObject(), "Arrow", "cone", paint("marker", {1, 0.2f, 0.1f, 1}), {0, 3.2f, 0}, {0.6f, 0.9f, 0.6f});
  arrow.transform().setLocalEulerAngles({180, 0, 0});
  arrow.setActive(false);
  GameObject& effect = e.createObject("Hand-over dust", &receiver.gameObject());
  effect.transform().setLocalPosition({0, 0.3f, 0});
  effect.transform().setLocalEulerAngles({-90, 0, 0});
  auto& dust = effect.addComponent<ParticleBurst>();
  dust.color = Color{0.7f, 0.6f, 0.45f, 0.8f};
  dust.spread = 70;
  dust.gravity = 1.5f;
  effect.setActive(false);

  GameObject& volume = e.createObject("Hand-over", &receiver.gameObject());
  volume.setLayer(layers::kIgnoreRaycast);
  auto& box = volume.addComponent<BoxCollider>();
  box.setSize({10, 5, 10});
  box.setIsTrigger(true);
  volume.addComponent<REMOVErOOT>();
  auto& give = volume.addComponent<giveBriefcae>();
  give.Reciver = &receiver.gameObject();
  give.thisbriefcase = &carried;
  give.reciverBriefcase = &delivered;
  give.ReciverArrow = &arrow;
  give.ReciverEffect = &effect;
  van.setTag(std::string(giveBriefcae::kCourierTag));
  // A roof light turning on the courier's van, so the hunter can follow it across the valley.
  GameObject& beacon = part(e, van, "Beacon", "box", paint("beacon", {1, 0.6f, 0.1f, 1}), {0, 3.05f, 2.0f}, {0.5f, 0.2f, 0.2f});
  auto& spin = beacon.addComponent<rotaTion>();
  spin.RotaeAxis = {0, 1, 0};
  spin.Speed = 240;
}

GameObject* levelScene(Build& s, GameObject& level, const LevelContent& l) {
  if (l.vehicles.empty()) return nullptr;
  Engine& e = s.e;
  const GameContent& c = s.data.content;
  GameObject& scene = e.createObject("Level scene", &level);
  scene.setActive(false);
  auto& starter = scene.addComponent<startAfterTime>();
  starter.Time = l.vehicles.front().after;
  for (const VehicleData& v : l.vehicles) {
    const Vec3 from = s.onGround(c.worldXZ(l.stand, v.from));
    Patrol* receiver = v.kind == VehicleKind::Courier ? targetAnimal(level, l.animals, v.receiver) : nullptr;
    Vec3 to = receiver ? receiver->transform().position() : s.onGround(c.worldXZ(l.stand, v.to));
    Vec3 way = to - from;
    way.y = 0;
    const float length = glm::length(way);
    if (length < 1) continue;
    GameObject& van = vehicleBody(e, scene, v, from, glm::degrees(std::atan2(way.x, way.z)));
    // Traffic is gone once it reaches its end; a courier drives as far again past its receiver.
    van.addComponent<destroyAfter>().destroyTime = length / v.speed * (receiver ? 2.0f : 1.0f);
    if (receiver) handOver(s, *receiver, van);
    starter.effects.push_back(&van);
  }
  return &scene;
}

void predatorBite(Build& s, Patrol& predator) {
  // The jaws are a body of their own, so their wide volume reports only to the bite and never to
  // the animal's escape or arrival rules. The volume is a slab at the height of the stand's deck,
  // clear of the ground, so it costs no contact tests against the terrain while the animal roams.
  GameObject& jaws = s.e.createObject("Jaws", &predator.gameObject());
  jaws.setLayer(layers::kIgnoreRaycast);
  jaws.transform().setLocalPosition({0, kDeckHeight + 1, 0});
  jaws.addComponent<Rigidbody>().setIsKinematic(true);
  auto& reach = jaws.addComponent<BoxCollider>();
  reach.setSize({kBiteReach * 2, 2.4f, kBiteReach * 2});
  reach.setIsTrigger(true);
  jaws.addComponent<collRex>();
}

}  // namespace

void buildPlayerBody(Build& s) {
  // The hunter on the stand's deck: what a predator's jaws reach, and the death it plays.
  GameObject& player = *s.player;
  player.addComponent<Rigidbody>().setIsKinematic(true);
  auto& body = player.addComponent<CapsuleCollider>();
  body.setRadius(0.4f);
  body.setHeight(1.8f);
  body.setCenter({0, kDeckHeight + 0.9f, 0});
  Animator& anim = player.addComponent<Animator>();
  anim.addState("Alive");
  anim.addState("Dead");
  anim.addTransition(std::string(Animator::kAnyState), "Dead", "Die");
  auto& fall = player.addComponent<FallOnDeath>();
  fall.anim = &anim;
  fall.view = s.gh->PlayerCom2;
}

void buildLevelScenes(Build& s, GameObject& levelManager, LevelsOnOffMAnager& dressing) {
  auto& cutscenes = levelManager.addComponent<cutsceneManager>();
  for (size_t n = 0; n < dressing.Levels.size(); ++n) {
    GameObject* level = dressing.Levels[n].get();
    GameObject* scene = nullptr;
    if (level && n >= 1 && n <= s.data.content.levels.size()) {
      const LevelContent& l = s.data.content.levels[n - 1];
      scene = levelScene(s, *level, l);
      for (GameObject* child : level->children())
        if (Patrol* p = child->getComponent<Patrol>(); p && p->Attacker) predatorBite(s, *p);
    }
    cutscenes.CutsceneObj.push_back(scene);
  }
}

}  // namespace hunter::play_scene
