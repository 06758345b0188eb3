// Thermal vision: a few seconds of a tinted main view with the animals drawn by a second camera
// and the fog off, then a cool-down of the same length before the button works again.
#include "mission/gameHandler.h"
#include "platform/animation.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "state/keys.h"

namespace hunter {

void gameHandler::Infra_Active(Button& button) {
  infra_btn = &button;
  button.interactable = isInfrared;  // false when the view was off: disabled from now on
  if (Animator* a = button.getComponent<Animator>()) a->setEnabled(false);
  engine().store().setInt(keys::Pressed, 1);
  isInfrared = true;
  Infrared();
  if (UiImage* gauge = infraimg.get()) gauge->setFillAmount(1);
}

void gameHandler::Infrared() {
  Engine& e = engine();
  GameObject* mainCamera = e.find("Main Camera");
  GameObject* animalCamera = e.find("AnimalCamera");
  auto& settings = e.service<RenderSettings>();
  if (isInfrared) {
    if (mainCamera)
      if (ColorFilter* f = mainCamera->getComponent<ColorFilter>()) f->setEnabled(true);
    if (animalCamera)
      if (Camera* c = animalCamera->getComponent<Camera>()) c->setEnabled(true);
    settings.fog = false;
  } else if (mainCamera) {
    if (ColorFilter* f = mainCamera->getComponent<ColorFilter>()) f->setEnabled(false);
    if (animalCamera)
      if (Camera* c = animalCamera->getComponent<Camera>()) c->setEnabled(false);
    settings.fog = true;
  }
}

void gameHandler::thermalCountdown() {
  if (isInfrared) {
    float dt = engine().time().deltaTime();
    infraTime -= dt;
    if (UiImage* gauge = infraimg.get()) gauge->setFillAmount(gauge->fillAmount() - dt / TempinfraTime);
  }
  if (infraTime < 0 && isInfrared) {
    isInfrared = false;
    infraTime = TempinfraTime;
    Infrared();
    startSequence("wait_satandard");
  }
}

Sequence gameHandler::wait_satandard() {
  co_await waitSeconds(TempinfraTime);
  if (Button* b = infra_btn.get()) b->interactable = true;
}

}  // namespace hunter
