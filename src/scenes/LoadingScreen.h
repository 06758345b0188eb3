#pragma once
// A loading bar driven by time alone: it fills over `maxtime` seconds, then loads
// LoadingSceneName directly (once).
#include <string>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace hunter {

class LoadingScreen : public BehaviourOf<LoadingScreen> {
 public:
  Ref<Text> LoadingText;
  Ref<UiImage> SliderImg;
  std::string LoadingSceneName = "mainMenu";
  float time = 0.1f;
  float maxtime = 0;
  bool isLoaded = false;

  void onCreate() override;
  void update() override;
};

}  // namespace hunter
