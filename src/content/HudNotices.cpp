/*
 * Copies the state of two services onto the screen once a frame: the current notice with its
 * alpha, and the seconds left of a rewarded video. The builder makes both panels and one holder
 * with the two displays, then gives each display its panel and label. State runs one way, from
 * service to widget; the close button alone goes back, through CloseVideo to the ad service.
 */
#include "content/HudNotices.h"

#include <algorithm>
#include <cmath>

#include "content/UiBuild.h"
#include "platform/ads.h"
#include "services/ToastHelper.h"

namespace hunter {
namespace {
// The notice box: one line of the 26-point font holds about this many characters.
constexpr float kToastWidth = 900;
constexpr float kToastBottom = 230;
constexpr size_t kToastCharsPerLine = 62;
}  // namespace

void ToastDisplay::lateUpdate() {
  GameObject* p = panel.get();
  Text* t = label.get();
  if (!p || !t) return;
  auto toast = engine().service<ToastService>().current();
  p->setActive(toast.has_value());
  if (!toast) return;
  t->text = toast->text;
  t->color.a = toast->alpha;
  // Most notices are one short line; a longer one (a reason, a path) wraps, and the box grows
  // upwards to hold its lines instead of letting them spill over the buttons behind it.
  const int lines = std::clamp(static_cast<int>((t->text.size() + kToastCharsPerLine - 1) / kToastCharsPerLine), 1, 4);
  // The count of lines is rounded up: 62 characters give 1, 63 give 2, and an empty text is raised
  // from 0 to 1. One line makes the box 56 high, four make it 152, and longer texts get no more
  // than that.
  if (UiRect* r = p->getComponent<UiRect>())
    r->place(ui::kBottom, {0, kToastBottom}, {kToastWidth, 24.0f + 32.0f * static_cast<float>(lines)}, ui::kBottom);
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
  // Rounded up, so 4.2 seconds left read as 5, and 1 stays until the time is up.
  if (showing)
    t->text = "Rewarded video - " + std::to_string(static_cast<int>(std::ceil(ads.overlaySecondsLeft()))) + " s";
}

void buildHudNotices(Engine& e) {
  GameObject& canvasObject = e.createObject("Notices");
  canvasObject.addComponent<Canvas>().sortOrder = 20;
  canvasObject.addComponent<UiRect>().stretch();
  // The displays sit here and not on the panels: they switch the panels off, and must keep running
  // to switch them on again.
  GameObject& holder = e.createObject("Displays", &canvasObject);

  GameObject& toast = ui::node(e, "Toast", canvasObject, ui::kBottom, {0, kToastBottom}, {kToastWidth, 56});
  auto& toastBg = toast.addComponent<UiImage>();
  toastBg.color = Color{0.1f, 0.1f, 0.1f, 0.75f};
  toastBg.raycastTarget = false;
  Text& toastText = ui::label(e, "Text", toast, ui::kCentre, {0, 0}, {kToastWidth, 56}, "", 26);
  toastText.gameObject().getComponent<UiRect>()->stretch(8);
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
