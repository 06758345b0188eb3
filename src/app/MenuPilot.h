#pragma once
// Plays the whole game from the first scene as a person would, through the real menus: on the
// main menu it presses Play, picks the mode tab and the mission's entry in the level selection
// and presses Play; in the play scene the Bot hunts; on the result panel it presses Next after a
// win (the menu then opens the weapon selection, whose Play leads back to the level selection)
// and Home after a loss. Every press is a tap at the widget's centre, hit-tested by the UI.
//
// It records one MissionResult per attempt. A lost mission is tried again up to `maxAttempts`
// times; a campaign level still lost then ends the campaign part (the next level stays locked)
// and the pilot goes on to the wanted targets.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/Bot.h"
#include "app/PlayRunner.h"
#include "platform/engine.h"
#include "platform/input.h"

namespace hunter {

class AdsConsentFirstController;

class MenuPilot {
 public:
  struct Attempt {
    int level = 1;   // the mission number (0: wanted mode)
    int wanted = 0;  // the wanted target in wanted mode
    int attempt = 1;
    MissionResult result;
  };

  // `seed` + the mission's index seeds the engine's random numbers when each mission starts, so a
  // campaign replays the same way.
  MenuPilot(Engine& engine, int wantedTargets, uint64_t seed);
  ~MenuPilot();
  MenuPilot(const MenuPilot&) = delete;
  MenuPilot& operator=(const MenuPilot&) = delete;

  int maxAttempts = 3;
  // Stop after this many missions have been decided (0: all of them).
  int stopAfter = 0;

  bool finished() const { return finished_; }
  const std::vector<Attempt>& attempts() const { return attempts_; }
  // The mission the pilot is heading for.
  int targetLevel() const { return level_; }
  int targetWanted() const { return wanted_; }
  // Which try at that mission this is (1 for the first).
  int targetAttempt() const { return attempt_; }

 private:
  void frame(int64_t frameNumber, Input& input);
  void onConsent(Input& input, AdsConsentFirstController& consent);
  void onMenu(Input& input);
  void onPlayScene(Input& input);
  bool tap(Input& input, const GameObject* widget);
  void missionStarted();
  void advance(bool won);

  Engine& engine_;
  Bot bot_;
  int feeder_ = 0;
  int sceneListener_ = 0;
  int wantedTargets_;
  uint64_t seed_;
  int level_ = 1;
  int wanted_ = 0;
  int attempt_ = 1;
  bool finished_ = false;
  bool tapDown_ = false;
  bool entryPicked_ = false;  // this menu visit has pressed the mission's entry
  Vec2 tapAt_{0};
  int waitFrames_ = 0;
  // The mission in progress.
  bool inMission_ = false;
  int64_t missionStartFrame_ = 0;
  double missionStartTime_ = 0;
  int coinsBefore_ = 0;
  int64_t shownAt_ = -1;
  bool won_ = false;
  std::string failText_;
  int64_t frame_ = 0;
  std::vector<Attempt> attempts_;
};

}  // namespace hunter
