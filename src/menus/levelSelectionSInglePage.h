#pragma once
// The level page of the main menu: the campaign list (one entry per level) and the wanted list
// (one entry per wanted target) on one page, with their mode tabs. Every lock, status text,
// highlight and completed mark is derived from the saved unlock counts each time the page is
// shown; picking an entry records it in the game state, and Next starts the mission in
// "DemoScene" behind the loading panel.
//
// Once the last entry of a list has been won its unlock count points past the list: every entry
// then reads "COMPLETED" with its mark, the last one is highlighted, and Play replays it.
#include <vector>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace hunter {

class levelSelectionSInglePage : public BehaviourOf<levelSelectionSInglePage> {
 public:
  // The child of an entry that is its completed mark.
  static constexpr int kCompletedMarkChild = 5;

  ObjectRef LoadAsynScreen;
  std::vector<ObjectRef> LockImages;
  std::vector<Ref<Text>> LevelStatus;
  ObjectRef PlayBtn;
  std::vector<ObjectRef> hover;
  std::vector<ObjectRef> Level;
  std::vector<ObjectRef> LockImageswanted;
  std::vector<Ref<Text>> LevelStatuswanted;
  ObjectRef PlayBtnWanted;
  std::vector<ObjectRef> hoverWanted;
  std::vector<ObjectRef> LevelWanted;
  ObjectRef CampaignModeHover;
  ObjectRef WantedModeHover;
  ObjectRef CampaignModePannel;
  ObjectRef WantedModePannel;
  ObjectRef StartCampaign;
  ObjectRef StartWantedMode;
  ObjectRef ZombieMode;
  ObjectRef ZombieHover;

  levelSelectionSInglePage();
  void onEnable() override;
  void onFirstRun() override;

  void SetModes(bool Wanted);
  void SetLevels();
  void LevelSelect(int LevelNumber);
  void WantedLevelSelect(int LevelNumber);
  void PlayGame();
  void Next();

  // The mode tabs of scene data: SetModes(false) and SetModes(true).
  void ShowCampaignMode() { SetModes(false); }
  void ShowWantedMode() { SetModes(true); }

 private:
  void refresh();
  void setWantedLevels();
  void modeObjects(bool wanted);
};

}  // namespace hunter
