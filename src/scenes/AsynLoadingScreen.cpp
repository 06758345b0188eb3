/*
 * Five bound operations lead into start, which shows the panel and runs AsynchronousLoad as a
 * sequence. The sequence polls the load once a frame, passes its progress to the image and the
 * label, and allows activation at the ready mark.
 */
#include "scenes/AsynLoadingScreen.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/scenes.h"

namespace hunter {

AsynLoadingScreen::AsynLoadingScreen() {
  HUNTER_OPERATION(AsynLoadingScreen, LoadMainMenu);
  HUNTER_OPERATION(AsynLoadingScreen, GamePlay1);
  HUNTER_OPERATION(AsynLoadingScreen, GamePlay2);
  HUNTER_OPERATION(AsynLoadingScreen, GamePlay3);
  HUNTER_OPERATION(AsynLoadingScreen, Reload);
}

void AsynLoadingScreen::LoadMainMenu() { start(LoadingSceneMainMenu, false); }
void AsynLoadingScreen::GamePlay1() { start(GamePlaySceneName1, false); }
void AsynLoadingScreen::GamePlay2() { start(GamePlaySceneName2, false); }
void AsynLoadingScreen::GamePlay3() { start(GamePlaySceneName3, false); }
// The name passed here goes unused: the flag selects the active scene's index instead.
void AsynLoadingScreen::Reload() { start(LoadingSceneMainMenu, true); }

void AsynLoadingScreen::start(const std::string& scene, bool isReload) {
  // The panel must be showing for its sequence to run.
  gameObject().setActive(true);
  startSequence("AsynchronousLoad", AsynchronousLoad(scene, isReload));
}

std::string AsynLoadingScreen::percentText(float progress) {
  // Treats 0.9 as full, so a progress of 0.45 reads 50% and anything above 0.9 stays at 100%.
  const float p = std::clamp(progress / 0.9f, 0.0f, 1.0f);
  return std::to_string(static_cast<int>(std::floor(p * 100.0f))) + "%";
}

// The name is taken by value because the sequence outlives the call that started it; a reference
// could dangle after the first wait.
Sequence AsynLoadingScreen::AsynchronousLoad(std::string scene, bool isReload) {
  gameObject().setActive(true);
  SceneManager& scenes = engine().service<SceneManager>();
  std::shared_ptr<SceneLoadOperation> op =
      isReload ? scenes.loadSceneAsync(scenes.activeSceneIndex()) : scenes.loadSceneAsync(scene);
  if (!op) co_return;  // not in the build list; the scene manager has said so
  op->allowSceneActivation = false;
  while (!op->isDone()) {
    const float raw = op->progress();
    if (UiImage* img = LoadingImage.get()) img->setFillAmount(std::clamp(raw / 0.9f, 0.0f, 1.0f));
    if (Text* t = LoadingPercentageText.get()) t->text = percentText(raw);
    // Activation is allowed only after the image and label have been updated for this frame. The
    // loop then keeps polling until the operation is done.
    if (raw == SceneLoadOperation::kReadyProgress) op->allowSceneActivation = true;
    co_await nextFrame();
  }
}

}  // namespace hunter
