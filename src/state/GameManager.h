#pragma once
// The one game-state object of the running game: mission mode and numbers, budget and quota,
// the shot/hit/kill counters, and the accessors of the saved coin balance and unlock counts.
// It is created empty on first use and lives for the whole process, across scene loads. The
// accessors read and write the store at each call and keep no copy.
#include <cstdint>

namespace hunter {

class GameManager {
 public:
  // Fields in declaration order; the mission controller resets the counters at mission start.
  int32_t BulletsCounter = 0;
  int32_t BodyShotsCount = 0;
  int32_t HeadShotsCount = 0;
  int32_t CurrentLevelNumber = 0;
  int32_t CurrentWantedLevelNumber = 0;
  int32_t TotalBullets = 0;
  int32_t TotalDeerToKill = 0;
  int32_t TotalDeerToKillByHeadShot = 0;
  int32_t DeerDied = 0;
  int32_t HeartShotDied = 0;
  int32_t LungShotDied = 0;
  int32_t BrainShotDied = 0;
  bool GAMESTOPED = false;
  bool isOpponentDie = false;
  bool IsSniperControls = false;
  bool IsHitted = false;
  bool IsFired = false;
  bool Wanted = false;

  static GameManager& Instance();

  int GetCoins() const;
  // Adds `amount` to the balance; a negative amount spends. No clamping.
  void SetCoins(int amount);
  int GetLevelUnlock() const;
  // Each call unlocks one more campaign level.
  void SetLevelUnlock();
  int GetWantedLevelUnlock() const;
  void SetWantedLevelUnlock();
  int GetWantedLevelCurrent() const;
  void SetWantedLevelCurrent();

  // The kill sum that decides a mission.
  int32_t killSum() const {
    return DeerDied + TotalDeerToKillByHeadShot + HeartShotDied + LungShotDied + BrainShotDied;
  }

  // Back to the state of a fresh process (tests and the headless campaign runner, which play
  // many missions in one process from a clean start).
  static void resetForNewProcess();
};

}  // namespace hunter
