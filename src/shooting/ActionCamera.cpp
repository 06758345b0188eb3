/*
 * Runs the bullet-time show frame by frame from update. ActionCamCalling sets StartActionCamera;
 * ActionCameraSetup then has Spawnbullet create the bullet and applies the current step to bullet,
 * camera and time scale. Once the bullet's isLastPartActive is set, LastStepActionCam takes over,
 * and when its DestroyTime has run out, ResetValue restores the game and schedules CameDelay,
 * which brings the gun view back. The stages share bullet, bulletTravel and CurrentStep, and they
 * test the object references before use because the objects can go away during the show.
 */
#include "shooting/ActionCamera.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "shooting/BulletTravel.h"
#include "state/GameManager.h"

namespace hunter {
namespace {

void setActive(const ObjectRef& o, bool active) {
  if (GameObject* g = o.get()) g->setActive(active);
}

// A bullet whose fromDistance is at or below this takes lastStepDistanceMaxi as its threshold.
constexpr float kNearShotDistance = 40;

}  // namespace

ActionCamera::ActionCamera() {
  // invoke, startSequence and their cancelling calls name these methods by string, so renaming one
  // means changing those strings too.
  HUNTER_OPERATION(ActionCamera, ActionCamCalling);
  HUNTER_OPERATION(ActionCamera, ResetValue);
  HUNTER_OPERATION(ActionCamera, CameraReset);
  HUNTER_OPERATION(ActionCamera, OffObject);
  HUNTER_OPERATION(ActionCamera, OnObject);
  HUNTER_OPERATION(ActionCamera, ActionCameraSetup);
  HUNTER_OPERATION(ActionCamera, LastStepActionCam);
  HUNTER_OPERATION(ActionCamera, LastPartFalseFunc);
  HUNTER_OPERATION(ActionCamera, CameDelay);
  HUNTER_SEQUENCE(ActionCamera, Spawnbullet);
}

void ActionCamera::onFirstRun() {
  if (!MainCamera) logError("Assign the Main camera in inspector");
  if (!CanvasObj) logError("Assign the Canvas in inspector");
}

void ActionCamera::update() {
  if (StartActionCamera) ActionCameraSetup();
  if (BulletTravel* bt = bulletTravel.get(); bt && bt->isLastPartActive) {
    // Ends the step logic for good in this show: from the next frame on only the closing camera
    // movement runs, until LastPartFalseFunc clears isLastPartActive.
    StartActionCamera = false;
    LastStepActionCam();
  }
  if (BulletTravel* bt = bulletTravel.get(); DestroyBullet && bt && bt->DestroyTime <= 0) ResetValue();
}

void ActionCamera::ActionCamCalling() { StartActionCamera = true; }

const ActionCamSettings& ActionCamera::settingsFor(int step) {
  // The list must not be empty, because std::clamp needs an upper bound of at least 0;
  // ActionCameraSetup returns before calling this in that case. With 4 entries, step 6 gives index
  // 5, which is cut to 3, so the fourth entry is used.
  const int last = static_cast<int>(actioncamsettings.size()) - 1;
  const int index = std::clamp(step - 1, 0, last);
  if (index != step - 1 && !reportedShortList_) {
    reportedShortList_ = true;
    logError("ActionCamera: step " + std::to_string(step) + " has no entry in actioncamsettings (" +
             std::to_string(actioncamsettings.size()) + " entries); using entry " + std::to_string(index + 1));
  }
  return actioncamsettings[static_cast<size_t>(index)];
}

// The class is written hunter::Camera because the member Camera, an object reference, hides its
// name inside this class.
hunter::Camera* ActionCamera::actionCamera() const {
  GameObject* o = Camera.get();
  return o ? o->getComponent<hunter::Camera>() : nullptr;
}

void ActionCamera::lookAtBullet() {
  GameObject* cam = Camera.get();
  GameObject* b = bullet.get();
  if (cam && b) cam->transform().lookAt(b->transform().position());
}

void ActionCamera::setBulletScale(const Vec3& scale) {
  if (GameObject* b = bullet.get()) b->transform().setLocalScale(scale);
}

// Switches the camera and listener components only, so the main camera's object and its other
// components stay active.
void ActionCamera::setMainCameraOn(bool on) {
  GameObject* main = MainCamera.get();
  if (!main) return;
  if (auto* cam = main->getComponent<hunter::Camera>()) cam->setEnabled(on);
  if (auto* listener = main->getComponent<AudioListener>()) listener->setEnabled(on);
}

void ActionCamera::ActionCameraSetup() {
  // Asks for a spawn only while there is no bullet; without a BulletTravel to follow, the rest of
  // the step logic is left out.
  if (!bullet) startSequence("Spawnbullet");
  BulletTravel* bt = bulletTravel.get();
  if (!bt) return;
  if (actioncamsettings.empty()) {
    if (!reportedShortList_) {
      reportedShortList_ = true;
      logError("ActionCamera: actioncamsettings is empty; the show has no steps");
    }
    return;
  }

  Traveldistance = bt->Distance;
  const int entries = static_cast<int>(actioncamsettings.size());
  // With ShotDistance 50 and Stepdistance 20 the step is passed once the distance exceeds 50 * 20
  // / 100 = 10. At most one step is passed per call.
  if (Traveldistance > ShotDistance * settingsFor(CurrentStep).Stepdistance / 100) {
    // fromDistance picks the branch: above the threshold the show moves on by one step, below it
    // the show jumps to kJumpStep, and exactly at it the step stays. With 7 entries the one-by-one
    // advance ends at step 6, since 6 < 6 fails.
    if (CurrentStep < entries - 1 && bt->fromDistance > lastDistanceRemaingCheck) {
      CurrentStep += 1;
      logInfo("CurrentStep =" + std::to_string(CurrentStep));
      lookAtBullet();
      setBulletScale(settingsFor(CurrentStep).StepBulletScale);
      logInfo("Traveldistance >");
    } else if (CurrentStep < entries && bt->fromDistance < lastDistanceRemaingCheck) {
      CurrentStep = kJumpStep;
      setActive(ActionGun, false);
      lookAtBullet();
      setBulletScale(settingsFor(CurrentStep).StepBulletScale);
    }
  }
  const ActionCamSettings& s = settingsFor(CurrentStep);
  const float dt = engine().time().deltaTime();

  // Written on every call, so a time scale set elsewhere lasts only until the show's next frame;
  // ResetValue puts it back to 1.
  engine().time().setTimeScale(s.SteptimeScale);
  CamPoistion = s.StepCamDistance;
  GameObject* cam = Camera.get();
  GameObject* b = bullet.get();
  if (cam && b) {
    Transform& ct = cam->transform();
    // Closes a fraction of the gap per frame: a dt of 0.02 at CamMoveSpeed 10 moves the camera a
    // fifth of the way to its place beside the bullet.
    ct.setPosition(lerpClamped(ct.position(), b->transform().position() + CamPoistion, dt * s.CamMoveSpeed));
  }
  if (s.isLookAt) lookAtBullet();
  if (CurrentStep > 2) setActive(ActionGun, false);
  bt->BulletSpeed = s.BulletSpeed;
  setBulletScale(s.StepBulletScale);
  if (hunter::Camera* c = actionCamera())
    c->fieldOfView = lerpClamped(c->fieldOfView, static_cast<float>(s.FieldOfView), dt * s.CamFOVSpeed);
}

Sequence ActionCamera::Spawnbullet() {
  GameObject* tmpl = Bullet.get();
  GameObject* spawn = BulletInstTransform.get();
  if (!tmpl || !spawn) {
    if (!reportedNoBullet_) {
      reportedNoBullet_ = true;
      logError("ActionCamera: the show needs a Bullet template and a BulletInstTransform; stopping it");
    }
    // Keeps update from starting this sequence again on the next frame.
    StartActionCamera = false;
    co_return;
  }
  GameObject& b = engine().instantiate(*tmpl, spawn->transform().position(), spawn->transform().rotation());
  b.transform().setLocalScale(Vec3(0.15f));
  // Stored before the first wait, so that the calls of ActionCameraSetup during the waits find a
  // bullet and do not spawn a second one.
  bullet = &b;
  BulletTravel* bt = b.getComponent<BulletTravel>();
  if (!bt) bt = b.getComponentInChildren<BulletTravel>(true);
  bulletTravel = bt;
  if (bt) {
    // Slot 0 has to exist before the spawn point is written into it.
    if (bt->BulletPoints.empty()) bt->BulletPoints.resize(1);
    bt->BulletPoints[0] = spawn;
  } else if (!reportedNoBullet_) {
    reportedNoBullet_ = true;
    logError("ActionCamera: the Bullet template carries no BulletTravel; the show cannot follow it");
  }
  setMainCameraOn(false);
  setActive(gunViewCamera, false);
  setActive(Camera, true);
  OffObject();
  if (GameObject* cam = Camera.get()) {
    if (GameObject* start = cameraInstTransform.get()) cam->transform().setPosition(start->transform().position());
    lookAtBullet();
  }
  co_await waitSeconds(0.0015);

  // Objects may have gone while this waited: look everything up again.
  if (GameObject* particles = BulletParticles.get())
    if (GameObject* at = BulletInstTransform.get())
      engine().instantiate(*particles, at->transform().position(), identityRotation());
  if (BulletTravel* t = bulletTravel.get()) t->BulletSpeed = 10;
  co_await waitSeconds(0.1);

  StartActionCamera = true;
  // Chosen once per show; ActionCameraSetup compares fromDistance with it to decide between the
  // next step and the jump.
  if (BulletTravel* t = bulletTravel.get())
    lastDistanceRemaingCheck = t->fromDistance <= kNearShotDistance ? lastStepDistanceMaxi : lastStepDistanceMini;
}

void ActionCamera::LastStepActionCam() {
  logInfo("LastStepActionCam");
  const float dt = engine().time().deltaTime();
  if (GameObject* cam = Camera.get()) {
    Transform& ct = cam->transform();
    // The target is relative to the camera's own position, so the camera keeps drifting along
    // LastCamPosition for as long as this is called, rather than settling at a point.
    ct.setPosition(lerpClamped(ct.position(), ct.position() + LastCamPosition, dt * CamMoveSpeed));
  }
  if (hunter::Camera* c = actionCamera()) c->fieldOfView = lerpClamped(c->fieldOfView, CamFoV, CamFOVSpeed);
  invoke("LastPartFalseFunc", 1.0);
}

void ActionCamera::LastPartFalseFunc() {
  if (BulletTravel* bt = bulletTravel.get()) bt->isLastPartActive = false;
  // LastStepActionCam schedules this call on each of its frames; the first one to run cancels
  // those still pending.
  cancelInvoke("LastPartFalseFunc");
}

void ActionCamera::callLevelsOnAi() {
  // The level dressing is found by its class name and reached through its "OnAi" operation, so
  // the show does not depend on the dressing's code.
  for (Behaviour* b : engine().findObjectsOfType<Behaviour>()) {
    std::string_view type = b->typeName();
    // Cuts a namespace off the name: "hunter::LevelsOnOffMAnager" becomes "LevelsOnOffMAnager",
    // since the text starts two characters after the last "::".
    if (const size_t colons = type.rfind("::"); colons != std::string_view::npos) type.remove_prefix(colons + 2);
    if (type != "LevelsOnOffMAnager") continue;
    if (b->hasOperation("OnAi")) b->callOperation("OnAi");
    return;
  }
}

void ActionCamera::ResetValue() {
  engine().time().setTimeScale(1);
  StartActionCamera = false;
  OnObject();
  if (GameObject* b = bullet.get()) engine().destroy(*b);
  // Cleared at once, so that the next show spawns its own bullet whenever the destroy takes
  // effect.
  bullet = nullptr;
  if (BulletTravel* bt = bulletTravel.get()) bt->Distance = 0;
  CurrentStep = 1;
  GameManager::Instance().IsHitted = false;
  callLevelsOnAi();
  // The action camera stays on for ActionCameTime more seconds; only CameDelay switches the views
  // back.
  invoke("CameDelay", ActionCameTime);
  // A spawn still waiting would otherwise re-arm the show it belonged to after this reset.
  stopSequence("Spawnbullet");
}

void ActionCamera::CameDelay() {
  setActive(Camera, false);
  setActive(gunViewCamera, true);
  setMainCameraOn(true);
  // ResetValue and CameraReset can both have scheduled this, so the first run drops any other.
  cancelInvoke("CameDelay");
}

void ActionCamera::CameraReset() { invoke("CameDelay", ActionCameTime); }

void ActionCamera::OffObject() {
  for (const ObjectRef& o : DisableObjects) setActive(o, false);
}

void ActionCamera::OnObject() {
  // OffObject records no earlier state, so a listed object ends up active even if it was off
  // before the show.
  for (const ObjectRef& o : DisableObjects) setActive(o, true);
}

}  // namespace hunter
