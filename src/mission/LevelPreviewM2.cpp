/*
 * Runs the preview, the level content and a countdown for levels 5 to 9. The first run hides both
 * and shows one preview; update swaps that preview for the level once time reaches maxtime. The
 * countdown also runs during the preview, and its end is passed to the gameHandler found on the
 * object named Scripts.
 */
#include "mission/LevelPreviewM2.h"

#include <algorithm>
#include <cmath>

#include "mission/MissionTables.h"
#include "mission/TimerHandling.h"
#include "mission/gameHandler.h"
#include "platform/engine.h"
#include "state/GameManager.h"

namespace hunter {

// A total of 125 seconds gives 2 minutes here and 5 seconds below; the clamp turns a slightly
// negative total into 0.
int LevelPreviewM2::GetLeftMinutes() const { return std::max(0, static_cast<int>(std::floor(Totalime / 60.0f))); }
int LevelPreviewM2::GetLeftSeconds() const {
  return std::max(0, static_cast<int>(std::floor(std::fmod(Totalime, 60.0f))));
}

void LevelPreviewM2::onFirstRun() {
  GameManager& gm = GameManager::Instance();
  gm.DeerDied = 0;
  levelnumber = gm.CurrentLevelNumber;
  switch (levelnumber) {
    case 5: gm.TotalDeerToKill = 2; break;
    case 6: gm.TotalDeerToKill = 1; break;
    case 7: gm.TotalDeerToKill = 2; break;
    case 8: gm.TotalDeerToKill = 4; break;
    case 9: gm.TotalDeerToKill = 6; break;
    default: break;
  }
  for (size_t i = 0; i < LevelGame.size(); ++i) {
    if (GameObject* o = LevelGame[i].get()) o->setActive(false);
    if (GameObject* o = objectAt(levelPreviewEnv, static_cast<int>(i), "LevelPreviewM2", "levelPreviewEnv"))
      o->setActive(false);
  }
  setAllActive(OtherObjects, false);
  // From here levelnumber is a table index: level 7 becomes 2. A level below 5 goes negative, and
  // objectAt then logs it and returns null.
  levelnumber -= 5;
  if (GameObject* o = objectAt(levelPreviewEnv, levelnumber, "LevelPreviewM2", "levelPreviewEnv")) o->setActive(true);
}

void LevelPreviewM2::update() {
  GameManager& gm = GameManager::Instance();
  const float dt = engine().time().deltaTime();
  if (!isComleted) {
    if (time >= maxtime) {
      if (GameObject* o = objectAt(levelPreviewEnv, levelnumber, "LevelPreviewM2", "levelPreviewEnv"))
        o->setActive(false);
      setAllActive(OtherObjects, true);
      if (GameObject* o = objectAt(LevelGame, levelnumber, "LevelPreviewM2", "LevelGame")) o->setActive(true);
      isComleted = true;
    } else {
      time += dt;
    }
  }
  // With no gameHandler the clock still counts down, but its end fails nothing.
  gameHandler* gh = nullptr;
  if (GameObject* scripts = engine().find("Scripts")) gh = scripts->getComponent<gameHandler>();
  // The countdown stands still once the mission is decided, so it cannot fail a won mission.
  if (!(gh && gh->isComleted) && TimerHandling::countDown(Totalime, Minutes, Seconds, m_text, dt, ranOut_) && gh)
    gh->failByTimeOut();
  if (Text* t = LevelInfoText.get()) t->text = std::to_string(gm.TotalDeerToKill) + " / " + std::to_string(gm.DeerDied);
}

}  // namespace hunter
