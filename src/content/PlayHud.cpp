// The heads-up display of the play scene: the running mission's labels and shooting controls,
// the crosshair and scope overlay, flashes and warnings, the briefings, the result panels, the
// pause panel and the loading panel. Every control calls an operation of the behaviour that owns
// its rule.
#include <algorithm>
#include <array>
#include <cmath>

#include <cctype>

#include "content/GameSounds.h"
#include "content/LoadingPanel.h"
#include "content/PlaySceneParts.h"
#include "content/SceneProps.h"
#include "props/ffSelf.h"
#include "content/UiBuild.h"
#include "content/WantedPosters.h"
#include "mission/DesktopControls.h"
#include "mission/PlayScreenController.h"
#include "mission/gameHandler.h"
#include "platform/ads.h"
#include "platform/audio.h"
#include "scenes/PlayerOptions.h"
#include "services/ToastHelper.h"
#include "shooting/CreateBullet.h"
#include "shooting/MouseSensitivitySlider.h"
#include "shooting/PlayerShooting.h"
#include "state/GameManager.h"

namespace hunter::play_scene {
namespace {

const Color kPanelBackdrop{0.05f, 0.07f, 0.05f, 0.82f};
// The pause panel's buttons are solid and lighter than the backdrop: over a bright valley a
// translucent face let the crosshair and the hills show through the captions.
const Color kPauseResume{0.2f, 0.45f, 0.15f, 1};
const Color kPauseButton{0.27f, 0.31f, 0.23f, 1};

// The aim mark: a thin ring the rifle tints red over a zone.
std::shared_ptr<Sprite> crosshairSprite() {
  const int n = 64;
  Image img;
  img.width = img.height = n;
  img.pixels.assign(static_cast<size_t>(n) * n * 4, 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float r = std::hypot(x - n / 2.0f + 0.5f, y - n / 2.0f + 0.5f);
      uint8_t* p = &img.pixels[(static_cast<size_t>(y) * n + x) * 4];
      if (std::fabs(r - n * 0.42f) < 1.5f) p[0] = p[1] = p[2] = p[3] = 255;
    }
  return Sprite::create(std::make_shared<Texture>(std::move(img)));
}

// A scope picture: black outside a circle, a fine reticle inside; each variant moves the mil dots.
std::shared_ptr<Texture> drawScope(int variant) {
  const int n = 256;
  Image img;
  img.width = img.height = n;
  img.pixels.assign(static_cast<size_t>(n) * n * 4, 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float dx = x - n / 2.0f, dy = y - n / 2.0f, r = std::sqrt(dx * dx + dy * dy);
      uint8_t* p = &img.pixels[(static_cast<size_t>(y) * n + x) * 4];
      bool outside = r > n * 0.46f;
      bool reticle = (std::fabs(dx) < 0.8f || std::fabs(dy) < 0.8f) && r < n * 0.44f && r > 6;
      bool dot = false;
      for (int k = 1; k <= 4; ++k) {
        float m = k * (12.0f + 4.0f * variant);
        dot |= (std::fabs(dx) < 1.5f && std::fabs(std::fabs(dy) - m) < 1.5f) ||
               (std::fabs(dy) < 1.5f && std::fabs(std::fabs(dx) - m) < 1.5f);
      }
      if (outside) {
        p[3] = 255;
      } else if (reticle || dot) {
        p[0] = variant == 3 ? 160 : 10;
        p[3] = 230;
      } else if (r > n * 0.43f) {
        p[3] = static_cast<uint8_t>(255 * (r - n * 0.43f) / (n * 0.03f));
      }
    }
  return std::make_shared<Texture>(std::move(img));
}

// The four scope pictures are drawn once per process; every mission's sprites share them.
std::shared_ptr<Sprite> scopeSprite(int variant) {
  static const std::array<std::shared_ptr<Texture>, 4> scopes = {drawScope(0), drawScope(1), drawScope(2), drawScope(3)};
  return Sprite::create(scopes[static_cast<size_t>(std::clamp(variant, 0, 3))]);
}

void bindBothPauses(Button& b, gameHandler& gh, PlayScreenController& psc, bool pause) {
  b.onClick.addOperationListener(&gh, pause ? "Pause" : "Resume");
  b.onClick.addOperationListener(&psc, pause ? "PauseMenu" : "Resume");
}


// Time, kills, shots and coins across the top of the running mission.
void buildMissionDisplay(Build& s, GameObject& after) {
  Engine& e = s.e;
  gameHandler& gh = *s.gh;
  ui::label(e, "Clock caption", after, ui::kTop, {-90, -14}, {120, 30}, "TIME", 18);
  gh.TimeText = &ui::label(e, "TimeText", after, ui::kTop, {-90, -40}, {120, 36}, "", 30);
  ui::label(e, "Kills caption", after, ui::kTop, {90, -14}, {120, 30}, "KILLS", 18);
  gh.LevelInfo1Text = &ui::label(e, "LevelInfo1Text", after, ui::kTop, {90, -40}, {120, 36}, "", 30);
  ui::label(e, "Shots caption", after, ui::kTopLeft, {20, -14}, {160, 30}, "SHOTS / BUDGET", 18);
  gh.RemainingBullets = &ui::label(e, "RemainingBullets", after, ui::kTopLeft, {20, -40}, {70, 36}, "", 30);
  gh.TotalBullets = &ui::label(e, "TotalBullets", after, ui::kTopLeft, {100, -40}, {70, 36}, "", 30);
  ui::label(e, "Coins caption", after, ui::kTopRight, {-20, -14}, {140, 30}, "COINS", 18);
  gh.Gold = &ui::label(e, "Gold", after, ui::kTopRight, {-20, -40}, {140, 36}, "", 30, Color{1, 0.85f, 0.3f, 1});
}

// Fire, scope, thermal and the zoom slider; the scoped fire button and the pause button.
void buildShootingControls(Build& s, GameObject& after) {
  Engine& e = s.e;
  gameHandler& gh = *s.gh;
  PlayScreenController& psc = *s.psc;
  GameObject& controls = ui::panel(e, "BulletBaseContainer", after, Color{0, 0, 0, 0}, true);
  psc.BulletBaseContainer = &controls;
  Button& fire = ui::button(e, "Fire", controls, ui::kBottomRight, {-40, 40}, {170, 170}, "FIRE", Color{0.55f, 0.12f, 0.08f, 0.85f});
  fire.onClick.addOperationListener(&psc, "AttemptShoot");
  s.rifle->BulletHolder = &fire.gameObject();
  s.buttons.fire = &fire;
  Button& scope = ui::button(e, "Scope", controls, ui::kBottomRight, {-230, 40}, {120, 80}, "SCOPE");
  scope.onClick.addOperationListener(&psc, "scopeButtonPressed");
  s.buttons.scope = &scope;
  Button& unscope = ui::button(e, "Unscope", controls, ui::kBottomRight, {-230, 130}, {120, 60}, "EXIT SCOPE");
  s.buttons.unscope = &unscope;
  unscope.onClick.addOperationListener(&psc, "zoomOff");
  psc.Fire2 = &unscope.gameObject();  // shown with the scope, hidden when it is left
  unscope.gameObject().setActive(false);
  Button& thermal = ui::button(e, "Thermal", controls, ui::kBottomLeft, {170, 40}, {130, 80}, "THERMAL");
  s.buttons.thermal = &thermal;
  Ref<Button> thermalRef = &thermal;
  Ref<gameHandler> ghRef = &gh;
  // The thermal button hands itself to the controller, which disables it for the cool-down.
  thermal.onClick.addListener([ghRef, thermalRef] {
    if (gameHandler* h = ghRef.get())
      if (Button* b = thermalRef.get()) h->Infra_Active(*b);
  });
  gh.infraimg = &ui::image(e, "Thermal gauge", controls, ui::kBottomLeft, {170, 125}, {130, 14}, Color{1, 0.5f, 0.1f, 1});
  gh.infraimg->fillMethod = FillMethod::Horizontal;
  gh.infraimg->setFillAmount(0);

  // The zoom slider sits at the left edge, where the look control leaves a finger to it.
  // No picture of its own, so it is drawn as a track with a handle.
  GameObject& zoomNode = ui::node(e, "ZoomSlider", controls, ui::kLeft, {30, -40}, {60, 300});
  Slider& zoom = zoomNode.addComponent<Slider>();
  zoom.direction = SliderDirection::BottomToTop;
  zoom.setRange(1, 5);
  zoom.setValueWithoutNotify(1);
  s.zoomSlider = &zoom;
  psc.ZoomSlider = &zoom;
  psc.ZoomSlider1 = &zoomNode;
  // Above the track by more than the handle's radius, so the handle at full zoom leaves it readable.
  psc.ZoomReadout = &ui::label(e, "Zoom readout", zoomNode, ui::kTop, {0, 56}, {110, 40}, "", 28, Color{1, 0.9f, 0.5f, 1});
  zoomNode.setActive(false);  // the zoom control comes with the scope
  zoom.onValueChanged.addOperationListener(&psc, "zoomSliderMoved");
  Button& fire1 = ui::button(e, "Fire1", controls, ui::kBottomLeft, {20, 40}, {130, 130}, "FIRE", Color{0.55f, 0.12f, 0.08f, 0.85f});
  fire1.onClick.addOperationListener(&psc, "AttemptShoot");
  psc.Fire1 = &fire1.gameObject();
  s.buttons.scopedFire = &fire1;
  fire1.gameObject().setActive(false);

  Button& pause = ui::button(e, "Pause", after, ui::kTopRight, {-20, -90}, {100, 50}, "PAUSE");
  bindBothPauses(pause, gh, psc, true);
  s.buttons.pause = &pause;
}

// Crosshair, scope overlay, flashes and warnings.
void buildAimAndWarnings(Build& s, GameObject& running, GameObject& after) {
  Engine& e = s.e;
  gameHandler& gh = *s.gh;
  PlayScreenController& psc = *s.psc;
  GameObject& aimNode = ui::node(e, "Aim", after, ui::kCentre, {0, 0}, {44, 44});
  UiImage& aimImage = aimNode.addComponent<UiImage>();
  aimImage.sprite = crosshairSprite();
  aimImage.raycastTarget = false;
  psc.Aim = &aimNode;
  s.rifle->Aim = &aimNode;
  s.aim = &aimNode;
  // The bullet cameras hide the crosshair while they show a flight.
  for (BulletCameraFlight* cb : s.bulletCameras)
    if (cb) cb->Aim = &aimNode;
  GameObject& normal = ui::node(e, "CrossHairNormal", aimNode, ui::kCentre, {0, 0}, {40, 40});
  normal.addComponent<Text>("+").fontSize = 40;
  GameObject& detected = ui::node(e, "CrossHairDetected", aimNode, ui::kCentre, {0, 0}, {40, 40});
  Text& det = detected.addComponent<Text>("(+)");
  det.fontSize = 40;
  det.color = Color{1, 0.2f, 0.2f, 1};
  detected.setActive(false);
  s.rifle->CrossHairNormal = &normal;
  s.rifle->CrossHairDetected = &detected;
  GameObject& damage = ui::panel(e, "DamageImg", running, Color{0.6f, 0.0f, 0.0f, 0.25f}, false);
  damage.addComponent<ffSelf>().offtime = 1.5f;
  s.rifle->DamageImg = &damage;
  GameObject& hit = ui::panel(e, "hitImage", running, Color{0.8f, 0.0f, 0.0f, 0.35f}, false);
  hit.addComponent<ffSelf>().offtime = 1.0f;
  gh.hitImage = &hit;
  GameObject& out = ui::node(e, "OutOfBullets", running, ui::kCentre, {0, 120}, {520, 60});
  ui::label(e, "Text", out, ui::kCentre, {0, 0}, {520, 60}, "Out of bullets!", 34, Color{1, 0.4f, 0.3f, 1});
  out.setActive(false);
  psc.OutOfBullets = &out;
  GameObject& alerted = ui::node(e, "Alerted", running, ui::kTop, {0, -100}, {600, 50});
  ui::label(e, "Text", alerted, ui::kCentre, {0, 0}, {600, 50}, "The shot echoes: the animals are on the alert!", 24,
            Color{1, 0.9f, 0.5f, 1});
  alerted.addComponent<ffSelf>().offtime = 3.0f;
  alerted.setActive(false);
  gh.Alerted = &alerted;
  // The alert's sound plays even while a bullet camera hides the alert itself.
  auto& alertSource = e.createObject("Alert sound", s.hud).addComponent<AudioSource>();
  alertSource.playOnAwake = false;
  gh.AlertedSound = &alertSource;
  gh.AlertedClip = gameSounds().alert;
}

// Under a briefing's start button: the controls in one line, and the way back to the menu.
void briefingFooter(Build& s, GameObject& briefing) {
  ui::label(s.e, "Controls line", briefing, ui::kBottom, {0, 26}, {1200, 30},
            "Mouse aims  \u00b7  left click or Space fires  \u00b7  right click: scope  \u00b7  wheel zooms  \u00b7  "
            "T thermal  \u00b7  Esc pause  \u00b7  F1 all controls",
            20, Color{0.85f, 0.9f, 0.8f, 1});
  Button& back = ui::button(s.e, "Back", briefing, ui::kBottomLeft, {30, 90}, {160, 60}, "MENU");
  back.onClick.addOperationListener(s.gh, "Home");
  s.buttons.back.push_back(&back);
}

// The campaign objective, or the wanted briefing.
void buildBriefings(Build& s, GameObject& hud) {
  Engine& e = s.e;
  gameHandler& gh = *s.gh;
  PlayScreenController& psc = *s.psc;
  GameManager& gm = GameManager::Instance();
  const MissionData mission = s.data.nearestMission(gm.CurrentLevelNumber);
  const LevelEntry& entry = *mission.table;
  GameObject& objective = ui::panel(e, "Objective", hud, kPanelBackdrop, true);
  gh.Objective = &objective;
  overviewCamera(s, objective);
  ui::label(e, "Title", objective, ui::kTop, {0, -80}, {900, 60}, "LEVEL " + std::to_string(gm.CurrentLevelNumber), 44);
  Text& objectiveText = ui::label(e, "Objective text", objective, ui::kCentre, {0, 60}, {1000, 140}, entry.objective, 28);
  Text& rewardText =
      ui::label(e, "Reward text", objective, ui::kCentre, {0, -40}, {1000, 50}, entry.reward, 24, Color{1, 0.85f, 0.3f, 1});
  typeBriefing(s, objectiveText, rewardText);
  GameObject& obj = ui::node(e, "Obj", objective, ui::kCentre, {0, 150}, {700, 40});
  ui::label(e, "Place", obj, ui::kCentre, {0, 0}, {700, 40},
            s.data.content.stands[static_cast<size_t>(mission.campaign ? mission.campaign->stand : 0)].name,
            26, Color{0.7f, 0.9f, 0.7f, 1});
  gh.Obj = &obj;
  Button& play = ui::button(e, "Play", objective, ui::kBottom, {0, 90}, {260, 80}, "START HUNT", Color{0.2f, 0.45f, 0.15f, 0.95f});
  play.navigationPriority = 1;
  play.onClick.addOperationListener(&gh, "PlayGame");
  play.onClick.addOperationListener(&psc, "Skip");
  briefingFooter(s, objective);

  GameObject& wantedMenu = ui::panel(e, "WantedMenu", hud, kPanelBackdrop, false);
  gh.WantedMenu = &wantedMenu;
  overviewCamera(s, wantedMenu);
  ui::label(e, "Title", wantedMenu, ui::kTop, {0, -50}, {900, 60}, "WANTED", 48, Color{0.9f, 0.3f, 0.2f, 1});
  gh.WantedImageSprite = &ui::image(e, "WantedImage", wantedMenu, ui::kCentre, {-220, 20}, {240, 320});
  const MissionData wantedMission = s.data.nearestMission(missions::kWantedMode, gm.CurrentWantedLevelNumber);
  ui::label(e, "Name", wantedMenu, ui::kCentre, {180, 80}, {520, 60}, wantedMission.target->name, 36);
  ui::label(e, "Objective text", wantedMenu, ui::kCentre, {180, 0}, {520, 100}, wantedMission.table->objective, 24);
  ui::label(e, "Reward text", wantedMenu, ui::kCentre, {180, -70}, {520, 40}, wantedMission.table->reward, 22,
            Color{1, 0.85f, 0.3f, 1});
  Button& hunt = ui::button(e, "Play", wantedMenu, ui::kBottom, {0, 70}, {260, 80}, "START HUNT", Color{0.2f, 0.45f, 0.15f, 0.95f});
  hunt.navigationPriority = 1;
  hunt.onClick.addOperationListener(&gh, "PlayGameWanted");
  hunt.onClick.addOperationListener(&psc, "Skip");
  briefingFooter(s, wantedMenu);
  for (const WantedTarget& t : s.data.content.wanted) gh.WantedImagesMenu.push_back(wantedPosterSprite(wantedLook(t)));
  GameObject& indicator = ui::node(e, "TargetIndicator", hud, ui::kTopLeft, {20, -90}, {90, 120});
  indicator.addComponent<UiImage>();
  indicator.setActive(false);
  gh.TargetIndicator = &indicator;
}

void buildResultPanels(Build& s, GameObject& hud) {
  Engine& e = s.e;
  gameHandler& gh = *s.gh;
  GameObject& complete = ui::panel(e, "LevelComplete", hud, kPanelBackdrop, false);
  gh.LevelComplete = &complete;
  ui::label(e, "Title", complete, ui::kTop, {0, -60}, {900, 70}, "MISSION COMPLETE", 48, Color{0.5f, 1, 0.5f, 1});
  gh.LevelCompletDeerText = &ui::label(e, "Kills", complete, ui::kCentre, {0, 150}, {600, 40}, "", 28);
  ui::label(e, "Level coins caption", complete, ui::kCentre, {-150, 100}, {300, 40}, "Level reward", 26);
  gh.LevelCompletCoinText = &ui::label(e, "LevelCompletCoinText", complete, ui::kCentre, {150, 100}, {300, 40}, "", 26);
  ui::label(e, "Head caption", complete, ui::kCentre, {-150, 55}, {300, 40}, "Head shots", 26);
  gh.LevelCompletHeadShot = &ui::label(e, "LevelCompletHeadShot", complete, ui::kCentre, {150, 55}, {300, 40}, "", 26);
  ui::label(e, "Body caption", complete, ui::kCentre, {-150, 10}, {300, 40}, "Body shots", 26);
  gh.LevelCompletBodyShot = &ui::label(e, "LevelCompletBodyShot", complete, ui::kCentre, {150, 10}, {300, 40}, "", 26);
  gh.LevelCompletTotalGold = &ui::label(e, "LevelCompletTotalGold", complete, ui::kCentre, {0, -45}, {600, 50}, "", 34,
                                        Color{1, 0.85f, 0.3f, 1});
  ui::label(e, "Coins caption", complete, ui::kCentre, {-150, -95}, {300, 40}, "Your coins", 24);
  gh.Gold1 = &ui::label(e, "Gold1", complete, ui::kCentre, {150, -95}, {300, 40}, "", 24, Color{1, 0.85f, 0.3f, 1});
  ui::button(e, "Replay", complete, ui::kBottom, {-300, 70}, {220, 70}, "REPLAY").onClick.addOperationListener(&gh, "Replay");
  Button& completeHome = ui::button(e, "Home", complete, ui::kBottom, {0, 70}, {220, 70}, "HOME");
  completeHome.onClick.addOperationListener(&gh, "Home");
  s.buttons.back.push_back(&completeHome);
  Button& next = ui::button(e, "Next", complete, ui::kBottom, {300, 70}, {220, 70}, "NEXT", Color{0.2f, 0.45f, 0.15f, 0.95f});
  next.onClick.addOperationListener(&gh, "Next");
  next.navigationPriority = 1;  // the keys start on Next after a win

  GameObject& fail = ui::panel(e, "LevelFail", hud, kPanelBackdrop, false);
  gh.LevelFail = &fail;
  GameObject& failedGO = ui::node(e, "LevelFailedGO", fail, ui::kTop, {0, -60}, {900, 70});
  ui::label(e, "Title", failedGO, ui::kCentre, {0, 0}, {900, 70}, "MISSION FAILED", 48, Color{1, 0.4f, 0.3f, 1});
  gh.LevelFailedGO = &failedGO;
  gh.FailText = &ui::label(e, "FailText", fail, ui::kCentre, {0, 80}, {900, 60}, "", 34);
  ui::label(e, "Coins caption", fail, ui::kCentre, {-150, 20}, {300, 40}, "Your coins", 24);
  gh.Gold2 = &ui::label(e, "Gold2", fail, ui::kCentre, {150, 20}, {300, 40}, "", 24, Color{1, 0.85f, 0.3f, 1});
  ui::button(e, "Replay", fail, ui::kBottom, {-160, 70}, {220, 70}, "REPLAY").onClick.addOperationListener(&gh, "Replay");
  Button& failHome = ui::button(e, "Home", fail, ui::kBottom, {160, 70}, {220, 70}, "HOME");
  failHome.onClick.addOperationListener(&gh, "Home");
  s.buttons.back.push_back(&failHome);
  GameObject& more = ui::node(e, "GetMoreBullets", fail, ui::kCentre, {0, -60}, {460, 70});
  Button& moreButton = more.addComponent<Button>();
  more.addComponent<UiImage>().color = Color{0.2f, 0.35f, 0.55f, 0.95f};
  ui::label(e, "Caption", more, ui::kCentre, {0, 0}, {460, 70}, "+5 BULLETS (WATCH A VIDEO)", 24);
  moreButton.onClick.addOperationListener(&gh, "GetBullets");
  // The request is recorded by the controller; a completed rewarded video grants the bullets.
  moreButton.onClick.addListener([&e] {
    auto& ads = e.service<AdMediation>();
    if (!ads.isReady(0)) {
      if (!ads.isLoading(0)) ads.load(0);
      ToastHelper::ShowToast("The video is still loading - try again in a moment", 0);
      return;
    }
    ads.show(0, [](bool completed) {
      if (completed) gameHandler::Added = true;
    });
  });
  e.service<AdMediation>().load(0);  // ready by the time a mission can fail
  gh.GetMoreBullets = &more;
}

// The pause panel with the touch sensitivity, the dialogue panel and the loading panel.
void buildPausePanels(Build& s, GameObject& hud) {
  Engine& e = s.e;
  gameHandler& gh = *s.gh;
  PlayScreenController& psc = *s.psc;
  GameObject& pausePanel = ui::panel(e, "PausePanel", hud, kPanelBackdrop, false);
  gh.PausePanel = &pausePanel;
  ui::label(e, "Title", pausePanel, ui::kTop, {0, -120}, {600, 70}, "PAUSED", 48);
  Button& resume = ui::button(e, "Resume", pausePanel, ui::kCentre, {0, 40}, {260, 70}, "RESUME", kPauseResume);
  bindBothPauses(resume, gh, psc, false);
  s.buttons.resume = &resume;
  ui::button(e, "Home", pausePanel, ui::kCentre, {0, -60}, {260, 70}, "HOME", kPauseButton)
      .onClick.addOperationListener(&gh, "Home");

  GameObject& dialogue = ui::panel(e, "DialougePanel", hud, kPanelBackdrop, false);
  gh.DialougePanel = &dialogue;
  gh.DialogueText = &ui::label(e, "DialogueText", dialogue, ui::kCentre, {0, 0}, {900, 200}, "", 28);

  // The loading panel registers itself when first shown.
  gh.LoadingScreen = &buildLoadingPanel(e, hud, false).gameObject();

  // Touch sensitivity lives in the pause panel.
  // No picture of its own, so it is drawn as a track with a handle, as the mouse sliders below.
  GameObject& sens = ui::node(e, "Sensitivity", pausePanel, ui::kCentre, {0, -150}, {400, 30});
  gh.SensitivitySlider = &sens.addComponent<Slider>();
  ui::label(e, "Caption", pausePanel, ui::kCentre, {0, -115}, {400, 30}, "Aim smoothing", 20);
  // The mouse look's sensitivity, in the open view and in the scope.
  const struct {
    const char* name;
    const char* caption;
    bool scoped;
    float y;
  } mouse[] = {{"Mouse sensitivity", "Mouse look", false, -215}, {"Scope mouse sensitivity", "Mouse look in the scope", true, -280}};
  for (const auto& m : mouse) {
    GameObject& node = ui::node(e, m.name, pausePanel, ui::kCentre, {0, m.y}, {400, 30});
    Slider& slider = node.addComponent<Slider>();
    auto& setting = node.addComponent<MouseSensitivitySlider>();
    setting.scoped = m.scoped;
    slider.onValueChanged.addOperationListener(&setting, "Apply");
    ui::label(e, "Caption", pausePanel, ui::kCentre, {0, m.y + 30}, {400, 30}, m.caption, 20);
  }
}

}  // namespace

// The help panel (F1) with every control, and the keys that press the HUD's buttons.
void buildDesktopControls(Build& s, GameObject& hud) {
  Engine& e = s.e;
  GameObject& help = ui::panel(e, "ControlsHelp", hud, Color{0.03f, 0.04f, 0.03f, 0.97f}, false);
  ui::label(e, "Title", help, ui::kTop, {0, -70}, {900, 60}, "CONTROLS", 44);
  // The keys the player chose in the settings (the defaults otherwise), named as the help says them.
  const SettingsStore& store = e.store();
  auto upper = [](std::string_view name) {
    std::string out(name);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
  };
  const Key fireKey = options::keyFor(store, options::Action::Fire);
  const Key scopeKey = options::keyFor(store, options::Action::Scope);
  const Key thermalKey = options::keyFor(store, options::Action::Thermal);
  const Key pauseKey = options::keyFor(store, options::Action::Pause);
  const std::string fireText = "Left button  /  " + upper(keyName(fireKey));
  const std::string scopeText = "Right button  /  " + upper(keyName(scopeKey));
  const std::string thermalText = upper(keyName(thermalKey));
  const std::string pauseText = "Esc  /  " + upper(keyName(pauseKey));
  // The controller buttons the player gave actions in the settings, each with its action.
  std::string padText, padActions;
  const std::pair<options::Action, const char*> padRows[] = {{options::Action::Fire, "fire"},
                                                             {options::Action::Scope, "scope"},
                                                             {options::Action::Thermal, "thermal vision"},
                                                             {options::Action::Pause, "pause"}};
  for (const auto& [action, what] : padRows) {
    const std::string button = options::padButtonCaption(options::padButtonFor(store, action));
    if (button.empty()) continue;
    padText += (padText.empty() ? "Controller " : "  /  ") + button;
    padActions += (padActions.empty() ? "" : ", ") + button + " " + what;
  }
  const std::pair<const char*, const char*> rows[] = {
      {"Mouse", "aim (the scope turns finer)"},
      {fireText.c_str(), "fire"},
      {scopeText.c_str(), "scope on and off"},
      {"Wheel", "zoom the scope (down to the bottom leaves it)"},
      {thermalText.c_str(), "thermal vision for a few seconds"},
      {pauseText.c_str(), "pause and resume; Esc also goes back from any panel"},
      {"F1", "this help"},
      {"F11", "full screen"},
      {"Controller", "left stick aims, right stick zooms, right trigger fires, Start pauses"},
      {padText.c_str(), padActions.c_str()},
  };
  // Ten rows at most (with the chosen controller buttons) between the title and CLOSE.
  float y = 205;
  for (const auto& [keysText, action] : rows) {
    if (!*keysText) continue;  // no controller button chosen: no row for them
    ui::label(e, "Keys", help, ui::kCentre, {-230, y}, {420, 40}, keysText, 26, Color{1, 0.85f, 0.3f, 1})
        .alignment = TextAlignment::MiddleRight;
    ui::label(e, "Action", help, ui::kCentre, {250, y}, {520, 40}, action, 24).alignment = TextAlignment::MiddleLeft;
    y -= 46;
  }
  auto& keys = s.psc->gameObject().addComponent<DesktopControls>();
  Button& close = ui::button(e, "Close", help, ui::kBottom, {0, 60}, {220, 64}, "CLOSE");
  close.onClick.addOperationListener(&keys, "HideControlsHelp");
  keys.PlayScreen = s.psc;
  keys.Mission = s.gh;
  keys.ScopeButton = s.buttons.scope;
  keys.ControlsHelp = &help;
  keys.PauseButton = s.buttons.pause;
  keys.ResumeButton = s.buttons.resume;
  const Build::Buttons& b = s.buttons;
  auto pad = [&](options::Action a) {
    const PadButton p = options::padButtonFor(store, a);
    return p == PadButton::Unknown ? std::vector<PadButton>{} : std::vector<PadButton>{p};
  };
  keys.bindings.push_back({{fireKey, Key::LeftControl}, 0, {b.fire, b.scopedFire}, pad(options::Action::Fire)});
  keys.bindings.push_back({{scopeKey}, 1, {b.unscope, b.scope}, pad(options::Action::Scope)});
  keys.bindings.push_back({{thermalKey}, -1, {b.thermal}, pad(options::Action::Thermal)});
  DesktopControls::Binding escape{{Key::Escape}, -1, {&close, b.resume, b.pause}, {}};
  for (Button* back : b.back) escape.buttons.push_back(back);
  keys.bindings.push_back(std::move(escape));
  keys.bindings.push_back({{pauseKey}, -1, {b.resume, b.pause}, pad(options::Action::Pause)});
}

void buildHud(Build& s) {
  Engine& e = s.e;
  GameObject& hud = e.createObject("HUD");
  hud.addComponent<Canvas>().sortOrder = 1;
  hud.addComponent<UiRect>().stretch();
  s.hud = &hud;

  // Everything of the running hunt (scope overlay, labels, controls, crosshair, flashes, alerts)
  // sits in one node that the play screen hides while a bullet camera shows a shot.
  GameObject& running = ui::panel(e, "RunningHud", hud, Color{0, 0, 0, 0}, true);
  s.psc->RunningHud = &running;

  // The scope overlay lies under the running mission's display, so the labels and the fire button
  // stay in sight and in reach through the scope. The lens stays round at any aspect: the sides
  // are black bars.
  GameObject& zoomImage = ui::panel(e, "ZoomImage", running, Color{0, 0, 0, 0}, false);
  UiImage& lens = zoomImage.addComponent<UiImage>();
  lens.raycastTarget = false;
  lens.preserveAspect = true;
  lens.aspectBars = Color{0, 0, 0, 1};
  s.psc->ZoomImage = &zoomImage;
  for (int i = 0; i < 4; ++i) s.psc->ZoomImages.push_back(scopeSprite(i));

  // The running mission's display.
  GameObject& after = ui::panel(e, "AfterObj", running, Color{0, 0, 0, 0}, false);
  s.gh->AfterObj = &after;
  buildMissionDisplay(s, after);
  buildShootingControls(s, after);
  buildTutorial(s, after);
  buildAimAndWarnings(s, running, after);
  buildBriefings(s, hud);
  buildResultPanels(s, hud);
  buildPausePanels(s, hud);
  buildDesktopControls(s, hud);
}

}  // namespace hunter::play_scene
