// Input edges and phases as behaviours see them frame by frame, the axes, the mouse standing in
// for a finger, SDL events, the input script format, and the touch-controls kit.
#include "platform/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/touch_controls.h"
#include "fixtures/TestNames.h"

namespace hunter {
namespace {

// Each test owns an Engine and moves it by hand. The inject calls queue changes, engine.step()
// runs one frame that takes them in, and the getters then describe that frame until the next step.
class InputTest : public ::testing::Test {
 protected:
  InputTest() : input(engine.service<Input>()) {}
  // Checks that exactly one touch is listed and returns it by value, so the copy stays valid over
  // later steps. The EXPECT does not stop the test, hence the default Touch when there is nothing
  // to fetch.
  Touch only() {
    EXPECT_EQ(input.touchCount(), 1);
    return input.touchCount() > 0 ? input.getTouch(0) : Touch{};
  }
  // Must stay declared before input: members are initialised in this order, and input refers to a
  // service of this engine.
  Engine engine;
  Input& input;
};

// Wraps one device's press and read calls, so the same edge tests run on keys and mouse buttons
// alike.
struct EdgeCase {
  const char* label;
  std::function<void(Input&, bool)> press;
  std::function<bool(const Input&)> held, down, up;
};

class InputEdgeTest : public InputTest, public ::testing::WithParamInterface<EdgeCase> {};

// Down and up are edges, held is a level. Frame 1 reads down and held, frame 2 held, frame 3 up,
// and frame 4 nothing.
TEST_P(InputEdgeTest, DownAndUpLastExactlyOneFrame) {
  const EdgeCase& c = GetParam();
  c.press(input, true);
  EXPECT_FALSE(c.held(input));  // nothing changes before the frame starts
  engine.step();
  EXPECT_TRUE(c.held(input));
  EXPECT_TRUE(c.down(input));
  engine.step();
  EXPECT_TRUE(c.held(input));
  EXPECT_FALSE(c.down(input));
  c.press(input, false);
  engine.step();
  EXPECT_FALSE(c.held(input));
  EXPECT_TRUE(c.up(input));
  engine.step();
  EXPECT_FALSE(c.up(input));
}

// The release is put off by a frame. If both took effect together, a behaviour that polls once per
// frame would miss the press.
TEST_P(InputEdgeTest, PressAndReleaseInOneFrameAreSeenOverTwo) {
  const EdgeCase& c = GetParam();
  c.press(input, true);
  c.press(input, false);
  engine.step();
  EXPECT_TRUE(c.down(input));
  EXPECT_TRUE(c.held(input));
  EXPECT_FALSE(c.up(input));
  engine.step();
  EXPECT_TRUE(c.up(input));
  EXPECT_FALSE(c.held(input));
}

// The labels become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    InputDevices, InputEdgeTest,
    ::testing::Values(
        EdgeCase{"Key", [](Input& in, bool d) { in.injectKey(Key::Space, d); },
                 [](const Input& in) { return in.getKey(Key::Space); },
                 [](const Input& in) { return in.getKeyDown(Key::Space); },
                 [](const Input& in) { return in.getKeyUp(Key::Space); }},
        EdgeCase{"MouseButton", [](Input& in, bool d) { in.injectMouseButton(1, d); },
                 [](const Input& in) { return in.getMouseButton(1); },
                 [](const Input& in) { return in.getMouseButtonDown(1); },
                 [](const Input& in) { return in.getMouseButtonUp(1); }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(InputTest, TouchGoesThroughItsPhasesWithMovement) {
  input.injectTouch(3, TouchPhase::Began, {100, 100});
  engine.step();
  Touch t = only();
  EXPECT_EQ(t.fingerId, 3);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  // A new touch has no earlier position to measure from, so its movement is zero.
  EXPECT_EQ(t.deltaPosition, Vec2(0));

  engine.step();
  EXPECT_EQ(only().phase, TouchPhase::Stationary);

  input.injectTouch(3, TouchPhase::Moved, {130, 110});
  input.injectTouch(3, TouchPhase::Moved, {150, 120});  // two moves in a frame: one movement
  engine.step();
  t = only();
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  EXPECT_EQ(t.position, Vec2(150, 120));
  // Measured from the last frame's position, not from the last event: (150, 120) minus (100, 100).
  EXPECT_EQ(t.deltaPosition, Vec2(50, 20));

  engine.step();
  EXPECT_EQ(only().phase, TouchPhase::Stationary);
  EXPECT_EQ(only().deltaPosition, Vec2(0));

  // An end can carry movement of its own, here from x 150 to 160. The ended touch stays listed for
  // one frame, so its phase can be read, and is gone in the next.
  input.injectTouch(3, TouchPhase::Ended, {160, 120});
  engine.step();
  t = only();
  EXPECT_EQ(t.phase, TouchPhase::Ended);
  EXPECT_EQ(t.deltaPosition, Vec2(10, 0));
  engine.step();
  EXPECT_EQ(input.touchCount(), 0);
}

// After a begin, the finger's remaining events wait for the next frame, so both ends of a quick
// tap can be seen. Frame 1 has the begin at (50, 60), frame 2 the end, frame 3 no touch.
TEST_F(InputTest, TapWithinOneFrameBeginsThenEnds) {
  input.injectTouch(0, TouchPhase::Began, {50, 60});
  input.injectTouch(0, TouchPhase::Moved, {55, 60});
  input.injectTouch(0, TouchPhase::Ended, {55, 60});
  engine.step();
  EXPECT_EQ(only().phase, TouchPhase::Began);
  EXPECT_EQ(only().position, Vec2(50, 60));
  engine.step();
  // The move waited with the end and comes with it as the end's movement.
  EXPECT_EQ(only().phase, TouchPhase::Ended);
  EXPECT_EQ(only().deltaPosition, Vec2(5, 0));
  engine.step();
  EXPECT_EQ(input.touchCount(), 0);
}

// The list follows the order of beginning and not the finger id, so 5 comes before 2 and an index
// keeps its meaning when a later finger lands.
TEST_F(InputTest, TouchesAreListedInTheOrderTheyBegan) {
  input.injectTouch(5, TouchPhase::Began, {10, 10});
  engine.step();
  input.injectTouch(2, TouchPhase::Began, {20, 20});
  engine.step();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.getTouch(0).fingerId, 5);
  EXPECT_EQ(input.getTouch(1).fingerId, 2);
  EXPECT_EQ(input.getTouch(1).phase, TouchPhase::Began);

  LogCapture log;
  // A bad index, too high or negative, gives a Touch with finger id -1 and logs each time.
  EXPECT_EQ(input.getTouch(2).fingerId, -1);
  EXPECT_EQ(input.getTouch(-1).fingerId, -1);
  EXPECT_EQ(log.count("index out of range"), 2);
}

// An end with no beginning must create nothing, while a move proves that the finger is down.
// only() covers both, since finger 7 would show up as a second touch.
TEST_F(InputTest, MoveOfAnUnknownFingerBeginsItAndAStrayEndIsIgnored) {
  input.injectTouch(7, TouchPhase::Ended, {1, 1});
  input.injectTouch(4, TouchPhase::Moved, {300, 200});
  engine.step();
  Touch t = only();
  EXPECT_EQ(t.fingerId, 4);
  EXPECT_EQ(t.phase, TouchPhase::Began);
}

TEST_F(InputTest, HeldLeftMouseButtonActsAsFingerZero) {
  input.setMouseEmulatesTouch(true);
  // The pointer is moved before the press, so that the touch begins at (200, 300).
  input.injectMouseMove({200, 300});
  input.injectMouseButton(0, true);
  engine.step();
  Touch t = only();
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_EQ(t.position, Vec2(200, 300));
  // Emulation adds a touch without swallowing the button itself.
  EXPECT_TRUE(input.getMouseButtonDown(0));

  input.injectMouseMove({260, 280});
  engine.step();
  t = only();
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  EXPECT_EQ(t.deltaPosition, Vec2(60, -20));

  input.injectMouseButton(0, false);
  engine.step();
  EXPECT_EQ(only().phase, TouchPhase::Ended);
  engine.step();
  EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTest, MouseMakesNoTouchesWhenEmulationIsOffOrTurnedOff) {
  input.injectMouseButton(0, true);
  input.injectMouseMove({20, 20});
  engine.step();
  EXPECT_EQ(input.touchCount(), 0);
  // The button is let go first so that the press after switching emulation on is a new one.
  input.injectMouseButton(0, false);
  engine.step();

  input.setMouseEmulatesTouch(true);
  input.injectMouseButton(0, true);
  engine.step();
  ASSERT_EQ(input.touchCount(), 1);
  input.setMouseEmulatesTouch(false);  // the held finger ends rather than sticking
  engine.step();
  EXPECT_EQ(only().phase, TouchPhase::Ended);
}

TEST_F(InputTest, AxisOverrideReplacesBothReadingsUntilCleared) {
  // D is held under the override, so the axis has a real value of 1 to return to once the override
  // is cleared.
  input.injectKey(Key::D, true);
  input.setAxisOverride("Horizontal", -0.7f);
  input.setAxisOverride("Mouse X", 2.0f);
  engine.step();
  EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), -0.7f);
  EXPECT_FLOAT_EQ(input.getAxisRaw("Horizontal"), -0.7f);
  EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 2.0f);
  input.clearAxisOverride("Horizontal");
  // No step comes between clearing and reading: removing an override takes effect at once.
  EXPECT_FLOAT_EQ(input.getAxisRaw("Horizontal"), 1.0f);
  input.clearAxisOverrides();
  EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 0.0f);
}

