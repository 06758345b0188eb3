#pragma once
// The heads-up controls of the play scene: the fire button and its budget gate, the scope (a
// second camera with a narrower field of view, tuned by the zoom slider), the switch between the
// normal view, the scope and the bullet camera, pause, and the opening sequence.
#include <memory>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/camera.h"
#include "platform/render_data.h"
#include "platform/ui.h"

namespace hunter {

class PlayerShooting;

class PlayScreenController : public BehaviourOf<PlayScreenController> {
 public:
  // The scope view was enabled at the last frame.
  static inline bool zoom = false;
  // A shot asks the scope to zoom out; lowered by the rifle's reload sequence.
  static inline bool OFFZoom = false;

  ObjectRef ZoomImage;
  ObjectRef BulletBaseContainer;
  bool IsGameStarted = false;
  // The zoom control; its value sets the scope's field of view, 0 leaves the scope.
  Ref<Slider> ZoomSlider;
  Ref<Camera> MainCam;
  Ref<Camera> ZoomCam;
  float targetZoom = 60;
  Ref<PlayerShooting> PlyrShooting;
  ObjectRef Player;
  Ref<Camera> BulletCam;
  bool BulletCamActive = false;
  bool DelayFade = false;
  ObjectRef PlayerPos;
  bool GameSTARTEDd = false;
  ObjectRef Aim;
  ObjectRef OutOfBullets;
  ObjectRef MainCameraa;
  std::vector<std::shared_ptr<Sprite>> ZoomImages;
  ObjectRef Fire1;
  ObjectRef Fire2;
  ObjectRef ZoomSlider1;
  // The running hunt's display (scope overlay, labels, controls, crosshair, alerts): hidden while
  // a bullet camera shows a shot and its kill, and while an animal's close view (KillView) fills
  // the screen, so nothing covers the show and no control can be pressed.
  ObjectRef RunningHud;
  // Beside the zoom slider: the scope's magnification, e.g. "4×".
  Ref<Text> ZoomReadout;

  // The magnification a field of view gives against the open view's 60 degrees, as the readout
  // writes it: one decimal below 10× ("1.7×"), whole above ("13×").
  static std::string magnificationText(float fieldOfView);
  static constexpr float kZoomStep = 0.5f;  // slider units per wheel step

  PlayScreenController();
  void onCreate() override;
  void onFirstRun() override;
  void update() override;
  // After the frame's delayed calls, so a close view switched on this frame never has the HUD
  // drawn over it.
  void lateUpdate() override;

  void AttemptShoot();
  void ZoomOn();
  void zoomOff();
  void UpdateZoom();
  void ReloadStarted();
  void ReloadFinished();
  void BulletCamActivated();
  void BulletCamDeactivated();
  void PauseMenu();
  void Resume();
  void StartGame();
  void Skip();
  void SucceedMission();
  void GoToWeaponsScreen();
  void GoToMissionsScreen();
  void RestartMissions();
  void SetTimeScaleToZero();

  // The scope button: enters the scope at the slider's zoom, or at the first zoom step when the
  // slider rests at its bottom (which means no zoom), and shows the scoped controls; through the
  // scope it leaves it.
  void scopeButtonPressed();
  // The zoom slider was moved: its bottom leaves the scope, any other value re-applies the zoom.
  void zoomSliderMoved();
  // Wheel or controller zoom: moves the slider by `steps` zoom steps (+ zooms in).
  void zoomBy(float steps);

  Sequence OutOfBulletsWarning();
  Sequence Customeffect();
  Sequence SuccessSequence();

 private:
  float sliderValue() const;
  void setShootingControlsActive(bool active);
  void movePlayerToStart();
  Camera* mainCamera();
  GameObject* playerPosition();
  void setMainCameraEnabled(bool enabled);
  // The running HUD shows exactly when neither a bullet camera nor an animal's close view does.
  void showRunningHudWhenClear();
};

}  // namespace hunter
