#pragma once
// A target animal: patrols on its cycle, reacts to the first shot by fleeing, cowering or
// charging, escapes through "GameOver" volumes, and dies when the rifle takes a hit on it.
#include <vector>

#include "animals/AgentDrive.h"
#include "animals/KillContract.h"
#include "platform/animation.h"
#include "platform/behaviour.h"
#include "platform/navigation.h"

namespace hunter {

class Patrol : public BehaviourOf<Patrol> {
 public:
  // Raised when a target enters a "GameOver" volume; cleared by the mission controller's first
  // run and by extra bullets.
  static inline bool Escape = false;

  // Waypoints and places.
  std::vector<ObjectRef> points;
  int32_t destPoint = 0;
  ObjectRef EscapePoint;
  ObjectRef Destination;

  // Roles and switches.
  bool Runner = false;
  bool Coward = false;
  bool Attacker = false;
  bool idle = false;
  bool RunnerFormStart = false;
  bool runToDest = false;
  bool ReachedAnim = false;
  bool ReachedAnimDie = false;
  bool Male = true;

  // References.
  Ref<NavMeshAgent> agent;
  Ref<Animator> Anim;
  NavPath path;
  ObjectRef Player;
  ObjectRef camera;  // a view of this animal, made active by Cameraa
  ObjectRef Explosion;
  ObjectRef EffectOnOtherObj;

  // State kept by code.
  bool Dead = false;
  bool isOnRun = false;
  float MoveTime = 0;

  Patrol();

  void onFirstRun() override;
  void update() override;
  void onTriggerEnter(Collider& other) override;

  void GotoNextPoint();
  // The death operation; the rifle sets Dead right after.
  virtual void DeerDeath(const RaycastHit& hit);
  void SetAllCollidersStatus(bool active);
  // Shows the animal's own view object and stops this behaviour.
  void Cameraa();

  Sequence PlayerDeathSound();
  Sequence failedd();

  // True once this animal has caught the player; its attacker rule is skipped from then on.
  bool hasCaughtPlayer() const { return caughtPlayer_; }
  // True while the attacker rule drives it at the player: an attacker, alarmed by the first shot,
  // alive, on none of the scripted runs, and not yet at the player.
  bool charging() const;

 private:
  void goTo(const ObjectRef& target);
  void patrolCycle(float dt);
  void alarm();
  void charge(NavMeshAgent* a, Animator* anim);
  void dieFrame(NavMeshAgent* a, Animator* anim);

  bool caughtPlayer_ = false;
  animal::DestinationRequest request_;
};

}  // namespace hunter
