#include "content/ConsentScene.h"

#include "ads/AdsConsentFirstController.h"
#include "content/HudNotices.h"
#include "content/UiBuild.h"
#include "platform/camera.h"
#include "services/GameId.h"
#include "services/ServiceLayer.h"

namespace hunter {
namespace {

const Color kPaper{0.95f, 0.93f, 0.87f, 1};
const Color kInk{0.2f, 0.2f, 0.15f, 1};
const Color kForest{0.18f, 0.29f, 0.16f, 1};
const Color kAccept{0.2f, 0.45f, 0.15f, 0.95f};
const Color kAcceptOff{0.45f, 0.45f, 0.42f, 0.6f};

// The tick box and the accept button along the bottom of a consent panel; the box shows a mark
// when ticked and runs `tickOperation` when pressed.
void consentControls(Engine& e, GameObject& panelObject, AdsConsentFirstController& controller, bool ticked) {
  GameObject& bar = ui::node(e, "Controls", panelObject, ui::kBottom, {0, 0}, {1280, 100});
  bar.addComponent<UiImage>().color = Color{kForest.r, kForest.g, kForest.b, 0.92f};
  GameObject& box = ui::node(e, ticked ? "Untick" : "Tick", bar, ui::kLeft, {80, 0}, {54, 54});
  box.addComponent<UiImage>().color = kPaper;
  box.addComponent<Button>().onClick.addOperationListener(&controller, ticked ? "On_Untickbutton" : "On_tickbutton");
  if (ticked) {
    UiImage& mark = ui::image(e, "Mark", box, ui::kCentre, {0, 0}, {34, 34}, kAccept);
    mark.raycastTarget = false;
  }
  ui::label(e, "Agree", bar, ui::kLeft, {160, 0}, {640, 60}, "I agree to adverts chosen for me", 28, kPaper)
      .alignment = TextAlignment::MiddleLeft;
  Button& accept = ui::button(e, "Accept", bar, ui::kRight, {-60, 0}, {260, 68}, "ACCEPT", ticked ? kAccept : kAcceptOff);
  // Accepting needs the tick: the unticked panel's button is only a hint of the next step.
  accept.interactable = ticked;
  if (ticked) accept.onClick.addOperationListener(&controller, "On_consentokbutton");
}

}  // namespace

void buildConsentScene(Engine& e, const std::string& gameId) {
  GameObject& startUp = e.createObject("GameId");
  startUp.addComponent<GameId>().gameid = gameId;
  ensureServiceLayer(e);

  Camera& camera = e.createObject("Consent Camera").addComponent<Camera>();
  camera.clearFlags = CameraClear::SolidColor;
  camera.backgroundColor = Color{0.05f, 0.05f, 0.06f, 1};
  buildHudNotices(e);

  GameObject& canvas = e.createObject("Consent");
  canvas.addComponent<Canvas>();
  canvas.addComponent<UiRect>().stretch();
  auto& controller = canvas.addComponent<AdsConsentFirstController>();

  // First start, unticked: the summary in plain text, the empty box and a resting accept button.
  GameObject& untick = ui::panel(e, "consentad_untickpanel", canvas, kPaper, true);
  GameObject& header = ui::node(e, "Header", untick, ui::kTop, {0, 0}, {1280, 96});
  header.addComponent<UiImage>().color = kForest;
  ui::label(e, "Title", header, ui::kLeft, {60, 0}, {600, 70}, "Your privacy", 44, kPaper).alignment =
      TextAlignment::MiddleLeft;
  ui::label(e, "Summary", untick, ui::kCentre, {0, 70}, {1060, 120},
            "Hunter is free to play: short videos and small adverts pay for it.", 30, kInk);
  ui::label(e, "Ask", untick, ui::kCentre, {0, -10}, {1060, 80},
            "Tick the box to read how adverts are chosen and to agree.", 28, kInk);
  consentControls(e, untick, controller, false);

  // Ticked: the consent text picture fills the panel, with the ticked box and the live button.
  // What to do next is a label of its own, not part of the picture: with the box ticked it is
  // only the ACCEPT button that is left.
  GameObject& tick = ui::panel(e, "consenttad_tickpanel", canvas, Color{0, 0, 0, 0}, false);
  tick.addComponent<UiImage>().color = colors::white;
  tick.getComponent<UiImage>()->setEnabled(false);  // until the picture has loaded
  ui::label(e, "Ask", tick, ui::kBottom, {0, 130}, {1060, 50}, "Press ACCEPT to agree and start hunting.", 28,
            Color{0.48f, 0.23f, 0.11f, 1});
  consentControls(e, tick, controller, true);

  GameObject& splash = ui::panel(e, "UserSplash", canvas, Color{0, 0, 0, 0}, false);
  UiImage& splashImage = splash.addComponent<UiImage>();
  splashImage.color = colors::white;
  splashImage.setEnabled(false);  // until the picture has loaded

  controller.consentad_untickpanel = &untick;
  controller.consenttad_tickpanel = &tick;
  controller.UserSplash = &splash;
}

}  // namespace hunter
