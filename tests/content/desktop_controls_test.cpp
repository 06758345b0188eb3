// The play scene's keyboard, mouse and controller: each key reaches its action through Input, as a
// person's key press would, and obeys the rules of the button it stands for.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/PlayScene.h"
#include "mission/DesktopControls.h"
#include "mission/PlayScreenController.h"
#include "mission/gameHandler.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/window_sdl.h"
#include "state/GameManager.h"
#include "fixtures/GameDataFixture.h"

namespace hunter {
namespace {

// Drives the level 3 play scene by injecting key, mouse and controller events into Input, running
// a few frames, and reading the outcome from the scene's controllers and GameManager. The fixture
// builds the scene and leaves it on the briefing, so a test that needs a running hunt calls
// startHunt first. The parameterised test checks one control at a time against a before and after
// condition; the other tests play sequences in which the same key means different things depending
// on which panel is open.
const GameData& data() { return *testing::sourceGameData(); }

class DesktopKeys : public ::testing::Test {
 public:
  void SetUp() override {
    // GameManager is a singleton that outlives each test's engine, so it is reset before the level
    // is chosen; otherwise shots counted in one test would show up in the next.
    GameManager::resetForNewProcess();
    GameManager::Instance().CurrentLevelNumber = 3;
    engine.beginBatch();
    buildPlayScene(engine, data());
    engine.endBatch();
    engine.step();
    gh = gameHandler::_instancee.get();
    psc = gh->PSC.get();
    keys = engine.findObjectOfType<DesktopControls>();
  }
  void startHunt() {
    if (Transform* play = gh->Objective->transform().find("Play")) play->gameObject().getComponent<Button>()->click();
    engine.runFrames(2);
  }
  // Press and release are both injected before a frame runs, so a tap shorter than one frame has
  // to count as a press.
  void press(Key k) {
    input.injectKey(k, true);
    input.injectKey(k, false);
    engine.runFrames(2);
  }
  void click(int button) {
    input.injectMouseButton(button, true);
    input.injectMouseButton(button, false);
    engine.runFrames(2);
  }
  void wheel(float steps) {
    input.injectMouseWheel(steps);
    engine.step();
  }
  bool scoped() const { return psc->ZoomCam && psc->ZoomCam->enabled() && psc->ZoomImage->activeSelf(); }
  // All three conditions are needed: the help also sets the time scale to 0, and that alone must
  // not pass for a pause.
  bool paused() { return gh->PausePanel->activeSelf() && !psc->IsGameStarted && engine.time().timeScale() == 0; }
  bool helpShown() const { return keys->ControlsHelp->activeSelf(); }

