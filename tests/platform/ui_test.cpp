// Widgets (slider, button, toggle, input field), scene-data operation bindings, layout on the
// screen and the pointer hit test.
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"

namespace hunter {
namespace {

// A target for listeners bound by name. The constructor registers UpdateZoom as an operation,
// which is what lets addOperationListener find it from the text "UpdateZoom".
class Counter : public BehaviourOf<Counter> {
 public:
  int zoomUpdates = 0;
  Counter() { HUNTER_OPERATION(Counter, UpdateZoom); }
  void UpdateZoom() { ++zoomUpdates; }
};

// `set` is passed to setValue and `expected` is what value() must then give. `notifies` tells
// whether the listener hears it.
struct SliderCase {
  const char* name;
  float min, max;
  bool whole;
  float set;
  float expected;
  bool notifies;
};

TEST(UiSlider, ValueIsClampedAndListenersHearOnlyChanges) {
  // Each case starts from 0.5. Setting 3 in the range 0.1 to 1 gives 1, 6.6 with whole numbers
  // gives 7, and NAN gives the minimum, 0.2, which counts as a change because the value was 0.5.
  const SliderCase cases[] = {
      {"inside", 0, 1, false, 0.25f, 0.25f, true},
      {"aboveMax", 0.1f, 1, false, 3, 1, true},
      {"belowMin", 0.1f, 1, false, -2, 0.1f, true},
      {"sameAsCurrent", 0, 1, false, 0.5f, 0.5f, false},
      {"wholeRounds", 0, 10, true, 6.6f, 7, true},
      {"notANumber", 0.2f, 1, false, NAN, 0.2f, true},
  };
  for (const SliderCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    Engine engine;
    Slider& s = engine.createObject("slider").addComponent<Slider>();
    s.setRange(tc.min, tc.max);
    s.setWholeNumbers(tc.whole);
    s.setValueWithoutNotify(0.5f);
    std::vector<float> heard;
    // Added after the starting value is set, so `heard` holds only what setValue causes.
    s.onValueChanged.addListener([&](float v) { heard.push_back(v); });
    s.setValue(tc.set);
    EXPECT_FLOAT_EQ(s.value(), tc.expected);
    // One call at most, and with the clamped value: listeners never see the raw 3 or -2.
    EXPECT_EQ(heard, tc.notifies ? std::vector<float>{tc.expected} : std::vector<float>{});
  }
}

TEST(UiSlider, WithoutNotifyAndRangeChanges) {
  Engine engine;
  Slider& s = engine.createObject("slider").addComponent<Slider>();
  int heard = 0;
  s.onValueChanged.addListener([&](float) { ++heard; });
  // A new slider runs from 0 to 1, so 5 is clamped to 1 even on the silent path.
  s.setValueWithoutNotify(5);
  EXPECT_FLOAT_EQ(s.value(), 1);
  EXPECT_EQ(heard, 0);
  // A narrower range pulls the value in, and that is a change listeners hear about.
  s.setRange(0, 0.5f);
  EXPECT_FLOAT_EQ(s.value(), 0.5f);
  EXPECT_EQ(heard, 1);
  LogCapture log;
  // The minimum lies above the maximum: the call is logged and refused, and the range 0 to 0.5
  // stays in force.
  s.setRange(2, 1);
  EXPECT_EQ(log.count("is empty"), 1);
  EXPECT_FLOAT_EQ(s.maxValue(), 0.5f);
}

TEST(UiButton, ClickRunsListenersOnlyWhenUsable) {
  Engine engine;
  GameObject& panel = engine.createObject("panel");
  GameObject& o = engine.createObject("button", &panel);
  Button& b = o.addComponent<Button>();
  std::vector<std::string> calls;
  b.onClick.addListener([&] { calls.push_back("first"); });
  b.onClick.addListener([&] { calls.push_back("second"); });

  b.click();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));

  calls.clear();
  // Tries three blocked states in turn: not interactable, under an inactive parent, and disabled.
  // Each is undone before the next, so each must block the click by itself.
  b.interactable = false;
  b.click();
  b.interactable = true;
  panel.setActive(false);
  b.click();
  panel.setActive(true);
  b.setEnabled(false);
  b.click();
  EXPECT_TRUE(calls.empty());

  b.setEnabled(true);
  b.onClick.removeAllListeners();
  b.click();
  EXPECT_TRUE(calls.empty());
}

