/*
 * Runs a mission from briefing to result. It resets the counters in GameManager, then each frame
 * reads the counters and flags raised there to write labels and decide the outcome. Outcomes pass
 * through decide, which latches isComleted, so the first cause stands until AddingBullets reopens
 * the mission or the handler is started again. The result screen follows at once or through a
 * delayed call. The clock runs only after PlayGame, PlayGameWanted or AddingBullets has raised
 * ObjDone.
 */
#include "mission/gameHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "animals/Patrol.h"
#include "mission/LevelEvents.h"
#include "mission/MissionTables.h"
#include "platform/app_services.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/touch_controls.h"
#include "scenes/LoadingManager.h"
#include "scenes/PlayerOptions.h"
#include "scenes/SoundManager.h"
#include "services/CustomAnalytics.h"
#include "services/ToastHelper.h"
#include "shooting/PlayerShooting.h"
#include "state/GameManager.h"
#include "state/MissionNumbers.h"
#include "state/keys.h"

namespace hunter {
namespace {

// The failure screen's cause when the clock ran out, in the style of the other causes.
constexpr const char* kTimeUpText = "Time Up !";

GameManager& gm() { return GameManager::Instance(); }
SettingsStore& store() { return Engine::current().store(); }

}  // namespace

// 5 minutes and 7 seconds give 05:07. Two digits are the minimum width, so 120 minutes print as
// 120:00.
std::string formatClock(int minutes, int seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, seconds);
  return buf;
}

// The delayed calls in update and the cancel in AddingBullets name the result screens by string,
// so those names must match the ones registered here.
gameHandler::gameHandler() {
  HUNTER_OPERATION(gameHandler, PlayGame);
  HUNTER_OPERATION(gameHandler, PlayGameWanted);
  HUNTER_OPERATION(gameHandler, Pause);
  HUNTER_OPERATION(gameHandler, Resume);
  HUNTER_OPERATION(gameHandler, Replay);
  HUNTER_OPERATION(gameHandler, Home);
  HUNTER_OPERATION(gameHandler, Next);
  HUNTER_OPERATION(gameHandler, ChangeGun);
  HUNTER_OPERATION(gameHandler, GetBullets);
  HUNTER_OPERATION(gameHandler, showDialougePanel);
  HUNTER_OPERATION(gameHandler, HideDialougePanel);
  HUNTER_OPERATION(gameHandler, ShowLevelComplete);
  HUNTER_OPERATION(gameHandler, SHowLevelFail);
  HUNTER_OPERATION(gameHandler, Infrared);
  HUNTER_SEQUENCE(gameHandler, wait_satandard);
}

// Kills needed to win a level. Level 0, which opens the wanted briefing, needs 1. A result of -1
// means no quota is listed, and TotalDieerPerLevel then keeps the number already set.
int gameHandler::quotaForLevel(int level) {
  switch (level) {
    case 0: case 1: case 2: case 4: case 6: case 7: case 9: case 10: case 11: case 12: case 13: case 14:
    case 16: case 17: case 18: case 19:
      return 1;
    case 3: case 15: case 20: case 21: case 24: case 26: case 28:
      return 2;
    case 5: case 8: case 22: case 29:
      return 3;
    case 23: case 25: case 27:
      return 4;
    case 30:
      return 6;
    default:
      return -1;
  }
}

// Clamps a bad number instead of skipping it: in a table of 31 entries, 40 gives entry 30 and -1
// gives entry 0. An empty table gives T{}. One flag serves all tables, so this handler logs a
// single message even if several tables are short.
template <class T>
T gameHandler::tableEntry(const std::vector<T>& table, int index, const char* tableName) const {
  if (table.empty()) {
    if (!warnedIndex_) logError(std::string("gameHandler: the scene gave no '") + tableName + "' table");
    warnedIndex_ = true;
    return T{};
  }
  int clamped = std::clamp(index, 0, static_cast<int>(table.size()) - 1);
  if (clamped != index && !warnedIndex_) {
    logWarning("gameHandler: mission number " + std::to_string(index) + " has no entry in '" + tableName +
               "'; using entry " + std::to_string(clamped));
    warnedIndex_ = true;
  }
  return table[static_cast<size_t>(clamped)];
}

