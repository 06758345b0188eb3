#include "menus/TUTORIALCONTROLLER.h"

#include "mission/MissionTables.h"
#include "platform/input.h"

namespace hunter {

void TUTORIALCONTROLLER::onFirstRun() {
  Flag = 0;
  startSequence(showFirstHint());
}

Sequence TUTORIALCONTROLLER::showFirstHint() {
  co_await waitSeconds(0.01);
  setActive(TapToAim, true);
}

void TUTORIALCONTROLLER::update() {
  const Input& input = Input::current();
  const bool click = input.getMouseButtonDown(0);
  if (click) Flag += 1;
  // On a desktop the mouse also plays finger 0: that touch is the same press as the click.
  const bool emulated = input.mouseEmulatesTouch() && click;
  if (input.touchCount() > 0 && input.getTouch(0).phase == TouchPhase::Began && !emulated) Flag += 1;
  // Without a mouse or a touch screen a key (or a controller button) is the press.
  if (!click && !(input.touchCount() > 0 && input.getTouch(0).phase == TouchPhase::Began) && input.anyKeyDown()) Flag += 1;

  switch (Flag) {
    case 1:
      setActive(TapToAim, false);
      setActive(Zoom, true);
      setActive(ZoomBtn, true);
      break;
    case 2:
      setActive(Zoom, false);
      setActive(Fire, true);
      setActive(FireBtn, true);
      break;
    case 3: setActive(Fire, false); break;
    default: break;
  }
}

}  // namespace hunter