// The first click runs both listeners although the first one empties the list, so `later` becomes
// 1. The second click finds no listeners and leaves it at 1. Walking the live list would skip the
// second listener or read freed memory.
TEST(UiButton, ListenerThatClearsTheListDuringAClickDoesNotCutThatClick) {
  Engine engine;
  Button& b = engine.createObject("button").addComponent<Button>();
  int later = 0;
  b.onClick.addListener([&] { b.onClick.removeAllListeners(); });
  b.onClick.addListener([&] { ++later; });
  b.click();
  b.click();
  EXPECT_EQ(later, 1);
}

TEST(UiButton, OperationListenerCallsTheBehavioursOperation) {
  Engine engine;
  Counter& target = engine.createObject("Scripts").addComponent<Counter>();
  Button& b = engine.createObject("zoom").addComponent<Button>();
  Slider& s = engine.createObject("slider").addComponent<Slider>();
  b.onClick.addOperationListener(&target, "UpdateZoom");
  // onValueChanged carries a float, but the operation takes no argument; the binding must drop the
  // value and still call it.
  s.onValueChanged.addOperationListener(&target, "UpdateZoom");
  b.click();
  s.setValue(0.7f);
  EXPECT_EQ(target.zoomUpdates, 2);

  LogCapture log;
  // An unknown name is reported when it is bound, not at the click, and adds no listener, so the
  // count stays at 1.
  b.onClick.addOperationListener(&target, "NoSuchThing");
  EXPECT_EQ(log.count("has no operation 'NoSuchThing'"), 1);
  EXPECT_EQ(b.onClick.listenerCount(), 1);

  // A bound behaviour that has been destroyed is skipped.
  engine.destroy(target.gameObject());
  // Lets the engine carry out the destroy before the click. `target` must not be used after this.
  engine.step();
  b.click();
  // The one line is the earlier "NoSuchThing" message.
  EXPECT_EQ(log.lines().size(), 1u) << "a dead binding logged something";
}

TEST(UiToggleAndInput, ToggleFlipsAndInputFieldCountsTextUnits) {
  Engine engine;
  Toggle& t = engine.createObject("toggle").addComponent<Toggle>();
  std::vector<bool> heard;
  t.onValueChanged.addListener([&](bool on) { heard.push_back(on); });
  t.click();
  t.click();
  // Puts the toggle on silently, so the setIsOn(true) that follows changes nothing and is not
  // heard. Only the two clicks are: on, then off.
  t.setIsOnWithoutNotify(true);
  t.setIsOn(true);
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));

  InputField& f = engine.createObject("name").addComponent<InputField>();
  f.setCharacterLimit(5);
  f.setText("Hunter");
  EXPECT_EQ(f.text(), "Hunte");
  // The limit of 5 counts UTF-16 units, not bytes or characters: 1 for "h", 1 for the e-acute, 2
  // for the deer and 1 for "x" make 5, so "yz" is cut.
  f.setText("h\xC3\xA9" "\xF0\x9F\xA6\x8C" "xyz");  // "h", e-acute, a deer (two units), then "xyz"
  EXPECT_EQ(f.text(), "h\xC3\xA9" "\xF0\x9F\xA6\x8C" "x");
  EXPECT_EQ(utf16Length(f.text()), 5);
  // A limit that falls inside a two-unit character drops the whole character.
  EXPECT_EQ(utf16Prefix("\xF0\x9F\xA6\x8C", 1), "") << "half a surrogate pair was kept";
}

// An engine with its UI system, and helpers that build canvases and buttons. Each button adds its
// name to `clicks`, so a test can check both who was pressed and in what order.
class UiScreen : public ::testing::Test {
 protected:
  Canvas& canvas(const char* name, int sortOrder) {
    GameObject& o = engine.createObject(name);
    Canvas& c = o.addComponent<Canvas>();
    c.sortOrder = sortOrder;
    return c;
  }
  // A button with a picture at a spot given in reference pixels from the bottom-left corner.
  Button& button(GameObject& parent, const char* name, Vec2 position, Vec2 size) {
    GameObject& o = engine.createObject(name, &parent);
    // The last {0, 0} is the pivot, so `position` is the button's bottom-left corner, not its
    // centre.
    o.addComponent<UiRect>().place({0, 0}, position, size, {0, 0});
    o.addComponent<UiImage>();
    Button& b = o.addComponent<Button>();
    // Keeps the pointer `name`, not a copy of the text, so callers must pass a string that
    // outlives the button, such as a literal.
    b.onClick.addListener([this, name] { clicks.push_back(name); });
    return b;
  }
  Engine engine;
  // Must come after `engine`, because members are initialized in the order they are declared.
  UiSystem& ui = engine.service<UiSystem>();
  std::vector<std::string> clicks;
};