// Returns a reference into Totaltime, so GameTimer's subtraction changes the table entry itself.
// With an empty table the shared static is put back to 0 on each call, which reads as time used
// up.
float& gameHandler::timeEntry() {
  static float none = 0;
  if (Totaltime.empty()) return none = 0;
  int index = std::clamp(gm().CurrentLevelNumber, 0, static_cast<int>(Totaltime.size()) - 1);
  return Totaltime[static_cast<size_t>(index)];
}

void gameHandler::onCreate() { _instancee = this; }

void gameHandler::resetMissionState() {
  GameManager& g = gm();
  g.BulletsCounter = 0;
  g.BodyShotsCount = 0;
  g.HeadShotsCount = 0;
  g.DeerDied = 0;
  g.TotalDeerToKillByHeadShot = 0;
  g.HeartShotDied = 0;
  g.BrainShotDied = 0;
  g.LungShotDied = 0;
  // A quota of 0 would count as reached with no kills; update sets the level's quota before it
  // compares.
  g.TotalDeerToKill = 0;
  g.GAMESTOPED = false;
  // The alarm of the last mission's shot must not alert this one: the game state outlives the
  // scene, and no animal runs (and clears it) before the player starts.
  g.IsFired = false;
  g.TotalBullets = tableEntry(Bullets, g.CurrentLevelNumber, "Bullets");
  bulletsFailed = animalEscapedFailed = otherAnimalKilledFailed = timeRanOut = false;
  onlyKillByHeadshot = onlyKillByHeartShot = onlyKillByBrainShot = onlyKillByLungShot = false;
  showEquippedWeapon();
}

// Sets every entry and not just the equipped one, so one weapon at most stays visible. A stored
// number outside the list hides them all.
void gameHandler::showEquippedWeapon() {
  int equipped = store().getInt(keys::Weapons);
  for (size_t i = 0; i < PlayerWihWeapon.size(); ++i) setActive(PlayerWihWeapon[i], static_cast<int>(i) == equipped);
}

// Returns true only to the call that settled the outcome, so a caller can schedule its result
// screen on that answer without a second screen being scheduled.
bool gameHandler::decide(Decision d) {
  if (isComleted) return false;
  isComleted = true;
  gm().GAMESTOPED = true;
  decision_ = d;
  resultShown_ = false;
  return true;
}

bool gameHandler::decideFailure() { return decide(Decision::Failure); }

// Shows the screen in the same call, unlike the causes found in update, which wait for
// levelFailDelayTime.
bool gameHandler::failMissionNow() {
  if (!decideFailure()) return false;
  SHowLevelFail();
  return true;
}

// Also acts on a mission that has already failed: the screen is shown without waiting and
// PlayerDied, tested last in update, replaces the earlier cause's text. Only a won mission refuses
// it.
bool gameHandler::playerCaught() {
  decideFailure();
  if (decision_ == Decision::Success) return false;
  PlayerDied = true;
  SHowLevelFail();
  setActive(GetMoreBullets, false);  // a screen already up may hold the offer
  return true;
}

bool gameHandler::failByTimeOut() {
  if (isComleted) return false;
  // The cause and its text are set before failMissionNow because that call shows the screen at
  // once, before update writes the text again.
  timeRanOut = true;
  setText(FailText, kTimeUpText);
  return failMissionNow();
}

void gameHandler::onEnable() {
  // In testing, levelNo and testingWeaponNo replace the chosen level and the stored weapon. This
  // has to come before resetMissionState, which reads both for the bullet budget and the visible
  // weapon.
  if (testing) {
    gm().CurrentLevelNumber = levelNo;
    store().setInt(keys::Weapons, testingWeaponNo);
  }
  store().setInt(keys::Alerted, 0);
  isComleted = false;
  decision_ = Decision::None;
  resetMissionState();
}

