// The main menu scene as built: every panel's widgets stay on screen from 800 x 600 to
// 1920 x 1080, and its controls call the controller's operations.
#include <gtest/gtest.h>

#include "content/GameData.h"
#include "content/MainMenuScene.h"
#include "menus/GameMainMenu.h"
#include "menus/levelSelectionSInglePage.h"
#include "platform/ads.h"
#include "platform/app_services.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "state/GameManager.h"
#include "fixtures/GameDataFixture.h"

namespace hunter {
namespace {

// The reference outlives the pointer expression it is taken from, so it relies on the fixture
// holding on to the data.
const GameData& data() { return *testing::sourceGameData(); }

struct Screen {
  const char* name;
  int width, height;
};

class MainMenuLayout : public ::testing::TestWithParam<Screen> {};

TEST_P(MainMenuLayout, EveryPanelsWidgetsStayOnScreenAndTextKeepsAReadableSize) {
  const Screen& screen = GetParam();
  // The game manager is shared by the whole process, so it is reset before the scene is built;
  // otherwise state from an earlier test would carry over.
  GameManager::resetForNewProcess();
  Engine engine;
  // Set before the scene is built, so that no widget is laid out for another size first.
  engine.service<RenderSettings>().setScreenSize(screen.width, screen.height);
  engine.beginBatch();
  buildMainMenuScene(engine, data());
  engine.endBatch();
  engine.step();
  GameMainMenu* menu = engine.findObjectOfType<GameMainMenu>();
  ASSERT_NE(menu, nullptr);
  UiSystem& ui = engine.service<UiSystem>();
  const struct {
    const char* name;
    void (GameMainMenu::*show)();
  } panels[] = {{"main", &GameMainMenu::showMainMenuPanle},        {"levels", &GameMainMenu::showLevelSelectionPanel},
                {"weapons", &GameMainMenu::showGunSelectionPanel}, {"settings", &GameMainMenu::showSettingPanel},
                {"rate us", &GameMainMenu::showRateUsPanel},      {"exit", &GameMainMenu::showExitPanel}};
  for (const auto& p : panels) {
    SCOPED_TRACE(p.name);
    // Back to the main panel before each case. The rate us and exit panels have hide calls of
    // their own, made here so that neither is still up from the case before.
    menu->showMainMenuPanle();
    menu->HideRateUsPanel();
    menu->HideExitPanel();
    (menu->*p.show)();
    engine.step();
    int checked = 0;
    for (Component* w : ui.widgetsInDrawOrder()) {
      const PixelRect r = ui.screenRectOf(*w);
      // Widgets without an area cannot leave the screen, and those on a canvas's own object are
      // not a panel's content, so neither counts as checked.
      if (r.width <= 0 || r.height <= 0 || w->gameObject().getComponent<Canvas>()) continue;
      // Half a pixel of slack on each side allows for rounding in the scaled layout.
      EXPECT_GE(r.x, -0.5f) << w->gameObject().name();
      EXPECT_GE(r.y, -0.5f) << w->gameObject().name();
      EXPECT_LE(r.x + r.width, static_cast<float>(screen.width) + 0.5f) << w->gameObject().name();
      EXPECT_LE(r.y + r.height, static_cast<float>(screen.height) + 0.5f) << w->gameObject().name();
      if (const auto* t = dynamic_cast<const Text*>(w)) {
        const Canvas* c = w->gameObject().getComponentInParent<Canvas>();
        // The size on screen is the font size times the canvas scale: at a scale of 0.6 a size of
        // 14 gives 8.4 and passes, while 13 gives 7.8 and fails.
        EXPECT_GE(static_cast<float>(t->fontSize) * c->scaleFactor(), 8.0f) << w->gameObject().name();
      }
      ++checked;
    }
    // Without this a panel that failed to open, leaving nothing to check, would pass; at least six
    // widgets must have been measured.
    EXPECT_GT(checked, 5);
  }
}

// The last screen is wider in shape than the others, 64:27 against 4:3 and 16:9, which tries the
// layout where height is short for the width.
INSTANTIATE_TEST_SUITE_P(Screens, MainMenuLayout,
                         ::testing::Values(Screen{"s800x600", 800, 600}, Screen{"s1280x720", 1280, 720},
                                           Screen{"s1920x1080", 1920, 1080}, Screen{"s2560x1080", 2560, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

// Through the menu's own buttons: WATCH VIDEO pressed a second after FREE COINS plays a video,
// whether the offer was opened the moment the menu showed or a while later (a first press used to
// find no video ready and only ask for one).
TEST(MainMenuFreeCoins, WatchVideoPressedSoonAfterTheOfferOpensPlaysAVideo) {
  for (const double menuShownFor : {0.0, 3.0}) {
    SCOPED_TRACE("offer opened after " + std::to_string(menuShownFor) + " s");
    GameManager::resetForNewProcess();
    Engine engine;
    // Reachability is forced on so that the outcome does not depend on the network of the machine
    // running the test.
    engine.app().setReachabilityOverride(true);
    engine.beginBatch();
    buildMainMenuScene(engine, data());
    engine.endBatch();
    engine.step();
    engine.runFor(menuShownFor);
    // click() is called on the component directly, so the check that the object is active stands
    // in for the player being able to reach it. A failed ASSERT leaves only this lambda; the test
    // goes on to the next press.
    auto press = [&](const char* path) {
      GameObject* o = engine.find(path);
      ASSERT_NE(o, nullptr) << path;
      ASSERT_TRUE(o->activeInHierarchy()) << path;
      o->getComponent<Button>()->click();
    };
    press("MainMenu/MainMenuPanle/FreeCoins");
    engine.runFor(1.0);
    press("Overlays/FreeCash/Watch");
    engine.runFor(1.0);
    // Looked at one second after WATCH VIDEO and two after the offer opened, with a single press
    // of each button, so a video that needs a second press fails here.
    EXPECT_EQ(engine.service<AdMediation>().showingPlacement(), 1);
  }
}

}  // namespace
}  // namespace hunter
