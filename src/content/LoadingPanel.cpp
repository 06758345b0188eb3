#include "content/LoadingPanel.h"

#include "content/UiBuild.h"

namespace hunter {

LoadingManager& buildLoadingPanel(Engine& e, GameObject& parent, bool active) {
  GameObject& loading = ui::panel(e, "LoadingScreen", parent, Color{0.02f, 0.03f, 0.02f, 1}, active);
  auto& lm = loading.addComponent<LoadingManager>();
  ui::label(e, "Title", loading, ui::kCentre, {0, 80}, {600, 60}, "LOADING", 40);
  // The slider draws its own track and fill.
  lm.loadingBar = &ui::node(e, "Bar", loading, ui::kCentre, {0, 0}, {600, 30}).addComponent<Slider>();
  lm.loadingBar->interactable = true;
  lm.loadingText = &ui::label(e, "Percent", loading, ui::kCentre, {0, -50}, {300, 40}, "0 %", 28);
  for (int i = 0; i < 4; ++i) {
    GameObject& dot = ui::node(e, "Dot " + std::to_string(i), loading, ui::kCentre, {-90.0f + 60.0f * i, -110}, {30, 30});
    dot.addComponent<UiImage>().color = Color{0.9f, 0.8f, 0.3f, 1};
    dot.setActive(false);
    lm.loadingImages.push_back(&dot);
  }
  return lm;
}

}  // namespace hunter