TEST_F(InputTest, KeyAxesRampSnapOnReversalAndFallBack) {
  input.injectKey(Key::Right, true);
  engine.step();
  EXPECT_EQ(input.getAxisRaw("Horizontal"), 1);
  // The smoothed axis moves by 3 per second, which is 3/60 = 0.05 in a frame of 1/60 s. Eleven
  // frames give 0.55, and it reaches 1 after twenty and stays there.
  EXPECT_NEAR(input.getAxis("Horizontal"), 3.0f / 60, 1e-5f);
  engine.runFrames(10);
  EXPECT_NEAR(input.getAxis("Horizontal"), 33.0f / 60, 1e-4f);
  engine.runFrames(20);
  EXPECT_EQ(input.getAxis("Horizontal"), 1);

  input.injectKey(Key::Right, false);
  input.injectKey(Key::A, true);
  engine.step();
  EXPECT_EQ(input.getAxisRaw("Horizontal"), -1);
  // Without the snap the axis would only have come down from 1 to 0.95. It drops to zero first and
  // then takes one step of 0.05 the other way.
  EXPECT_NEAR(input.getAxis("Horizontal"), -3.0f / 60, 1e-5f);  // through zero at once

  input.injectKey(Key::A, false);
  engine.step();
  // Falling back uses the same 0.05 per frame and stops at zero without overshooting.
  EXPECT_EQ(input.getAxis("Horizontal"), 0);

  input.injectKey(Key::W, true);
  input.injectKey(Key::S, true);
  engine.step();
  EXPECT_EQ(input.getAxisRaw("Vertical"), 0);  // opposite keys cancel
}