TEST_F(UiScreen, LayoutScalesWithTheScreen) {
  Canvas& c = canvas("hud", 0);
  GameObject& o = engine.createObject("fire", &c.gameObject());
  UiRect& r = o.addComponent<UiRect>();
  r.place({1, 0}, {-100, 50}, {200, 100});  // bottom-right corner, centre 100 px in and 50 px up
  GameObject& label = engine.createObject("label", &o);
  label.addComponent<UiRect>().stretch(10);
  Text& text = label.addComponent<Text>("FIRE");

  auto expectRect = [&](PixelRect got, PixelRect want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
  };
  // On the default 1280 x 720 screen the corner is (1280, 0), so the centre is (1180, 50) and the
  // left edge is 1180 - 100 = 1080. The label lies 10 pixels inside on each side: 1090, 10, 180 x
  // 80.
  expectRect(ui.screenRectOf(o), {1080, 0, 200, 100});
  expectRect(ui.screenRectOf(text), {1090, 10, 180, 80});

  // Twice the reference size in both directions, so positions, sizes and the label's margin all
  // double, and the button still touches the right edge: 2160 + 400 = 2560.
  engine.service<RenderSettings>().setScreenSize(2560, 1440);
  EXPECT_FLOAT_EQ(c.scaleFactor(), 2.0f);
  expectRect(ui.screenRectOf(o), {2160, 0, 400, 200});
  expectRect(ui.screenRectOf(text), {2180, 20, 360, 160});
}

TEST_F(UiScreen, AFittingCanvasKeepsTheReferenceScreenInsideAnyAspect) {
  Canvas& c = canvas("menu", 0);
  c.fitInside = true;
  const struct {
    int width, height;
    float scale;
  } cases[] = {{1280, 720, 1.0f}, {800, 600, 0.625f}, {2560, 1080, 1.5f}, {720, 1280, 0.5625f}};
  // The scale is the smaller of width / 1280 and height / 720. For 800 x 600 these are 0.625 and
  // 0.833, so 0.625; for 2560 x 1080 they are 2 and 1.5, so 1.5. The larger one would push part of
  // the menu off the screen.
  for (const auto& s : cases) {
    engine.service<RenderSettings>().setScreenSize(s.width, s.height);
    EXPECT_FLOAT_EQ(c.scaleFactor(), s.scale) << s.width << " x " << s.height;
  }
}

TEST_F(UiScreen, PointerClicksTheTopmostButtonUnderIt) {
  Canvas& low = canvas("low", 0);
  Canvas& high = canvas("high", 5);
  // Created first but sorted above: sort order, not creation, decides.
  button(high.gameObject(), "highButton", {100, 100}, {100, 100});
  button(low.gameObject(), "lowButton", {100, 100}, {300, 300});
  Button& first = button(low.gameObject(), "first", {500, 100}, {100, 100});
  button(low.gameObject(), "second", {550, 100}, {100, 100});  // a later sibling lies on top

  // The points in turn: (150, 150) lies in both highButton and lowButton, (350, 350) only in
  // lowButton, (575, 150) where "first" and "second" overlap, and (520, 150) only in "first".
  ui.pointerClick({150, 150});
  ui.pointerClick({350, 350});
  ui.pointerClick({575, 150});
  ui.pointerClick({520, 150});
  ui.pointerClick({1000, 600});  // nothing there
  EXPECT_EQ(clicks, (std::vector<std::string>{"highButton", "lowButton", "second", "first"}));

  // An inactive button takes no hits; the one beneath gets the press.
  clicks.clear();
  high.gameObject().setActive(false);
  ui.pointerClick({150, 150});
  // A non-interactable button still covers what lies below it, but does nothing.
  first.interactable = false;
  ui.pointerClick({520, 150});
  EXPECT_EQ(clicks, (std::vector<std::string>{"lowButton"}));
  // selectableAt still finds the button that refuses clicks, which is how it goes on covering what
  // is below.
  EXPECT_EQ(ui.selectableAt({520, 150}), &first);
}

