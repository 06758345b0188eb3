#pragma once
// A protected animal (or other walker) that walks a waypoint loop, flees after the first shot
// and can fall as a ragdoll. Killing it fails the mission.
#include <vector>

#include "animals/AgentDrive.h"
#include "animals/KillContract.h"
#include "platform/animation.h"
#include "platform/behaviour.h"
#include "platform/navigation.h"

namespace hunter {

class MoveBetweenPoints : public BehaviourOf<MoveBetweenPoints> {
 public:
  // The navigator spawner fills these on a spawned walker before its first run.
  std::vector<ObjectRef> points;
  int32_t destPoint = 0;
  bool Runner = false;
  ObjectRef EscapePoint;  // may be empty: the walker then only speeds up when it flees
  ObjectRef cam;
  bool Onwheels = false;
  ObjectRef Mesh;
  ObjectRef Ragdoll;
  bool male = false;
  bool Dead = false;
  Ref<NavMeshAgent> agent;
  Ref<Animator> Anim;

  MoveBetweenPoints();

  void onFirstRun() override;
  void update() override;

  void GotoNextPoint();
  // The death operation; the rifle sets Dead right after.
  virtual void DeerDeath(const RaycastHit& hit);
  void Cameraa();
  void ragdoll();

 private:
  void goTo(const ObjectRef& target);

  bool deathScheduled_ = false;
  animal::DestinationRequest request_;
};

}  // namespace hunter