TEST_F(InputTest, MouseAxesAreThisFramesMovement) {
  input.injectMouseMove({100, 100});
  engine.step();
  // The first move only sets a known position. From there the pointer goes 30 right and 20 down,
  // and a tenth of a unit per pixel gives 3 and -2.
  input.injectMouseMove({130, 80});
  engine.step();
  EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 3.0f);
  EXPECT_FLOAT_EQ(input.getAxis("Mouse Y"), -2.0f);
  EXPECT_EQ(input.mousePosition(), Vec2(130, 80));
  engine.step();
  // Mouse axes do not ramp down like the key axes: a frame without movement reads zero.
  EXPECT_EQ(input.getAxis("Mouse X"), 0);
  // The wheel is scaled by a tenth as well, so 2 notches read 0.2.
  input.injectMouseWheel(2);
  engine.step();
  EXPECT_FLOAT_EQ(input.getAxis("Mouse ScrollWheel"), 0.2f);
}

// Both getters share one record of names already reported, so a behaviour asking every frame does
// not flood the log.
TEST_F(InputTest, UnknownAxisReadsZeroAndIsLoggedOnce) {
  LogCapture log;
  EXPECT_EQ(input.getAxis("Fire"), 0);
  EXPECT_EQ(input.getAxisRaw("Fire"), 0);
  EXPECT_EQ(log.count("no axis named 'Fire'"), 1);
}

TEST_F(InputTest, FeederEventsLandInTheFrameTheyAreFedIn) {
  std::vector<int64_t> frames;
  // A feeder runs once per frame, before that frame's input is settled. A key it injects in frame
  // 2 therefore reads as down in frame 2, not in frame 3.
  input.addFeeder([&](int64_t frame, Input& in) {
    frames.push_back(frame);
    if (frame == 2) in.injectKey(Key::Escape, true);
  });
  // Reads input the way game code does, from update(). Its seen pointer has to be set before the
  // frame in which Escape goes down, since update() writes through it.
  struct Watcher : BehaviourOf<Watcher> {
    std::vector<int64_t>* seen;
    void update() override {
      if (Input::current().getKeyDown(Key::Escape)) seen->push_back(engine().time().frameCount());
    }
  };
  std::vector<int64_t> seen;
  engine.createObject("Menu").addComponent<Watcher>().seen = &seen;
  engine.runFrames(4);
  EXPECT_EQ(frames, (std::vector<int64_t>{1, 2, 3, 4}));
  EXPECT_EQ(seen, std::vector<int64_t>{2});
}

