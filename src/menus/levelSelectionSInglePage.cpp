/*
 * Turns the saved unlock counts into what two level lists show, and starts the mission that is
 * picked. Showing the page, its first run and a mode change all go through refresh, which fills
 * the list of the current mode and then switches the tabs. The choice travels in GameManager: a
 * CurrentLevelNumber of 0 means a wanted mission and 1 or more a campaign level, and Next relies
 * on that. Campaign numbers count from 1, while the wanted unlock value and
 * CurrentWantedLevelNumber count from 0.
 */
#include "menus/levelSelectionSInglePage.h"

#include <algorithm>

#include "mission/MissionTables.h"
#include "mission/PlayerPositionHandler.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "scenes/LoadingManager.h"
#include "services/CustomAnalytics.h"
#include "state/GameManager.h"
#include "state/MissionNumbers.h"
#include "state/keys.h"

namespace hunter {
namespace {

// Bounds-checked access that gives null for an index outside the list, so status and entry lists
// shorter than the lock list are tolerated.
template <class T>
T* entry(std::vector<T>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? &list[static_cast<size_t>(i)] : nullptr;
}

void setStatus(std::vector<Ref<Text>>& list, int i, const char* text) {
  if (Ref<Text>* t = entry(list, i)) setText(*t, text);
}

// Marks are only switched on here, never off. An entry with too few children is skipped.
void showMark(std::vector<ObjectRef>& entries, int i) {
  ObjectRef* e = entry(entries, i);
  GameObject* o = e ? e->get() : nullptr;
  if (!o || o->transform().childCount() <= levelSelectionSInglePage::kCompletedMarkChild) return;
  if (Transform* mark = o->transform().getChild(levelSelectionSInglePage::kCompletedMarkChild))
    mark->gameObject().setActive(true);
}

void highlightOnly(std::vector<ObjectRef>& list, int index) {
  for (int i = 0; i < static_cast<int>(list.size()); ++i) setActive(list[static_cast<size_t>(i)], i == index);
}

// Locks, statuses and marks of one list, where entries 0..open-1 are playable; when every entry
// is open and `allWon`, the last one has been won too.
void refreshList(std::vector<ObjectRef>& locks, std::vector<Ref<Text>>& status, std::vector<ObjectRef>& entries,
                 int open, bool allWon) {
  const int n = static_cast<int>(locks.size());
  for (int i = 0; i < n; ++i) {
    if (i < open) {
      setActive(locks[static_cast<size_t>(i)], false);
      // Each open entry first reads "Unlocked" and is overwritten when the next one proves open.
      // With open = 3, entries 0 and 1 end as "COMPLETED" and entry 2 as "Unlocked". Locked
      // entries keep the text they had.
      if (i > 0) setStatus(status, i - 1, "COMPLETED");
      setStatus(status, i, "Unlocked");
    } else {
      setActive(locks[static_cast<size_t>(i)], true);
    }
  }
  // No later entry exists to overwrite the last one, so it needs this step of its own, after the
  // loop.
  if (allWon && n > 0) setStatus(status, n - 1, "COMPLETED");
  // Marks every entry before the newest open one: open = 4 with ten entries marks 0, 1 and 2. The
  // bound on the entry count stops the loop when open runs past the list.
  for (int i = 1; i < std::min(open, static_cast<int>(entries.size()) + 1); ++i) showMark(entries, i - 1);
  if (allWon && !entries.empty()) showMark(entries, static_cast<int>(entries.size()) - 1);
}

}  // namespace

levelSelectionSInglePage::levelSelectionSInglePage() {
  HUNTER_OPERATION(levelSelectionSInglePage, SetLevels);
  HUNTER_OPERATION(levelSelectionSInglePage, PlayGame);
  HUNTER_OPERATION(levelSelectionSInglePage, Next);
  HUNTER_OPERATION(levelSelectionSInglePage, ShowCampaignMode);
  HUNTER_OPERATION(levelSelectionSInglePage, ShowWantedMode);
}

void levelSelectionSInglePage::onEnable() {
  // Any pause or slow motion still in force ends when the page is shown.
  engine().time().setTimeScale(1);
  refresh();
}

void levelSelectionSInglePage::onFirstRun() { refresh(); }

// The mode is read from GameManager rather than kept here, so the page reopens on the mode last
// set there.
void levelSelectionSInglePage::refresh() {
  if (GameManager::Instance().Wanted) {
    setWantedLevels();
    modeObjects(true);
  } else {
    SetLevels();
    modeObjects(false);
  }
}

void levelSelectionSInglePage::SetModes(bool Wanted) {
  GameManager::Instance().Wanted = Wanted;
  refresh();
}

void levelSelectionSInglePage::SetLevels() {
  GameManager& gm = GameManager::Instance();
  if (gm.GetLevelUnlock() <= 0) gm.SetLevelUnlock();
  const int unlocked = gm.GetLevelUnlock();
  const int n = static_cast<int>(LockImages.size());
  // With 20 locks, a count of 20 means the last level is open but not won, and 21 means it is won.
  // An empty list never counts as won.
  const bool allWon = unlocked > n && n > 0;
  refreshList(LockImages, LevelStatus, Level, unlocked, allWon);
  const int newest = allWon ? n : unlocked;  // 1-based
  highlightOnly(hover, newest - 1);
  // The count can exceed the number of levels, and Next refuses anything above kCampaignLevels, so
  // the preselected level is capped.
  gm.CurrentLevelNumber = std::min(newest, missions::kCampaignLevels);
}

void levelSelectionSInglePage::setWantedLevels() {
  GameManager& gm = GameManager::Instance();
  const int w = gm.GetWantedLevelUnlock();
  const int n = static_cast<int>(LockImageswanted.size());
  const bool allWon = w >= n && n > 0;
  // The wanted value is the index of the newest open target, so the number of open entries is one
  // more. With 25 locks, 24 opens them all with the last still to win, and 25 counts as all won.
  refreshList(LockImageswanted, LevelStatuswanted, LevelWanted, w + 1, allWon);
  const int newest = allWon ? n - 1 : w;  // 0-based
  highlightOnly(hoverWanted, newest);
  // This 0 makes Next take the wanted branch. WantedLevelSelect does not set it, so this method
  // has to run before a wanted pick is played.
  gm.CurrentLevelNumber = 0;
  gm.CurrentWantedLevelNumber = std::max(newest, 0);
}

void levelSelectionSInglePage::modeObjects(bool wanted) {
  setActive(CampaignModeHover, !wanted);
  setActive(CampaignModePannel, !wanted);
  setActive(StartCampaign, !wanted);
  setActive(WantedModeHover, wanted);
  setActive(WantedModePannel, wanted);
  setActive(StartWantedMode, wanted);
  setActive(ZombieMode, false);
  setActive(ZombieHover, false);
}

// Takes a 1-based number. A locked level is still recorded and highlighted, but its play button is
// hidden: with a count of 4, picking 5 hides it.
void levelSelectionSInglePage::LevelSelect(int LevelNumber) {
  CustomAnalytics::logLevelStarted("Select_M_1_L_", std::to_string(LevelNumber));
  GameManager& gm = GameManager::Instance();
  gm.CurrentLevelNumber = LevelNumber;
  setActive(PlayBtn, gm.GetLevelUnlock() >= LevelNumber);
  highlightOnly(hover, LevelNumber - 1);
}

void levelSelectionSInglePage::WantedLevelSelect(int LevelNumber) {
  CustomAnalytics::logLevelStarted("Select_M_2_L_", std::to_string(LevelNumber));
  GameManager& gm = GameManager::Instance();
  // The argument is 1-based and the stored number 0-based: picking 3 stores 2 and shows the play
  // button once the unlock index is at least 2.
  gm.CurrentWantedLevelNumber = LevelNumber - 1;
  setActive(PlayBtnWanted, gm.GetWantedLevelUnlock() >= LevelNumber - 1);
  highlightOnly(hoverWanted, LevelNumber - 1);
}

void levelSelectionSInglePage::PlayGame() { Next(); }

void levelSelectionSInglePage::Next() {
  GameManager& gm = GameManager::Instance();
  const int level = gm.CurrentLevelNumber;
  if (level < 0 || level > missions::kCampaignLevels) {
    // Showing the loading panel with no load behind it would leave the player on it for good.
    logWarning("levelSelectionSInglePage: there is no level " + std::to_string(level) + " to start");
    return;
  }
  setActive(LoadAsynScreen, true);
  // The mode follows the level number, not the Wanted flag, and both Wanted flags are then set to
  // agree with it before the scene loads.
  if (level >= 1) {
    PlayerPositionHandler::Wanted = false;
    gm.Wanted = false;
    CustomAnalytics::logLevelStarted("Mode_Selected_", "1");
  } else {
    engine().store().setInt(keys::Tutorial, 1);
    gm.Wanted = true;
    PlayerPositionHandler::Wanted = true;
    CustomAnalytics::logLevelStarted("Mode_Selected_", "2");
  }
  if (LoadingManager* lm = LoadingManager::instance.get()) lm->LoadLevel("DemoScene");
}

}  // namespace hunter
