#pragma once
// Small helpers the animal behaviours share: driving a navigation agent and an animator that may
// be missing, and the corpse chores (kinematic body, markers off). Every helper skips quietly
// when the part it would touch is absent, because animals without an agent or an animator (test
// doubles, scenery) run the same rules.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/animation.h"
#include "platform/maths.h"
#include "platform/navigation.h"
#include "platform/object.h"
#include "platform/ref.h"

namespace hunter::animal {

inline void setSpeed(NavMeshAgent* agent, float speed) {
  if (agent) agent->speed = speed;
}
inline void setBraking(NavMeshAgent* agent, bool on) {
  if (agent) agent->autoBraking = on;
}
inline void fire(Animator* anim, std::string_view trigger) {
  if (anim) anim->setTrigger(trigger);
}
inline void unfire(Animator* anim, std::string_view trigger) {
  if (anim) anim->resetTrigger(trigger);
}

// The world position of a scene object given as a waypoint or target; false when it is gone.
inline bool positionOf(const ObjectRef& ref, Vec3& out) {
  GameObject* o = ref.get();
  if (!o) return false;
  out = o->transform().position();
  return true;
}

// The rules re-issue the same destination every frame. Asking the agent again for a point it is
// already heading to only throws its path away and plans the same one, so a repeat is dropped
// while the agent still holds the destination we gave it. A target that had no mesh near it is
// not asked for again until the target changes, so the agent's warning is written once.
class DestinationRequest {
 public:
  void go(NavMeshAgent* agent, const Vec3& target);

 private:
  bool asked_ = false;
  bool accepted_ = false;
  Vec3 target_{0};
  Vec3 onMesh_{0};
};

// Heads for waypoint `destPoint` and moves it on to the next one, cyclically. An index outside
// the list (scene data may hand any) is wrapped into it rather than read past. No waypoints: nothing.
void gotoNextPoint(const std::vector<ObjectRef>& points, int32_t& destPoint, NavMeshAgent* agent,
                   DestinationRequest& request);

// One frame of the walkers' 21-second patrol cycle: walk to 10 s, stand to 15 s, run to 17 s and
// keep running, back to walking at 21 s. The bounds overlap on purpose: at exactly 10 s standing
// wins, at exactly 15 s running wins. Only speed and animation change; waypoints decide where.
void patrolCycle(float& moveTime, float dt, NavMeshAgent* agent, Animator* anim);

// A scripted run (to the escape point from the start, or to a destination) for one frame:
// braking off, trigger "Run", the destination re-issued, the speed set.
void scriptedRun(NavMeshAgent* agent, Animator* anim, DestinationRequest& request, const ObjectRef& target,
                 float speed);
// True once an agent on a run to a destination has arrived (under 1 m left).
bool arrived(const NavMeshAgent* agent);

// Makes the rigid body of the object kinematic, if it has one.
void makeKinematic(GameObject& object);
// Disables the screen-edge indicator and switches the radar marker off.
void hideMarkers(GameObject& object);

}  // namespace hunter::animal