TEST_F(InputTest, ReleaseAllLiftsHeldAndQueuedInput) {
  input.injectKey(Key::W, true);
  input.injectTouch(1, TouchPhase::Began, {5, 5});
  engine.step();
  input.injectKey(Key::Space, true);  // still queued when everything is released
  input.releaseAll();
  // Two frames, because a released touch may still be listed in the first one with its final
  // phase.
  engine.runFrames(2);
  EXPECT_FALSE(input.getKey(Key::W));
  EXPECT_FALSE(input.getKey(Key::Space));
  EXPECT_EQ(input.touchCount(), 0);
}

// SDL counts y from the top and gives fingers as fractions of the window, while Input counts
// pixels from the bottom. Mouse y is 600 - 50 = 550, and the finger lands at 0.25 * 800 = 200 and
// 0.75 * 600 = 450.
TEST_F(InputTest, SdlEventsFlipYAndScaleFingers) {
  input.setScreenSize(800, 600);
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_c;
  input.handleSdlEvent(e);
  // SDL_Event is a union, so it is reset before it is filled in as another kind of event.
  e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 100;
  e.motion.y = 50;  // 50 from the top
  e.motion.xrel = 4;
  e.motion.yrel = 2;  // downwards on screen
  input.handleSdlEvent(e);
  e = {};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 987654321;
  e.tfinger.x = 0.25f;
  e.tfinger.y = 0.25f;
  input.handleSdlEvent(e);
  engine.step();
  EXPECT_TRUE(input.getKeyDown(Key::C));
  EXPECT_EQ(input.mousePosition(), Vec2(100, 550));
  EXPECT_FLOAT_EQ(input.getAxis("Mouse Y"), -0.2f);
  Touch t = only();
  // SDL's finger ids can be any large number; here they are mapped to small ones, starting from 0.
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_EQ(t.position, Vec2(200, 450));

  e = {};
  e.type = SDL_WINDOWEVENT;
  // Losing the focus lifts everything held, as the key-up may go to another window. The touch ends
  // as Canceled, so that behaviours can tell it from a real lift.
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  input.handleSdlEvent(e);
  engine.step();
  EXPECT_FALSE(input.getKey(Key::C));
  EXPECT_EQ(only().phase, TouchPhase::Canceled);
}

TEST(InputKeyNamesTest, NamesRoundTrip) {
  // Covers each value from Key::A up to Count, so a key added to the enum without a name that
  // parses back to it fails here.
  for (int k = static_cast<int>(Key::A); k < static_cast<int>(Key::Count); ++k) {
    const Key key = static_cast<Key>(k);
    auto back = keyFromName(keyName(key));
    ASSERT_TRUE(back) << keyName(key);
    EXPECT_EQ(*back, key);
  }
  // Lookup ignores case and knows aliases: enter is a second name for Return. A misspelt name
  // gives no value.
  EXPECT_EQ(keyFromName("ESC"), Key::Escape);
  EXPECT_EQ(keyFromName("enter"), Key::Return);
  EXPECT_FALSE(keyFromName("spce"));
}

// ---- the script format

