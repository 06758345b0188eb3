/*
 * Turns key, mouse and controller presses into clicks on the on-screen buttons, once per frame.
 * update handles the help key first, then the bindings, then the wheel, and last compares
 * huntRunning with locked_ to lock or free the pointer. Opening the help may pause the hunt, and
 * pausedForHelp_ remembers that so closing it resumes only a pause made here.
 */
#include "mission/DesktopControls.h"

#include "mission/MissionTables.h"
#include "mission/PlayScreenController.h"
#include "mission/gameHandler.h"
#include "platform/engine.h"
#include "platform/touch_controls.h"

namespace hunter {

DesktopControls::DesktopControls() {
  HUNTER_OPERATION(DesktopControls, ToggleControlsHelp);
  HUNTER_OPERATION(DesktopControls, HideControlsHelp);
}

void DesktopControls::ToggleControlsHelp() {
  GameObject* help = ControlsHelp.get();
  if (!help) return;
  if (help->activeSelf()) {
    HideControlsHelp();
    return;
  }
  // The clock and the animals would go on while the player reads.
  if (Button* pause = PauseButton.get(); pause && huntRunning() && pause->isUsable()) {
    pause->click();
    pausedForHelp_ = true;
  }
  // Shown after the pause check because huntRunning is false while the help is up.
  help->setActive(true);
}

void DesktopControls::HideControlsHelp() {
  setActive(ControlsHelp, false);
  if (!pausedForHelp_) return;
  // Cleared even when the resume button cannot be used, so an old pause is not resumed by a later
  // close.
  pausedForHelp_ = false;
  if (Button* resume = ResumeButton.get(); resume && resume->isUsable()) resume->click();
}

bool DesktopControls::huntRunning() const {
  const PlayScreenController* psc = PlayScreen.get();
  const gameHandler* gh = Mission.get();
  const GameObject* help = ControlsHelp.get();
  return psc && gh && gameHandler::ObjDone && psc->IsGameStarted && !gh->isComleted &&
         !(help && help->activeInHierarchy());
}

void DesktopControls::update() {
  Input& input = engine().service<Input>();
  if (input.getKeyDown(Key::F1)) ToggleControlsHelp();
  for (const Binding& b : bindings) {
    bool pressed = false;
    for (Key k : b.keys) pressed = pressed || input.getKeyDown(k);
    for (PadButton p : b.padButtons) pressed = pressed || input.getPadButtonDown(p);
    // With the pointer free, a mouse press belongs to the panel under it and must not fire a
    // binding too.
    if (b.mouseButton >= 0 && input.pointerLocked()) pressed = pressed || input.getMouseButtonDown(b.mouseButton);
    if (!pressed) continue;
    for (const Ref<Button>& button : b.buttons)
      if (Button* target = button.get(); target && target->isUsable()) {
        target->click();
        // One press clicks one button, so the order of the list is its priority.
        break;
      }
  }
  if (const float steps = input.mouseWheelSteps(); steps != 0) zoomWithTheWheel(steps);

  const bool lock = huntRunning();
  // The platform is told only when the state changes, not every frame.
  if (lock != locked_) {
    locked_ = lock;
    TouchControls::setCursorLocked(lock);
  }
}

void DesktopControls::zoomWithTheWheel(float steps) {
  PlayScreenController* psc = PlayScreen.get();
  if (!psc || !psc->IsGameStarted) return;
  const Slider* zoom = psc->ZoomSlider.get();
  if (zoom && zoom->isUsable()) {
    psc->zoomBy(steps);
  } else if (steps > 0) {
    // With the slider unusable, only an upward turn acts, by pressing the scope button.
    if (Button* scope = ScopeButton.get(); scope && scope->isUsable()) scope->click();
  }
}

// No update follows to free the pointer once this is disabled, so a lock still held is released
// here.
void DesktopControls::onDisable() {
  if (locked_) {
    locked_ = false;
    TouchControls::setCursorLocked(false);
  }
}

}  // namespace hunter
