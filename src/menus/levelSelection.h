#pragma once
// The older two-page campaign selection: page 1 and page 2 slide in and out by their animators'
// "ShowLevelPanel" / "HideLevelPanel" triggers, locks follow the campaign unlock count, and a
// pick loads one of the three play scenes named on the AsynLoadingScreen it carries.
#include <vector>

#include "platform/animation.h"
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace hunter {

class levelSelection : public BehaviourOf<levelSelection> {
 public:
  Ref<Button> PreviousButton;
  Ref<Button> NextButton;
  ObjectRef LevelPanel1;
  ObjectRef LevelPanel2;
  ObjectRef LoadAsynScreen;
  std::vector<ObjectRef> LockImages;
  Ref<Animator> anim1;
  Ref<Animator> anim2;

  levelSelection();
  void onEnable() override;
  void NextLevel();
  void PreviousLevel();
  void LevelSelect(int LevelNumber);
  void Next();
};

}  // namespace hunter
