#include "scenes/LoadingManager.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/scenes.h"

namespace hunter {

LoadingManager::LoadingManager() {
  HUNTER_OPERATION(LoadingManager, StartLoading);
  HUNTER_SEQUENCE(LoadingManager, Loading);
}

void LoadingManager::onCreate() { instance = this; }

void LoadingManager::onFirstRun() { invokeRepeating("StartLoading", 0.02, 2.0); }

void LoadingManager::StartLoading() {
  for (auto& img : loadingImages)
    if (GameObject* o = img.get()) o->setActive(false);
  startSequence("Loading");  // a new cycle runs beside one still lighting images
}

Sequence LoadingManager::Loading() {
  for (size_t i = 0; i < loadingImages.size(); ++i) {
    co_await waitSeconds(0.5);
    if (GameObject* o = loadingImages[i].get()) o->setActive(true);
  }
}

std::string LoadingManager::percentText(float progress) {
  float p = std::clamp(progress / 0.9f, 0.0f, 1.0f);
  // nearbyint rounds halves to even under the default rounding mode.
  return std::to_string(static_cast<int>(std::nearbyint(p * 100.0f))) + " %";
}

void LoadingManager::LoadLevel(const std::string& name) { startSequence("LoadAsynchronously", LoadAsynchronously(name)); }

Sequence LoadingManager::LoadAsynchronously(std::string name) {
  auto op = engine().service<SceneManager>().loadSceneAsync(name);
  if (!op) co_return;  // not in the build list; the scene manager has said so
  while (!op->isDone()) {
    float p = std::clamp(op->progress() / 0.9f, 0.0f, 1.0f);
    if (Slider* bar = loadingBar.get()) bar->setValue(p);
    if (Text* t = loadingText.get()) t->text = percentText(op->progress());
    co_await nextFrame();
  }
}

}  // namespace hunter
