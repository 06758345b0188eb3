// The settings panel's dynamic resolution switch, pressed as a player presses it: it shows the
// saved choice, and each tap saves the other one at once and turns the window's dynamic
// resolution (read from the store every frame) on or off with it.
#include <gtest/gtest.h>

#include "content/GameData.h"
#include "content/MainMenuScene.h"
#include "menus/GameMainMenu.h"
#include "platform/dynamic_resolution.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render_data.h"
#include "platform/ui.h"
#include "state/GameManager.h"
#include "fixtures/GameDataFixture.h"

namespace hunter {
namespace {

const GameData& data() { return *testing::sourceGameData(); }

struct SwitchCase {
  const char* name;
  int saved;  // -1: nothing saved (a fresh install)
  bool shownOn;
};

class DynamicResolutionSwitch : public ::testing::TestWithParam<SwitchCase> {
 protected:
  // A finger down and up on the widget's centre, over two frames.
  void tap(const GameObject& widget) {
    const Vec2 at = engine.service<UiSystem>().screenRectOf(widget).center();
    engine.service<Input>().injectTouch(1, TouchPhase::Began, at);
    engine.step();
    engine.service<Input>().injectTouch(1, TouchPhase::Ended, at);
    engine.step();
  }

  Engine engine;
};

TEST_P(DynamicResolutionSwitch, ShowsTheSavedChoiceAndEachTapSavesAndAppliesTheOther) {
  const SwitchCase& c = GetParam();
  GameManager::resetForNewProcess();
  if (c.saved >= 0) engine.store().setInt(kDynamicResolutionKey, c.saved);
  engine.service<RenderSettings>().setScreenSize(1280, 720);
  engine.beginBatch();
  buildMainMenuScene(engine, data());
  engine.endBatch();
  engine.step();
  GameMainMenu* menu = engine.findObjectOfType<GameMainMenu>();
  ASSERT_NE(menu, nullptr);
  menu->showSettingPanel();
  engine.step();
  GameObject* panel = menu->SettingPanel.get();
  ASSERT_TRUE(panel && panel->activeInHierarchy());
  Transform* node = panel->transform().find("SoundAndPicture/Dynamic resolution toggle");
  ASSERT_NE(node, nullptr) << "the settings panel has a dynamic resolution switch";
  Toggle* toggle = node->gameObject().getComponent<Toggle>();
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->isOn(), c.shownOn);
  EXPECT_EQ(dynamicResolutionEnabled(engine.store()), c.shownOn);

  bool expected = c.shownOn;
  for (int press = 0; press < 2; ++press) {
    SCOPED_TRACE("tap " + std::to_string(press + 1));
    tap(node->gameObject());
    expected = !expected;
    EXPECT_EQ(toggle->isOn(), expected);
    EXPECT_TRUE(engine.store().hasKey(kDynamicResolutionKey));
    EXPECT_EQ(engine.store().getInt(kDynamicResolutionKey), expected ? 1 : 0);
    EXPECT_EQ(dynamicResolutionEnabled(engine.store()), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Saved, DynamicResolutionSwitch,
                         ::testing::Values(SwitchCase{"fresh_install", -1, true}, SwitchCase{"saved_on", 1, true},
                                           SwitchCase{"saved_off", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hunter
