/*
 * Runs a waypoint walker whose update() works in a fixed order: waypoint advance, then death, then
 * flight. DeerDeath() takes the hit, settles the shot flags and turns colliders off; the Dead flag
 * then makes update() stop the agent and schedule ragdoll() and Cameraa(). Cameraa() disables the
 * behaviour, which ends the per-frame work.
 */
#include "animals/MoveBetweenPoints.h"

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
constexpr float kWaypointReached = 0.5f;
constexpr float kFlightSpeed = 4;
constexpr double kRagdollDelay = 0.3, kViewDelay = 1.8;
}  // namespace

MoveBetweenPoints::MoveBetweenPoints() {
  HUNTER_OPERATION(MoveBetweenPoints, Cameraa);
  HUNTER_OPERATION(MoveBetweenPoints, ragdoll);
}

void MoveBetweenPoints::onFirstRun() {
  if (NavMeshAgent* a = getComponent<NavMeshAgent>()) agent = a;
  if (Animator* a = getComponent<Animator>()) Anim = a;
  setBraking(agent.get(), false);
  GotoNextPoint();
}

void MoveBetweenPoints::goTo(const ObjectRef& target) {
  Vec3 p;
  // Without a position no request is made, and the agent keeps its earlier destination.
  if (animal::positionOf(target, p)) request_.go(agent.get(), p);
}

void MoveBetweenPoints::GotoNextPoint() { animal::gotoNextPoint(points, destPoint, agent.get(), request_); }

void MoveBetweenPoints::update() {
  GameManager& g = GameManager::Instance();
  NavMeshAgent* a = agent.get();
  Animator* anim = Anim.get();

  // 1. Waypoint advance; it goes on while the walker flees or lies dead.
  if (a && !a->pathPending() && a->remainingDistance() < kWaypointReached) GotoNextPoint();

  // 2. Death: the ragdoll and the view follow once, on their delays.
  if (Dead) {
    setBraking(a, true);
    fire(anim, "Dead");
    setSpeed(a, 0);
    if (!compareTag("Dead")) gameObject().setTag("Dead");
    if (!deathScheduled_) {
      deathScheduled_ = true;
      invoke("ragdoll", kRagdollDelay);
      invoke("Cameraa", kViewDelay);
    }
  }

  // 3. Flight.
  if (g.IsFired && !Dead && !g.GAMESTOPED && Runner) {
    setBraking(a, false);
    fire(anim, "Run");
    setSpeed(a, kFlightSpeed);
    // Comes after the advance in step 1, so in a frame that asks for both, the escape point is the
    // later request. Without one the walker keeps to its loop at speed 4.
    if (EscapePoint) goTo(EscapePoint);
  }
}

void MoveBetweenPoints::DeerDeath(const RaycastHit& hit) {
  GameManager& g = GameManager::Instance();
  // The shot flags are static and shared by all animals, so each is lowered once used; left up, it
  // would be read again at the next kill.
  if (PlayerShooting::HeadSHOT) {
    g.isOpponentDie = true;
    PlayerShooting::HeadSHOT = false;
  }
  if (PlayerShooting::bodyShot) {
    g.isOpponentDie = true;
    PlayerShooting::bodyShot = false;
  }
  // The hit collider may be another one than the walker's own box, so both are turned off.
  if (hit.collider) hit.collider->setEnabled(false);
  if (BoxCollider* box = getComponent<BoxCollider>())
    if (box->enabled()) box->setEnabled(false);
  animal::makeKinematic(gameObject());
}

void MoveBetweenPoints::Cameraa() {
  logInfo("going to active Cam ");
  if (GameObject* c = cam.get()) c->setActive(true);
  setEnabled(false);
}

void MoveBetweenPoints::ragdoll() {
  // Without Onwheels the animated body stays; with it the mesh is hidden and the ragdoll takes its
  // place.
  if (!Onwheels) return;
  if (GameObject* m = Mesh.get()) m->setActive(false);
  if (GameObject* r = Ragdoll.get()) {
    r->setActive(true);
    // Detached so the ragdoll stays in the scene on its own.
    r->transform().setParent(nullptr, true);
  }
}

}  // namespace hunter