TEST_F(InputTest, ScriptDrivesTouchesKeysClicksAndAxes) {
  // The frame 3 mouse line comes last on purpose: events need not be written in frame order.
  // Eleven lines minus one comment and one blank leave nine events.
  const char* text =
      "# aim, fire, press a button\n"
      "frame 2 touch 0 began 640 360\n"
      "frame 3 touch 0 moved 700 360\n"
      "\n"
      "frame 4 touch 0 ended 700 360\n"
      "frame 5 key space down\n"
      "frame 6 key space up\n"
      "frame 7 click 1100 600\n"
      "frame 9 axis Mouse X 1.5\n"
      "frame 10 axis Mouse X clear\n"
      "frame 3 mouse move 10 20\n";
  auto parsed = InputScript::parse(text);
  ASSERT_TRUE(parsed.ok()) << parsed.errors.front();
  EXPECT_EQ(parsed.script.eventCount(), 9u);
  EXPECT_EQ(parsed.script.lastFrame(), 10);
  parsed.script.attach(input);

  std::vector<std::string> seen;
  auto phaseName = [](TouchPhase p) {
    // Indexed by the enum's value, so the names must stay in the order of TouchPhase.
    const char* names[] = {"began", "moved", "stationary", "ended", "canceled"};
    return std::string(names[static_cast<int>(p)]);
  };
  for (int f = 1; f <= 10; ++f) {
    engine.step();
    for (const Touch& t : input.touches())
      seen.push_back(std::to_string(f) + " touch " + std::to_string(t.fingerId) + " " + phaseName(t.phase));
    if (input.getKeyDown(Key::Space)) seen.push_back(std::to_string(f) + " space down");
    if (input.getKeyUp(Key::Space)) seen.push_back(std::to_string(f) + " space up");
    if (input.getAxis("Mouse X") != 0) seen.push_back(std::to_string(f) + " mouse x " + std::to_string(input.getAxis("Mouse X")));
  }
  // Moving the mouse to x 10 reads 10 * 0.1 = 1. The click becomes a touch with id 100, apart from
  // finger 0, and lifts by itself a frame later. Frame 10 has no entry because the override was
  // cleared.
  const std::vector<std::string> expected = {
      "2 touch 0 began",  "3 touch 0 moved",       "3 mouse x 1.000000", "4 touch 0 ended",
      "5 space down",     "6 space up",            "7 touch 100 began",  "8 touch 100 ended",
      "9 mouse x 1.500000"};
  EXPECT_EQ(seen, expected);
}

// The fragment has to occur somewhere in the message; the rest of the wording is free to change.
struct BadLine {
  const char* line;
  const char* fragment;
};

class InputScriptErrorTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(InputScriptErrorTest, MalformedLineIsReportedWithItsNumber) {
  const std::string text = "frame 1 key a down\n# fine so far\n" + std::string(GetParam().line) + "\nframe 9 key a up\n";
  auto parsed = InputScript::parse(text);
  ASSERT_EQ(parsed.errors.size(), 1u) << GetParam().line;
  // rfind with position 0 tests for a prefix.
  EXPECT_EQ(parsed.errors[0].rfind("line 3: ", 0), 0u) << parsed.errors[0];
  EXPECT_NE(parsed.errors[0].find(GetParam().fragment), std::string::npos) << parsed.errors[0];
  EXPECT_EQ(parsed.script.eventCount(), 2u);  // the good lines are kept
}

// Numbers are checked as well as words: nan is no point, and a frame number too large for its type
// is refused rather than wrapped round.
INSTANTIATE_TEST_SUITE_P(
    InputScriptLines, InputScriptErrorTest,
    ::testing::Values(BadLine{"fram 3 key a down", "expected 'frame <number> <event>'"},
                      BadLine{"frame", "expected 'frame <number> <event>'"},
                      BadLine{"frame x key a down", "not a frame number"},
                      BadLine{"frame -4 key a down", "not a frame number"},
                      BadLine{"frame 3 key spce down", "unknown key 'spce'"},
                      BadLine{"frame 3 key a sideways", "expected 'down' or 'up'"},
                      BadLine{"frame 3 touch 0 wiggled 1 2", "not a touch phase"},
                      BadLine{"frame 3 touch -1 began 1 2", "finger id"},
                      BadLine{"frame 3 touch 0 began 1", "expected x and y"},
                      BadLine{"frame 3 touch 0 began 1 nan", "not a point"},
                      BadLine{"frame 3 click 10 20 30", "unexpected '30'"},
                      BadLine{"frame 3 mouse 5 down", "expected 'mouse <0|1|2> down|up'"},
                      BadLine{"frame 3 axis Horizontal", "expected 'axis <name> <value>'"},
                      BadLine{"frame 3 axis Horizontal lots", "not an axis value"},
                      BadLine{"frame 3 jump", "unknown event 'jump'"},
                      BadLine{"frame 99999999999999999999 key a down", "not a frame number"}),
    [](const ::testing::TestParamInfo<BadLine>& i) { return testing::caseName(i.param.line); });

