// The main menu controller: panels and overlays, the back key, the header, the labels, the
// profile name, the one-shot weapon-selection request and the rewarded video.
#include <gtest/gtest.h>

#include <algorithm>

#include "menus/GameMainMenu.h"
#include "platform/ads.h"
#include "platform/app_services.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "services/CustomAnalytics.h"
#include "services/RewardedVideo.h"
#include "services/ToastHelper.h"
#include "state/GameManager.h"
#include "state/keys.h"

namespace hunter {
namespace {

// Builds a complete menu with its initial panel states but runs no frame. Each test takes the
// first step itself, which lets it prepare the store or the clock before the menu starts.
class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::resetForNewProcess();
    CustomAnalytics::clearRecordedEvents();
    engine.beginBatch();
    GameObject& root = engine.createObject("Menu");
    menu = &root.addComponent<GameMainMenu>();
    // Creates a child of the menu root in the given state and returns it, ready to be assigned to
    // a menu reference.
    auto panel = [&](const char* name, bool active) {
      GameObject& o = engine.createObject(name, &root);
      o.setActive(active);
      return &o;
    };
    menu->MainMenuPanle = panel("Main", true);
    menu->LevelSelectionPanel = panel("Levels", false);
    menu->GunSelectionPanel = panel("Guns", false);
    menu->SettingPanel = panel("Settings", false);
    menu->RateUsPanel = panel("RateUs", false);
    menu->ExitPanel = panel("Exit", false);
    menu->FreeCash = panel("FreeCash", false);
    menu->UserProfilePannel = panel("Profile", true);
    menu->EnterNameToContinue = panel("Warning", false);
    // The name field sits under the profile panel, so it is hidden together with that panel.
    menu->UserName = &engine.createObject("Name", menu->UserProfilePannel.get()).addComponent<InputField>();
    menu->MainMenuBackBtn = panel("MainBack", false);
    menu->GunSelectBackBtn = panel("GunBack", false);
    menu->LevelSlectBackBtn = panel("LevelBack", false);
    menu->ExtraCam = panel("ExtraCam", true);
    menu->AdsIcon = panel("AdsIcon", true);
    menu->coinsText = &engine.createObject("Coins", &root).addComponent<Text>();
    menu->coinsText2 = &engine.createObject("Coins2", &root).addComponent<Text>();
    menu->ProfileName = &engine.createObject("ProfileName", &root).addComponent<Text>();
    menu->HeaderName = &engine.createObject("Header", &root).addComponent<Text>();
    Slider& progress = engine.createObject("Progress", &root).addComponent<Slider>();
    // The slider shows the unlock count directly, so its range has to cover the whole count and
    // not a fraction from 0 to 1.
    progress.setRange(0, 30);
    menu->LevelProgress = &progress;
    engine.createObject("Video").addComponent<RewardedVideo>();
    engine.endBatch();
  }
  bool active(const ObjectRef& o) const { return o->activeSelf(); }
  // Keeps only the values of events named "MainMenu", in the order they were sent, so other
  // analytics cannot disturb the comparisons.
  std::vector<std::string> menuEvents() const {
    std::vector<std::string> out;
    for (const AnalyticsEvent& e : CustomAnalytics::recordedEvents())
      if (e.name == "MainMenu") out.push_back(e.value);
    return out;
  }
  // The press and the release each get their own frame, so a following call counts as a new key
  // press and not as a key still held down.
  void pressEscape() {
    engine.service<Input>().injectKey(Key::Escape, true);
    engine.step();
    engine.service<Input>().injectKey(Key::Escape, false);
    engine.step();
  }

  Engine engine;
  GameMainMenu* menu = nullptr;
};

TEST_F(MainMenuTest, FirstRunUnfreezesTheGameAndNamesThePlayer) {
  // A frozen clock, as a paused mission could leave it, shows that the menu's first frame sets the
  // scale back to 1.
  engine.time().setTimeScale(0);
  engine.step();
  EXPECT_EQ(engine.time().timeScale(), 1.0f);
  EXPECT_EQ(menu->ProfileName->text, "Player034");
}

TEST_F(MainMenuTest, EscapeOpensRateUsAndRateUsLeadsToTheExitConfirmation) {
  engine.step();
  pressEscape();
  EXPECT_TRUE(active(menu->RateUsPanel));
  EXPECT_FALSE(active(menu->ExitPanel));
  pressEscape();  // already open: nothing changes
  EXPECT_TRUE(active(menu->RateUsPanel));

  // Opening the exit confirmation also closes the rate panel, so the two are never stacked.
  menu->showExitPanel();
  EXPECT_TRUE(active(menu->ExitPanel));
  EXPECT_FALSE(active(menu->RateUsPanel));
  menu->ExitGame();
  EXPECT_TRUE(engine.app().quitRequested());
  EXPECT_EQ(menuEvents(), (std::vector<std::string>{"_Exit_Yes"}));
}

