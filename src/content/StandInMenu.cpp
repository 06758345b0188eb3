/*
 * Registers a builder for the menu scene and leaves all the work to it. Level, coins and wanted
 * target are read when the builder runs, so the captions show the progress at that moment. The
 * mission buttons remember the numbers worked out then and pass them through one shared function,
 * which fills a MissionRequest and launches it.
 */
#include "content/StandInMenu.h"

#include <algorithm>

#include "content/MissionLaunch.h"
#include "content/HudNotices.h"
#include "content/UiBuild.h"
#include "platform/app_services.h"
#include "platform/camera.h"
#include "platform/scenes.h"
#include "state/GameManager.h"

namespace hunter {

void registerStandInMenu(Engine& engine, std::shared_ptr<const GameData> data) {
  auto& scenes = engine.service<SceneManager>();
  // A scene already registered under this name stays in place, so a second call adds nothing.
  if (scenes.indexOf("mainMenu") >= 0) return;
  // The builder outlives this call, so it keeps its own share of the game data.
  scenes.addScene("mainMenu", [data](Engine& e) {
    GameManager& gm = GameManager::Instance();
    Camera& cam = e.createObject("Menu Camera").addComponent<Camera>();
    cam.clearFlags = CameraClear::SolidColor;
    cam.backgroundColor = Color{0.08f, 0.12f, 0.08f, 1};
    buildHudNotices(e);
    GameObject& canvas = e.createObject("Menu");
    canvas.addComponent<Canvas>();
    canvas.addComponent<UiRect>().stretch();
    ui::label(e, "Title", canvas, ui::kTop, {0, -70}, {900, 80}, "HUNTER", 64, Color{0.9f, 0.8f, 0.5f, 1});
    ui::label(e, "Coins", canvas, ui::kTop, {0, -140}, {600, 40}, "Coins: " + std::to_string(gm.GetCoins()), 28,
              Color{1, 0.85f, 0.3f, 1});
    const int unlocked = missions::nearestCampaignLevel(gm.GetLevelUnlock());
    // After Next the game state already holds the following mission.
    const int next = gm.Wanted ? unlocked : std::clamp(gm.CurrentLevelNumber, 1, unlocked);
    const MissionData wanted = data->nearestMission(missions::kWantedMode, gm.GetWantedLevelUnlock());
    // Clicks come after the builder has returned: data is held by value, while the engine is a
    // reference and must outlive the buttons.
    auto launch = [&e, data](int level, int wantedIndex) {
      MissionRequest req;
      req.level = level;
      req.wanted = wantedIndex;
      launchMission(e, data, req);
    };
    ui::button(e, "Play next", canvas, ui::kCentre, {0, 90}, {420, 70}, "PLAY LEVEL " + std::to_string(next))
        .onClick.addListener([launch, next] { launch(next, 0); });
    // At level 1 there is nothing earlier to replay, so the button is left out.
    if (next > 1)
      ui::button(e, "Play previous", canvas, ui::kCentre, {0, 10}, {420, 60}, "REPLAY LEVEL " + std::to_string(next - 1))
          .onClick.addListener([launch, next] { launch(next - 1, 0); });
    ui::button(e, "Wanted", canvas, ui::kCentre, {0, -70}, {420, 60},
               "WANTED: " + wanted.target->name)
        .onClick.addListener([launch, index = wanted.wanted] { launch(missions::kWantedMode, index); });
    ui::button(e, "Quit", canvas, ui::kCentre, {0, -160}, {420, 60}, "QUIT").onClick.addListener([&e] {
      e.app().requestQuit();
    });
  });
}

}  // namespace hunter
