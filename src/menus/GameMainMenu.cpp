/*
 * Runs the menu by switching panels on and off, then deriving the header, back buttons and labels
 * from what is showing. The show and Hide methods change panels without touching the header,
 * because update works it out again every frame. Some show methods leave other panels as they are,
 * so a caller pairs them with a Hide, as update does for the weapon selection. Leaving the game
 * passes from the rate-us panel to showExitPanel, and then to ExitGame or HideExitPanel.
 */
#include "menus/GameMainMenu.h"

#include <algorithm>

#include "mission/MissionTables.h"
#include "platform/app_services.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "platform/touch_controls.h"
#include "services/CustomAnalytics.h"
#include "services/FabloraAds.h"
#include "services/RewardedVideo.h"
#include "services/ToastHelper.h"
#include "state/GameManager.h"
#include "state/keys.h"

namespace hunter {
namespace {

void menuEvent(std::string_view value) { CustomAnalytics::logLevelStarted("MainMenu", value); }

// An unset reference counts as hidden. The test is on the hierarchy, so a panel that is itself on
// but sits under a switched-off parent counts as hidden too.
bool activeInHierarchy(const ObjectRef& o) {
  const GameObject* g = o.get();
  return g && g->activeInHierarchy();
}

}  // namespace

// Warning is registered as a sequence, not an operation, because OffProfile starts it by its name.
GameMainMenu::GameMainMenu() {
  HUNTER_OPERATION(GameMainMenu, showMainMenuPanle);
  HUNTER_OPERATION(GameMainMenu, HideMainMenuPanle);
  HUNTER_OPERATION(GameMainMenu, showGunSelectionPanel);
  HUNTER_OPERATION(GameMainMenu, HideGunSelectionPanel);
  HUNTER_OPERATION(GameMainMenu, showLevelSelectionPanel);
  HUNTER_OPERATION(GameMainMenu, HideLevelSelectionPanel);
  HUNTER_OPERATION(GameMainMenu, showSettingPanel);
  HUNTER_OPERATION(GameMainMenu, HideSettingPanel);
  HUNTER_OPERATION(GameMainMenu, showRateUsPanel);
  HUNTER_OPERATION(GameMainMenu, HideRateUsPanel);
  HUNTER_OPERATION(GameMainMenu, showExitPanel);
  HUNTER_OPERATION(GameMainMenu, HideExitPanel);
  HUNTER_OPERATION(GameMainMenu, ExitGame);
  HUNTER_OPERATION(GameMainMenu, ExitGameYes);
  HUNTER_OPERATION(GameMainMenu, Rateus);
  HUNTER_OPERATION(GameMainMenu, MoreApps);
  HUNTER_OPERATION(GameMainMenu, WatchVideo);
  HUNTER_OPERATION(GameMainMenu, deleteall);
  HUNTER_OPERATION(GameMainMenu, OffPref);
  HUNTER_OPERATION(GameMainMenu, OffProfile);
  HUNTER_OPERATION(GameMainMenu, PrivacyLink);
  HUNTER_SEQUENCE(GameMainMenu, Warning);
}

void GameMainMenu::onFirstRun() {
  // A mission may have left the game frozen (a bullet camera, the pause panel).
  engine().time().setTimeScale(1);
  TouchControls::setCursorLocked(false);
  TouchControls::setCursorVisible(true);
  setText(ProfileName, "Player034");
}

void GameMainMenu::update() {
  SettingsStore& store = engine().store();
  if (store.getInt(keys::GoingToGun) == 1) {
    // Cleared before the panel opens, so the request is served once; left at 1, it would reopen
    // the weapon selection every frame and the player could not leave it.
    store.setInt(keys::GoingToGun, 0);
    // showGunSelectionPanel does not hide the main panel, so that has to be done here.
    HideMainMenuPanle();
    showGunSelectionPanel();
    setActive(ExtraCam, false);
  }

  // The checks below run in order and each overwrites the one before, so when several panels are
  // active the last match sets the header. With the main panel and the settings both on, the title
  // ends as "SETTINGS" with no back button.
  auto header = [&](bool main, bool gun, bool level, const char* title) {
    setActive(MainMenuBackBtn, main);
    setActive(GunSelectBackBtn, gun);
    setActive(LevelSlectBackBtn, level);
    setText(HeaderName, title);
  };
  if (activeInHierarchy(MainMenuPanle)) header(true, false, false, "MAIN MENU");
  if (activeInHierarchy(GunSelectionPanel)) {
    header(false, true, false, "WEAPON SELECTION");
    setActive(AdsIcon, false);
  }
  if (activeInHierarchy(LevelSelectionPanel)) {
    header(false, false, true, "LEVEL SELECTION");
    setActive(AdsIcon, false);
  }
  if (activeInHierarchy(SettingPanel)) header(false, false, false, kSettingsTitle);
  for (const OwnBackPage& page : OtherPages)
    if (activeInHierarchy(page.panel)) header(false, false, false, page.title.c_str());

  // Read afresh each frame, so a purchase or reward shows without anyone notifying the menu; a
  // balance of 250 reads "250 XP" in both labels.
  const std::string coins = std::to_string(GameManager::Instance().GetCoins()) + " XP";
  setText(coinsText, coins);
  setText(coinsText2, coins);

  // Like the settings, a page with its own way back keeps the leaving dialogs off the back key.
  const bool ownBackPageShown =
      std::any_of(OtherPages.begin(), OtherPages.end(), [](const OwnBackPage& p) { return activeInHierarchy(p.panel); });
  if (TouchControls::getKeyDown(Key::Escape) && !activeInHierarchy(SettingPanel) && !activeInHierarchy(FreeCash) &&
      !ownBackPageShown)
    showRateUsPanel();

  if (Slider* s = LevelProgress.get()) s->setValue(static_cast<float>(GameManager::Instance().GetLevelUnlock()));
}

// The full way back: it closes all three full panels as well as opening the main one. The rate-us
// and exit overlays are left as they are.
void GameMainMenu::showMainMenuPanle() {
  menuEvent("_Back");
  setActive(MainMenuPanle, true);
  setActive(GunSelectionPanel, false);
  setActive(LevelSelectionPanel, false);
  setActive(SettingPanel, false);
}

void GameMainMenu::HideMainMenuPanle() { setActive(MainMenuPanle, false); }

// Logs "_Play" on every call, including when update opens the panel for GoingToGun. The main panel
// stays as it was.
void GameMainMenu::showGunSelectionPanel() {
  menuEvent("_Play");
  setActive(GunSelectionPanel, true);
  setActive(LevelSelectionPanel, false);
}

void GameMainMenu::HideGunSelectionPanel() { setActive(GunSelectionPanel, false); }

// Hides only the main panel; a weapon selection that is still open has to be closed through
// HideGunSelectionPanel.
void GameMainMenu::showLevelSelectionPanel() {
  setActive(LevelSelectionPanel, true);
  setActive(MainMenuPanle, false);
}

void GameMainMenu::HideLevelSelectionPanel() { setActive(LevelSelectionPanel, false); }

void GameMainMenu::showSettingPanel() {
  setActive(SettingPanel, true);
  setActive(MainMenuPanle, false);
}

// Does not bring the main panel back, though showSettingPanel hid it; that takes a call to
// showMainMenuPanle.
void GameMainMenu::HideSettingPanel() { setActive(SettingPanel, false); }

void GameMainMenu::showRateUsPanel() { setActive(RateUsPanel, true); }

void GameMainMenu::HideRateUsPanel() { setActive(RateUsPanel, false); }

// Swaps the rate-us overlay for the confirmation, so the two are not stacked.
void GameMainMenu::showExitPanel() {
  setActive(ExitPanel, true);
  setActive(RateUsPanel, false);
}

// Declining returns to the main panel whatever was open before, and logs two events: "_Exit_No"
// here and "_Back" from showMainMenuPanle.
void GameMainMenu::HideExitPanel() {
  menuEvent("_Exit_No");
  setActive(ExitPanel, false);
  showMainMenuPanle();
}

void GameMainMenu::ExitGame() {
  menuEvent("_Exit_Yes");
  engine().app().requestQuit();
}

// Only logs the event; the quit request itself is made in ExitGame.
void GameMainMenu::ExitGameYes() { menuEvent("_Exit"); }

void GameMainMenu::Rateus() {
  menuEvent("_Rate");
  FabloraAds::instance().RateUs();
}

void GameMainMenu::MoreApps() {
  menuEvent("_More");
  FabloraAds::instance().MoreApps();
}

void GameMainMenu::WatchVideo() {
  if (engine().app().isReachable()) {
    // When online but without a rewarded-video instance, the press does nothing and no toast
    // appears.
    if (RewardedVideo* rv = RewardedVideo::Rewardinstance.get()) rv->OnShowRewardedVideo();
  } else {
    ToastHelper::ShowToast("No Internet Connection", 0);
  }
}

// Clears the whole store, not just the menu's own keys, so item ownership and the user name go
// with it.
void GameMainMenu::deleteall() { engine().store().deleteAll(); }

void GameMainMenu::OffPref() { engine().store().setInt(keys::GoingToGun, 0); }

// The profile panel closes only once a non-empty name is stored. A missing field is treated like
// an empty one and gives the warning.
void GameMainMenu::OffProfile() {
  const InputField* field = UserName.get();
  const std::string name = field ? field->text() : std::string();
  if (name.empty()) {
    startSequence("Warning");
    return;
  }
  engine().store().setString(keys::USERNAME, name);
  setActive(UserProfilePannel, false);
}

Sequence GameMainMenu::Warning() {
  setActive(EnterNameToContinue, true);
  co_await waitSeconds(1);
  setActive(EnterNameToContinue, false);
}

void GameMainMenu::PrivacyLink() { engine().app().openUrl(privacyPolicyUrl); }

}  // namespace hunter
