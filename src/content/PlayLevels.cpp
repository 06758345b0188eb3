// The level content of the play scene: each campaign level's animals with their patrol loops,
// escape points and "GameOver" volumes, each wanted target with its route, and the previews.
#include "animals/Patrol.h"
#include "animals/Patrol1.h"
#include "content/AnimalTemplates.h"
#include "content/PlaySceneParts.h"
#include "mission/LevelPreVIew.h"
#include "mission/LevelPreviewM2.h"
#include "mission/LevelsOnOffMAnager.h"
#include "mission/WantedLevelController.h"
#include "mission/navemeshmanager.h"
#include "platform/layers.h"
#include "platform/physics.h"
#include "state/GameManager.h"

namespace hunter::play_scene {
namespace {

GameObject& marker(Build& s, const std::string& name, GameObject& parent, Vec2 xz) {
  GameObject& m = s.e.createObject(name, &parent);
  m.transform().setPosition(s.onGround(xz));
  return m;
}

// Waypoints on a loop around the animal's start.
std::vector<ObjectRef> patrolLoop(Build& s, GameObject& parent, Vec2 centre, float radius, int seed) {
  std::vector<ObjectRef> points;
  if (radius <= 0) return points;
  for (int i = 0; i < 4; ++i) {
    float a = glm::radians(90.0f * i + 25.0f * (seed % 4));
    points.push_back(&marker(s, "Waypoint " + std::to_string(i), parent, centre + Vec2(std::cos(a), std::sin(a)) * radius));
  }
  return points;
}

// The escape point and, three quarters of the way there, the "GameOver" volume that counts as
// the escape.
ObjectRef escapeFor(Build& s, GameObject& parent, Vec2 from, Vec2 to) {
  GameObject& escape = marker(s, "Escape point", parent, to);
  Vec2 gate = from + (to - from) * 0.75f;
  GameObject& volume = marker(s, "GameOver", parent, gate);
  volume.setTag("GameOver");
  volume.setLayer(layers::kIgnoreRaycast);
  volume.transform().setPosition(volume.transform().position() + Vec3(0, 2, 0));
  auto& box = volume.addComponent<BoxCollider>();
  box.setSize({16, 8, 16});
  box.setIsTrigger(true);
  return &escape;
}

// `look` is the animal's own (spawnLook), `seed` picks its facing and loop.
void placeAnimal(Build& s, GameObject& parent, int stand, const AnimalData& a, int seed, const AnimalLook& look) {
  Engine& e = s.e;
  const GameContent& c = s.data.content;
  Vec2 at = c.worldXZ(stand, a.at);
  GameObject* tmpl = nullptr;
  switch (a.kind) {
    case AnimalKind::Target:
      tmpl = a.role == AnimalRole::Attacker ? &makeAttackerTemplate(e, look) : &makeDeerTemplate(e, look);
      break;
    case AnimalKind::Protected: tmpl = &makeProtectedTemplate(e, look); break;
    case AnimalKind::Grazer: tmpl = &makeGrazerTemplate(e, look); break;
    case AnimalKind::Dead: tmpl = &makePlacedDeadTemplate(e, look); break;
  }
  // Face across the stand's view so the hunter sees a flank.
  const StandData& st = c.stands[static_cast<size_t>(stand)];
  Quat facing = eulerToQuat({0, st.facing + 90.0f + 40.0f * (seed % 3), 0});
  GameObject& animal = e.instantiate(*tmpl, s.onGround(at), facing, &parent);
  e.destroy(*tmpl);
  auto points = patrolLoop(s, parent, at, a.patrol, seed);
  ObjectRef escape;
  if (a.hasEscape) escape = escapeFor(s, parent, at, c.worldXZ(stand, a.escape));
  // An attacker that has caught the hunter runs off; without a way of its own, back to its start.
  if (!a.hasEscape && a.role == AnimalRole::Attacker) escape = &marker(s, "Escape point", parent, at);
  if (auto* p = animal.getComponent<Patrol>()) {
    p->points = points;
    p->EscapePoint = escape;
    p->Runner = a.role == AnimalRole::Runner;
    p->Coward = a.role == AnimalRole::Coward;
    p->Attacker = a.role == AnimalRole::Attacker;
    p->idle = a.role == AnimalRole::Idle || (points.empty() && a.role != AnimalRole::Attacker);
    p->Male = a.male;
  }
  if (auto* p = animal.getComponent<Patrol1>()) {
    p->points = points;
    p->EscapePoint = escape.get() ? escape : ObjectRef(&marker(s, "Escape point", parent, at + Vec2(40, 40)));
    p->Runner = a.role == AnimalRole::Runner;
    p->Coward = a.role == AnimalRole::Coward;
    p->idle = points.empty();
    p->Male = a.male;
  }
}

// The surroundings a preview shows before a level's own animals appear: a few grazers further out.
GameObject& previewSurroundings(Build& s, GameObject& parent, int stand, int seed) {
  GameObject& env = s.e.createObject("Preview surroundings", &parent);
  env.setActive(false);
  const std::vector<AnimalData> grazers = previewGrazers(seed);
  for (size_t i = 0; i < grazers.size(); ++i) {
    const int k = static_cast<int>(i);
    placeAnimal(s, env, stand, grazers[i], seed + k, spawnLook(grazers[i], seed, k));
  }
  return env;
}

}  // namespace

// Level 1 opens on its surroundings for a few seconds; levels 5 to 9 on a ten-second preview
// with a countdown of their own. Both live on the level manager, so they start with the hunt.
void buildPreviews(Build& s, GameObject& levelManager, LevelsOnOffMAnager& dressing) {
  auto& first = levelManager.addComponent<LevelPreVIew>();
  first.Totalime = 4;
  first.levelPreviewEnv.push_back(&previewSurroundings(s, levelManager, s.data.nearestMission(1).stand, *previewSeedOf(1)));
  if (GameObject* level1 = dressing.Levels[1].get())
    for (GameObject* child : level1->children())
      if (child->getComponent<Patrol>() || child->getComponent<Patrol1>()) first.OtherObjects.push_back(child);

  const int mission = GameManager::Instance().CurrentLevelNumber;
  if (GameManager::Instance().Wanted || mission < 5 || mission > 9) return;
  auto& preview = levelManager.addComponent<LevelPreviewM2>();
  preview.Totalime = s.data.nearestMission(mission).table->timeLimit;
  for (int level = 5; level <= 9; ++level) {
    preview.LevelGame.push_back(dressing.Levels[static_cast<size_t>(level)]);
    preview.levelPreviewEnv.push_back(
        &previewSurroundings(s, levelManager, s.data.nearestMission(level).stand, *previewSeedOf(level)));
  }
}

void buildLevels(Build& s, GameObject& levelManager, LevelsOnOffMAnager& dressing, WantedLevelController& wanted) {
  Engine& e = s.e;
  // Entry 0 stands for wanted mode in the campaign table; it holds nothing.
  GameObject& none = e.createObject("Level 0", &levelManager);
  none.setActive(false);
  dressing.Levels.push_back(&none);
  for (const LevelContent& l : s.data.content.levels) {
    GameObject& level = e.createObject("Level " + std::to_string(l.index), &levelManager);
    level.setActive(false);
    for (size_t k = 0; k < l.animals.size(); ++k)
      placeAnimal(s, level, l.stand, l.animals[k], l.index * 7 + static_cast<int>(k), spawnLook(l.animals[k], l.index, static_cast<int>(k)));
    dressing.Levels.push_back(&level);
  }
  for (const WantedTarget& w : s.data.content.wanted) {
    GameObject& level = e.createObject("Wanted " + std::to_string(w.index), &levelManager);
    level.setActive(false);
    dressing.LevelsWanted.push_back(&level);
    AnimalLook look = wantedLook(w);
    GameObject& tmpl = makeDeerTemplate(e, look);
    Vec2 start = s.data.content.worldXZ(w.stand, w.start);
    GameObject& target = e.instantiate(tmpl, s.onGround(start), identityRotation(), &level);
    e.destroy(tmpl);
    target.setName(w.name);
    target.setActive(false);  // switched on by the wanted controller
    auto& walker = target.addComponent<navemeshmanager>();
    for (size_t k = 0; k < w.route.size(); ++k)
      walker.WayPonints.push_back(&marker(s, "Route " + std::to_string(k), level, s.data.content.worldXZ(w.stand, w.route[k])));
    if (auto* p = target.getComponent<Patrol>()) {
      p->Runner = true;
      p->EscapePoint = escapeFor(s, level, start, s.data.content.worldXZ(w.stand, w.escape));
    }
    wanted.TargetObject.push_back(&target);
  }
}

}  // namespace hunter::play_scene
