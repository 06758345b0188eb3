#pragma once
// The benchmark valley the physics and rifle benchmarks share: 200 animals, each a kinematic body
// with five zone colliders on "PossibleTarget" (capsule body, sphere head, boxes for heart, lungs
// and brain) and a proximity trigger on the layer rays ignore (so rays reach the zones inside it,
// as in the game's animal templates), over a 256 m height-mapped terrain. Four animals stand side
// on across one line of sight for the all-hits shot ray.
#include <random>
#include <vector>

#include "platform/engine.h"
#include "platform/layers.h"
#include "state/GameLayers.h"
#include "platform/physics.h"
#include "platform/terrain.h"

namespace hunter::bench {

constexpr int kAnimals = 200;

inline GameObject& makeZonedAnimal(Engine& engine, const Vec3& at, float yaw) {
  GameObject& root = engine.createObject("deer");
  root.transform().setPositionAndRotation(at, eulerToQuat(Vec3(0, yaw, 0)));
  root.setLayer(gameLayers::kPossibleTarget);
  root.addComponent<Rigidbody>().setIsKinematic(true);
  GameObject& sense = engine.createObject("sense", &root);
  sense.setLayer(layers::kIgnoreRaycast);
  auto& trigger = sense.addComponent<SphereCollider>();
  trigger.setRadius(1.4f);
  trigger.setCenter(Vec3(0, 1.0f, 0));
  trigger.setIsTrigger(true);
  auto zone = [&](const char* tag, const Vec3& local) -> GameObject& {
    GameObject& o = engine.createObject(tag, &root);
    o.setTag(tag);
    o.setLayer(gameLayers::kPossibleTarget);
    o.transform().setLocalPosition(local);
    return o;
  };
  auto& body = zone("Target", Vec3(0, 1.0f, 0)).addComponent<CapsuleCollider>();
  body.setRadius(0.4f);
  body.setHeight(1.8f);
  body.setDirection(2);
  zone("Head", Vec3(0, 1.5f, 1.0f)).addComponent<SphereCollider>().setRadius(0.25f);
  zone("Heart", Vec3(0, 0.95f, 0.5f)).addComponent<BoxCollider>().setSize(Vec3(0.2f));
  zone("Lungs", Vec3(0, 1.1f, 0.3f)).addComponent<BoxCollider>().setSize(Vec3(0.4f, 0.3f, 0.3f));
  zone("Brain", Vec3(0, 1.55f, 1.05f)).addComponent<BoxCollider>().setSize(Vec3(0.1f));
  return root;
}

struct AnimalValley {
  TerrainData terrain = makeHillTerrain(257, 256, 20);
  std::vector<GameObject*> animals;
  Vec3 shotFrom{0}, shotTo{0};
  Vec3 stand{0};            // a hunter's eye in the middle of the valley
  std::vector<Vec3> aimAt;  // body centres of some animals, seen from the stand

  explicit AnimalValley(Engine& engine) {
    GameObject& ground = engine.createObject("Terrain");
    ground.setLayer(gameLayers::kTerrain);
    ground.addComponent<TerrainCollider>().setTerrainData(terrain);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> place(16.0f, 240.0f), turn(0.0f, 360.0f);
    for (int i = 0; i < kAnimals; ++i) {
      const float x = place(rng), z = place(rng);
      animals.push_back(&makeZonedAnimal(engine, Vec3(x, terrain.heightAt(x, z), z), turn(rng)));
    }
    shotFrom = Vec3(40, terrain.heightAt(40, 128) + 1.0f, 128);
    shotTo = Vec3(200, terrain.heightAt(200, 128) + 1.0f, 128);
    for (int k = 0; k < 4; ++k) {
      const Vec3 bodyCenter = shotFrom + (shotTo - shotFrom) * (0.2f + 0.2f * k);
      animals[static_cast<size_t>(k)]->transform().setPositionAndRotation(bodyCenter - Vec3(0, 1.0f, 0),
                                                                          eulerToQuat(Vec3(0, 90, 0)));
    }
    stand = Vec3(128, terrain.heightAt(128, 128) + 6.0f, 128);
    for (size_t i = 10; i < 74; ++i) aimAt.push_back(animals[i]->transform().transformPoint(Vec3(0, 1.0f, 0)));
  }
};

}  // namespace hunter::bench
