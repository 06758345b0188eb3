/*
 * Plays one mission by stepping the engine in a loop and reads the outcome from the game's own
 * state. runMission() seeds the random numbers, attaches the script or the bot, launches the
 * mission, watches the two result panels and finally copies the counters from GameManager. Setup
 * failures come back in the result's error field, with the mission left undecided. The other
 * functions turn results and frame times into text and figures for the caller to print.
 */
#include "app/PlayRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "app/Bot.h"
#include "mission/gameHandler.h"
#include "platform/input.h"
#include "platform/scenes.h"
#include "state/GameManager.h"

namespace hunter {

std::string missionName(int level, int wanted) {
  return level == missions::kWantedMode ? "wanted " + std::to_string(wanted + 1) : "level " + std::to_string(level);
}

std::string outcomeText(const MissionResult& r) {
  if (!r.decided) return "undecided";
  return r.success ? "success" : "failure";
}

UpdateTimes summariseUpdates(const std::vector<double>& seconds) {
  UpdateTimes t;
  t.frames = seconds.size();
  if (seconds.empty()) return t;
  // The index is taken from the list in frame order, before the sorted copy is made; among equal
  // times the first frame is named.
  t.slowestFrame = static_cast<size_t>(std::max_element(seconds.begin(), seconds.end()) - seconds.begin());
  std::vector<double> sorted = seconds;
  std::sort(sorted.begin(), sorted.end());
  // Picks the nearest rank without averaging: for 4 samples the median is at 0.5 * 3 + 0.5 = 2,
  // the third smallest. The factor turns seconds into microseconds.
  auto at = [&](double p) { return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5))] * 1e6; };
  t.medianUs = at(0.5);
  t.p99Us = at(0.99);
  t.maxUs = sorted.back() * 1e6;
  return t;
}

MissionResult runMission(Engine& engine, std::shared_ptr<const GameData> data, const RunRequest& req) {
  MissionResult result;
  GameManager& gm = GameManager::Instance();
  // Read before the launch so that whatever the mission pays shows up in the difference.
  const int coinsBefore = gm.GetCoins();
  engine.random().seed(req.seed);
  Input& input = engine.service<Input>();
  std::optional<InputScript> script;
  if (!req.scriptText.empty()) {
    // A malformed script ends the run here, before any scene is loaded, and its first error is the
    // one reported.
    auto parsed = InputScript::parse(req.scriptText);
    if (!parsed.ok()) {
      result.error = parsed.errors.front();
      return result;
    }
    script = std::move(parsed.script);
    script->attach(input);
  }
  std::unique_ptr<Bot> bot;
  if (req.bot) {
    bot = std::make_unique<Bot>(engine);
    bot->recordTo(req.recordScript);
  }

  launchMission(engine, data, req);
  if (engine.service<SceneManager>().indexOf("DemoScene") < 0) {
    result.error = "the play scene is not in the build list";
    return result;
  }
  // This first step is left out of updateSeconds, which covers the steps in the loop below.
  engine.step();

  const std::optional<MissionData> mission = data->mission(req.level, req.wanted);
  // Without mission data the limit is 600 s, which makes the cap (600 + 120) * 60 + 36000 = 79200
  // frames. The cap ends a run in which no result panel ever appears.
  const float limit = mission ? mission->table->timeLimit : 600.0f;
  // Enough frames for the whole clock, every bullet camera and the result delay, at 60 per second.
  const long cap = req.maxFrames > 0 ? req.maxFrames : static_cast<long>((limit + 120.0f) * 60.0f) + 60L * 60L * 10L;
  long shownAt = -1;
  for (long f = 0; f < cap; ++f) {
    if (req.updateSeconds) {
      const auto started = std::chrono::steady_clock::now();
      engine.step();
      req.updateSeconds->push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    } else {
      engine.step();
    }
    gameHandler* gh = gameHandler::_instancee.get();
    if (!gh) continue;
    bool complete = gh->LevelComplete && gh->LevelComplete->activeSelf();
    bool fail = gh->LevelFail && gh->LevelFail->activeSelf();
    // The first panel seen settles the outcome, and later changes to the panels do not alter it.
    if ((complete || fail) && shownAt < 0) {
      shownAt = f;
      result.decided = true;
      result.success = complete;
    }
    // The cause is written by the controller's next frame, after whoever showed the panel.
    if (shownAt >= 0 && !result.success && gh->FailText) result.failText = gh->FailText->text;
    // An explicit maxFrames runs to its full length even after the result is up. Otherwise the
    // loop ends 121 frames after the panel appeared.
    if (req.maxFrames == 0 && shownAt >= 0 && f - shownAt > 120) break;
  }
  result.kills = gm.killSum();
  result.quota = gm.TotalDeerToKill;
  result.shots = gm.BulletsCounter;
  result.budget = gm.TotalBullets;
  // Both ends may sit at the int32 limits; the difference is taken wide and held in range.
  result.coinsPaid = static_cast<int>(std::clamp<int64_t>(int64_t{gm.GetCoins()} - coinsBefore, INT32_MIN, INT32_MAX));
  // No start time is subtracted, which is right only because the engine is new when the run
  // begins.
  result.gameSeconds = engine.time().time();
  result.frames = engine.time().frameCount();
  return result;
}

}  // namespace hunter
