#include "content/HudNotices.h"

#include <cmath>

#include "content/UiBuild.h"
#include "platform/ads.h"
#include "services/ToastHelper.h"

namespace hunter {

void ToastDisplay::lateUpdate() {
  GameObject* p = panel.get();
  Text* t = label.get();
  if (!p || !t) return;
  auto toast = engine().service<ToastService>().current();
  p->setActive(toast.has_value());
  if (!toast) return;
  t->text = toast->text;
  t->color.a = toast->alpha;
  if (UiImage* bg = p->getComponent<UiImage>()) bg->color.a = 0.75f * toast->alpha;
}

AdOverlayDisplay::AdOverlayDisplay() { HUNTER_OPERATION(AdOverlayDisplay, CloseVideo); }

void AdOverlayDisplay::CloseVideo() { engine().service<AdMediation>().skipShowing(); }

void AdOverlayDisplay::lateUpdate() {
  GameObject* p = panel.get();
  Text* t = label.get();
  if (!p || !t) return;
  AdMediation& ads = engine().service<AdMediation>();
  bool showing = ads.showingPlacement() >= 0;
  p->setActive(showing);
  if (showing)
    t->text = "Rewarded video - " + std::to_string(static_cast<int>(std::ceil(ads.overlaySecondsLeft()))) + " s";
}

void buildHudNotices(Engine& e) {
  GameObject& canvasObject = e.createObject("Notices");
  canvasObject.addComponent<Canvas>().sortOrder = 20;
  canvasObject.addComponent<UiRect>().stretch();
  GameObject& holder = e.createObject("Displays", &canvasObject);

  GameObject& toast = ui::node(e, "Toast", canvasObject, ui::kBottom, {0, 230}, {640, 56});
  auto& toastBg = toast.addComponent<UiImage>();
  toastBg.color = Color{0.1f, 0.1f, 0.1f, 0.75f};
  toastBg.raycastTarget = false;
  Text& toastText = ui::label(e, "Text", toast, ui::kCentre, {0, 0}, {640, 56}, "", 26);
  toast.setActive(false);
  auto& td = holder.addComponent<ToastDisplay>();
  td.panel = &toast;
  td.label = &toastText;

  GameObject& video = ui::panel(e, "Rewarded video", canvasObject, Color{0.02f, 0.02f, 0.05f, 0.97f}, false);
  Text& videoText = ui::label(e, "Text", video, ui::kCentre, {0, 0}, {900, 80}, "", 40);
  auto& ad = holder.addComponent<AdOverlayDisplay>();
  ad.panel = &video;
  ad.label = &videoText;
  ui::button(e, "Close", video, ui::kTopRight, {-24, -24}, {200, 56}, "CLOSE").onClick.addOperationListener(&ad, "CloseVideo");
}

}  // namespace hunter
