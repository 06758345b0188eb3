// The tutorial's three steps, the typewriters and the slide show.
#include <gtest/gtest.h>

#include <functional>

#include "menus/SlideManager.h"
#include "menus/TUTORIALCONTROLLER.h"
#include "menus/TypeWriterEffects.h"
#include "menus/TypeWriterEffects1.h"
#include "menus/TypeWriterEffects2.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "state/GameManager.h"
#include "state/keys.h"

namespace hunter {
namespace {

// Drives the tutorial controller, three typewriter components and the slide show through a real
// Engine. Each fixture builds its objects inside a batch, wires the component's fields and then
// lets simulated frames run. The tutorial tests inject input and step the engine, then read Flag
// and which hint objects are active. The typewriter tests choose a level in the shared
// GameManager, show a panel that was built inactive, and compare the label and the log of played
// sounds with the time that has passed. The slide show test records which slide is active during
// transitions.
class TutorialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.beginBatch();
    GameObject& root = engine.createObject("Tutorial");
    t = &root.addComponent<TUTORIALCONTROLLER>();
    for (auto [ref, name] : {std::pair{&t->TapToAim, "TapToAim"}, {&t->Zoom, "Zoom"}, {&t->Fire, "Fire"},
                             {&t->ZoomBtn, "ZoomBtn"}, {&t->FireBtn, "FireBtn"}}) {
      // The hints start inactive, so an active one later on was turned on by the controller and
      // not by this setup.
      GameObject& o = engine.createObject(name, &root);
      o.setActive(false);
      *ref = &o;
    }
    engine.endBatch();
  }
  // One full tap takes two steps, one that sees the finger go down and one that sees it lift. The
  // release matters because it leaves no finger down, so the next call is a new press on the same
  // finger id.
  void press() {
    Input& in = engine.service<Input>();
    in.injectTouch(0, TouchPhase::Began, {400, 300});
    engine.step();
    in.injectTouch(0, TouchPhase::Ended, {400, 300});
    engine.step();
  }
  // The order here is tap, zoom, zoom button, fire, fire button. It differs from the creation
  // order in SetUp, so expected vectors must follow this one.
  std::vector<bool> shown() const {
    return {t->TapToAim->activeSelf(), t->Zoom->activeSelf(), t->ZoomBtn->activeSelf(), t->Fire->activeSelf(),
            t->FireBtn->activeSelf()};
  }
  Engine engine;
  TUTORIALCONTROLLER* t = nullptr;
};

// Flag counts presses, while the visible set settles at the third press: the zoom and fire buttons
// stay and the gesture hints are gone. The zoom button appears with the first press and the fire
// button with the second, and neither is hidden again.
TEST_F(TutorialTest, EachPressRevealsTheNextGestureThenGetsOutOfTheWay) {
  engine.runFrames(3);
  //                   tap    zoom   zoomBtn fire  fireBtn
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, false, false}));
  press();
  EXPECT_EQ(t->Flag, 1);
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, true, false, false}));
  press();
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, true, true}));
  press();
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, false, true}));
  press();  // the fourth and later presses change nothing
  EXPECT_EQ(t->Flag, 4);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, false, true}));
}

TEST_F(TutorialTest, APressBeforeTheFirstHintSkipsItForGood) {
  engine.service<Input>().injectTouch(0, TouchPhase::Began, {1, 1});
  engine.step();  // the hint's 0.01 s wait ends in this frame too
  // The extra frames give a late hint the chance to appear, so the check covers more than the
  // frame of the press.
  engine.runFrames(5);
  EXPECT_EQ(t->Flag, 1);
  EXPECT_FALSE(t->TapToAim->activeSelf());
}

TEST_F(TutorialTest, AMouseClickThatAlsoPlaysAFingerCountsOnce) {
  Input& in = engine.service<Input>();
  // With emulation on, one click reaches the controller both as a mouse button and as a touch.
  // Flag must be 1 after it, not 2.
  in.setMouseEmulatesTouch(true);
  engine.step();
  in.injectMouseButton(0, true);
  engine.step();
  in.injectMouseButton(0, false);
  engine.step();
  EXPECT_EQ(t->Flag, 1);
}