TEST(InputScriptTest, EveryBadLineIsListedAndNothingCrashes) {
  auto parsed = InputScript::parse("frame 1 key a down\r\nrubbish\r\n\r\nframe 2 touch\r\nframe 3 click 1 2\r\n");
  ASSERT_EQ(parsed.errors.size(), 2u);
  EXPECT_EQ(parsed.errors[0].rfind("line 2:", 0), 0u);
  EXPECT_EQ(parsed.errors[1].rfind("line 4:", 0), 0u);
  EXPECT_EQ(parsed.script.eventCount(), 2u);
  EXPECT_TRUE(InputScript::parse("").ok());
  // Three NUL characters are not an empty script: they make one malformed line.
  EXPECT_TRUE(InputScript::parse(std::string(3, '\0')).errors.size() == 1);
}

// ---- the touch-controls kit

class TouchControlsTest : public InputTest {
 protected:
  // The InputTest base is built first, so the engine exists when the service is fetched.
  TouchControlsTest() : controls(engine.service<TouchControlsSystem>()) {}
  TouchControlsSystem& controls;
};

TEST_F(TouchControlsTest, ZoneTurnsDragsIntoAxisValues) {
  auto& zone = engine.createObject("TouchControl").addComponent<TouchZone>();
  zone.area = {0.5f, 0, 0.5f, 1};  // the right half of 1280 x 720
  // Smoothing is off so that the full value shows in the same frame as the movement.
  zone.touchSmoothing = 0;
  input.injectTouch(1, TouchPhase::Began, {900, 300});
  engine.step();
  EXPECT_TRUE(zone.pressed());
  EXPECT_EQ(TouchControls::getAxis("Mouse X"), 0);
  input.injectTouch(1, TouchPhase::Moved, {940, 290});
  engine.step();
  // The default sensitivity gives a tenth per pixel: 40 right reads 4, 10 down reads -1. The move
  // to 400 is then 540 left, so -54.
  EXPECT_FLOAT_EQ(TouchControls::getAxis("Mouse X"), 4.0f);
  EXPECT_FLOAT_EQ(TouchControls::getAxis("Mouse Y"), -1.0f);
  input.injectTouch(1, TouchPhase::Moved, {400, 290});  // a held finger is followed out of the zone
  engine.step();
  EXPECT_FLOAT_EQ(TouchControls::getAxis("Mouse X"), -54.0f);
  input.injectTouch(1, TouchPhase::Ended, {400, 290});
  engine.step();
  engine.step();
  EXPECT_FALSE(zone.pressed());
  EXPECT_EQ(TouchControls::getAxis("Mouse X"), 0);
}

// A finger is claimed where it begins, and the zone starts at x = 640. The second move lies wholly
// inside the zone, so a finger picked up on entry would show here as a value.
TEST_F(TouchControlsTest, ZoneIgnoresAFingerThatBeganOutsideIt) {
  auto& zone = engine.createObject("TouchControl").addComponent<TouchZone>();
  zone.area = {0.5f, 0, 0.5f, 1};
  zone.touchSmoothing = 0;
  input.injectTouch(2, TouchPhase::Began, {100, 300});  // the left half
  engine.step();
  input.injectTouch(2, TouchPhase::Moved, {800, 300});  // dragged into the zone
  engine.step();
  input.injectTouch(2, TouchPhase::Moved, {900, 300});
  engine.step();
  EXPECT_FALSE(zone.pressed());
  EXPECT_EQ(zone.value(), Vec2(0));
  EXPECT_EQ(TouchControls::getAxis("Mouse X"), 0);
}

struct SmoothingCase {
  float smoothing;
  float firstFrame;  // share of the drag's value reached in the first frame
};

class TouchSmoothingTest : public TouchControlsTest, public ::testing::WithParamInterface<SmoothingCase> {};

// The raw value is the whole 10 pixels at once, while value() reaches only its share in the first
// frame: at smoothing 0.5 that is 5.5.
TEST_P(TouchSmoothingTest, SmoothingSlowsTheResponse) {
  auto& zone = engine.createObject("TouchControl").addComponent<TouchZone>();
  zone.touchSmoothing = GetParam().smoothing;
  zone.sensitivity = 1;
  input.injectTouch(0, TouchPhase::Began, {600, 300});
  engine.step();
  input.injectTouch(0, TouchPhase::Moved, {610, 300});
  engine.step();
  EXPECT_NEAR(zone.value().x, 10 * GetParam().firstFrame, 1e-4f);
  EXPECT_FLOAT_EQ(zone.rawValue().x, 10);
}

