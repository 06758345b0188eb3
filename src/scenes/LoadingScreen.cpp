/*
 * Resets the time scale to 1 on creation, then adds up frame times until the limit is passed and
 * the scene is loaded.
 */
#include "scenes/LoadingScreen.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/scenes.h"

namespace hunter {

void LoadingScreen::onCreate() { engine().time().setTimeScale(1); }

void LoadingScreen::update() {
  if (isLoaded) return;
  // The test comes before the addition: with time 0.1 and maxtime 0 the first update loads at once
  // and draws nothing.
  if (time > maxtime) {
    engine().service<SceneManager>().loadScene(LoadingSceneName);
    isLoaded = true;
    return;
  }
  time += engine().time().deltaTime();
  float fill = maxtime > 0 ? time / maxtime : 1.0f;
  if (UiImage* img = SliderImg.get()) {
    img->setFillAmount(fill);
    fill = img->fillAmount();  // the image keeps its fill within 0..1
  } else {
    fill = clamp01(fill);
  }
  if (Text* t = LoadingText.get()) t->text = std::to_string(static_cast<int>(std::nearbyint(fill * 100.0f))) + " %";
}

}  // namespace hunter