void gameHandler::onFirstRun() {
  isComleted = false;
  decision_ = Decision::None;
  ObjDone = false;
  resetMissionState();
  if (Slider* s = SensitivitySlider.get()) s->setValue(0.5f);
  engine().time().setTimeScale(1);
  // Escape is static, so one left raised by the last mission would fail this one in its first
  // update.
  Patrol::Escape = false;
  setText(LevelInfo1Text, "");
  store().setInt(keys::Alerted, 0);
  // Level 0 stands for a wanted mission here: the wanted briefing takes the place of the campaign
  // objective.
  if (gm().CurrentLevelNumber == 0) {
    setActive(Obj, false);
    setActive(Objective, false);
    setActive(WantedMenu, true);
    int w = gm().CurrentWantedLevelNumber;
    if (w >= 0 && w < static_cast<int>(WantedImagesMenu.size())) {
      auto picture = WantedImagesMenu[static_cast<size_t>(w)];
      if (UiImage* img = WantedImageSprite.get()) img->sprite = picture;
      if (GameObject* ti = TargetIndicator.get())
        if (UiImage* img = ti->getComponent<UiImage>()) img->sprite = picture;
    } else {
      logWarning("gameHandler: wanted target " + std::to_string(w) + " has no picture; the briefing shows none");
    }
  }
}

// The order of steps matters. Extra bullets are granted before the outcomes are tested, and the
// quota is set before kills are compared with it. Success is tested before the failures, so if the
// last bullet and the final kill are counted in the same frame, the mission is won.
void gameHandler::update() {
  GameManager& g = gm();
  // 1. Touch sensitivity.
  if (GameObject* tc = TouchControl.get())
    if (TouchZone* zone = tc->getComponent<TouchZone>())
      if (Slider* s = SensitivitySlider.get()) zone->touchSmoothing = s->value();
  // 2. The alert, once per mission at the first shot.
  if (g.IsFired && store().getInt(keys::Alerted) == 0) {
    setActive(Alerted, true);
    if (AudioSource* src = AlertedSound.get()) {
      src->clip = AlertedClip;
      src->volume = options::volume(store(), options::kVolumeEffects);
      src->play();
    }
    // IsFired may stay raised after the shot; this stored mark keeps the alert from starting again
    // every frame.
    store().setInt(keys::Alerted, 1);
  }
  // 3. Extra bullets.
  if (Added) {
    // Lowered before the call, so a grant that AddingBullets refuses is not tried again on the
    // next frame.
    Added = false;
    AddingBullets();
  }
  // 4. The quota is re-derived every frame.
  TotalDieerPerLevel();
  // 5. The thermal-vision countdown.
  thermalCountdown();
  // 6. Failure text: the last raised cause in this order wins.
  if (timeRanOut) setText(FailText, kTimeUpText);
  if (bulletsFailed) setText(FailText, "Out Off Bullets !");
  if (animalEscapedFailed) setText(FailText, "Target Escaped !");
  if (otherAnimalKilledFailed) setText(FailText, "You Killed Innocent !");
  if (onlyKillByHeadshot) setText(FailText, "Kill Only By HeadShot");
  if (onlyKillByHeartShot) setText(FailText, "Kill Only By HeartShot");
  if (onlyKillByBrainShot) setText(FailText, "Kill Only By BrainShot");
  if (onlyKillByLungShot) setText(FailText, "Kill Only By Lungshot");
  if (PlayerDied) setText(FailText, " Mission Objective Failed  ");
  // 7. The running mission's clock and labels.
  if (ObjDone) {
    // ObjDone is still false during the briefing, so reading it costs no mission time.
    if (!isComleted) GameTimer();
    setText(TotalBullets, std::to_string(g.TotalBullets));
    // This label shows the shots fired so far: with 2 of 5 bullets used it reads 2.
    setText(RemainingBullets, std::to_string(g.BulletsCounter));
    setText(LevelInfo1Text, std::to_string(g.killSum()) + " / " + std::to_string(g.TotalDeerToKill));
  }
  // 8. Coin labels.
  std::string coins = std::to_string(g.GetCoins());
  setText(Gold, coins);
  setText(Gold1, coins);
  setText(Gold2, coins);
  // 9-12. Outcomes; the first one decided this frame latches the mission. Every level has a
  // quota, so every level can be won.
  if (g.CurrentLevelNumber >= 0 && g.CurrentLevelNumber <= missions::kCampaignLevels &&
      g.killSum() >= g.TotalDeerToKill && decide(Decision::Success))
    invoke("ShowLevelComplete", levelCompleteDelayTime);
  // decide stands last in the condition because it latches the mission; tested before the count,
  // it would end every mission in the first frame.
  if (g.BulletsCounter >= g.TotalBullets && decide(Decision::Failure)) {
    bulletsFailed = true;
    invoke("SHowLevelFail", levelFailDelayTime);
  }
  if (Patrol::Escape && decide(Decision::Failure)) {
    animalEscapedFailed = true;
    invoke("SHowLevelFail", levelFailDelayTime);
  }
  if (g.isOpponentDie && decide(Decision::Failure)) {
    otherAnimalKilledFailed = true;
    // The flag lives in GameManager, which outlives the scene, so left raised here it would fail
    // the next mission too.
    g.isOpponentDie = false;
    invoke("SHowLevelFail", levelFailDelayTime);
  }
}

