/*
 * Drives a target animal through an ordered list of rules in update(): idle or patrol, the alarm
 * after the first shot, death, then the scripted runs. RunnerFormStart and runToDest shut out the
 * other living rules, and Dead shuts out all of them and leaves dieFrame(). DeerDeath() settles
 * the shot counters and colliders, the Dead flag follows from outside, and Cameraa() at last
 * disables the behaviour. A charge or a "Reached" volume can instead fail the mission through
 * gameHandler.
 */
#include "animals/Patrol.h"

#include <cmath>

#include "animals/Patrol1.h"
#include "mission/gameHandler.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "scenes/SoundManager.h"
#include "shooting/PlayerShooting.h"
#include "state/GameManager.h"
#include "state/keys.h"

namespace hunter {

using animal::fire;
using animal::setBraking;
using animal::setSpeed;

namespace {
// Patrol cycle bounds in seconds, and the speeds of the rules.
constexpr float kFlightSpeed = 2, kChargeSpeed = 4, kApproachSpeed = 1;
constexpr float kWaypointReached = 0.5f;
constexpr float kRoarFar = 10, kCatchDistance = 8;
}  // namespace

Patrol::Patrol() {
  HUNTER_OPERATION(Patrol, Cameraa);
  HUNTER_SEQUENCE(Patrol, PlayerDeathSound);
  HUNTER_SEQUENCE(Patrol, failedd);
}

void Patrol::onFirstRun() {
  // The flag lives in GameManager, so each Patrol's first run clears the alarm that other animals
  // read too.
  GameManager::Instance().IsFired = false;
  path = NavPath{};
  if (Animator* a = getComponent<Animator>()) Anim = a;
  if (NavMeshAgent* a = getComponent<NavMeshAgent>()) agent = a;
  Player = engine().findWithTag("Player");
  setBraking(agent.get(), false);
  GotoNextPoint();
}

void Patrol::goTo(const ObjectRef& target) {
  Vec3 p;
  if (animal::positionOf(target, p)) request_.go(agent.get(), p);
}

void Patrol::GotoNextPoint() { animal::gotoNextPoint(points, destPoint, agent.get(), request_); }

void Patrol::update() {
  GameManager& g = GameManager::Instance();
  NavMeshAgent* a = agent.get();
  Animator* anim = Anim.get();

  if (!Dead) {
    // 1. Idle hold; an idle animal also skips the waypoint advance.
    if (idle) {
      // A scripted run outranks idle: the hold does nothing while either flag is set.
      if (!RunnerFormStart && !runToDest) {
        setSpeed(a, 0);
        setBraking(a, false);
        fire(anim, "Idle");
      }
    } else if (a && a->remainingDistance() < kWaypointReached && !isOnRun && !g.GAMESTOPED && !RunnerFormStart &&
               !runToDest) {
      // 2. Waypoint advance.
      GotoNextPoint();
    }
    // 3. Patrol cycle, until the first shot.
    if (!g.IsFired && !g.GAMESTOPED && !RunnerFormStart && !idle && !runToDest)
      patrolCycle(engine().time().deltaTime());
  }

  // 4. Alarm reactions.
  if (g.IsFired && !Dead && !RunnerFormStart && !runToDest) alarm();

  // 5. Keep the run animation of a run that outlived the alarm.
  if (isOnRun && !g.GAMESTOPED && !Dead && !runToDest && !RunnerFormStart && !g.IsFired) fire(anim, "Run");

  // 6. Death, every frame until Cameraa stops this behaviour.
  if (Dead) dieFrame(a, anim);

  // 7. Run from the start.
  if (RunnerFormStart && !Dead && !runToDest) {
    isOnRun = true;
    animal::scriptedRun(a, anim, request_, EscapePoint, kFlightSpeed);
  }

  // 8. Run to destination, then stand.
  if (runToDest && !Dead && !RunnerFormStart) {
    isOnRun = true;
    animal::scriptedRun(a, anim, request_, Destination, kFlightSpeed);
    if (animal::arrived(a)) {
      // From the next frame the idle hold keeps the animal standing, and with runToDest cleared
      // the alarm can reach it again.
      runToDest = false;
      isOnRun = false;
      idle = true;
    }
  }
}

// Has to match the tests that lead to charge(): the alarm condition in update() and the attacker
// test in alarm(). GAMESTOPED is not part of it, so ChargeSound checks that itself.
bool Patrol::charging() const {
  return Attacker && !caughtPlayer_ && GameManager::Instance().IsFired && !Dead && !RunnerFormStart && !runToDest;
}

void Patrol::patrolCycle(float dt) { animal::patrolCycle(MoveTime, dt, agent.get(), Anim.get()); }

void Patrol::alarm() {
  NavMeshAgent* a = agent.get();
  Animator* anim = Anim.get();
  // The roles are not exclusive and the later one wins: a Runner that is also a Coward ends the
  // frame at speed 0 with idle set, and an Attacker then goes on to charge.
  if (Runner) {
    idle = false;
    isOnRun = true;
    setBraking(a, false);
    fire(anim, "Run");
    goTo(EscapePoint);
    setSpeed(a, kFlightSpeed);
  }
  if (Coward) {
    idle = true;
    setSpeed(a, 0);
    setBraking(a, false);
    fire(anim, "Fear");
  }
  if (Attacker && !caughtPlayer_) charge(a, anim);
}

void Patrol::charge(NavMeshAgent* a, Animator* anim) {
  setBraking(a, false);
  fire(anim, "Run");
  GameObject* player = Player.get();
  if (!player) return;
  const Vec3 playerPos = player->transform().position();
  // Without a built navigation world no new destination is set, but the distance tests below still
  // run.
  if (NavigationWorld* nav = engine().findService<NavigationWorld>(); nav && nav->isBuilt()) {
    // Without a path the charge keeps its previous destination and speed this frame.
    if (nav->calculatePath(transform().position(), playerPos, path)) {
      request_.go(a, playerPos);
      setSpeed(a, kChargeSpeed);
    }
  }
  // At distance 9 the animal is slowed to speed 1, attacks and shows the hit image; at 7 it has
  // caught the player.
  const float d = glm::distance(playerPos, transform().position());
  if (d > kCatchDistance && d < kRoarFar && !Dead) {
    // The running sequence blocks a second roar during its wait of 1 s, and the stored Sound value
    // of 1 blocks it after that, until a 0 is written again.
    if (engine().store().getInt(keys::Sound) == 0 && runningSequences("PlayerDeathSound") == 0)
      startSequence("PlayerDeathSound");
    fire(anim, "Attack");
    setBraking(a, true);
    setSpeed(a, kApproachSpeed);
    if (gameHandler* gh = gameHandler::_instancee.get())
      if (GameObject* hit = gh->hitImage.get()) hit->setActive(true);
  }
  if (d < kCatchDistance) {
    // The catch fails the mission at once, a pending failure included; a won mission stays won.
    SoundManager::instance().PlayerDie();
    // With Runner set and caughtPlayer_ raised below, alarm() makes the animal flee in later
    // frames instead of charging, at speed 2 after the 4 set here.
    Runner = true;
    logInfo("So Close");
    setBraking(a, false);
    goTo(EscapePoint);
    fire(anim, "Run");
    setSpeed(a, kChargeSpeed);
    if (gameHandler* gh = gameHandler::_instancee.get())
      gh->playerCaught();
    // Holds the waypoint advance and the patrol cycle; alarm() does not read it, so the flight
    // goes on.
    GameManager::Instance().GAMESTOPED = true;
    engine().store().setInt(keys::Sound, 0);
    caughtPlayer_ = true;
  }
}

void Patrol::dieFrame(NavMeshAgent* a, Animator* anim) {
  for (const char* t : {"Walk", "Run", "Idle", "Fear"}) animal::unfire(anim, t);
  idle = Coward = Runner = RunnerFormStart = false;
  GameObject& self = gameObject();
  setBraking(a, true);
  fire(anim, "Dead");
  setSpeed(a, 0);
  if (self.tag() != "Dead") self.setTag("Dead");
  animal::makeKinematic(self);
  animal::hideMarkers(self);
  // Children 2 to 4 go with the death (the inner zones on the stock animals).
  Transform& t = transform();
  // With 4 children only numbers 2 and 3 are there to hide; this loop leaves the first two alone.
  if (t.childCount() > 2)
    for (int i = 2; i <= 4 && i < t.childCount(); ++i) t.getChild(i)->gameObject().setActive(false);
}

void Patrol::DeerDeath(const RaycastHit& hit) {
  SetAllCollidersStatus(false);
  GameManager& g = GameManager::Instance();
  // Head and body kills are counted by the rifle; only the inner zones are counted here.
  if (PlayerShooting::HeadSHOT) PlayerShooting::HeadSHOT = false;
  if (PlayerShooting::bodyShot) PlayerShooting::bodyShot = false;
  // The flags are static, so each is lowered together with its count; left up, it would add to the
  // next kill as well.
  if (PlayerShooting::heartShot) {
    ++g.HeartShotDied;
    PlayerShooting::heartShot = false;
  }
  if (PlayerShooting::lungShot) {
    ++g.LungShotDied;
    PlayerShooting::lungShot = false;
  }
  if (PlayerShooting::brainShot) {
    ++g.BrainShotDied;
    PlayerShooting::brainShot = false;
  }
  // May be of a type other than box or capsule, which SetAllCollidersStatus() does not reach.
  if (hit.collider) hit.collider->setEnabled(false);
  if (BoxCollider* box = getComponent<BoxCollider>())
    if (box->enabled()) box->setEnabled(false);
  animal::makeKinematic(gameObject());
}

void Patrol::SetAllCollidersStatus(bool active) {
  for (BoxCollider* c : gameObject().getComponentsInChildren<BoxCollider>()) c->setEnabled(active);
  for (CapsuleCollider* c : gameObject().getComponentsInChildren<CapsuleCollider>()) c->setEnabled(active);
}

void Patrol::Cameraa() {
  if (GameObject* c = camera.get()) c->setActive(true);
  setEnabled(false);
}

void Patrol::onTriggerEnter(Collider& other) {
  const GameObject& o = other.gameObject();
  if (o.compareTag("GameOver")) {
    Escape = true;
    invoke("Cameraa", 1.8);
    return;
  }
  if (!o.compareTag("Reached")) return;
  if (GameObject* e = Explosion.get()) e->setActive(true);
  if (!ReachedAnim) return;
  NavMeshAgent* a = agent.get();
  isOnRun = false;
  setBraking(a, true);
  fire(Anim.get(), "Reached");
  setSpeed(a, 0);
  // The victim dies without DeerDeath(), so no shot counter moves here; a Patrol victim then runs
  // dieFrame() until Cameraa() disables it.
  if (GameObject* victim = EffectOnOtherObj.get()) {
    if (Patrol1* p = victim->getComponent<Patrol1>()) {
      p->Dead = true;
      p->invoke("Cameraa", 5);
    }
    if (Patrol* p = victim->getComponent<Patrol>()) {
      p->Dead = true;
      p->invoke("Cameraa", 5);
    }
  }
  if (ReachedAnimDie) {
    Dead = true;
    ReachedAnim = false;
  }
  // The reached animation fails the mission five seconds later, unless it is already decided.
  if (gameHandler* gh = gameHandler::_instancee.get()) {
    if (!gh->decideFailure()) return;
    gh->PlayerDied = true;
  }
  startSequence("failedd");
}

Sequence Patrol::PlayerDeathSound() {
  SoundManager::instance().DinoAttck(transform().position());
  co_await waitSeconds(1);
  engine().store().setInt(keys::Sound, 1);
}

Sequence Patrol::failedd() {
  co_await waitSeconds(5);
  // Looked up again after the wait, since the handler may have gone in those five seconds.
  if (gameHandler* gh = gameHandler::_instancee.get()) gh->SHowLevelFail();
}

}  // namespace hunter