TEST_F(UiScreen, PanelsBlockAndLabelsPassThePressToTheirButton) {
  Canvas& c = canvas("hud", 0);
  Button& play = button(c.gameObject(), "play", {100, 100}, {200, 100});
  GameObject& label = engine.createObject("label", &play.gameObject());
  label.addComponent<Text>("PLAY");  // fills the button and takes the hit
  GameObject& panel = engine.createObject("pausePanel", &c.gameObject());
  panel.addComponent<UiRect>().place({0, 0}, {0, 0}, {150, 720}, {0, 0});
  UiImage& shade = panel.addComponent<UiImage>();

  // x = 120 lies in both the panel (0 to 150) and the button (100 to 300). The panel is the later
  // sibling, so its image takes the press, and having no button it does nothing with it.
  ui.pointerClick({120, 150});  // under the panel
  ui.pointerClick({250, 150});  // on the label, beside the panel
  EXPECT_EQ(clicks, (std::vector<std::string>{"play"}));
  // The hit itself is the label's text; the click then goes up to the button that holds it.
  EXPECT_EQ(ui.hitTest({250, 150}), label.getComponent<Text>());

  // An image that is no raycast target is still drawn but lets the press through, so the same
  // point now reaches "play".
  shade.raycastTarget = false;
  ui.pointerClick({120, 150});
  EXPECT_EQ(clicks, (std::vector<std::string>{"play", "play"}));
}

TEST_F(UiScreen, ReleaseElsewhereIsNoClickAndSlidersFollowTheirPointer) {
  Canvas& c = canvas("hud", 0);
  button(c.gameObject(), "fire", {1000, 100}, {100, 100});
  GameObject& so = engine.createObject("zoom", &c.gameObject());
  so.addComponent<UiRect>().place({0, 0}, {20, 100}, {40, 500}, {0, 0});
  Slider& zoom = so.addComponent<Slider>();  // a bare slider: no picture on its object
  zoom.direction = SliderDirection::BottomToTop;
  zoom.setRange(1, 5);

  // Pressed on the button but lifted at x = 700, outside its 1000 to 1100, so no click follows.
  ui.pointerDown(3, {1050, 150});
  ui.pointerUp(3, {700, 150});
  EXPECT_TRUE(clicks.empty());

  // The slider spans y = 100 to 600, so a press at y = 100 sets the minimum, 1. At y = 350 the
  // share is 250 / 500, giving 1 + 0.5 * 4 = 3.
  ui.pointerDown(0, {40, 100});
  EXPECT_FLOAT_EQ(zoom.value(), 1);
  ui.pointerMove(0, {40, 350});  // half way up
  EXPECT_FLOAT_EQ(zoom.value(), 3);
  ui.pointerMove(0, {300, 2000});  // dragged off the slider: clamped to the top
  EXPECT_FLOAT_EQ(zoom.value(), 5);
  ui.pointerUp(0, {300, 2000});
  ui.pointerMove(0, {40, 100});  // released: no longer follows
  EXPECT_FLOAT_EQ(zoom.value(), 5);
}

TEST_F(UiScreen, TypingGoesToTheFocusedFieldAndAPressElsewhereEndsTheEdit) {
  Canvas& c = canvas("hud", 0);
  GameObject& fo = engine.createObject("field", &c.gameObject());
  fo.addComponent<UiRect>().place({0, 0}, {100, 100}, {300, 50}, {0, 0});
  InputField& field = fo.addComponent<InputField>();
  std::vector<std::string> ended;
  field.onEndEdit.addListener([&](std::string text) { ended.push_back(text); });

  // If this text were kept, the first edit below would end as "ignoredRanger".
  ui.textInput("ignored");  // nothing focused
  ui.pointerClick({150, 120});
  EXPECT_EQ(ui.focusedInputField(), &field);
  ui.textInput("Ranger");
  ui.submitText();
  EXPECT_FALSE(field.isFocused());

  ui.pointerClick({150, 120});
  // Focusing again keeps the old text, so the "!" is added to "Ranger".
  ui.textInput("!");
  // A press alone, without a release, must end the edit, and it must fire onEndEdit just as
  // submitText did.
  ui.pointerDown(UiSystem::kMousePointer, {900, 600});
  EXPECT_EQ(ended, (std::vector<std::string>{"Ranger", "Ranger!"}));
  EXPECT_EQ(ui.focusedInputField(), nullptr);
}

