#include "animals/Patrol1.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "shooting/PlayerShooting.h"
#include "state/GameManager.h"

namespace hunter {

using animal::fire;
using animal::setBraking;
using animal::setSpeed;

namespace {
constexpr float kScriptedRunSpeed = 2;
// A protected animal flees twice as fast as a target animal.
constexpr float kFlightSpeed = 4;
constexpr float kWaypointReached = 0.5f;
}  // namespace

Patrol1::Patrol1() { HUNTER_OPERATION(Patrol1, Cameraa); }

void Patrol1::onFirstRun() {
  GameManager::Instance().IsFired = false;
  if (Animator* a = getComponent<Animator>()) Anim = a;
  if (NavMeshAgent* a = getComponent<NavMeshAgent>()) agent = a;
  setBraking(agent.get(), false);
  fire(Anim.get(), "Walk");
  GotoNextPoint();
}

void Patrol1::goTo(const ObjectRef& target) {
  Vec3 p;
  if (animal::positionOf(target, p)) request_.go(agent.get(), p);
}

void Patrol1::GotoNextPoint() { animal::gotoNextPoint(points, destPoint, agent.get(), request_); }

void Patrol1::update() {
  GameManager& g = GameManager::Instance();
  NavMeshAgent* a = agent.get();
  Animator* anim = Anim.get();

  // 1. Idle hold (also on a corpse: a dead idle animal gets "Idle" before "Dead" every frame).
  if (idle && !RunnerFormStart && !runToDest) {
    setSpeed(a, 0);
    setBraking(a, false);
    fire(anim, "Idle");
  }

  // 2. Waypoint advance.
  if (a && a->remainingDistance() < kWaypointReached && !Dead && !isOnRun && !g.GAMESTOPED && !idle &&
      !RunnerFormStart && !runToDest)
    GotoNextPoint();

  // 3. Patrol cycle, until the first shot.
  if (!Dead && !g.IsFired && !g.GAMESTOPED && !RunnerFormStart && !idle && !runToDest)
    patrolCycle(engine().time().deltaTime());

  // 4. Alarm.
  if (g.IsFired && !Dead && !RunnerFormStart && !runToDest) {
    if (Runner) {
      isOnRun = true;
      setBraking(a, false);
      fire(anim, "Run");
      goTo(EscapePoint);
      setSpeed(a, kFlightSpeed);
    }
    if (Coward) {
      setSpeed(a, 0);
      setBraking(a, false);
      fire(anim, "Fear");
    }
  }

  // 5. Run animation hold.
  if (isOnRun && !g.GAMESTOPED && !g.IsFired && !RunnerFormStart && !runToDest) fire(anim, "Run");

  // 6. Death: neither resets triggers nor clears roles.
  if (Dead) {
    GameObject& self = gameObject();
    setBraking(a, true);
    fire(anim, "Dead");
    setSpeed(a, 0);
    if (self.tag() != "Dead") self.setTag("Dead");
    animal::makeKinematic(self);
    animal::hideMarkers(self);
  }

  // 7. Run from the start.
  if (RunnerFormStart && !Dead && !runToDest) {
    isOnRun = true;
    animal::scriptedRun(a, anim, request_, EscapePoint, kScriptedRunSpeed);
  }

  // 8. Run to destination, then stand.
  if (runToDest && !Dead && !RunnerFormStart) {
    isOnRun = true;
    animal::scriptedRun(a, anim, request_, Destination, kScriptedRunSpeed);
    if (animal::arrived(a)) {
      runToDest = false;
      isOnRun = false;
      idle = true;
    }
  }
}

void Patrol1::patrolCycle(float dt) { animal::patrolCycle(MoveTime, dt, agent.get(), Anim.get()); }

void Patrol1::DeerDeath(const RaycastHit& hit) {
  logInfo("InPlayer Death");
  GameManager& g = GameManager::Instance();
  if (PlayerShooting::HeadSHOT) {
    g.isOpponentDie = true;
    PlayerShooting::HeadSHOT = false;
  }
  if (PlayerShooting::bodyShot) {
    g.isOpponentDie = true;
    PlayerShooting::bodyShot = false;
  }
  // Only the zone that was hit goes off; the others can still be shot.
  if (hit.collider) hit.collider->setEnabled(false);
  if (BoxCollider* box = getComponent<BoxCollider>())
    if (box->enabled()) box->setEnabled(false);
  animal::makeKinematic(gameObject());
}

void Patrol1::Cameraa() {
  if (GameObject* c = camera.get()) c->setActive(true);
  setEnabled(false);
}

void Patrol1::onTriggerEnter(Collider& other) {
  // A protected animal reaching a "GameOver" volume has no effect on the mission.
  if (other.gameObject().compareTag("GameOver")) logInfo("Trigred : " + other.gameObject().name());
}

}  // namespace hunter
