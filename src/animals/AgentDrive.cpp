/*
 * Steers animals in small steps meant to be repeated every frame. The caller keeps the state (a
 * DestinationRequest, a waypoint index or a cycle clock) and passes it in; gotoNextPoint and
 * scriptedRun send their targets through DestinationRequest::go, which drops repeats, while speeds
 * and animator triggers are simply set again.
 */
#include "animals/AgentDrive.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render_data.h"

namespace hunter::animal {

void DestinationRequest::go(NavMeshAgent* agent, const Vec3& target) {
  if (!agent || !agent->isActiveAndEnabled()) return;
  NavigationWorld* world = agent->engine().findService<NavigationWorld>();
  if (!world || !world->isBuilt()) return;
  if (asked_ && target == target_) {
    if (!accepted_) return;
    // Still ours: the agent holds (or is planning) the point we handed it.
    if ((agent->pathPending() || agent->hasPath()) && agent->destination() == onMesh_) return;
  }
  asked_ = true;
  target_ = target;
  accepted_ = agent->setDestination(target);
  // onMesh_ keeps the point the agent reports back, which need not equal target; the repeat check
  // above compares against it.
  if (accepted_)
    onMesh_ = agent->destination();
  else if (!agent->isOnNavMesh())
    asked_ = false;  // the agent itself is off the mesh, not the target: ask again next time
}

void makeKinematic(GameObject& object) {
  if (Rigidbody* body = object.getComponent<Rigidbody>())
    if (!body->isKinematic()) body->setIsKinematic(true);
}

void hideMarkers(GameObject& object) {
  if (OffscreenIndicator* indicator = object.getComponent<OffscreenIndicator>())
    if (indicator->enabled()) indicator->setEnabled(false);
  if (RadarMarker* marker = object.getComponent<RadarMarker>())
    if (marker->enabled()) marker->setEnabled(false);
}

void gotoNextPoint(const std::vector<ObjectRef>& points, int32_t& destPoint, NavMeshAgent* agent,
                   DestinationRequest& request) {
  if (points.empty()) return;
  const int32_t count = static_cast<int32_t>(points.size());
  // With four points, -1 becomes 3 and 9 becomes 1. Adding count is needed because % keeps the
  // sign of a negative index.
  if (destPoint < 0 || destPoint >= count) destPoint = ((destPoint % count) + count) % count;
  Vec3 p;
  if (positionOf(points[static_cast<size_t>(destPoint)], p)) request.go(agent, p);
  // Moves on even when the waypoint is gone, so a missing one is skipped at the next call.
  destPoint = (destPoint + 1) % count;
}

void patrolCycle(float& moveTime, float dt, NavMeshAgent* a, Animator* anim) {
  constexpr float kWalkUntil = 10, kStandUntil = 15, kRunUntil = 17, kCycleLength = 21;
  constexpr float kWalkSpeed = 2, kRunSpeed = 3;
  moveTime += dt;
  if (moveTime <= kWalkUntil) {
    fire(anim, "Walk");
    setSpeed(a, kWalkSpeed);
  }
  if (moveTime >= kWalkUntil && moveTime <= kStandUntil) {
    setBraking(a, true);
    fire(anim, "Idle");
    setSpeed(a, 0);
  }
  if (moveTime >= kStandUntil && moveTime <= kRunUntil) {
    setBraking(a, false);
    fire(anim, "Run");
    setSpeed(a, kRunSpeed);
  }
  // Between 17 and 21 s no branch applies, so the run goes on. The clock restarts at 0 and drops
  // any overshoot.
  if (moveTime >= kCycleLength) {
    fire(anim, "Walk");
    setSpeed(a, kWalkSpeed);
    moveTime = 0;
  }
}

void scriptedRun(NavMeshAgent* a, Animator* anim, DestinationRequest& request, const ObjectRef& target, float speed) {
  setBraking(a, false);
  fire(anim, "Run");
  Vec3 p;
  if (positionOf(target, p)) request.go(a, p);
  setSpeed(a, speed);
}

// Zero does not count as arrived: 0.6 m left gives true, while 0 and 1 give false.
bool arrived(const NavMeshAgent* a) {
  if (!a) return false;
  float left = a->remainingDistance();
  return left > 0 && left < 1 && std::isfinite(left);
}

}  // namespace hunter::animal
