/*
 * Switches the Ui objects and Slider to opposite states on each bound call, with IsCalle
 * remembering which side is showing.
 */
#include "props/UiHIderShow.h"

namespace hunter {

UiHIderShow::UiHIderShow() { HUNTER_OPERATION(UiHIderShow, HIdeShowUI); }

void UiHIderShow::HIdeShowUI() {
  const bool hiding = !IsCalle;
  for (const ObjectRef& u : Ui)
    if (GameObject* o = u.get()) o->setActive(!hiding);
  if (GameObject* s = Slider.get()) s->setActive(hiding);
  IsCalle = hiding;
}

}  // namespace hunter