TEST_F(MainMenuTest, EscapeIsIgnoredOverSettingsAndFreeCoinsButNotOverTheSelections) {
  GameObject& garage = engine.createObject("Garage");
  garage.setActive(false);
  // Registering the garage in OtherPages is how the menu learns of a page that has no member of
  // its own.
  menu->OtherPages.push_back({&garage, "GARAGE"});
  const struct {
    const char* open;
    ObjectRef GameMainMenu::*panel;  // null: the garage, a page with its own way back
    bool opensRateUs;
  } cases[] = {{"settings", &GameMainMenu::SettingPanel, false},
               {"free coins", &GameMainMenu::FreeCash, false},
               {"garage", nullptr, false},
               {"level selection", &GameMainMenu::LevelSelectionPanel, true},
               {"weapon selection", &GameMainMenu::GunSelectionPanel, true}};
  engine.step();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.open);
    // The rate panel may still be open from the case before, which would make the next result
    // meaningless.
    menu->HideRateUsPanel();
    // A row with a member pointer names one of the menu's own panels; a null one stands for the
    // garage.
    GameObject* panel = c.panel ? (menu->*c.panel).get() : &garage;
    panel->setActive(true);
    pressEscape();
    EXPECT_EQ(active(menu->RateUsPanel), c.opensRateUs);
    panel->setActive(false);
  }
}

TEST_F(MainMenuTest, DecliningTheExitGoesBackToTheMainPanelWithTwoEvents) {
  // Another panel is opened first, so that declining has something to close on the way back to the
  // main panel.
  menu->showLevelSelectionPanel();
  menu->showExitPanel();
  menu->HideExitPanel();
  EXPECT_FALSE(active(menu->ExitPanel));
  EXPECT_TRUE(active(menu->MainMenuPanle));
  EXPECT_FALSE(active(menu->LevelSelectionPanel));
  // The order matters: the refusal is recorded first, then the return to the main panel.
  EXPECT_EQ(menuEvents(), (std::vector<std::string>{"_Exit_No", "_Back"}));
}

TEST_F(MainMenuTest, RateAndMoreAppsSendTheirEventsAndOpenTheStorePages) {
  menu->Rateus();
  menu->MoreApps();
  menu->ExitGameYes();
  EXPECT_EQ(menuEvents(), (std::vector<std::string>{"_Rate", "_More", "_Exit"}));
  const auto& opened = engine.app().openedUrls();
  ASSERT_EQ(opened.size(), 2u);
  // rfind with position 0 can match only at the start of the string, so this checks the prefix and
  // leaves the rest of the address free.
  EXPECT_EQ(opened[0].rfind("market://details?id=", 0), 0u);
  EXPECT_EQ(opened[1].rfind("https://", 0), 0u);
  EXPECT_FALSE(engine.app().quitRequested());  // "_Exit" alone leaves the game running
}

