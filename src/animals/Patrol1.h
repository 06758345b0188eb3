#pragma once
// A protected animal: patrols on the same cycle as a target animal, flees or cowers after the
// first shot and can run scripted runs. Killing it fails the mission.
#include <vector>

#include "animals/AgentDrive.h"
#include "animals/KillContract.h"
#include "platform/animation.h"
#include "platform/behaviour.h"
#include "platform/navigation.h"

namespace hunter {

class Patrol1 : public BehaviourOf<Patrol1> {
 public:
  std::vector<ObjectRef> points;
  int32_t destPoint = 0;
  ObjectRef EscapePoint;
  ObjectRef Destination;
  bool Runner = false;
  bool Coward = false;
  bool idle = false;
  bool RunnerFormStart = false;
  bool runToDest = false;
  bool Male = true;
  ObjectRef camera;

  // State kept by code.
  bool Dead = false;
  bool isOnRun = false;
  float MoveTime = 0;
  Ref<NavMeshAgent> agent;
  Ref<Animator> Anim;

  Patrol1();

  void onFirstRun() override;
  void update() override;
  void onTriggerEnter(Collider& other) override;

  void GotoNextPoint();
  // The death operation; the rifle sets Dead right after and calls Cameraa 1.8 s later.
  virtual void DeerDeath(const RaycastHit& hit);
  void Cameraa();

 private:
  void goTo(const ObjectRef& target);
  void patrolCycle(float dt);

  animal::DestinationRequest request_;
};

}  // namespace hunter
