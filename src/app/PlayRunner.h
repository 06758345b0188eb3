#pragma once
// Runs missions headless: fixed 1/60 s step, seeded, into the play scene for a chosen mission,
// pressing play on the objective or briefing, driven by the bot or by a script of inputs.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/MissionLaunch.h"
#include "content/PlayScene.h"

namespace hunter {

// The mission to launch, and how the runner plays it.
struct RunRequest : MissionRequest {
  bool bot = false;
  std::string scriptText;  // per-frame inputs; empty for none
  int maxFrames = 0;       // 0: until the result screen has been up for two seconds (or time out)
  uint64_t seed = 12345;
  std::string* recordScript = nullptr;  // with the bot: its inputs as a replayable script
  // When given: the wall time of each frame's update (engine step) once the mission is built,
  // in seconds.
  std::vector<double>* updateSeconds = nullptr;
};

// The spread of frame update times: median, 99th percentile and the slowest, in microseconds,
// and the frame (counted from the mission's first) the slowest one was.
struct UpdateTimes {
  size_t frames = 0;
  double medianUs = 0, p99Us = 0, maxUs = 0;
  size_t slowestFrame = 0;
};
UpdateTimes summariseUpdates(const std::vector<double>& seconds);

struct MissionResult {
  bool decided = false;
  bool success = false;
  std::string failText;
  int kills = 0;
  int quota = 0;
  int shots = 0;
  int budget = 0;
  int coinsPaid = 0;
  double gameSeconds = 0;
  long frames = 0;
  std::string error;  // a malformed script, a missing scene...
};

// Plays one mission on the engine's store. The engine must be new (no scene loaded).
MissionResult runMission(Engine& engine, std::shared_ptr<const GameData> data, const RunRequest& request);

// "level 7" / "wanted 5" (wanted targets counted from 1, as the player sees them).
std::string missionName(int level, int wanted);

// "success" / "failure" / "undecided".
std::string outcomeText(const MissionResult& r);

}  // namespace hunter
