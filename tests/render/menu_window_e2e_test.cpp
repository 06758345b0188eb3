// The game in a real window, from the first scene of the build, driven by mouse clicks: the
// main menu's Play, level 2 in the level selection, its Play; the hunt (by the built-in hunter,
// which plays through the same inputs); Home on the result panel; and the level list, which now
// shows level 3 open. The clicks are SDL mouse events, as the window gets them from a person.
#include <gtest/gtest.h>

#include <SDL.h>

#include "ads/AdsConsentFirstController.h"
#include "app/Bot.h"
#include "app/window_main.h"
#include "content/GameScenes.h"
#include "fixtures/VirtualDisplay.h"
#include "menus/GameMainMenu.h"
#include "menus/levelSelectionSInglePage.h"
#include "mission/gameHandler.h"
#include "platform/app_services.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/scenes.h"
#include "platform/ui.h"
#include "state/GameManager.h"
#include "state/keys.h"

namespace hunter {
namespace {

// Clicks what a person would click, one step at a time, by reading what the screen shows.
class Clicker {
 public:
  enum class Step { MenuPlay, PickLevel, LevelPlay, Hunt, Home, MenuPlayAgain, Look, Done };

  explicit Clicker(Engine& e) : engine_(e) {
    feeder_ = e.service<Input>().addFeeder([this](int64_t, Input&) { frame(); });
  }
  ~Clicker() {
    if (Input* in = engine_.findService<Input>()) in->removeFeeder(feeder_);
  }

  Step step = Step::MenuPlay;
  std::vector<std::string> scenesSeen;
  bool levelThreeOpen = false, levelThreeUnlockedText = false, levelFourLocked = false;
  bool won = false;
  bool acceptedConsent = false;

 private:
  // A left click at the widget's centre, as SDL reports it (window pixels from the top-left).
  void click(const GameObject* widget) {
    if (!widget) return;
    const PixelRect r = engine_.service<UiSystem>().screenRectOf(*widget);
    const float height = engine_.service<RenderSettings>().screenSize().y;
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event ev{};
      ev.type = type;
      ev.button.button = SDL_BUTTON_LEFT;
      ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      ev.button.clicks = 1;
      ev.button.x = static_cast<Sint32>(r.center().x);
      ev.button.y = static_cast<Sint32>(height - r.center().y);
      SDL_PushEvent(&ev);
    }
    wait_ = 10;
  }
  static const GameObject* named(const ObjectRef& parent, const char* path) {
    const GameObject* p = parent.get();
    const Transform* t = p && p->activeInHierarchy() ? p->transform().find(path) : nullptr;
    return t && t->gameObject().activeInHierarchy() ? &t->gameObject() : nullptr;
  }
  void frame() {
    const std::string scene = engine_.service<SceneManager>().activeSceneName();
    if (scenesSeen.empty() || scenesSeen.back() != scene) scenesSeen.push_back(scene);
    if (wait_-- > 0) return;
    // The first-start consent screen: tick the box, then accept.
    if (auto* consent = engine_.findObjectOfType<AdsConsentFirstController>()) {
      if (const GameObject* tick = named(consent->consentad_untickpanel, "Controls/Tick")) {
        click(tick);
      } else if (const GameObject* accept = named(consent->consenttad_tickpanel, "Controls/Accept")) {
        click(accept);
        acceptedConsent = true;
      }
      return;
    }
    GameMainMenu* menu = engine_.findObjectOfType<GameMainMenu>();
    levelSelectionSInglePage* page = engine_.findObjectOfType<levelSelectionSInglePage>();
    gameHandler* gh = gameHandler::_instancee.get();
    switch (step) {
      case Step::MenuPlay:
      case Step::MenuPlayAgain:
        if (menu && named(menu->MainMenuPanle, "Play")) {
          click(named(menu->MainMenuPanle, "Play"));
          step = step == Step::MenuPlay ? Step::PickLevel : Step::Look;
        }
        break;
      case Step::PickLevel:
        if (page && page->Level.size() > 1) {
          click(page->Level[1].get());
          step = Step::LevelPlay;
        }
        break;
      case Step::LevelPlay:
        if (page && GameManager::Instance().CurrentLevelNumber == 2 && named(page->StartCampaign, "Play")) {
          click(named(page->StartCampaign, "Play"));
          step = Step::Hunt;
        }
        break;
      case Step::Hunt:
        if (gh && named(gh->LevelComplete, "Home")) {
          won = true;
          step = Step::Home;
          wait_ = 30;  // the result is read first
        } else if (gh && named(gh->LevelFail, "Home")) {
          step = Step::Home;
        }
        break;
      case Step::Home:
        if (gh) click(named(won ? gh->LevelComplete : gh->LevelFail, "Home"));
        step = Step::MenuPlayAgain;
        break;
      case Step::Look:
        if (page && page->LockImages.size() > 3) {
          levelThreeOpen = !page->LockImages[2]->activeSelf();
          levelFourLocked = page->LockImages[3]->activeSelf();
          levelThreeUnlockedText = page->LevelStatus[2]->text == "Unlocked";
          step = Step::Done;
          engine_.app().requestQuit();
        }
        break;
      case Step::Done: break;
    }
  }

  Engine& engine_;
  int feeder_ = 0;
  int wait_ = 0;
};

TEST(MenuWindow, FromTheFirstSceneToLevelTwoAndBackByClicks) {
  const std::string& problem = VirtualDisplay::instance().windowProblem();
  if (!problem.empty()) GTEST_SKIP() << "no display for the window: " << problem;
  static auto data = loadGameData(HUNTER_SOURCE_ASSETS);
  GameManager::resetForNewProcess();
  Engine engine;
  engine.store().setInt(keys::LevelUnlock, 2);  // level 1 is behind the player
  WindowedOptions options;
  // The smallest screen the menus are laid out for.
  options.window.width = 800;
  options.window.height = 600;
  options.window.vsync = false;
  options.window.maxFps = 0;
  options.sound = false;
  options.maxFrames = 20000;  // a guard; the clicker quits long before
  std::unique_ptr<Clicker> clicker;
  std::unique_ptr<Bot> hunter;
  options.start = [&](Engine& e) {
    registerGameScenes(e, data);
    e.service<SceneManager>().loadScene(0);
    clicker = std::make_unique<Clicker>(e);
    hunter = std::make_unique<Bot>(e);
  };
  ASSERT_EQ(runWindowed(engine, options), 0);
  EXPECT_EQ(clicker->step, Clicker::Step::Done);
  EXPECT_EQ(clicker->scenesSeen,
            (std::vector<std::string>{"", "Splash", "Loader", "mainMenu", "DemoScene", "mainMenu"}));
  EXPECT_TRUE(clicker->acceptedConsent);
  EXPECT_TRUE(clicker->won);
  EXPECT_EQ(engine.store().getInt(keys::LevelUnlock), 3);
  EXPECT_TRUE(clicker->levelThreeOpen);
  EXPECT_TRUE(clicker->levelThreeUnlockedText);
  EXPECT_TRUE(clicker->levelFourLocked);
}

}  // namespace
}  // namespace hunter