// A desktop player's presses move the tutorial on as a finger's does: the right button and the
// scope key open the scope as a tap on its control does, and a controller's button is a press too.
TEST_F(TutorialTest, EveryKindOfPressCountsOnce) {
  const struct {
    const char* name;
    // The down argument lets one loop send both the press and the release, whatever device the
    // case uses.
    std::function<void(Input&, bool down)> press;
  } cases[] = {
      {"left button", [](Input& in, bool down) { in.injectMouseButton(0, down); }},
      {"right button", [](Input& in, bool down) { in.injectMouseButton(1, down); }},
      {"scope key", [](Input& in, bool down) { in.injectKey(Key::E, down); }},
      {"controller button", [](Input& in, bool down) { in.injectPadButton(PadButton::LeftShoulder, down); }},
  };
  Input& in = engine.service<Input>();
  engine.runFrames(2);
  // The controller is not rebuilt between cases, so Flag runs from 1 to 4 across the table. If one
  // kind of press is not counted, the later cases fail as well, because expected still goes up.
  int expected = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.press(in, true);
    engine.step();
    c.press(in, false);
    engine.step();
    EXPECT_EQ(t->Flag, ++expected);
    engine.runFrames(2);  // held or let go, nothing more counts
    EXPECT_EQ(t->Flag, expected);
  }
}

class TypeWriterTest : public ::testing::Test {
 protected:
  // The GameManager is reached through a static Instance and outlives each test's engine, so the
  // level number left by an earlier test has to be cleared.
  void SetUp() override { GameManager::resetForNewProcess(); }
  // A panel holding the typewriter, built inactive.
  template <class T>
  T& make(std::vector<std::string> descriptions) {
    engine.beginBatch();
    panel = &engine.createObject("Panel");
    // Typing starts when the panel is shown. Keeping it inactive lets a test change pitches,
    // clips, flags or the reward text before the first character is typed.
    panel->setActive(false);
    GameObject& o = engine.createObject("Writer", panel);
    T& w = o.addComponent<T>();
    w.LevelsDescription = std::move(descriptions);
    w.LevelObjectiveText = &engine.createObject("Objective", panel).addComponent<Text>();
    AudioSource& src = o.addComponent<AudioSource>();
    src.playOnAwake = false;
    w.efxSource = &src;
    w.typeSound1 = AudioClip::tone("key1", 900, 0.03f);
    w.typeSound2 = AudioClip::tone("key2", 1100, 0.03f);
    engine.endBatch();
    return w;
  }
  // Counts what the whole engine has played, not one source. It equals the number of typed
  // characters only while nothing else in the test makes a sound.
  size_t clicks() { return engine.service<AudioSystem>().nullBackend()->playedLog().size(); }
  Engine engine;
  GameObject* panel = nullptr;
};

TEST_F(TypeWriterTest, TypesOneCharacterPerPauseWithAPitchedClickEach) {
  GameManager::Instance().CurrentLevelNumber = 1;
  auto& w = make<TypeWriterEffects1>({"wanted", "Hunt 2 deer"});
  w.lowPitchRange = 0.9f;
  w.highPitchRange = 1.1f;
  panel->setActive(true);
  Text& label = *w.LevelObjectiveText;
  EXPECT_EQ(label.text, "H");  // the first character in the frame the run starts
  EXPECT_EQ(clicks(), 1u);
  engine.runFor(0.9);  // 0.2 s per character
  EXPECT_EQ(label.text, "Hunt ");
  EXPECT_GE(w.efxSource->pitch, 0.9f);
  EXPECT_LE(w.efxSource->pitch, 1.1f);
  engine.runFor(1.5);
  EXPECT_EQ(label.text, "Hunt 2 deer");
  EXPECT_EQ(clicks(), 11u);
}

TEST_F(TypeWriterTest, NotWritingLeavesTheLabelEmptyAndMissingClipsAreSilent) {
  GameManager::Instance().CurrentLevelNumber = 0;
  auto& w = make<TypeWriterEffects1>({"Find the stag"});
  // This has to be cleared before the panel is shown, since a run types its first character in
  // that same frame.
  w.isWriting = false;
  w.typeSound2 = nullptr;
  panel->setActive(true);
  engine.runFor(1.0);
  EXPECT_EQ(w.LevelObjectiveText->text, "");
  EXPECT_EQ(clicks(), 0u);
}

