/*
 * Shows one of two level pages and starts the play scene for a chosen level. onEnable looks up
 * both page animators before it picks a page, because the page switches act through them. A pick
 * passes through GameManager: LevelSelect stores the number there and Next reads it back, so Next
 * can also run alone on the number already stored.
 */
#include "menus/levelSelection.h"

#include "mission/MissionTables.h"
#include "scenes/AsynLoadingScreen.h"
#include "state/GameManager.h"

namespace hunter {
namespace {

Animator* animatorOf(const ObjectRef& page) {
  GameObject* o = page.get();
  return o ? o->getComponent<Animator>() : nullptr;
}

void trigger(const Ref<Animator>& a, const char* name) {
  if (Animator* anim = a.get()) anim->setTrigger(name);
}

void setInteractable(const Ref<Button>& b, bool on) {
  if (Button* button = b.get()) button->interactable = on;
}

}  // namespace

levelSelection::levelSelection() {
  HUNTER_OPERATION(levelSelection, NextLevel);
  HUNTER_OPERATION(levelSelection, PreviousLevel);
  HUNTER_OPERATION(levelSelection, Next);
}

void levelSelection::onEnable() {
  GameManager& gm = GameManager::Instance();
  if (gm.GetLevelUnlock() <= 0) gm.SetLevelUnlock();
  anim1 = animatorOf(LevelPanel1);
  anim2 = animatorOf(LevelPanel2);
  // Level 5 still opens the first page and level 6 the second.
  if (gm.CurrentLevelNumber >= 6)
    NextLevel();
  else
    PreviousLevel();
  // The count is read again here because SetLevelUnlock may have changed it since the check above.
  const int unlocked = gm.GetLevelUnlock();
  for (int i = 0; i < static_cast<int>(LockImages.size()); ++i) setActive(LockImages[static_cast<size_t>(i)], i >= unlocked);
}

void levelSelection::NextLevel() {
  setInteractable(NextButton, false);
  setInteractable(PreviousButton, true);
  trigger(anim2, "ShowLevelPanel");
  trigger(anim1, "HideLevelPanel");
}

void levelSelection::PreviousLevel() {
  setInteractable(NextButton, true);
  setInteractable(PreviousButton, false);
  trigger(anim2, "HideLevelPanel");
  trigger(anim1, "ShowLevelPanel");
}

void levelSelection::LevelSelect(int LevelNumber) {
  GameManager::Instance().CurrentLevelNumber = LevelNumber;
  Next();
}

void levelSelection::Next() {
  const int level = GameManager::Instance().CurrentLevelNumber;
  GameObject* panel = LoadAsynScreen.get();
  AsynLoadingScreen* loader = panel ? panel->getComponent<AsynLoadingScreen>() : nullptr;
  if (!loader || level < 1 || level > 3) {
    // Only the first three levels have a play scene of their own here; a panel shown with no
    // load behind it would never go away.
    logWarning("levelSelection: level " + std::to_string(level) + " has no play scene on this page");
    return;
  }
  // From here the loader exists and the level is 1, 2 or 3, so exactly one of the three loads
  // below runs.
  panel->setActive(true);
  if (level == 1) loader->GamePlay1();
  if (level == 2) loader->GamePlay2();
  if (level == 3) loader->GamePlay3();
}

}  // namespace hunter
