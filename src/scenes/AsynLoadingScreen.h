#pragma once
// A loading panel of its own: an asynchronous load behind a filled image and a percentage label.
// The new scene is held back until it has loaded, then let in. Reload loads the active scene
// again by its build index; the other entry points load the scene names set in scene data.
#include <string>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace hunter {

class AsynLoadingScreen : public BehaviourOf<AsynLoadingScreen> {
 public:
  Ref<UiImage> LoadingImage;
  Ref<Text> LoadingPercentageText;
  std::string LoadingSceneMainMenu;
  std::string GamePlaySceneName1;
  std::string GamePlaySceneName2;
  std::string GamePlaySceneName3;

  AsynLoadingScreen();
  void LoadMainMenu();
  void GamePlay1();
  void GamePlay2();
  void GamePlay3();
  void Reload();
  Sequence AsynchronousLoad(std::string scene, bool isReload);

  // p = progress / 0.9 within 0..1, as "p × 100 rounded down" followed by "%".
  static std::string percentText(float progress);

 private:
  void start(const std::string& scene, bool isReload);
};

}  // namespace hunter