// The shares follow 1 - 0.9 * smoothing, with smoothing limited to 1. That is why 7 gives the same
// 0.1 as 1, and why the response never stops altogether.
INSTANTIATE_TEST_SUITE_P(TouchSmoothingValues, TouchSmoothingTest,
                         ::testing::Values(SmoothingCase{0, 1}, SmoothingCase{0.5f, 0.55f}, SmoothingCase{1, 0.1f},
                                           SmoothingCase{7, 0.1f}),
                         [](const ::testing::TestParamInfo<SmoothingCase>& i) {
                           // A decimal point is not allowed in a test name, so the number is
                           // turned into a name first.
                           return "Smoothing" + testing::numberName(i.param.smoothing);
                         });

TEST_F(TouchControlsTest, StickGivesUnitDiscAxesAndAddsToKeys) {
  auto& stick = engine.createObject("Stick").addComponent<TouchStick>();
  stick.area = {0, 0, 0.3f, 0.5f};
  stick.radius = 100;
  input.injectTouch(4, TouchPhase::Began, {150, 150});
  engine.step();
  // The stick centres itself where the finger lands, not in the middle of its area.
  EXPECT_EQ(stick.centre(), Vec2(150, 150));
  input.injectTouch(4, TouchPhase::Moved, {200, 150});
  engine.step();
  // Offset divided by radius: 50 / 100. The next move is 300 up, which would be 3 without the
  // clamp.
  EXPECT_FLOAT_EQ(TouchControls::getAxis("Horizontal"), 0.5f);
  input.injectTouch(4, TouchPhase::Moved, {150, 450});
  engine.step();
  EXPECT_FLOAT_EQ(TouchControls::getAxisRaw("Vertical"), 1.0f);  // clamped to the disc
  // The override stands in for a held key. Stick and keys would add up to 2, so the sum needs a
  // clamp of its own.
  input.setAxisOverride("Vertical", 1);
  EXPECT_FLOAT_EQ(TouchControls::getAxis("Vertical"), 1.0f);  // stick + keys stay within -1..1
  input.injectTouch(4, TouchPhase::Ended, {150, 450});
  engine.step();
  EXPECT_EQ(stick.value(), Vec2(0));
}

TEST_F(TouchControlsTest, ButtonEdgesAndKeyboardStandIns) {
  auto& jump = engine.createObject("Brake").addComponent<TouchButton>();
  // The button is looked up by this name; the object's name plays no part.
  jump.buttonName = "Jump";
  jump.area = {0.8f, 0, 0.2f, 0.2f};
  input.injectTouch(6, TouchPhase::Began, {1200, 50});
  engine.step();
  EXPECT_TRUE(TouchControls::getButtonDown("Jump"));
  EXPECT_TRUE(TouchControls::getButton("Jump"));
  engine.step();
  EXPECT_FALSE(TouchControls::getButtonDown("Jump"));
  EXPECT_TRUE(TouchControls::getButton("Jump"));
  input.injectTouch(6, TouchPhase::Ended, {1200, 50});
  engine.step();
  EXPECT_TRUE(TouchControls::getButtonUp("Jump"));
  EXPECT_FALSE(TouchControls::getButton("Jump"));

  // The finger has already lifted, so Jump can only come from Space here.
  input.injectKey(Key::Space, true);
  engine.step();
  EXPECT_TRUE(TouchControls::getButton("Jump"));
  EXPECT_TRUE(TouchControls::getButtonDown("Jump"));
  input.injectKey(Key::C, true);
  engine.step();
  EXPECT_TRUE(TouchControls::getKeyDown(Key::C));
  EXPECT_TRUE(TouchControls::getKey("c"));
  LogCapture log;
  // An unknown key name reads as not held and leaves a message, so a typing error can be found.
  EXPECT_FALSE(TouchControls::getKey("nokey"));
  EXPECT_TRUE(log.contains("unknown key name 'nokey'"));
}

// Finger 0 lies in both areas and goes to the button, so the zone must pass over it and take
// finger 1. Otherwise firing would also turn the view.
TEST_F(TouchControlsTest, AFingerBelongsToOneControl) {
  auto& fire = engine.createObject("Fire").addComponent<TouchButton>();
  fire.area = {0.5f, 0, 0.5f, 0.5f};
  auto& zone = engine.createObject("Look").addComponent<TouchZone>();
  zone.area = {0.5f, 0, 0.5f, 1};
  input.injectTouch(0, TouchPhase::Began, {1000, 100});  // inside both
  input.injectTouch(1, TouchPhase::Began, {1000, 600});  // only in the zone
  engine.step();
  EXPECT_TRUE(fire.pressed());
  EXPECT_EQ(zone.fingerId(), 1);
}

