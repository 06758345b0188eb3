/*
 * Shows marker parts and matches a filter and a camera to the thermal view by polling gameHandler
 * each frame. In InfraredController, isInfrared records that the parts are on, and IsStandred that
 * their switch-off has been started.
 */
#include "mission/InfraredController.h"

#include "mission/MissionTables.h"
#include "mission/gameHandler.h"
#include "platform/camera.h"

namespace hunter {

InfraredController::InfraredController() {
  HUNTER_OPERATION(InfraredController, StandredMaterialController);
  HUNTER_SEQUENCE(InfraredController, SwitchOff);
}

void InfraredController::update() {
  gameHandler* gh = gameHandler::_instancee.get();
  if (!gh) return;
  if (gh->isInfrared && !isInfrared) {
    isInfrared = true;
    IsStandred = false;
    setAllActive(InfraradParts, true);
  } else if (gh->infraTime < 0.2f && gh->isInfrared && !IsStandred) {
    // Set before the sequence starts, so the following frames do not start another.
    IsStandred = true;
    StandredMaterialController();
  }
}

void InfraredController::StandredMaterialController() { startSequence("SwitchOff"); }

Sequence InfraredController::SwitchOff() {
  co_await waitSeconds(0.5);
  // Clearing both flags readies the next use; if the view is still on, the next update shows the
  // parts again.
  isInfrared = false;
  IsStandred = false;
  setAllActive(InfraradParts, false);
}

void checkinfra::update() {
  gameHandler* gh = gameHandler::_instancee.get();
  if (ColorFilter* filter = CFP.get()) filter->setEnabled(gh && gh->isInfrared);
}

void ThermalCamView::update() {
  auto* own = getComponent<Camera>();
  auto* normal = NormalCam.get();
  if (own && normal) own->fieldOfView = normal->fieldOfView;
}

}  // namespace hunter