TEST_F(MainMenuTest, HeaderShowsTheVisiblePanelsTitleAndOnlyItsBackButton) {
  const struct {
    // A plain function pointer is enough because none of the lambdas in the table captures
    // anything.
    void (*show)(GameMainMenu&);
    const char* title;
    ObjectRef GameMainMenu::*backButton;
    bool adsIconStays;
  } cases[] = {{[](GameMainMenu& m) { m.showMainMenuPanle(); }, "MAIN MENU", &GameMainMenu::MainMenuBackBtn, true},
               {[](GameMainMenu& m) { m.showLevelSelectionPanel(); }, "LEVEL SELECTION", &GameMainMenu::LevelSlectBackBtn, false},
               {[](GameMainMenu& m) { m.showGunSelectionPanel(); }, "WEAPON SELECTION", &GameMainMenu::GunSelectBackBtn, false},
               // Pages with their own way back: named, and no header back button (the main
               // panel's EXIT would open the quit dialogs over them).
               {[](GameMainMenu& m) { m.showSettingPanel(); }, "SETTINGS", nullptr, true},
               {[](GameMainMenu& m) {
                  // The garage has no show method on the menu, so the row does by hand what one
                  // would do: hide the main panel and activate the page.
                  m.HideMainMenuPanle();
                  m.OtherPages.front().panel->setActive(true);
                },
                "GARAGE", nullptr, true}};
  GameObject& garage = engine.createObject("Garage");
  garage.setActive(false);
  menu->OtherPages.push_back({&garage, "GARAGE"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // The level and weapon selections hide the icon, so it is turned on again before each row.
    // Otherwise a row that should keep it would fail because of the one before.
    menu->AdsIcon->setActive(true);
    menu->showMainMenuPanle();
    garage.setActive(false);
    engine.step();
    c.show(*menu);
    // The header is brought up to date during a frame, so its text and back buttons can be checked
    // only after a step.
    engine.step();
    EXPECT_EQ(menu->HeaderName->text, c.title);
    // For rows whose backButton is null, no member compares equal, so all three buttons must be
    // hidden.
    for (auto back : {&GameMainMenu::MainMenuBackBtn, &GameMainMenu::GunSelectBackBtn, &GameMainMenu::LevelSlectBackBtn})
      EXPECT_EQ((menu->*back)->activeSelf(), back == c.backButton) << (menu->*back)->name();
    EXPECT_EQ(active(menu->AdsIcon), c.adsIconStays);
  }
}

TEST_F(MainMenuTest, ArrivingAfterNextOpensTheWeaponSelectionOnce) {
  // The request is stored before the first step, as it would be when arriving from another scene.
  engine.store().setInt(keys::GoingToGun, 1);
  engine.step();
  EXPECT_TRUE(active(menu->GunSelectionPanel));
  EXPECT_FALSE(active(menu->MainMenuPanle));
  EXPECT_FALSE(active(menu->ExtraCam));
  // The request is used up as it is served. The three further frames confirm this: there is still
  // a single "_Play" event.
  EXPECT_EQ(engine.store().getInt(keys::GoingToGun), 0);
  engine.runFrames(3);
  EXPECT_EQ(menuEvents(), (std::vector<std::string>{"_Play"}));

  engine.store().setInt(keys::GoingToGun, 1);
  // OffPref is called before the next frame, so the new request is dropped unserved and the event
  // count stays at 1.
  menu->OffPref();
  engine.step();
  EXPECT_EQ(menuEvents().size(), 1u);
}

TEST_F(MainMenuTest, LabelsAndProgressFollowTheStoreAndReadZeroTheFrameAfterDeleteAll) {
  GameManager& gm = GameManager::Instance();
  gm.SetCoins(350);
  // Each call raises the unlock count by one, so seven calls on an empty store give 7 on the
  // slider.
  for (int i = 0; i < 7; ++i) gm.SetLevelUnlock();
  engine.step();
  EXPECT_EQ(menu->coinsText->text, "350 XP");
  EXPECT_EQ(menu->coinsText2->text, "350 XP");
  EXPECT_EQ(menu->LevelProgress->value(), 7.0f);

  menu->deleteall();
  EXPECT_TRUE(engine.store().listAll().empty());
  // The store is empty at once, but the labels and the slider follow it only when the next frame
  // runs.
  engine.step();
  EXPECT_EQ(menu->coinsText->text, "0 XP");
  EXPECT_EQ(menu->coinsText2->text, "0 XP");
  EXPECT_EQ(menu->LevelProgress->value(), 0.0f);
}

TEST_F(MainMenuTest, AnEmptyProfileNameShowsTheWarningForOneSecondAndStoresNothing) {
  engine.step();
  menu->OffProfile();
  EXPECT_TRUE(active(menu->EnterNameToContinue));
  // The checks at 0.9 and 1.1 seconds bracket the one second for which the warning stays up.
  engine.runFor(0.9);
  EXPECT_TRUE(active(menu->EnterNameToContinue));
  engine.runFor(0.2);
  EXPECT_FALSE(active(menu->EnterNameToContinue));
  EXPECT_TRUE(active(menu->UserProfilePannel));
  EXPECT_EQ(engine.store().getString(keys::USERNAME), "");

  // Typed as a person types: focus the field, type, confirm.
  menu->UserName->focus();
  // Typed text goes through the UI system to the focused field, so focus() has to come first.
  engine.service<UiSystem>().textInput("Ana");
  menu->OffProfile();
  EXPECT_EQ(engine.store().getString(keys::USERNAME), "Ana");
  EXPECT_FALSE(active(menu->UserProfilePannel));
}

TEST_F(MainMenuTest, FreeCoinsPlayAVideoOnlineAndGiveANoticeOffline) {
  engine.step();
  // The override makes the result independent of the network of the machine that runs the test.
  engine.app().setReachabilityOverride(false);
  menu->WatchVideo();
  const auto& toasts = engine.service<ToastService>().shownToasts();
  ASSERT_FALSE(toasts.empty());
  EXPECT_EQ(toasts.back(), "No Internet Connection");
  // A placement of -1 means that no video is showing.
  EXPECT_EQ(engine.service<AdMediation>().showingPlacement(), -1);

  engine.app().setReachabilityOverride(true);
  AdMediation& ads = engine.service<AdMediation>();
  // Short times keep the test quick: the 0.3 second run covers the 0.1 second load, and the later
  // 1.0 second run covers the 0.5 second video.
  ads.setLoadSeconds(0.1);
  ads.setShowSeconds(0.5);
  menu->WatchVideo();  // nothing ready yet: it asks for one
  EXPECT_EQ(ads.showingPlacement(), -1);
  engine.runFor(0.3);
  menu->WatchVideo();
  EXPECT_EQ(ads.showingPlacement(), 1);
  engine.runFor(1.0);
  // The coins are in the store once the video has ended, while the label needs one more frame to
  // show them.
  EXPECT_EQ(GameManager::Instance().GetCoins(), RewardedVideo::kReward);
  engine.step();
  EXPECT_EQ(menu->coinsText->text, "100 XP");
}

}  // namespace
}  // namespace hunter
