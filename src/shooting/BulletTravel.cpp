/*
 * Collision and trigger callbacks both end in strike, which judges the struck object by tag and
 * name. An animal slows time, is recorded in GameManager, bleeds and deactivates the bullet; a
 * finish or terrain object only halts it. Flight advances per frame on scaled time, while Distance
 * is measured per physics step from the position captured on the first run.
 */
#include "shooting/BulletTravel.h"

#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "shooting/ActionCamera.h"
#include "state/GameManager.h"

namespace hunter {
namespace {

bool contains(const std::string& text, std::string_view fragment) { return text.find(fragment) != std::string::npos; }

// The action camera of the scene, if there is one, ends its show.
void resetActionCamera(Engine& engine) {
  if (ActionCamera* cam = engine.findObjectOfType<ActionCamera>()) cam->ResetValue();
}

}  // namespace

void BulletTravel::onFirstRun() { Startingpoint = transform().position(); }

void BulletTravel::update() {
  const float dt = engine().time().deltaTime();
  transform().setPosition(transform().position() + transform().forward() * (BulletSpeed * dt));
  DestroyTime -= dt;
}

void BulletTravel::fixedUpdate() { Distance = glm::distance(Startingpoint, transform().position()); }

void BulletTravel::onCollisionEnter(const Collision& collision) {
  GameObject* other = collision.gameObject;
  // A collision may carry only its collider, whose owner then stands in; with neither there is
  // nothing to judge.
  if (!other && collision.collider) other = &collision.collider->gameObject();
  if (!other) return;
  // These stand in when the collision lists no contacts, matching what a trigger strike passes.
  Vec3 point = transform().position();
  Vec3 normal = -transform().forward();
  if (!collision.contacts.empty()) {
    point = collision.contacts.front().point;
    normal = collision.contacts.front().normal;
  }
  strike(*other, point, normal);
}

void BulletTravel::onTriggerEnter(Collider& other) {
  strike(other.gameObject(), transform().position(), -transform().forward());
}

void BulletTravel::strike(GameObject& other, const Vec3& point, const Vec3& normal) {
  // Copied: the struck object may be changed by what follows (an animal's death, a reset).
  const std::string tag = other.tag();
  const std::string name = other.name();
  Engine& eng = engine();

  // "Enemy" must match exactly, but "Opponent" may sit anywhere in the tag: "Opponent2" sets
  // isOpponentDie and leaves DeerDied alone.
  if (tag == "Enemy" || contains(tag, "Opponent")) {
    eng.time().setTimeScale(DestroyTimeScale);
    isLastPartActive = true;
    BulletSpeed = 0;
    GameManager& gm = GameManager::Instance();
    if (contains(tag, "Opponent"))
      gm.isOpponentDie = true;
    else
      gm.DeerDied += 1;
    gm.IsHitted = true;
    if (GameObject* blood = BloodPAaarticles.get()) {
      // A zero normal has no direction to rotate towards, so the blood then keeps the identity
      // rotation.
      const Vec3 up = normalizedOrZero(normal);
      const Quat rot = glm::length(up) > 0 ? glm::rotation(axis::up, up) : identityRotation();
      eng.instantiate(*blood, point, rot);
    }
    logInfo("Collided With enemy =" + tag);
    resetActionCamera(eng);
    // Deactivation does not end this call; the test below still runs for the same object.
    gameObject().setActive(false);
  }

  if (DestroyOnHit && (contains(tag, "Finish") || name == "Terrain")) {
    BulletSpeed = 0;
    resetActionCamera(eng);
  }
}

}  // namespace hunter
