#pragma once
// The main menu's controller: it switches the main panel and the three full panels (weapon
// selection, level selection, settings) and the overlays over them (rate-us, exit confirmation,
// profile name with its warning, free coins), keeps the header, its back buttons, both coin
// labels and the progress slider current every frame, opens the rate-us overlay on the back key
// (Escape), and hands rate, more-apps and rewarded-video requests to the service layer. After a
// won mission's Next ("GoingToGun" 1) it opens the weapon selection on its first frame.
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace hunter {

class GameMainMenu : public BehaviourOf<GameMainMenu> {
 public:
  // The privacy-policy page PrivacyLink opens; a setting.
  static inline std::string privacyPolicyUrl = "https://hunter-game.example.org/privacy";

  ObjectRef MainMenuPanle;
  ObjectRef LevelSelectionPanel;
  ObjectRef GunSelectionPanel;
  ObjectRef RateUsPanel;
  ObjectRef ExitPanel;
  Ref<Text> coinsText;
  Ref<Text> coinsText2;
  ObjectRef SettingPanel;
  ObjectRef FreeCash;
  ObjectRef UserProfilePannel;
  // The name entry: the text typed into this field is the profile name.
  Ref<InputField> UserName;
  ObjectRef EnterNameToContinue;
  Ref<Text> ProfileName;
  Ref<Slider> LevelProgress;
  ObjectRef MainMenuBackBtn;
  ObjectRef GunSelectBackBtn;
  ObjectRef LevelSlectBackBtn;
  Ref<Text> HeaderName;
  ObjectRef ExtraCam;
  ObjectRef AdsIcon;
  // Full pages that carry their own way back (the settings panel, and pages such as the garage
  // listed here): while one shows, the header names it and shows none of the three back buttons,
  // so neither "MAIN MENU" nor its EXIT (which opens the rate-us and quit dialogs) stays over it,
  // and the back key leaves those dialogs closed, as over the settings.
  struct OwnBackPage {
    ObjectRef panel;
    std::string title;
  };
  std::vector<OwnBackPage> OtherPages;
  static constexpr const char* kSettingsTitle = "SETTINGS";

  GameMainMenu();
  void onFirstRun() override;
  void update() override;

  void showMainMenuPanle();
  void HideMainMenuPanle();
  void showGunSelectionPanel();
  void HideGunSelectionPanel();
  void showLevelSelectionPanel();
  void HideLevelSelectionPanel();
  void showSettingPanel();
  void HideSettingPanel();
  void showRateUsPanel();
  void HideRateUsPanel();
  void showExitPanel();
  void HideExitPanel();

  void ExitGame();
  void ExitGameYes();
  void Rateus();
  void MoreApps();
  void WatchVideo();
  void deleteall();
  void OffPref();
  void OffProfile();
  Sequence Warning();
  void PrivacyLink();
};

}  // namespace hunter