// Both lists use the level number as index, hence the empty entry 0 in each. The second check is
// at 2.15 s: the reward line started at 2.0 s and its next character is due at 2.2 s, so exactly
// one letter is there.
TEST_F(TypeWriterTest, TheRewardLineStartsTwoSecondsAfterTheObjective) {
  GameManager::Instance().CurrentLevelNumber = 1;
  auto& w = make<TypeWriterEffects>({"", "Hunt 2 deer in time"});
  w.LevelRewardText = &engine.createObject("Reward", panel).addComponent<Text>();
  w.Levelsreward = {"", "Reward 500"};
  panel->setActive(true);
  engine.runFor(1.9);
  EXPECT_EQ(w.LevelRewardText->text, "");
  engine.runFor(0.25);
  EXPECT_EQ(w.LevelRewardText->text, "R");
  EXPECT_FALSE(w.LevelObjectiveText->text.empty());  // both type side by side
}

TEST_F(TypeWriterTest, ARunCutShortByHidingThePanelLetsTheNextShowingTypeAgain) {
  engine.store().setInt(keys::LevelUnlock, 2);
  GameManager::Instance().CurrentLevelNumber = 2;
  // With the stored unlock and the current level both at 2, this writer types entry 1 of the list,
  // unlike the writers above, which use the number as the index.
  auto& w = make<TypeWriterEffects2>({"", "Track the buck", "Two does"});
  panel->setActive(true);
  EXPECT_FALSE(w.Writing);
  engine.runFor(0.5);
  w.PlayDescription(2);  // a run is in progress: ignored
  engine.runFor(0.25);
  // Four characters are due by 0.75 s, at 0, 0.2, 0.4 and 0.6 s. Had the second call restarted the
  // text at 0.5 s, only two would be there.
  EXPECT_EQ(w.LevelObjectiveText->text, "Trac");
  panel->setActive(false);
  engine.runFor(1.0);
  EXPECT_EQ(w.LevelObjectiveText->text, "Trac");  // the run ended with the panel

  panel->setActive(true);
  EXPECT_EQ(w.LevelObjectiveText->text, "T");
  engine.runFor(3.0);
  EXPECT_EQ(w.LevelObjectiveText->text, "Track the buck");
  // Writing is true when a run has finished and a new one may start, and false while one is
  // typing. The 14 characters need 2.6 s after the first, so 3 s is enough, and the next call is
  // accepted.
  EXPECT_TRUE(w.Writing);
  w.PlayDescription(2);
  EXPECT_EQ(w.LevelObjectiveText->text, "T");
}

TEST_F(TypeWriterTest, AnEntryMissingFromTheListIsSkipped) {
  GameManager::Instance().CurrentLevelNumber = 9;
  auto& w = make<TypeWriterEffects1>({"only one"});
  // Text placed beforehand shows that an index past the end of the list leaves the label alone
  // instead of clearing it.
  w.LevelObjectiveText->text = "kept";
  panel->setActive(true);
  engine.runFor(0.5);
  EXPECT_EQ(w.LevelObjectiveText->text, "kept");
}

// After slide 0 has been shown once, the cycle runs between slides 1 and 2 only, so the expected
// order never returns to 0. The curtain starts clear and must be black after the first step,
// before any slide is revealed.
TEST(SlideManager, CrossFadesThroughBlackAndShowsTheFirstSlideOnce) {
  Engine engine;
  engine.beginBatch();
  GameObject& root = engine.createObject("Slides");
  SlideManager& s = root.addComponent<SlideManager>();
  for (int i = 0; i < 3; ++i) {
    GameObject& slide = engine.createObject("Slide" + std::to_string(i), &root);
    slide.setActive(false);
    s._slides.push_back(&slide);
  }
  UiImage& curtain = engine.createObject("Curtain", &root).addComponent<UiImage>();
  curtain.color = colors::clear;
  s._fadeSlide = &curtain;
  engine.endBatch();
  engine.step();
  EXPECT_EQ(curtain.color, colors::black);

  std::vector<int> order;
  for (int f = 0; f < 60 * 13; ++f) {
    engine.step();
    // Slides are noted only while a transition runs. A slide that stays active over many frames
    // adds one entry, because an index equal to the last one is dropped.
    if (!s._isTransitioning) continue;
    for (int i = 0; i < 3; ++i)
      if (s._slides[static_cast<size_t>(i)]->activeSelf() && (order.empty() || order.back() != i)) order.push_back(i);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 1, 2, 1}));
  EXPECT_LE(curtain.color.a, 1.0f);
}

}  // namespace
}  // namespace hunter
