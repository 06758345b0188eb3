/*
 * Builds the main menu scene and wires it to one GameMainMenu, whose fields are filled with the
 * panels, texts and buttons it works on. A valley backdrop with its camera comes first, then
 * canvases for the pages, the overlays and the loading panel. The page builders store what they
 * make in the controller, and later builders read it from there. Presses reach the controller, the
 * level page or a panel toggle, for the most part through operations bound by name.
 */
#include "content/MainMenuScene.h"

#include "ads/DelayEnableAds.h"
#include "ads/MoreGames.h"
#include "ads/PrepareRewardedVideo.h"
#include "ads/RateUS.h"
#include "content/Garage.h"
#include "content/HudNotices.h"
#include "content/LoadingPanel.h"
#include "content/PromoIcon.h"
#include "content/SceneProps.h"
#include "content/SettingsPanel.h"
#include "content/UiBuild.h"
#include "content/WeaponShopPanel.h"
#include "menus/GameMainMenu.h"
#include "menus/levelSelectionSInglePage.h"
#include "platform/camera.h"
#include "platform/settings_store.h"
#include "services/RewardedVideo.h"
#include "services/ServiceLayer.h"
#include "state/GameManager.h"
#include "state/keys.h"

namespace hunter {
namespace {

const Color kGold{1, 0.85f, 0.3f, 1};
const Color kGreen{0.2f, 0.45f, 0.15f, 0.95f};
const Color kPanelBackdrop{0.02f, 0.04f, 0.03f, 0.62f};
const Color kEntry{0.16f, 0.22f, 0.15f, 0.95f};

// Bundles the references the page builders share. It lives on the stack of buildMainMenuScene, so
// a listener that outlives the build must capture what it needs itself and not this struct.
struct Menu {
  Engine& e;
  const GameData& data;
  GameMainMenu& menu;
  GameObject& canvas;
  GameObject& overlays;
};

// The caption label ui::button puts under a button (found on inactive panels too).
Text& captionOf(Button& b) { return *b.gameObject().getComponentInChildren<Text>(true); }

// Adds a listener and keeps those already there, so one button can run several operations, and
// returns the button for further setup. The operation is given by its name as a string: renaming a
// method means changing the string too, and the compiler does not notice a mismatch.
Button& bind(Button& b, Behaviour& target, const char* operation) {
  b.onClick.addOperationListener(&target, operation);
  return b;
}

// A button that opens or closes `panel`.
Button& toggleButton(Engine& e, Button& b, GameObject& panel, bool open) {
  auto& t = b.gameObject().addComponent<PanelToggle>();
  t.panel = &panel;
  return bind(b, t, open ? "Open" : "Close");
}

// Has to run before the weapon panel and the garage are built, as both are given this camera. The
// view is taken from the first stand in the data, so the list of stands must not be empty.
void buildBackdrop(Engine& e, const GameData& data) {
  buildValleyObjects(e, data.valley, data.content.stands, ValleyUse::Scenery);
  const StandData& stand = data.content.stands.front();
  GameObject& view = e.createObject("Menu Camera");
  // The height is measured from the terrain under the stand, not from zero: on ground at 40 the
  // camera goes to 56.
  view.transform().setPosition({stand.x, data.valley.terrain.heightAt(stand.x, stand.z) + 16.0f, stand.z});
  Camera& cam = view.addComponent<Camera>();
  cam.fieldOfView = 55;
  // buildWeaponPanel finds the camera by this tag and buildMainMenuScene by the object's name, so
  // changing either means changing the lookup too.
  view.setTag("MainCamera");
  auto& turn = view.addComponent<SlowTurn>();
  turn.pitch = 9;
  turn.yaw = stand.facing;
}

// Exit and the two back buttons take the same place at the left of the bar. Each is handed to the
// controller as an object of its own, so they can be switched separately.
void buildHeader(Menu& m) {
  Engine& e = m.e;
  GameMainMenu& menu = m.menu;
  GameObject& bar = ui::node(e, "Header", m.canvas, ui::kTop, {0, 0}, {1280, 84});
  UiImage& bg = bar.addComponent<UiImage>();
  bg.color = Color{0.02f, 0.03f, 0.02f, 0.7f};
  bg.raycastTarget = false;
  menu.HeaderName = &ui::label(e, "HeaderName", bar, ui::kCentre, {0, 0}, {600, 60}, "MAIN MENU", 36, kGold);
  menu.HeaderName->bold = true;
  Button& exit = ui::button(e, "MainMenuBackBtn", bar, ui::kLeft, {24, 0}, {170, 56}, "EXIT");
  bind(exit, menu, "showRateUsPanel");
  menu.MainMenuBackBtn = &exit.gameObject();
  Button& gunBack = ui::button(e, "GunSelectBackBtn", bar, ui::kLeft, {24, 0}, {170, 56}, "BACK");
  bind(gunBack, menu, "showMainMenuPanle");
  menu.GunSelectBackBtn = &gunBack.gameObject();
  Button& levelBack = ui::button(e, "LevelSlectBackBtn", bar, ui::kLeft, {24, 0}, {170, 56}, "BACK");
  bind(levelBack, menu, "showMainMenuPanle");
  menu.LevelSlectBackBtn = &levelBack.gameObject();
  menu.coinsText = &ui::label(e, "coinsText", bar, ui::kRight, {-170, 0}, {220, 50}, "0 XP", 30, kGold);
  menu.coinsText->alignment = TextAlignment::MiddleRight;
}

void buildMainPanel(Menu& m) {
  Engine& e = m.e;
  GameMainMenu& menu = m.menu;
  GameObject& main = ui::panel(e, "MainMenuPanle", m.canvas, Color{0, 0, 0, 0}, true);
  menu.MainMenuPanle = &main;
  // A video starts loading with the menu, so the free-coins offer has one ready when it opens.
  main.addComponent<PrepareRewardedVideo>();
  Text& title = ui::label(e, "Title", main, ui::kTop, {0, -105}, {1000, 110}, "HUNTER", 96, Color{0.95f, 0.85f, 0.55f, 1});
  title.bold = true;
  ui::label(e, "Subtitle", main, ui::kTop, {0, -222}, {1000, 40}, "the valley is waiting", 28, Color{0.9f, 0.92f, 0.85f, 1});

  // One row for each button, from top to bottom. Operations are bound in the order listed: Weapons
  // first hides the main panel, then shows the gun page. An empty list marks the button that opens
  // its overlay directly, without the controller.
  const struct {
    const char* name;
    const char* caption;
    std::vector<const char*> operations;  // none: opens the free-coins overlay
  } column[] = {{"Play", "PLAY", {"showLevelSelectionPanel"}},
                {"Weapons", "WEAPONS", {"HideMainMenuPanle", "showGunSelectionPanel"}},
                {"Settings", "SETTINGS", {"showSettingPanel"}},
                {"FreeCoins", "FREE COINS", {}},
                {"Exit", "EXIT", {"showRateUsPanel"}}};
  // Play sits nearest the middle of the screen, where the keys start.
  float y = 10;
  for (const auto& c : column) {
    Button& b = ui::button(e, c.name, main, ui::kCentre, {0, y}, {340, 60}, c.caption,
                           std::string(c.name) == "Play" ? kGreen : Color{0.15f, 0.18f, 0.12f, 0.9f});
    captionOf(b).fontSize = 28;
    for (const char* operation : c.operations) bind(b, menu, operation);
    if (std::string(c.name) == "Play") b.navigationPriority = 1;
    if (c.operations.empty()) toggleButton(e, b, *menu.FreeCash, true);
    y -= 70;
  }
  // The store links, opened by the service layer's button behaviours.
  ui::button(e, "RateUsButton", main, ui::kBottomLeft, {24, 100}, {220, 52}, "RATE US").gameObject().addComponent<RateUS>();
  ui::button(e, "MoreGamesButton", main, ui::kBottomLeft, {24, 36}, {220, 52}, "MORE GAMES")
      .gameObject()
      .addComponent<MoreGames>();

  GameObject& progress = ui::node(e, "Progress", main, ui::kBottomRight, {-24, 36}, {340, 150});
  UiImage& progressBg = progress.addComponent<UiImage>();
  progressBg.color = Color{0.02f, 0.03f, 0.02f, 0.6f};
  progressBg.raycastTarget = false;
  ui::label(e, "Balance", progress, ui::kTop, {0, -10}, {320, 26}, "BALANCE", 18, Color{0.8f, 0.85f, 0.8f, 1});
  ui::label(e, "Caption", progress, ui::kBottom, {0, 50}, {320, 26}, "CAMPAIGN PROGRESS", 18, Color{0.8f, 0.85f, 0.8f, 1});
  Slider& slider = ui::node(e, "LevelProgress", progress, ui::kBottom, {0, 18}, {300, 24}).addComponent<Slider>();
  // One step for each campaign level, so with 30 levels a value of 12 fills two fifths of the bar.
  slider.setRange(0, static_cast<float>(missions::kCampaignLevels));
  slider.setWholeNumbers(true);
  slider.interactable = false;  // a display of the unlock count, not a control
  menu.LevelProgress = &slider;
  menu.coinsText2 = &ui::label(e, "coinsText2", progress, ui::kTop, {0, -38}, {320, 40}, "0 XP", 32, kGold);

  GameObject& profile = ui::node(e, "Profile", main, ui::kTopLeft, {24, -104}, {220, 90});
  menu.ProfileName = &ui::label(e, "ProfileName", profile, ui::kTop, {0, 0}, {220, 34}, "", 24);
  toggleButton(e, ui::button(e, "EditProfile", profile, ui::kBottom, {0, 0}, {220, 46}, "PROFILE"),
               *menu.UserProfilePannel, true);

  // The cross-promotion icon at the left edge, where its slide to the left takes it off screen. The
  // menu hides it behind the full panels; it comes back shortly after the main panel does.
  GameObject& promo = buildPromoIcon(e, main, 10);
  menu.AdsIcon = &promo;
  auto& showPromo = main.addComponent<DelayEnableAds>();
  showPromo.Delay = 0.5f;
  showPromo.OnOBJ = &promo;
  // The menu's one camera is the backdrop's; the controller's extra camera slot stays empty.
  menu.ExtraCam = &e.createObject("ExtraCam", &main);
}

// Makes one entry and appends its parts to the page's lists: the four campaign lists or the four
// wanted ones. The lists run in parallel and do not store the number, so entry n has to end up at
// index n - 1. Callers must therefore go through the numbers upwards from 1 without gaps.
void buildLevelEntry(Menu& m, GameObject& list, levelSelectionSInglePage& page, bool wanted, int number, Vec2 at,
                     Vec2 size, const std::string& caption) {
  Engine& e = m.e;
  GameObject& entry = ui::node(e, (wanted ? "Target " : "Level ") + std::to_string(number), list, ui::kTopLeft, at, size);
  Button& b = entry.addComponent<Button>();
  // Children in a fixed order: the sixth (index 5) is the completed mark.
  ui::image(e, "Frame", entry, ui::kCentre, {0, 0}, size, kEntry);
  // A level shows its number large; a wanted target its number small over its name.
  Text& numberLabel = wanted ? ui::label(e, "Number", entry, ui::kTopLeft, {8, -4}, {40, 22}, std::to_string(number), 18)
                             : ui::label(e, "Number", entry, ui::kTop, {0, -4}, {size.x, 40}, std::to_string(number), 30);
  numberLabel.bold = true;
  if (wanted) numberLabel.alignment = TextAlignment::MiddleLeft;
  Text& status = ui::label(e, "Status", entry, ui::kBottom, {0, 5}, {size.x, 22}, "Locked", 16, Color{0.8f, 0.85f, 0.8f, 1});
  // The hover bar, the lock and the badge lie over the entry, so they are kept out of raycasts to
  // let a press reach the button.
  UiImage& hover = ui::image(e, "Hover", entry, ui::kBottom, {0, 2}, {size.x, 6}, kGold);
  hover.raycastTarget = false;
  hover.gameObject().setActive(false);
  UiImage& lock = ui::image(e, "Lock", entry, ui::kCentre, {0, 0}, size, Color{0, 0, 0, 0.55f});
  lock.raycastTarget = false;
  GameObject& done = ui::node(e, "Done", entry, ui::kTopRight, {-4, -4}, {52, 20});
  UiImage& badge = done.addComponent<UiImage>();
  badge.color = Color{0.25f, 0.65f, 0.25f, 1};
  badge.raycastTarget = false;
  ui::label(e, "Text", done, ui::kCentre, {0, 0}, {52, 20}, "DONE", 13).bold = true;
  done.setActive(false);
  // Made last, as the child at index 6: a caption added earlier would push the completed mark off
  // index 5 for wanted targets but not for campaign levels.
  if (!caption.empty()) ui::label(e, "Caption", entry, ui::kCentre, {0, 4}, {size.x - 8, 24}, caption, 17);
  if (wanted) {
    // The press carries the entry's number by value and the page as a Ref that is checked at each
    // press, so a page that is gone is skipped and not called.
    b.onClick.addListener([p = Ref<levelSelectionSInglePage>(&page), number] {
      if (auto* s = p.get()) s->WantedLevelSelect(number);
    });
    page.LockImageswanted.push_back(&lock.gameObject());
    page.LevelStatuswanted.push_back(&status);
    page.hoverWanted.push_back(&hover.gameObject());
    page.LevelWanted.push_back(&entry);
  } else {
    b.onClick.addListener([p = Ref<levelSelectionSInglePage>(&page), number] {
      if (auto* s = p.get()) s->LevelSelect(number);
    });
    page.LockImages.push_back(&lock.gameObject());
    page.LevelStatus.push_back(&status);
    page.hover.push_back(&hover.gameObject());
    page.Level.push_back(&entry);
  }
}

void buildLevelPanel(Menu& m, GameObject& loadingPanel) {
  Engine& e = m.e;
  GameMainMenu& menu = m.menu;
  GameObject& panel = ui::panel(e, "LevelSelectionPanel", m.canvas, kPanelBackdrop, false);
  menu.LevelSelectionPanel = &panel;
  // The page's own object stays active; the panel above it switches it.
  GameObject& pageObject = e.createObject("LevelPage", &panel);
  pageObject.addComponent<UiRect>().stretch();
  auto& page = pageObject.addComponent<levelSelectionSInglePage>();
  page.LoadAsynScreen = &loadingPanel;

  // Makes a tab and the thin bar under it, and writes the bar into the page field passed in by
  // reference. The tab is 56 high from -130, so it ends at -186 and the bar at -187 sits just
  // beneath.
  auto tab = [&](const char* name, const char* caption, float x, const char* operation, ObjectRef& hover) {
    bind(ui::button(e, name, pageObject, ui::kTop, {x, -130}, {260, 56}, caption), page, operation);
    UiImage& h = ui::image(e, std::string(name) + "Hover", pageObject, ui::kTop, {x, -187}, {260, 5}, kGold);
    h.raycastTarget = false;
    hover = &h.gameObject();
  };
  tab("CampaignTab", "CAMPAIGN", -140, "ShowCampaignMode", page.CampaignModeHover);
  tab("WantedTab", "WANTED", 140, "ShowWantedMode", page.WantedModeHover);

  // Campaign: 30 levels in 6 columns; wanted: 25 targets in 5 columns.
  GameObject& campaign = ui::node(e, "CampaignModePannel", pageObject, ui::kTop, {0, -200}, {1000, 400});
  page.CampaignModePannel = &campaign;
  for (int n = 1; n <= missions::kCampaignLevels; ++n) {
    // Numbers start at 1, so one is taken off before dividing: level 8 gives 7, hence column 1 and
    // row 1, placed at 168, -78. The sixth column ends at 5 * 168 + 156 = 996, within the node's
    // 1000.
    const int col = (n - 1) % 6, row = (n - 1) / 6;
    buildLevelEntry(m, campaign, page, false, n, {static_cast<float>(col) * 168.0f, -static_cast<float>(row) * 78.0f},
                    {156, 72}, "");
  }
  GameObject& wanted = ui::node(e, "WantedModePannel", pageObject, ui::kTop, {0, -200}, {1000, 400});
  page.WantedModePannel = &wanted;
  const auto& targets = m.data.content.wanted;
  for (int k = 1; k <= static_cast<int>(targets.size()); ++k) {
    // Target 25 gives column 4 and row 4, placed at 808, -312; the entry ends at 998 across and
    // 384 down, within the 1000 by 400 node. The count comes from the data, and a sixth row would
    // reach down to 462.
    const int col = (k - 1) % 5, row = (k - 1) / 5;
    buildLevelEntry(m, wanted, page, true, k, {static_cast<float>(col) * 202.0f, -static_cast<float>(row) * 78.0f},
                    {190, 72}, targets[static_cast<size_t>(k - 1)].name);
  }

  // Both modes have their Play button at the same place, inside a holder of their own. The page
  // gets holder and button separately, so it can switch either one.
  auto start = [&](const char* name, ObjectRef& holder, ObjectRef& play) {
    GameObject& h = ui::node(e, name, pageObject, ui::kBottomRight, {-144, 22}, {300, 80});
    Button& b = ui::button(e, "Play", h, ui::kCentre, {0, 0}, {280, 72}, "PLAY", kGreen);
    captionOf(b).fontSize = 30;
    bind(b, page, "Next");
    b.navigationPriority = 1;  // the keys start on Play, which starts the newest level
    holder = &h;
    play = &b.gameObject();
  };
  start("StartCampaign", page.StartCampaign, page.PlayBtn);
  start("StartWantedMode", page.StartWantedMode, page.PlayBtnWanted);
  // A third mode the game does not offer.
  GameObject& zombie = e.createObject("ZombieMode", &pageObject);
  zombie.setActive(false);
  page.ZombieMode = &zombie;
  GameObject& zombieHover = e.createObject("ZombieHover", &pageObject);
  zombieHover.setActive(false);
  page.ZombieHover = &zombieHover;
}

void buildWeaponPanel(Menu& m) {
  Engine& e = m.e;
  GameMainMenu& menu = m.menu;
  // No backdrop: the gun on display is drawn in the valley behind the panel's boxes.
  GameObject& panel = ui::panel(e, "GunSelectionPanel", m.canvas, Color{0, 0, 0, 0}, false);
  menu.GunSelectionPanel = &panel;
  // The camera is found by the tag buildBackdrop gave it and dereferenced at once, so the backdrop
  // has to exist by now.
  buildWeaponShop(e, m.data, panel, *e.findWithTag("MainCamera")->getComponent<Camera>(), menu);
}

void buildSettingsPanel(Menu& m) {
  Engine& e = m.e;
  GameMainMenu& menu = m.menu;
  GameObject& panel = ui::panel(e, "SettingPanel", m.canvas, kPanelBackdrop, false);
  menu.SettingPanel = &panel;
  // The header above names the page ("SETTINGS").
  buildSettingsControls(e, panel);
  // The bottom row: privacy, erase, advert consent and back.
  bind(ui::button(e, "Privacy", panel, ui::kBottom, settingsBottomSlot(0), {280, 64}, "PRIVACY POLICY"), menu, "PrivacyLink");
  bind(ui::button(e, "EraseProgress", panel, ui::kBottom, settingsBottomSlot(1), {280, 64}, "ERASE ALL PROGRESS",
                  Color{0.5f, 0.15f, 0.1f, 0.95f}),
       menu, "deleteall");
  // Slot 2 is left free here for the consent panel made below, so the row reads privacy, erase,
  // consent, back.
  Button& back = ui::button(e, "Back", panel, ui::kBottom, settingsBottomSlot(3), {280, 64}, "BACK");
  bind(back, menu, "HideSettingPanel");
  bind(back, menu, "showMainMenuPanle");
  // Advert consent can be withdrawn, given again, or chosen again on the first-start screen.
  buildConsentSettingsPanel(e, panel, ui::kBottom, settingsBottomSlot(2));
}

// Makes a hidden full-screen overlay with a box, a title and a text. It returns the overlay and
// not the box, so what callers add is placed from the middle of the screen. The box reaches 320 to
// each side and 180 up and down, and added widgets have to keep within that: the quit button at
// -145, 50 high, ends at -170.
GameObject& dialog(Engine& e, GameObject& parent, const char* name, const std::string& title, const std::string& text) {
  GameObject& overlay = ui::panel(e, name, parent, Color{0, 0, 0, 0.6f}, false);
  ui::image(e, "Box", overlay, ui::kCentre, {0, 0}, {640, 360}, Color{0.08f, 0.11f, 0.08f, 0.97f});
  ui::label(e, "Title", overlay, ui::kCentre, {0, 120}, {600, 60}, title, 38, kGold).bold = true;
  ui::label(e, "Text", overlay, ui::kCentre, {0, 45}, {580, 80}, text, 24);
  return overlay;
}

void buildOverlays(Menu& m) {
  Engine& e = m.e;
  GameMainMenu& menu = m.menu;
  GameObject& rate = dialog(e, m.overlays, "RateUsPanel", "ENJOYING HUNTER?", "A rating helps other hunters find the valley.");
  menu.RateUsPanel = &rate;
  bind(ui::button(e, "Rate", rate, ui::kCentre, {-150, -70}, {260, 64}, "RATE US", kGreen), menu, "Rateus");
  bind(ui::button(e, "Later", rate, ui::kCentre, {150, -70}, {260, 64}, "NOT NOW"), menu, "HideRateUsPanel");
  bind(ui::button(e, "Quit", rate, ui::kCentre, {0, -145}, {300, 50}, "QUIT THE GAME"), menu, "showExitPanel");

  GameObject& exit = dialog(e, m.overlays, "ExitPanel", "LEAVE THE HUNT?", "Your progress is saved.");
  menu.ExitPanel = &exit;
  bind(ui::button(e, "Yes", exit, ui::kCentre, {-150, -90}, {260, 64}, "YES"), menu, "ExitGame");
  bind(ui::button(e, "No", exit, ui::kCentre, {150, -90}, {260, 64}, "NO", kGreen), menu, "HideExitPanel");

  GameObject& profile = dialog(e, m.overlays, "UserProfilePannel", "YOUR NAME", "");
  menu.UserProfilePannel = &profile;
  InputField& field = ui::node(e, "UserName", profile, ui::kCentre, {0, 30}, {420, 56}).addComponent<InputField>();
  field.setCharacterLimit(16);
  field.setText(e.store().getString(keys::USERNAME));
  menu.UserName = &field;
  GameObject& warning = ui::node(e, "EnterNameToContinue", profile, ui::kCentre, {0, -25}, {500, 30});
  ui::label(e, "Text", warning, ui::kCentre, {0, 0}, {500, 30}, "Enter a name to continue", 22, Color{1, 0.45f, 0.35f, 1});
  warning.setActive(false);
  menu.EnterNameToContinue = &warning;
  bind(ui::button(e, "Ok", profile, ui::kCentre, {0, -100}, {260, 64}, "OK", kGreen), menu, "OffProfile");

  // The amount is taken from RewardedVideo::kReward, so the promise in the text follows the
  // constant.
  GameObject& cash = dialog(e, m.overlays, "FreeCash", "FREE COINS",
                            "Watch a short video to the end and earn " + std::to_string(RewardedVideo::kReward) + " coins.");
  menu.FreeCash = &cash;
  auto& preparer = cash.addComponent<PrepareRewardedVideo>();
  Button& watch = ui::button(e, "Watch", cash, ui::kCentre, {-150, -90}, {260, 64}, "WATCH VIDEO", kGreen);
  bind(watch, menu, "WatchVideo");
  watch.onClick.addOperationListener(&preparer, "KeepPress");  // after the request: a press is never lost
  toggleButton(e, ui::button(e, "Close", cash, ui::kCentre, {150, -90}, {260, 64}, "CLOSE"), cash, false);
}

}  // namespace

// The order of the calls matters: the weapon panel and the garage need the backdrop's camera, the
// main panel needs the overlays, the level page needs the loading panel, and the garage needs the
// main panel. Moving a call ahead of what it needs would dereference a reference that is still
// empty.
void buildMainMenuScene(Engine& e, const GameData& data) {
  buildBackdrop(e, data);
  ensureServiceLayer(e);

  GameObject& canvasObject = e.createObject("MainMenu");
  // Laid out on 1280 x 720 and scaled to fit, so every widget stays on screen at any aspect.
  canvasObject.addComponent<Canvas>().fitInside = true;
  canvasObject.addComponent<UiRect>().stretch();
  // Separate canvases keep the layers apart: pages at the default order, dialogs at 5, loading at
  // 10. The notices made below use 20, so a notice stays visible over the loading panel.
  GameObject& overlayObject = e.createObject("Overlays");
  Canvas& overlayCanvas = overlayObject.addComponent<Canvas>();
  overlayCanvas.sortOrder = 5;
  overlayCanvas.fitInside = true;
  overlayObject.addComponent<UiRect>().stretch();
  GameObject& loadingObject = e.createObject("Loading");
  Canvas& loadingCanvas = loadingObject.addComponent<Canvas>();
  loadingCanvas.sortOrder = 10;
  loadingCanvas.fitInside = true;
  loadingObject.addComponent<UiRect>().stretch();
  LoadingManager& loading = buildLoadingPanel(e, loadingObject, false);

  GameMainMenu& menu = e.createObject("GameMainMenu").addComponent<GameMainMenu>();
  Menu m{e, data, menu, canvasObject, overlayObject};
  buildOverlays(m);  // first: the main panel's buttons open them
  buildMainPanel(m);
  buildLevelPanel(m, loading.gameObject());
  buildWeaponPanel(m);
  buildSettingsPanel(m);
  // The garage's button sits on the main page; its showcase uses the backdrop's camera.
  if (GameObject* view = e.find("Menu Camera")) buildGarage(e, menu, canvasObject, *menu.MainMenuPanle, *view->getComponent<Camera>());
  // The header is a child of the pages' canvas and of no single page, so switching pages leaves it
  // in place.
  buildHeader(m);
  buildHudNotices(e);
  buildSettingsAppliers(e);
}

}  // namespace hunter