  Engine engine;
  // Declared after engine, because members are initialised in order and this reference is taken
  // from it.
  Input& input = engine.service<Input>();
  gameHandler* gh = nullptr;
  PlayScreenController* psc = nullptr;
  DesktopControls* keys = nullptr;
};

// One control, with what it does and how to tell. The functions take the fixture as an argument
// because the table of cases is built before any fixture exists, and they can use its helpers
// because those are public.
struct KeyCase {
  const char* name;
  std::function<void(DesktopKeys&)> act;
  std::function<bool(DesktopKeys&)> happened;
};

class DesktopKey : public DesktopKeys, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DesktopKey, ReachesItsActionInTheRunningHunt) {
  startHunt();
  ASSERT_TRUE(keys->huntRunning());
  ASSERT_TRUE(input.pointerLocked()) << "the running hunt takes the pointer";
  // The effect must be absent beforehand, or a control that does nothing could pass.
  ASSERT_FALSE(GetParam().happened(*this));
  GetParam().act(*this);
  EXPECT_TRUE(GetParam().happened(*this));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DesktopKey,
    ::testing::Values(
        KeyCase{"space_fires", [](DesktopKeys& t) { t.press(Key::Space); },
                [](DesktopKeys&) { return GameManager::Instance().BulletsCounter == 1; }},
        KeyCase{"left_button_fires", [](DesktopKeys& t) { t.click(0); },
                [](DesktopKeys&) { return GameManager::Instance().BulletsCounter == 1; }},
        KeyCase{"right_button_scopes", [](DesktopKeys& t) { t.click(1); }, [](DesktopKeys& t) { return t.scoped(); }},
        KeyCase{"wheel_up_scopes", [](DesktopKeys& t) { t.wheel(1); }, [](DesktopKeys& t) { return t.scoped(); }},
        KeyCase{"t_starts_thermal_vision", [](DesktopKeys& t) { t.press(Key::T); },
                [](DesktopKeys& t) { return t.gh->isInfrared; }},
        KeyCase{"escape_pauses", [](DesktopKeys& t) { t.press(Key::Escape); }, [](DesktopKeys& t) { return t.paused(); }},
        KeyCase{"p_pauses", [](DesktopKeys& t) { t.press(Key::P); }, [](DesktopKeys& t) { return t.paused(); }},
        KeyCase{"f1_shows_the_help", [](DesktopKeys& t) { t.press(Key::F1); }, [](DesktopKeys& t) { return t.helpShown(); }},
        KeyCase{"controller_start_pauses",
                [](DesktopKeys& t) {
                  // The controller case starts from a raw SDL event instead of an injected key, so
                  // the translation in routeSdlEvent is tested too. The release reuses the event
                  // and changes only its type.
                  SDL_Event e{};
                  e.type = SDL_CONTROLLERBUTTONDOWN;
                  e.cbutton.button = SDL_CONTROLLER_BUTTON_START;
                  routeSdlEvent(t.engine, e, {});
                  e.type = SDL_CONTROLLERBUTTONUP;
                  routeSdlEvent(t.engine, e, {});
                  t.engine.runFrames(2);
                },
                [](DesktopKeys& t) { return t.paused(); }}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

TEST_F(DesktopKeys, EscapeAndPGoBackOutOfEachPanel) {
  startHunt();
  press(Key::Escape);
  ASSERT_TRUE(paused());
  EXPECT_FALSE(input.pointerLocked()) << "a paused game gives the pointer back for the panel";
  press(Key::Escape);
  EXPECT_FALSE(paused());
  EXPECT_TRUE(psc->IsGameStarted);
  EXPECT_EQ(engine.time().timeScale(), 1.0f);
  // The first P pauses and the second resumes, so the pair must end in a running game.
  press(Key::P);
  press(Key::P);
  EXPECT_FALSE(paused());
  // The help first: Escape closes it and does not pause.
  press(Key::F1);
  EXPECT_FALSE(input.pointerLocked());
  press(Key::Escape);
  EXPECT_FALSE(helpShown());
  EXPECT_FALSE(paused());
  EXPECT_TRUE(input.pointerLocked());
}

// Reading the help during the hunt costs no time on the clock, however it is closed; opened over
// the pause panel it leaves the game paused.
TEST_F(DesktopKeys, TheHelpHoldsTheHuntWhileItIsRead) {
  // Two keys and the panel's own button must all close the help with the same result.
  struct Closer {
    const char* name;
    std::function<void(DesktopKeys&)> close;
  } closers[] = {
      {"F1", [](DesktopKeys& t) { t.press(Key::F1); }},
      {"Escape", [](DesktopKeys& t) { t.press(Key::Escape); }},
      {"CLOSE", [](DesktopKeys& t) {
         t.keys->ControlsHelp->transform().find("Close")->gameObject().getComponent<Button>()->click();
         t.engine.runFrames(2);
       }},
  };
  startHunt();
  // A reference, so it follows the running clock of level 3, while the value saved in the loop is
  // a copy to compare with.
  const float& clock = gh->Totaltime.at(3);
  for (const Closer& c : closers) {
    SCOPED_TRACE(c.name);
    press(Key::F1);
    ASSERT_TRUE(helpShown());
    const float before = clock;
    engine.runFrames(30);
    // Exact equality is intended: with the time scale at 0 nothing may be taken off, not even a
    // rounding error.
    EXPECT_EQ(clock, before) << "the clock ran under the help";
    EXPECT_EQ(engine.time().timeScale(), 0.0f);
    c.close(*this);
    EXPECT_FALSE(helpShown());
    EXPECT_FALSE(paused());
    EXPECT_TRUE(psc->IsGameStarted);
    EXPECT_TRUE(input.pointerLocked());
    engine.runFrames(30);
    // The clock counts down, so a smaller value shows that it runs again.
    EXPECT_LT(clock, before) << "the clock stays stopped after the help";
  }
  // Here the pause comes before the help, so closing the help must return to the paused state and
  // not to the hunt.
  press(Key::P);
  ASSERT_TRUE(paused());
  press(Key::F1);
  press(Key::F1);
  EXPECT_TRUE(paused()) << "the help opened over the pause panel resumed the game";
}

// The hunt is not started, so the briefing is still up and Escape leads to the loading screen
// instead of the pause panel.
TEST_F(DesktopKeys, EscapeOnTheBriefingGoesBackToTheMenu) {
  ASSERT_TRUE(gh->Objective->activeSelf());
  EXPECT_FALSE(input.pointerLocked()) << "the briefing's buttons need a free pointer";
  press(Key::Escape);
  EXPECT_TRUE(gh->LoadingScreen->activeSelf());
  EXPECT_FALSE(gameHandler::ObjDone);
}

TEST_F(DesktopKeys, RightButtonAndWheelFollowTheScopeRules) {
  startHunt();
  click(1);
  ASSERT_TRUE(scoped());
  EXPECT_FLOAT_EQ(psc->ZoomSlider->value(), 2.0f);
  // Two steps take the slider from 2 to 3, half a unit each. At that rate the five steps down that
  // follow would end at 0.5, below the value the scope opened with, and so they close it.
  wheel(2);
  EXPECT_FLOAT_EQ(psc->ZoomSlider->value(), 3.0f);
  wheel(-5);  // past the bottom: out of the scope, not a scope that does not zoom
  EXPECT_FALSE(scoped());
  EXPECT_TRUE(psc->Aim->activeSelf());
  // The button toggles: the first click opens the scope and the second closes it.
  click(1);
  click(1);
  EXPECT_FALSE(scoped());
  wheel(-1);  // down in the open view does nothing
  EXPECT_FALSE(scoped());
}

TEST_F(DesktopKeys, KeysDoNothingWhileTheirButtonCannotBePressed) {
  startHunt();
  press(Key::T);
  ASSERT_TRUE(gh->isInfrared);
  // The wait must outlast the thermal view but not the cooldown after it, since the second T is
  // meant to fall between the two. Changing either duration can move this moment out of that gap.
  engine.runFor(6);  // the view is over; the button cools down
  ASSERT_FALSE(gh->isInfrared);
  press(Key::T);
  EXPECT_FALSE(gh->isInfrared);
  // Paused: the fire key does not shoot.
  press(Key::Escape);
  press(Key::Space);
  // A shot raises this counter to 1, as the firing cases above show, so 0 means that the key was
  // ignored.
  EXPECT_EQ(GameManager::Instance().BulletsCounter, 0);
  // Before the hunt starts a mouse button is not a trigger either.
}

}  // namespace
}  // namespace hunter