void gameHandler::TotalDieerPerLevel() {
  int quota = quotaForLevel(gm().CurrentLevelNumber);
  if (quota >= 0) gm().TotalDeerToKill = quota;
}

// The frame that uses up the time shows 00:00 and the next one fails the mission: 0.01 seconds
// left minus a 0.02 frame gives -0.01, which leads to the second branch.
void gameHandler::GameTimer() {
  float& t = timeEntry();
  if (t > 0) {
    t -= engine().time().deltaTime();
    Minutes = GetLeftMinutes();
    Seconds = GetLeftSeconds();
    setText(TimeText, formatClock(Minutes, Seconds));
  } else if (!isComleted) {
    setText(TimeText, formatClock(0, 0));
    failByTimeOut();
  }
}

// The last frame's subtraction can take the time just below zero; the display stops at 00:00
// instead of showing a negative clock for that frame.
int gameHandler::GetLeftMinutes() const {
  // timeEntry is not const because GameTimer writes through it; the cast here serves only to read.
  // With 90.5 seconds left this gives 1 minute and GetLeftSeconds gives 30.
  float t = const_cast<gameHandler*>(this)->timeEntry();
  return std::max(0, static_cast<int>(std::floor(t / 60.0f)));
}

int gameHandler::GetLeftSeconds() const {
  float t = const_cast<gameHandler*>(this)->timeEntry();
  return std::max(0, static_cast<int>(std::floor(std::fmod(t, 60.0f))));
}

void gameHandler::PlayGame() {
  setActive(PlayerPos, true);
  setActive(AfterObj, true);
  setActive(PlayerCom1, true);
  setActive(PlayerCom2, true);
  setActive(LevelManager, true);
  setActive(Obj, false);
  setActive(Objective, false);
  ObjDone = true;
}

void gameHandler::PlayGameWanted() {
  setActive(WantedMenu, false);
  setActive(PlayerPos, true);
  setActive(AfterObj, true);
  setActive(PlayerCom1, true);
  setActive(PlayerCom2, true);
  setActive(TargetIndicator, true);
  setActive(LevelManager, true);
  ObjDone = true;
}

void gameHandler::Pause() {
  levelEvents::sendMissionEvent("P_");
  setActive(PausePanel, true);
  engine().time().setTimeScale(0);
}

void gameHandler::Resume() {
  setActive(PausePanel, false);
  engine().time().setTimeScale(1);
}

void gameHandler::loadThroughLoadingPanel(const std::string& scene) {
  setActive(LoadingScreen, true);
  if (LoadingManager* lm = LoadingManager::instance.get()) {
    lm->LoadLevel(scene);
  } else {
    // No loading panel in this scene: switch directly rather than strand the player.
    logWarning("gameHandler: no loading panel registered; loading '" + scene + "' directly");
    engine().service<SceneManager>().loadScene(scene);
  }
}

void gameHandler::Replay() {
  levelEvents::sendMissionEvent("R_");
  // Loads the active scene again by name; the level number in GameManager is not changed, so the
  // same mission starts over.
  loadThroughLoadingPanel(engine().service<SceneManager>().activeSceneName());
}

void gameHandler::Home() {
  levelEvents::sendMissionEvent("H_");
  loadThroughLoadingPanel("mainMenu");
}

void gameHandler::Next() {
  GameManager& g = gm();
  // Only the number of the current mode moves on, and it does so before the event is sent: after
  // campaign level 4 the event carries 5.
  if (g.Wanted) {
    g.CurrentWantedLevelNumber += 1;
    CustomAnalytics::logLevelStarted(levelEvents::missionEventName("N_", true), std::to_string(g.CurrentWantedLevelNumber));
  } else {
    g.CurrentLevelNumber += 1;
    CustomAnalytics::logLevelStarted(levelEvents::missionEventName("N_", false), std::to_string(g.CurrentLevelNumber));
  }
  setActive(LoadingScreen, true);
  if (g.CurrentLevelNumber < 32) {
    store().setInt(keys::GoingToGun, 1);
    loadThroughLoadingPanel("mainMenu");
  }
}

