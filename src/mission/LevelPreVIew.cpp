/*
 * On level 1, shows the first preview object until the summed frame time reaches Totalime, then
 * swaps the preview for OtherObjects; other levels get OtherObjects at once.
 */
#include "mission/LevelPreVIew.h"

#include "mission/MissionTables.h"
#include "platform/engine.h"
#include "state/GameManager.h"

namespace hunter {

void LevelPreVIew::onCreate() {
  if (GameManager::Instance().CurrentLevelNumber == 1) {
    setAllActive(levelPreviewEnv, false);
    setAllActive(OtherObjects, false);
    if (GameObject* first = objectAt(levelPreviewEnv, 0, "LevelPreVIew", "levelPreviewEnv")) first->setActive(true);
  } else {
    setAllActive(OtherObjects, true);
  }
}

void LevelPreVIew::update() {
  // The latch makes the swap happen once; later frames leave here.
  if (GameManager::Instance().CurrentLevelNumber != 1 || isComleted) return;
  if (CurrentTime >= Totalime) {
    setAllActive(OtherObjects, true);
    setAllActive(levelPreviewEnv, false);
    isComleted = true;
  } else {
    CurrentTime += engine().time().deltaTime();
  }
}

}  // namespace hunter