TEST_F(UiScreen, TapsAndMouseClicksFromInputPressButtonsInTheGuiPass) {
  Canvas& c = canvas("hud", 0);
  button(c.gameObject(), "fire", {1000, 100}, {100, 100});
  Input& input = engine.service<Input>();
  // Injected input takes effect in the next engine.step(), so press and release go into separate
  // steps and `clicks` can be checked between them.
  input.injectTouch(4, TouchPhase::Began, {1050, 150});
  engine.step();
  EXPECT_TRUE(clicks.empty()) << "clicked on the press, not the release";
  input.injectTouch(4, TouchPhase::Ended, {1050, 150});
  engine.step();
  // Moves the mouse first, because the button events carry no position of their own.
  input.injectMouseMove({1020, 120});
  input.injectMouseButton(0, true);
  engine.step();
  input.injectMouseButton(0, false);
  engine.step();
  // A finger that slides off the button before lifting does not press it.
  input.injectTouch(5, TouchPhase::Began, {1050, 150});
  engine.step();
  input.injectTouch(5, TouchPhase::Moved, {600, 150});
  engine.step();
  input.injectTouch(5, TouchPhase::Ended, {600, 150});
  engine.step();
  // One "fire" from the tap and one from the mouse; the finger that slid away adds none.
  EXPECT_EQ(clicks, (std::vector<std::string>{"fire", "fire"}));
}

TEST_F(UiScreen, DrawOrderIsCanvasSortThenHierarchy) {
  Canvas& top = canvas("top", 1);
  Canvas& bottom = canvas("bottom", 0);
  Text& a = engine.createObject("a", &top.gameObject()).addComponent<Text>();
  GameObject& b = engine.createObject("b", &bottom.gameObject());
  UiImage& bImage = b.addComponent<UiImage>();
  Text& bChild = engine.createObject("bChild", &b).addComponent<Text>();
  Text& hidden = engine.createObject("hidden", &bottom.gameObject()).addComponent<Text>();
  hidden.gameObject().setActive(false);
  // Back to front: the canvas with the lower sortOrder comes first although it was created later,
  // and a parent comes before its child. The inactive text is left out.
  EXPECT_EQ(ui.widgetsInDrawOrder(), (std::vector<Component*>{&bImage, &bChild, &a}));
}

TEST_F(UiScreen, KeysMoveTheSelectionAmongReachableWidgetsAndReturnPresses) {
  Canvas& c = canvas("menu", 0);
  // A 2 x 2 grid: a b (top row), c d (bottom row).
  button(c.gameObject(), "a", {100, 400}, {200, 80});
  button(c.gameObject(), "b", {400, 400}, {200, 80});
  button(c.gameObject(), "c", {100, 200}, {200, 80});
  Button& d = button(c.gameObject(), "d", {400, 200}, {200, 80});
  Input& input = engine.service<Input>();
  // Presses and releases a key with a step after each, so that the same key can count as a new
  // press the next time, as the repeated Tabs need.
  auto key = [&](Key k, bool shift = false) {
    if (shift) input.injectKey(Key::LeftShift, true);
    input.injectKey(k, true);
    engine.step();
    input.injectKey(k, false);
    if (shift) input.injectKey(Key::LeftShift, false);
    engine.step();
  };
  auto selected = [&] { return ui.selected() ? ui.selected()->gameObject().name() : std::string("none"); };

  EXPECT_EQ(ui.highlighted(), nullptr);
  // The middle is (640, 360). The centre of b, (500, 440), is nearer to it than that of d, (500,
  // 240): 80 pixels off in height against 120.
  key(Key::Down);  // the first key only shows where the keys are: the widget nearest the middle
  EXPECT_EQ(selected(), "b");
  EXPECT_EQ(ui.highlighted(), ui.selected());
  // Each step goes on from the one before. Right from d finds nothing and stays. Tab goes through
  // the widgets in the order a, b, c, d, and Shift+Tab goes backwards, wrapping from a to d.
  const struct {
    Key key;
    bool shift;
    const char* expected;
  } steps[] = {{Key::Left, false, "a"},  {Key::Right, false, "b"}, {Key::Down, false, "d"},  {Key::Right, false, "d"},
               {Key::Left, false, "c"},  {Key::Up, false, "a"},    {Key::Tab, false, "b"},
               {Key::Tab, false, "c"},   {Key::Tab, true, "b"},    {Key::Tab, true, "a"},
               {Key::Tab, true, "d"}};
  for (const auto& s : steps) {
    key(s.key, s.shift);
    EXPECT_EQ(selected(), s.expected) << keyName(s.key) << (s.shift ? " with shift" : "");
  }
  key(Key::Return);
  EXPECT_EQ(clicks, (std::vector<std::string>{"d"}));

  // An overlay over the grid keeps the keys to its own button; when it closes, the keys go on
  // from the widget nearest the middle again.
  GameObject& overlay = engine.createObject("overlay", &c.gameObject());
  overlay.addComponent<UiRect>().stretch();
  overlay.addComponent<UiImage>();
  button(overlay, "ok", {600, 300}, {150, 80});
  // The step lets the UI notice that d is now covered and move the selection to the overlay's
  // button.
  engine.step();
  EXPECT_EQ(selected(), "ok");
  key(Key::Left);
  EXPECT_EQ(selected(), "ok");
  key(Key::Return);
  EXPECT_EQ(clicks.back(), "ok");
  overlay.setActive(false);
  engine.step();
  // Not d, which was selected before the overlay opened: the old selection is not remembered.
  EXPECT_EQ(selected(), "b");

  // A pointer press selects what it pressed and hides the highlight.
  ui.pointerClick(ui.screenRectOf(d).center());
  EXPECT_EQ(ui.selected(), &d);
  // The selection stays on d, so a later key can go on from there; only its highlight is hidden.
  EXPECT_EQ(ui.highlighted(), nullptr);
}

