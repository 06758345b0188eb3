#pragma once
// The loading panel: an asynchronous scene load behind a progress slider, a percentage label and
// a row of images that light up one after another. Callers show the panel first, then call
// LoadLevel on `instance` — the panel's manager registers itself when it is first shown.
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace hunter {

class LoadingManager : public BehaviourOf<LoadingManager> {
 public:
  // The manager that registered itself last.
  static inline Ref<LoadingManager> instance;

  std::vector<ObjectRef> loadingImages;
  Ref<Slider> loadingBar;
  Ref<Text> loadingText;

  LoadingManager();
  void onCreate() override;
  void onFirstRun() override;

  // Starts the asynchronous load of `name`; returns at once.
  void LoadLevel(const std::string& name);
  void StartLoading();
  Sequence Loading();
  Sequence LoadAsynchronously(std::string name);

  // "p × 100 rounded to the nearest integer, halves to even" followed by " %".
  static std::string percentText(float progress);
};

}  // namespace hunter
