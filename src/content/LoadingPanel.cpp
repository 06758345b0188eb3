/*
 * Builds the loading panel as a tree of widgets and hands the moving parts (bar, percentage and
 * dots) to the LoadingManager on the panel's own object. The caller gets that manager back and
 * chooses whether the panel starts visible. A second component on the same object gets the list of
 * hints and the label for them.
 */
#include "content/LoadingPanel.h"

#include "content/UiBuild.h"
#include "props/textLoader.h"

namespace hunter {

LoadingManager& buildLoadingPanel(Engine& e, GameObject& parent, bool active) {
  GameObject& loading = ui::panel(e, "LoadingScreen", parent, Color{0.02f, 0.03f, 0.02f, 1}, active);
  auto& lm = loading.addComponent<LoadingManager>();
  ui::label(e, "Title", loading, ui::kCentre, {0, 80}, {600, 60}, "LOADING", 40);
  // The slider draws its own track and fill.
  lm.loadingBar = &ui::node(e, "Bar", loading, ui::kCentre, {0, 0}, {600, 30}).addComponent<Slider>();
  lm.loadingBar->interactable = true;
  lm.loadingText = &ui::label(e, "Percent", loading, ui::kCentre, {0, -50}, {300, 40}, "0 %", 28);
  // The dots are centred on the panel: 60 apart from -90, they stand at -90, -30, 30 and 90. They
  // start hidden and are stored from left to right.
  for (int i = 0; i < 4; ++i) {
    GameObject& dot = ui::node(e, "Dot " + std::to_string(i), loading, ui::kCentre, {-90.0f + 60.0f * i, -110}, {30, 30});
    dot.addComponent<UiImage>().color = Color{0.9f, 0.8f, 0.3f, 1};
    dot.setActive(false);
    lm.loadingImages.push_back(&dot);
  }
  // A hunting hint under the bar, picked when the panel first shows.
  auto& hint = loading.addComponent<textLoader>();
  hint.textLr = {"A head shot pays more than a body shot.",
                 "Shoot the protected cows and the mission is lost.",
                 "The first shot alarms every animal in the valley: make it count.",
                 "Chargers come straight for the stand; stop them before they reach it.",
                 "The thermal view shows warm bodies through the haze.",
                 "The pickup truck behind the stand takes you round the valley.",
                 "A courier's briefcase sets its receiver running: watch for the van."};
  hint.LoadingText = &ui::label(e, "Hint", loading, ui::kCentre, {0, -170}, {1000, 40}, "", 24, Color{0.85f, 0.85f, 0.7f, 1});
  return lm;
}

}  // namespace hunter