TEST_F(UiScreen, TheKeysStartOnTheScreensMainWidget) {
  Canvas& c = canvas("menu", 0);
  button(c.gameObject(), "middle", {590, 320}, {100, 80});
  Button& play = button(c.gameObject(), "play", {1100, 20}, {150, 80});
  ui.navigate(NavDirection::Down);
  EXPECT_EQ(ui.selected()->gameObject().name(), "middle");
  // A higher priority wins over distance: "play" sits in the corner, while "middle" is centred
  // exactly on (640, 360).
  play.navigationPriority = 1;
  // Without this, Down would move on from "middle" instead of choosing a starting widget again.
  ui.setSelected(nullptr);
  ui.navigate(NavDirection::Down);
  EXPECT_EQ(ui.selected(), &play);
}

TEST_F(UiScreen, KeysStepASelectedSliderAndReturnStartsAndEndsTyping) {
  Canvas& c = canvas("settings", 0);
  GameObject& so = engine.createObject("volume", &c.gameObject());
  so.addComponent<UiRect>().place({0, 0}, {100, 400}, {300, 40}, {0, 0});
  Slider& slider = so.addComponent<Slider>();
  GameObject& fo = engine.createObject("name", &c.gameObject());
  fo.addComponent<UiRect>().place({0, 0}, {100, 200}, {300, 60}, {0, 0});
  InputField& field = fo.addComponent<InputField>();
  std::vector<std::string> ended;
  field.onEndEdit.addListener([&](std::string t) { ended.push_back(t); });

  // With nothing selected, this only picks the starting widget and does not move past it.
  ui.navigate(NavDirection::Next);
  ASSERT_EQ(ui.selected(), &slider);
  ui.navigate(NavDirection::Right);
  ui.navigate(NavDirection::Right);
  // Each Right adds a tenth of the 0 to 1 range and keeps the slider selected. Down is across the
  // slider's direction, so it moves on to the field instead of changing the value.
  EXPECT_NEAR(slider.value(), 0.2f, 1e-5f);
  ui.navigate(NavDirection::Down);
  ASSERT_EQ(ui.selected(), &field);
  ui.submitSelected();
  EXPECT_TRUE(field.isFocused());
  ui.textInput("Ana");
  Input& input = engine.service<Input>();
  input.injectKey(Key::Return, true);
  engine.step();
  // The same Return must not also press the selected field, which would start a new edit at once.
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"Ana"}));
}

TEST(UiImageFill, FillAmountStaysWithinZeroAndOne) {
  Engine engine;
  UiImage& img = engine.createObject("gauge").addComponent<UiImage>();
  const float in[] = {-0.5f, 0.3f, 1.7f};
  const float want[] = {0, 0.3f, 1};
  for (int i = 0; i < 3; ++i) {
    // Clamped when set: -0.5 reads back as 0 and 1.7 as 1, while 0.3 is kept.
    img.setFillAmount(in[i]);
    EXPECT_FLOAT_EQ(img.fillAmount(), want[i]);
  }
}

}  // namespace
}  // namespace hunter