// Steps to the next weapon and wraps after the last: three weapons give 1, 2, 0 from a counter of
// 0. If the store holds 0 for the weapon reached, the first weapon is shown instead and counting
// restarts from it.
void gameHandler::ChangeGun() {
  counter += 1;
  for (auto& w : PlayerWihWeapon) setActive(w, false);
  // The cast makes the subtraction signed: an empty list gives -1, so counter returns to 0, where
  // an unsigned size would wrap to a huge number.
  if (counter > static_cast<int>(PlayerWihWeapon.size()) - 1) counter = 0;
  SoundManager::instance().ReloadGun();
  if (store().getInt(keys::indexed(keys::Weapons, counter)) != 0) {
    if (counter < static_cast<int>(PlayerWihWeapon.size())) setActive(PlayerWihWeapon[static_cast<size_t>(counter)], true);
  } else {
    counter = 0;
    if (!PlayerWihWeapon.empty()) setActive(PlayerWihWeapon[0], true);
  }
}

// Leaves a request in the store and grants nothing itself; bullets are added when Added is raised
// and update calls AddingBullets.
void gameHandler::GetBullets() {
  store().setInt(keys::GetBullets, 1);
  if (!engine().app().isReachable()) ToastHelper::ShowToast("No Internet Connection", 0);
}

void gameHandler::showDialougePanel() {
  if (GameObject* p = DialougePanel.get())
    if (!p->activeSelf()) p->setActive(true);
  // The dialogue panel also asked for a one-second-later "timescal" call that no behaviour
  // offers; it is left out rather than logged as an error every time.
}

void gameHandler::HideDialougePanel() {
  setText(DialogueText, "");
  if (GameObject* p = DialougePanel.get())
    if (p->activeSelf()) p->setActive(false);
}

void gameHandler::AddingBullets() {
  // Five more bullets only make sense for a mission lost by running out of them; granting them
  // to a won mission would decide it again and pay the win twice.
  if (decision_ != Decision::Failure || !bulletsFailed) {
    logWarning("gameHandler: extra bullets ignored; the mission did not fail by running out of bullets");
    return;
  }
  // The failure screen may still be waiting out its delay; without the cancel it would come up
  // over the resumed mission.
  cancelInvoke("SHowLevelFail");
  // Together with isComleted below, this lets decide accept a new outcome.
  decision_ = Decision::None;
  resultShown_ = false;
  engine().time().setTimeScale(1);
  // This runs inside update, ahead of the outcome tests, so an escape left raised would fail the
  // mission again in the same frame.
  Patrol::Escape = false;
  setText(LevelInfo1Text, " ");
  setActive(Obj, false);
  setActive(Objective, false);
  setActive(AfterObj, true);
  setActive(PlayerCom1, true);
  setActive(PlayerCom2, true);
  setActive(PlayerPos, true);
  setActive(LevelFailedGO, false);
  setActive(LevelFail, false);
  ObjDone = true;
  isComleted = false;
  // The rifle is looked for under the second child of the rig; a rig with fewer children resumes
  // without a reload.
  if (GameObject* rig = PlayerCom1.get())
    if (rig->transform().childCount() > 1)
      if (auto* shooting = rig->transform().getChild(1)->gameObject().getComponentInChildren<PlayerShooting>())
        shooting->RELOADGUN();
  // The budget rises and the shot count stays: 5 shots of 5 become 5 of 10, so the bullet test
  // later in this same update no longer holds.
  gm().TotalBullets += 5;
  gm().GAMESTOPED = false;
  // Causes left raised would keep writing their text to the failure label. Lowering bulletsFailed
  // also means that another grant needs a new failure by running out.
  bulletsFailed = animalEscapedFailed = otherAnimalKilledFailed = onlyKillByHeadshot = PlayerDied = timeRanOut = false;
  setActive(GetMoreBullets, false);
}

}  // namespace hunter
