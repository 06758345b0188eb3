/*
 * Switches the play scene between the open view, the scope and the bullet camera, and handles
 * shots, pause and the mission start. The scope is on while ZoomCam is enabled: the zoom calls set
 * that camera and targetZoom, and update eases the field of view towards the target and derives
 * zoom from the camera's state. BulletCamActive and KillView's count together decide whether
 * RunningHud shows. Cameras and player are found by tag, so a lookup depends on which objects are
 * active at that moment.
 */
#include "mission/PlayScreenController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mission/KillView.h"
#include "mission/MissionTables.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "scenes/SoundManager.h"
#include "shooting/PlayerShooting.h"
#include "state/GameManager.h"

namespace hunter {
namespace {
void setCameraEnabled(const Ref<Camera>& cam, bool enabled) {
  if (Camera* c = cam.get()) c->setEnabled(enabled);
}
}  // namespace

// Registers methods and sequences under their names. invoke, cancelInvoke, startSequence and
// stopSequence below refer to them by string, so a renamed method needs its strings changed too.
PlayScreenController::PlayScreenController() {
  HUNTER_OPERATION(PlayScreenController, AttemptShoot);
  HUNTER_OPERATION(PlayScreenController, ZoomOn);
  HUNTER_OPERATION(PlayScreenController, zoomOff);
  HUNTER_OPERATION(PlayScreenController, UpdateZoom);
  HUNTER_OPERATION(PlayScreenController, ReloadStarted);
  HUNTER_OPERATION(PlayScreenController, ReloadFinished);
  HUNTER_OPERATION(PlayScreenController, BulletCamActivated);
  HUNTER_OPERATION(PlayScreenController, BulletCamDeactivated);
  HUNTER_OPERATION(PlayScreenController, PauseMenu);
  HUNTER_OPERATION(PlayScreenController, Resume);
  HUNTER_OPERATION(PlayScreenController, StartGame);
  HUNTER_OPERATION(PlayScreenController, Skip);
  HUNTER_OPERATION(PlayScreenController, SucceedMission);
  HUNTER_OPERATION(PlayScreenController, GoToWeaponsScreen);
  HUNTER_OPERATION(PlayScreenController, GoToMissionsScreen);
  HUNTER_OPERATION(PlayScreenController, RestartMissions);
  HUNTER_OPERATION(PlayScreenController, SetTimeScaleToZero);
  HUNTER_OPERATION(PlayScreenController, scopeButtonPressed);
  HUNTER_OPERATION(PlayScreenController, zoomSliderMoved);
  HUNTER_SEQUENCE(PlayScreenController, OutOfBulletsWarning);
  HUNTER_SEQUENCE(PlayScreenController, Customeffect);
  HUNTER_SEQUENCE(PlayScreenController, SuccessSequence);
}

float PlayScreenController::sliderValue() const {
  const Slider* s = ZoomSlider.get();
  return s ? s->value() : 0.0f;
}

void PlayScreenController::setShootingControlsActive(bool active) {
  if (Slider* s = ZoomSlider.get()) s->gameObject().setActive(active);
  setActive(BulletBaseContainer, active);
}

// The rig that holds the main camera and the player's position object is switched on only when
// the mission starts, after this controller's first run, and a tag finds only active objects:
// what the first run could not find is looked up again when it is needed.
Camera* PlayScreenController::mainCamera() {
  if (!MainCam)
    if (GameObject* o = engine().findWithTag("MainCamera")) MainCam = o->getComponent<Camera>();
  return MainCam.get();
}

GameObject* PlayScreenController::playerPosition() {
  if (!PlayerPos) PlayerPos = engine().findWithTag("PlayerPos");
  return PlayerPos.get();
}

void PlayScreenController::setMainCameraEnabled(bool enabled) {
  if (Camera* c = mainCamera()) c->setEnabled(enabled);
}

// Needs both objects; if either is missing the player stays where it is.
void PlayScreenController::movePlayerToStart() {
  GameObject* player = Player.get();
  GameObject* pos = playerPosition();
  if (player && pos) player->transform().setPositionAndRotation(pos->transform().position(), pos->transform().rotation());
}

void PlayScreenController::onCreate() {
  // onFirstRun cancels this call, so the freeze happens only if the first run has not come within
  // 2.5 seconds.
  invoke("SetTimeScaleToZero", 2.5);
  Player = engine().findWithTag("Player");
}

void PlayScreenController::SetTimeScaleToZero() { engine().time().setTimeScale(0); }

void PlayScreenController::onFirstRun() {
  // Both flags are static and outlive the scene; without the reset, a mission left through the
  // scope would start the next one with zoom still raised.
  OFFZoom = false;
  zoom = false;
  IsGameStarted = true;
  engine().time().setTimeScale(1);
  cancelInvoke("SetTimeScaleToZero");
  PlayerPos = engine().findWithTag("PlayerPos");
  auto cameraOf = [&](const char* tag) -> Camera* {
    GameObject* o = engine().findWithTag(tag);
    return o ? o->getComponent<Camera>() : nullptr;
  };
  MainCam = cameraOf("MainCamera");
  ZoomCam = cameraOf("ZoomCam");
  // This disables the camera component and leaves its object active, so later lookups by the
  // ZoomCam tag still find it.
  setCameraEnabled(ZoomCam, false);
  BulletCam = cameraOf("BulletCam");
  setCameraEnabled(BulletCam, false);
  if (GameObject* barrel = engine().findWithTag("WeaponBarrel")) PlyrShooting = barrel->getComponent<PlayerShooting>();
}

void PlayScreenController::update() {
  // zoom still holds the result of the previous update here. After a shot through the scope, the
  // slider is put to 0 each frame until OFFZoom is lowered.
  if (OFFZoom && zoom)
    if (Slider* s = ZoomSlider.get()) s->setValue(0);
  Camera* zc = ZoomCam.get();
  // Each frame closes part of the gap to targetZoom: a frame of 0.02 seconds closes 0.2 of it, so
  // with a target of 50 the field of view goes from 60 to 58.
  if (zc && zc->enabled()) {
    if (GameObject* o = engine().findWithTag("ZoomCam"))
      if (Camera* c = o->getComponent<Camera>()) {
        ZoomCam = c;
        zc = c;
      }
    zoom = true;
    setActive(Aim, false);
    // Unscaled time: the scope keeps easing while the world is frozen.
    zc->fieldOfView += (targetZoom - zc->fieldOfView) * engine().time().realDeltaTime() * 10.0f;
  } else {
    zoom = false;
  }
  // Out of the scope the view is not magnified, whatever zoom the scope keeps for next time.
  if (Text* readout = ZoomReadout.get()) readout->text = magnificationText(zoom ? targetZoom : 60.0f);
}

void PlayScreenController::lateUpdate() { showRunningHudWhenClear(); }

void PlayScreenController::showRunningHudWhenClear() {
  const bool clear = !BulletCamActive && KillView::showing() == 0;
  // Compares with the present state first, so setActive is called on a change and not every frame.
  if (GameObject* hud = RunningHud.get(); hud && hud->activeSelf() != clear) hud->setActive(clear);
}

std::string PlayScreenController::magnificationText(float fieldOfView) {
  // The clamp keeps the half angle above 0 and below 90 degrees, where the tangent is finite and
  // not zero. A field of view of 49 gives 0.577 / 0.456 = 1.27, written as 1.3×.
  const float halfAngle = glm::radians(std::clamp(fieldOfView, 0.5f, 179.0f) * 0.5f);
  const float power = std::tan(glm::radians(30.0f)) / std::tan(halfAngle);
  char text[32];
  // The limit is 9.95 and not 10 because 9.96 with one decimal would round to 10.0×; in the whole
  // form it reads 10×.
  std::snprintf(text, sizeof text, power < 9.95f ? "%.1f\u00d7" : "%.0f\u00d7", power);
  return text;
}

void PlayScreenController::AttemptShoot() {
  // Looked up again at each shot; if no barrel is active, the last known rifle is kept.
  if (GameObject* barrel = engine().findWithTag("WeaponBarrel")) PlyrShooting = barrel->getComponent<PlayerShooting>();
  GameManager& gm = GameManager::Instance();
  if (gm.TotalBullets < gm.BulletsCounter) {
    startSequence("OutOfBulletsWarning");
    return;
  }
  gm.IsFired = true;
  if (PlayerShooting* rifle = PlyrShooting.get()) rifle->Shoot();
  SoundManager::instance().Shoot();
  // gameHandler compares this count of shots with TotalBullets to decide the failure by lack of
  // bullets.
  gm.BulletsCounter += 1;
}

Sequence PlayScreenController::OutOfBulletsWarning() {
  setActive(OutOfBullets, true);
  co_await waitSeconds(2.0);
  setActive(OutOfBullets, false);
}

void PlayScreenController::ZoomOn() {
  if (GameObject* o = engine().findWithTag("ZoomCam")) ZoomCam = o->getComponent<Camera>();
  // Each slider unit narrows the view by 11 degrees, so a slider at 2 gives a target of 60 - 22 =
  // 38. While the bullet camera is active the slider is ignored and the target is 49.
  float z = BulletCamActive ? 11.0f : 11.0f * sliderValue();
  setActive(Aim, false);
  setMainCameraEnabled(false);
  setCameraEnabled(ZoomCam, true);
  if (GameObject* zi = ZoomImage.get()) {
    int r = engine().random().range(0, 4);
    // An index past the end of ZoomImages keeps the present picture, so a list shorter than the
    // drawn range also works.
    if (UiImage* img = zi->getComponent<UiImage>())
      if (r < static_cast<int>(ZoomImages.size())) img->sprite = ZoomImages[static_cast<size_t>(r)];
    zi->setActive(true);
  }
  targetZoom = 60.0f - z;
}

// Applies the slider's zoom and also enters the scope if it was off. While the bullet camera is
// active, or with the slider at exactly 1, it touches neither camera's enabled state and only puts
// the scope camera back to 60 degrees.
void PlayScreenController::UpdateZoom() {
  if (!ZoomCam)
    if (GameObject* o = engine().findWithTag("ZoomCam")) ZoomCam = o->getComponent<Camera>();
  float v = sliderValue();
  if (!BulletCamActive && v != 1.0f) {
    setActive(Aim, false);
    setMainCameraEnabled(false);
    setCameraEnabled(ZoomCam, true);
    setActive(ZoomImage, true);
    targetZoom = 60.0f - 11.0f * v;
  } else if (Camera* zc = ZoomCam.get()) {
    zc->fieldOfView = 60;
  }
}

void PlayScreenController::zoomOff() {
  if (GameObject* o = engine().findWithTag("ZoomCam")) ZoomCam = o->getComponent<Camera>();
  setActive(Fire1, false);
  setActive(Fire2, false);
  setActive(ZoomSlider1, false);
  // While a bullet camera shows a shot the main camera is left alone; BulletCamDeactivated
  // switches MainCameraa on when the shot is over.
  if (!BulletCamActive) setMainCameraEnabled(true);
  setCameraEnabled(ZoomCam, false);
  setActive(ZoomImage, false);
  // Set at once and not eased, so the next entry narrows from the open view's 60 degrees again.
  if (Camera* zc = ZoomCam.get()) zc->fieldOfView = 60;
  setActive(Aim, true);
}

void PlayScreenController::scopeButtonPressed() {
  // Pressed again through the scope it leaves it, as the right button and the scope key do.
  if (const Camera* zc = ZoomCam.get(); zc && zc->enabled()) {
    zoomOff();
    return;
  }
  // A slider at a minimum of 0 goes to 1, which makes ZoomOn aim at 49 degrees. The value is set
  // without notifying, so the slider's handler does not act before ZoomOn does.
  if (Slider* z = ZoomSlider.get())
    if (z->value() <= z->minValue()) z->setValueWithoutNotify(z->minValue() + 2 * kZoomStep);
  ZoomOn();
  setActive(Fire1, true);
  setActive(Fire2, true);
  setActive(ZoomSlider1, true);
}

void PlayScreenController::zoomSliderMoved() {
  const Slider* z = ZoomSlider.get();
  if (z && z->value() <= z->minValue())
    zoomOff();
  else
    UpdateZoom();
}

// One step is 0.5 slider units, or 5.5 degrees of field of view. If the slider's value does not
// change, nothing is applied again.
void PlayScreenController::zoomBy(float steps) {
  Slider* z = ZoomSlider.get();
  if (!z) return;
  const float before = z->value();
  z->setValueWithoutNotify(before + steps * kZoomStep);
  if (z->value() != before) zoomSliderMoved();
}

void PlayScreenController::ReloadStarted() { UpdateZoom(); }
void PlayScreenController::ReloadFinished() { invoke("UpdateZoom", 0.1); }

void PlayScreenController::BulletCamActivated() {
  setActive(Aim, false);
  // Must be set before the calls below: showRunningHudWhenClear hides the HUD because of it, and
  // UpdateZoom takes its reset branch instead of enabling the scope.
  BulletCamActive = true;
  showRunningHudWhenClear();
  if (GameObject* bc = engine().findWithTag("BulletCam"))
    if (bc->transform().childCount() > 0) bc->transform().getChild(0)->gameObject().setActive(true);
  UpdateZoom();
}

void PlayScreenController::BulletCamDeactivated() {
  setActive(Aim, true);
  // Cleared before the calls below so that the HUD can return, unless a close view still shows,
  // and UpdateZoom can apply the slider's zoom again.
  BulletCamActive = false;
  showRunningHudWhenClear();
  setCameraEnabled(BulletCam, false);
  if (GameObject* mc = MainCameraa.get())
    if (Camera* c = mc->getComponent<Camera>()) c->setEnabled(true);
  if (GameObject* bc = engine().findWithTag("BulletCam"))
    if (bc->transform().childCount() > 0) bc->transform().getChild(0)->gameObject().setActive(false);
  UpdateZoom();
}

void PlayScreenController::PauseMenu() {
  IsGameStarted = false;
  setShootingControlsActive(false);
  engine().time().setTimeScale(0);
}

void PlayScreenController::Resume() {
  engine().time().setTimeScale(1);
  IsGameStarted = true;
  setShootingControlsActive(true);
}

void PlayScreenController::StartGame() { startSequence("Customeffect"); }

// Skip stops this sequence by name before doing the placement itself, so a skipped opening does
// not move the player a second time later.
Sequence PlayScreenController::Customeffect() {
  co_await waitSeconds(19.7);
  movePlayerToStart();
  setShootingControlsActive(true);
  GameSTARTEDd = true;
}

void PlayScreenController::Skip() {
  stopSequence("Customeffect");
  IsGameStarted = true;
  setShootingControlsActive(true);
  movePlayerToStart();
}

void PlayScreenController::SucceedMission() {
  // DelayFade stays true for the 3 seconds in which the controls are still shown; SuccessSequence
  // lowers it and hides them.
  DelayFade = true;
  IsGameStarted = false;
  startSequence("SuccessSequence");
}

Sequence PlayScreenController::SuccessSequence() {
  co_await waitSeconds(3.0);
  DelayFade = false;
  setShootingControlsActive(false);
}

void PlayScreenController::GoToWeaponsScreen() { engine().service<SceneManager>().loadScene("WeaponScreen"); }
void PlayScreenController::GoToMissionsScreen() { engine().service<SceneManager>().loadScene("MissionScreen"); }
void PlayScreenController::RestartMissions() { engine().service<SceneManager>().loadScene("PlayScene"); }

}  // namespace hunter
