#pragma once
// The controller of one mission in the play scene, on the object named "Scripts". It prepares the
// mission from the game state and the level tables, shows the objective until the player starts,
// then every frame keeps the labels current, runs the clock and decides the mission. Decided
// missions hand over to the result screens after a delay (gameHandlerResults.cpp).
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/render_data.h"
#include "platform/ui.h"

namespace hunter {

class PlayScreenController;

class gameHandler : public BehaviourOf<gameHandler> {
 public:
  static inline Ref<gameHandler> _instancee;
  // The objective screen has been dismissed and the mission is running.
  static inline bool ObjDone = false;
  // A request to grant extra bullets, raised when the rewarded video of the failure screen's
  // offer completes. Granted only to a mission that failed because its bullets ran out.
  static inline bool Added = false;

  int32_t Minutes = 0;
  int32_t Seconds = 0;
  Ref<Text> TimeText;
  Ref<Text> LevelInfo1Text;
  std::vector<float> Totaltime;
  bool isComleted = false;
  float levelCompleteDelayTime = 10;
  float levelFailDelayTime = 10;
  ObjectRef LevelFail;
  ObjectRef LevelComplete;
  ObjectRef LoadingScreen;
  ObjectRef PausePanel;
  Ref<Text> LevelCompletCoinText;
  Ref<Text> LevelCompletDeerText;
  Ref<Text> LevelCompletHeadShot;
  Ref<Text> LevelCompletBodyShot;
  Ref<Text> LevelCompletTotalGold;
  ObjectRef DialougePanel;
  Ref<Text> DialogueText;
  std::vector<int32_t> GameWinCoins;
  std::vector<int32_t> Bullets;
  Ref<Text> Gold;
  Ref<Text> Gold1;
  Ref<Text> Gold2;
  ObjectRef Objective;
  ObjectRef AfterObj;
  ObjectRef PlayerCom1;
  ObjectRef PlayerCom2;
  ObjectRef PlayerPos;
  ObjectRef Obj;
  Ref<Text> TotalBullets;
  Ref<Text> RemainingBullets;
  int32_t HeadSHOTREWARD = 50;
  int32_t bodySHOTREWARD = 20;
  std::vector<ObjectRef> PlayerWihWeapon;
  ObjectRef LevelFailedGO;
  Ref<Text> FailText;
  ObjectRef LevelManager;
  Ref<PlayScreenController> PSC;
  // The clock ran out (the failure screen's cause; the other causes take precedence).
  bool timeRanOut = false;
  bool bulletsFailed = false;
  bool animalEscapedFailed = false;
  bool otherAnimalKilledFailed = false;
  bool onlyKillByHeadshot = false;
  bool onlyKillByHeartShot = false;
  bool onlyKillByBrainShot = false;
  bool onlyKillByLungShot = false;
  bool PlayerDied = false;
  ObjectRef GetMoreBullets;
  ObjectRef Alerted;
  Ref<AudioSource> AlertedSound;
  std::shared_ptr<AudioClip> AlertedClip;
  ObjectRef hitImage;
  bool testing = false;
  int32_t levelNo = 0;
  int32_t testingWeaponNo = 0;
  Ref<Slider> SensitivitySlider;
  ObjectRef TouchControl;
  ObjectRef WantedMenu;
  std::vector<std::shared_ptr<Sprite>> WantedImagesMenu;
  ObjectRef TargetIndicator;
  Ref<UiImage> WantedImageSprite;
  int32_t counter = 0;
  // Thermal vision.
  Ref<Button> infra_btn;
  bool isInfrared = false;
  Ref<UiImage> infraimg;
  float TempinfraTime = 5;
  float infraTime = 5;

  gameHandler();

  void onCreate() override;
  void onEnable() override;
  void onFirstRun() override;
  void update() override;

  // Controls bound in scene data.
  void PlayGame();
  void PlayGameWanted();
  void Pause();
  void Resume();
  void Replay();
  void Home();
  void Next();
  void ChangeGun();
  void GetBullets();
  void showDialougePanel();
  void HideDialougePanel();
  void TotalDieerPerLevel();
  void AddingBullets();

  // The clock.
  void GameTimer();
  int GetLeftMinutes() const;
  int GetLeftSeconds() const;

  // Thermal vision (gameHandlerThermal.cpp).
  void Infra_Active(Button& button);
  void Infrared();
  Sequence wait_satandard();
  void thermalCountdown();

  // Result screens (gameHandlerResults.cpp). Each decided mission shows one of them, once: a
  // failure screen is refused while a success is pending or shown, and a screen already up is
  // not shown again.
  void ShowLevelComplete();
  void SHowLevelFail();

  // The latch: decides the mission as failed unless it is already decided, and stops the game.
  // True when this call decided it; the caller then shows the failure screen, at once or later.
  bool decideFailure();
  // Decides the mission as failed (unless it is decided) and shows the failure screen at once:
  // the countdowns and a charging animal that catches the player end a mission this way. True
  // when this call decided it.
  bool failMissionNow();
  // The same for a clock that ran out; the failure screen then says so.
  bool failByTimeOut();
  // A charging animal caught the hunter: the mission fails at once with PlayerDied, also when a
  // failure was already decided and its screen is still waiting for its delay (the hunter does
  // not stand on the stand beside the animal until then); a mission already won stays won.
  // True when the failure screen was shown.
  bool playerCaught();

  // The quota of a mission number by the game's table; -1 for a number that names no mission (quota unchanged).
  static int quotaForLevel(int level);

 private:
  enum class Decision { None, Success, Failure };
  // Latches the decision unless the mission is decided already; true when it latched.
  bool decide(Decision d);
  void resetMissionState();
  void showEquippedWeapon();
  void loadThroughLoadingPanel(const std::string& scene);
  // Tables are indexed by mission number; a number the table has no entry for falls back to
  // the nearest entry instead of reading past the end.
  template <class T>
  T tableEntry(const std::vector<T>& table, int index, const char* tableName) const;
  float& timeEntry();
  mutable bool warnedIndex_ = false;
  Decision decision_ = Decision::None;
  bool resultShown_ = false;
};

// "{0:D2}:{1:D2}" with two numbers.
std::string formatClock(int minutes, int seconds);

}  // namespace hunter
