/*
 * Assembles two pieces of advert interface under a parent the caller gives, and hands back the
 * root object of each. Each builder makes the widgets, adds one behaviour to the root and connects
 * the presses to that behaviour by operation name. After the build no code here runs again:
 * MiniADdIcon_script answers the icon's presses and ConsentSettings the panel's.
 */
#include "content/PromoIcon.h"

#include "ads/ConsentSettings.h"
#include "ads/MiniADdIcon_script.h"
#include "content/UiBuild.h"

namespace hunter {

GameObject& buildPromoIcon(Engine& e, GameObject& parent, float y) {
  const Vec2 size{kPromoIconSize, kPromoIconSize};
  GameObject& icon = ui::node(e, "AdsIcon", parent, ui::kLeft, {24, y}, size);
  UiImage& picture = icon.addComponent<UiImage>();
  picture.color = colors::white;
  picture.preserveAspect = true;
  // The next icon waits one width to the right and comes into view as the icon slides left.
  GameObject& next = ui::node(e, "NextIcon", icon, ui::kCentre, {kPromoIconSize, 0}, size);
  UiImage& nextPicture = next.addComponent<UiImage>();
  nextPicture.color = colors::white;
  nextPicture.preserveAspect = true;
  // The next picture is a child, so it moves with the icon; it takes no presses of its own, even
  // where it overlaps its neighbours.
  nextPicture.raycastTarget = false;
  auto& promo = icon.addComponent<MiniADdIcon_script>();
  promo.switchadicon = true;
  icon.addComponent<Button>().onClick.addOperationListener(&promo, "OnMiniaddicon");
  Button& close = ui::button(e, "Close", icon, ui::kTopRight, {0, 0}, {36, 36}, "x", Color{0.1f, 0.1f, 0.1f, 0.8f});
  close.onClick.addOperationListener(&promo, "OnCrossbtn");
  return icon;
}

GameObject& buildConsentSettingsPanel(Engine& e, GameObject& parent, Vec2 buttonAnchor, Vec2 buttonPosition) {
  // The button first, so the panel, when open, is drawn over it and takes its presses.
  Button& open = ui::button(e, "AdConsentButton", parent, buttonAnchor, buttonPosition, {260, 60}, "AD CONSENT");
  GameObject& panelObject = ui::panel(e, "AdConsentPanel", parent, Color{0.05f, 0.07f, 0.05f, 1}, false);
  // The behaviour sits on the panel, which starts inactive, while the button that calls ShowPanel
  // is a child of `parent` and so can be pressed while the panel is closed.
  auto& settings = panelObject.addComponent<ConsentSettings>();
  open.onClick.addOperationListener(&settings, "ShowPanel");
  ui::label(e, "Title", panelObject, ui::kTop, {0, -90}, {900, 70}, "ADVERT CONSENT", 44);
  settings.stateLabel = &ui::label(e, "State", panelObject, ui::kCentre, {0, 130}, {900, 50}, "", 30);
  ui::button(e, "Allow", panelObject, ui::kCentre, {-190, 40}, {340, 70}, "ALLOW PERSONALISED ADS")
      .onClick.addOperationListener(&settings, "On_consentokMainbutton");
  ui::button(e, "Withdraw", panelObject, ui::kCentre, {190, 40}, {340, 70}, "WITHDRAW CONSENT")
      .onClick.addOperationListener(&settings, "On_withdraw");
  ui::button(e, "Review", panelObject, ui::kCentre, {0, -60}, {720, 70}, "SHOW THE CONSENT SCREEN AGAIN")
      .onClick.addOperationListener(&settings, "ShowConsentScreen");
  ui::button(e, "Close", panelObject, ui::kBottom, {0, 80}, {260, 70}, "BACK")
      .onClick.addOperationListener(&settings, "HidePanel");
  return panelObject;
}

}  // namespace hunter