TEST_F(TouchControlsTest, DisabledControlLetsGoAndReadsZero) {
  auto& zone = engine.createObject("Look").addComponent<TouchZone>();
  zone.touchSmoothing = 0;
  input.injectTouch(0, TouchPhase::Began, {100, 100});
  engine.step();
  // Disabled while it holds a finger. The 50 pixel move that follows would read 5 if the zone
  // still tracked it.
  zone.setEnabled(false);
  input.injectTouch(0, TouchPhase::Moved, {150, 100});
  engine.step();
  EXPECT_FALSE(zone.pressed());
  EXPECT_EQ(TouchControls::getAxis("Mouse X"), 0);
}

TEST_F(TouchControlsTest, CursorStateIsKeptHeadless) {
  EXPECT_FALSE(TouchControls::cursorLocked());
  TouchControls::setCursorLocked(true);
  EXPECT_TRUE(TouchControls::cursorLocked());
  TouchControls::setCursorVisible(false);
  EXPECT_FALSE(TouchControls::cursorVisible());
  // Both settings are switched back too, so each is tried in both directions and the cursor ends
  // up unlocked and visible.
  TouchControls::setCursorLocked(false);
  TouchControls::setCursorVisible(true);
  EXPECT_FALSE(TouchControls::cursorLocked());
  EXPECT_TRUE(TouchControls::cursorVisible());
}

TEST_F(TouchControlsTest, UnknownAxisIsLoggedOnceButAZoneAxisIsKnown) {
  auto& zone = engine.createObject("Look").addComponent<TouchZone>();
  // The name is set after the component was added and no frame runs before the reading, so the
  // lookup has to use the zone's current name. An axis is known even while no finger is on its
  // zone.
  zone.horizontalAxis = "Look X";
  LogCapture log;
  EXPECT_EQ(TouchControls::getAxis("Look X"), 0);
  EXPECT_EQ(TouchControls::getAxis("Nope"), 0);
  EXPECT_EQ(TouchControls::getAxis("Nope"), 0);
  EXPECT_EQ(log.count("no axis named"), 1);
  EXPECT_TRUE(log.contains("'Nope'"));
}

TEST(InputScriptLimits, AHugeBadLineAndManyBadLinesCostShortMessages) {
  // About a million characters in a single bad word, to show that a message does not quote its
  // line in full.
  const std::string hugeLine = "frame 1 " + std::string(1 << 20, 'x');
  std::string many;
  for (int i = 0; i < 1000; ++i) many += "frame 5 jump\n";
  const struct {
    const char* label;
    std::string text;
    size_t maxErrors;
  } cases[] = {
      {"one line of a megabyte", hugeLine, 1},
      {"a thousand bad lines", many, 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto parsed = InputScript::parse(c.text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_LE(parsed.errors.size(), c.maxErrors);
    size_t total = 0;
    for (const std::string& e : parsed.errors) total += e.size();
    // Allows about 300 characters per message. The failure text is cut as well, so that a broken
    // limit does not print a megabyte.
    EXPECT_LE(total, 300 * c.maxErrors) << parsed.errors.front().substr(0, 300);
  }
  // The first 20 errors are listed and the rest are summed up in one line: 1000 - 20 = 980, which
  // makes 21 entries at most.
  EXPECT_EQ(InputScript::parse(many).errors.back(), "and 980 more malformed lines");
}

// Counts the copies made of the state a feeder carries.
struct CopyCounter {
  // Points to the test's own counter, because the object itself is out of reach once the feeder
  // holds it.
  int* copies;
  explicit CopyCounter(int* n) : copies(n) {}
  CopyCounter(const CopyCounter& other) : copies(other.copies) { ++*copies; }
  // Moving passes on the pointer without counting, so only real copies add up.
  CopyCounter(CopyCounter&&) = default;
};

TEST(InputFeeders, AFrameNeverCopiesWhatAFeederHolds) {
  Engine engine;
  Input& input = engine.service<Input>();
  int copies = 0;
  int calls = 0;
  input.addFeeder([held = CopyCounter(&copies), &calls](int64_t, Input&) { ++calls; });
  // Copies made while the feeder is being registered are accepted. The count is taken here so that
  // only the frames are judged.
  const int afterAttach = copies;
  engine.runFrames(50);
  // Shows that the feeder really ran, as the copy count would also stay the same if it were never
  // called.
  EXPECT_EQ(calls, 50);
  EXPECT_EQ(copies, afterAttach) << "a script's events would be copied every frame";
}

}  // namespace
}  // namespace hunter
