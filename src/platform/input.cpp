/*
 * Turns SDL events, scripted events and injected ones into input state that stays steady for a
 * whole frame. Key, button and touch changes go into one queue; at frame start the feeders run,
 * the one-frame flags are cleared, the queue is applied, and then mouse motion, key axes and the
 * touch list are published for the getters. At most one change per key, button or finger is
 * applied in a frame, and the rest stay queued. A script is parsed into events sorted by frame and
 * plays them as a feeder, through the same inject calls as other callers.
 */
#include "platform/input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/log.h"
#include "platform/render_data.h"

namespace hunter {

namespace {

// One row ties the enum value, the name used in scripts and the SDL code together; the lookups
// below scan the same rows in either direction.
struct KeyEntry {
  Key key;
  std::string_view name;
  SDL_Keycode sdl;
};

// Names must be lower case, because keyFromName lowers its argument before it compares.
constexpr std::array kKeys{
    KeyEntry{Key::A, "a", SDLK_a},           KeyEntry{Key::B, "b", SDLK_b},
    KeyEntry{Key::C, "c", SDLK_c},           KeyEntry{Key::D, "d", SDLK_d},
    KeyEntry{Key::E, "e", SDLK_e},           KeyEntry{Key::F, "f", SDLK_f},
    KeyEntry{Key::G, "g", SDLK_g},           KeyEntry{Key::H, "h", SDLK_h},
    KeyEntry{Key::I, "i", SDLK_i},           KeyEntry{Key::J, "j", SDLK_j},
    KeyEntry{Key::K, "k", SDLK_k},           KeyEntry{Key::L, "l", SDLK_l},
    KeyEntry{Key::M, "m", SDLK_m},           KeyEntry{Key::N, "n", SDLK_n},
    KeyEntry{Key::O, "o", SDLK_o},           KeyEntry{Key::P, "p", SDLK_p},
    KeyEntry{Key::Q, "q", SDLK_q},           KeyEntry{Key::R, "r", SDLK_r},
    KeyEntry{Key::S, "s", SDLK_s},           KeyEntry{Key::T, "t", SDLK_t},
    KeyEntry{Key::U, "u", SDLK_u},           KeyEntry{Key::V, "v", SDLK_v},
    KeyEntry{Key::W, "w", SDLK_w},           KeyEntry{Key::X, "x", SDLK_x},
    KeyEntry{Key::Y, "y", SDLK_y},           KeyEntry{Key::Z, "z", SDLK_z},
    KeyEntry{Key::Num0, "0", SDLK_0},        KeyEntry{Key::Num1, "1", SDLK_1},
    KeyEntry{Key::Num2, "2", SDLK_2},        KeyEntry{Key::Num3, "3", SDLK_3},
    KeyEntry{Key::Num4, "4", SDLK_4},        KeyEntry{Key::Num5, "5", SDLK_5},
    KeyEntry{Key::Num6, "6", SDLK_6},        KeyEntry{Key::Num7, "7", SDLK_7},
    KeyEntry{Key::Num8, "8", SDLK_8},        KeyEntry{Key::Num9, "9", SDLK_9},
    KeyEntry{Key::Space, "space", SDLK_SPACE},
    KeyEntry{Key::Escape, "escape", SDLK_ESCAPE},
    KeyEntry{Key::Return, "return", SDLK_RETURN},
    KeyEntry{Key::Tab, "tab", SDLK_TAB},
    KeyEntry{Key::Backspace, "backspace", SDLK_BACKSPACE},
    KeyEntry{Key::Left, "left", SDLK_LEFT},  KeyEntry{Key::Right, "right", SDLK_RIGHT},
    KeyEntry{Key::Up, "up", SDLK_UP},        KeyEntry{Key::Down, "down", SDLK_DOWN},
    KeyEntry{Key::LeftShift, "leftshift", SDLK_LSHIFT},
    KeyEntry{Key::RightShift, "rightshift", SDLK_RSHIFT},
    KeyEntry{Key::LeftControl, "leftcontrol", SDLK_LCTRL},
    KeyEntry{Key::RightControl, "rightcontrol", SDLK_RCTRL},
    KeyEntry{Key::LeftAlt, "leftalt", SDLK_LALT},
    KeyEntry{Key::RightAlt, "rightalt", SDLK_RALT},
    KeyEntry{Key::F1, "f1", SDLK_F1},        KeyEntry{Key::F2, "f2", SDLK_F2},
    KeyEntry{Key::F3, "f3", SDLK_F3},        KeyEntry{Key::F4, "f4", SDLK_F4},
    KeyEntry{Key::F5, "f5", SDLK_F5},        KeyEntry{Key::F6, "f6", SDLK_F6},
    KeyEntry{Key::F7, "f7", SDLK_F7},        KeyEntry{Key::F8, "f8", SDLK_F8},
    KeyEntry{Key::F9, "f9", SDLK_F9},        KeyEntry{Key::F10, "f10", SDLK_F10},
    KeyEntry{Key::F11, "f11", SDLK_F11},     KeyEntry{Key::F12, "f12", SDLK_F12},
};
// The minus one leaves out Unknown, which has no row. A new enumerator needs a new row here, or
// the build stops.
static_assert(kKeys.size() == static_cast<size_t>(Key::Count) - 1, "every key needs a name and an SDL code");

// The state vectors are indexed by the enum value itself, so they have Count slots, one more than
// the table has rows.
constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);
size_t keyIndex(Key k) { return static_cast<size_t>(k); }
// Guards the indexing: Unknown and Count are both refused, as is a value cast from an integer
// outside them.
bool validKey(Key k) { return k > Key::Unknown && k < Key::Count; }

struct PadEntry {
  PadButton button;
  std::string_view name;
  int sdl;
};
constexpr std::array kPadButtons{
    PadEntry{PadButton::A, "a", SDL_CONTROLLER_BUTTON_A},
    PadEntry{PadButton::B, "b", SDL_CONTROLLER_BUTTON_B},
    PadEntry{PadButton::X, "x", SDL_CONTROLLER_BUTTON_X},
    PadEntry{PadButton::Y, "y", SDL_CONTROLLER_BUTTON_Y},
    PadEntry{PadButton::Back, "back", SDL_CONTROLLER_BUTTON_BACK},
    PadEntry{PadButton::Start, "start", SDL_CONTROLLER_BUTTON_START},
    PadEntry{PadButton::LeftStick, "leftstick", SDL_CONTROLLER_BUTTON_LEFTSTICK},
    PadEntry{PadButton::RightStick, "rightstick", SDL_CONTROLLER_BUTTON_RIGHTSTICK},
    PadEntry{PadButton::LeftShoulder, "leftshoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    PadEntry{PadButton::RightShoulder, "rightshoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    PadEntry{PadButton::DpadUp, "dpup", SDL_CONTROLLER_BUTTON_DPAD_UP},
    PadEntry{PadButton::DpadDown, "dpdown", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    PadEntry{PadButton::DpadLeft, "dpleft", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    PadEntry{PadButton::DpadRight, "dpright", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
};
static_assert(kPadButtons.size() == static_cast<size_t>(PadButton::Count) - 1, "every button needs a name and an SDL code");
constexpr size_t kPadCount = static_cast<size_t>(PadButton::Count);
bool validPad(PadButton b) { return b > PadButton::Unknown && b < PadButton::Count; }

// The cast to unsigned char matters, since std::tolower is undefined for a negative char.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// Takes names in either case, plus two aliases that are not in the table. keyName gives back the
// table's name, so "Esc" becomes Key::Escape and then "escape".
std::optional<Key> keyFromName(std::string_view name) {
  const std::string n = lower(name);
  if (n == "esc") return Key::Escape;
  if (n == "enter") return Key::Return;
  for (const KeyEntry& e : kKeys)
    if (e.name == n) return e.key;
  return std::nullopt;
}

std::string_view keyName(Key key) {
  for (const KeyEntry& e : kKeys)
    if (e.key == key) return e.name;
  return "unknown";
}

std::optional<PadButton> padButtonFromName(std::string_view name) {
  const std::string n = lower(name);
  for (const PadEntry& e : kPadButtons)
    if (e.name == n) return e.button;
  return std::nullopt;
}

std::string_view padButtonName(PadButton button) {
  for (const PadEntry& e : kPadButtons)
    if (e.button == button) return e.name;
  return "unknown";
}

// A button with no row gives Unknown, which injectPadButton refuses with a logged error.
PadButton padButtonFromSdl(int sdlButton) {
  for (const PadEntry& e : kPadButtons)
    if (e.sdl == sdlButton) return e.button;
  return PadButton::Unknown;
}

Key keyFromSdl(int32_t sdlKeycode) {
  for (const KeyEntry& e : kKeys)
    if (e.sdl == sdlKeycode) return e.key;
  return Key::Unknown;
}

// ---- Input

Input::Input(Engine& engine)
    : engine_(engine), keysHeld_(kKeyCount, false),
      keysDown_(kKeyCount, false),
      keysUp_(kKeyCount, false),
      padHeld_(kPadCount, false),
      padDown_(kPadCount, false),
      padUp_(kPadCount, false) {
  // The hook captures `this`, so the object must stay where it is until the destructor takes the
  // hook out again.
  hook_ = engine.addHook(FrameHook::FrameStart, [this] { frameStart(); }, hookRank::kInput);
}

Input::~Input() { engine_.removeHook(hook_); }

Input& Input::current() { return Engine::current().service<Input>(); }

// `index` is a position in this frame's touch list, not a finger id; the id is inside the Touch. A
// bad index is logged and gives a default Touch.
Touch Input::getTouch(int index) const {
  if (index < 0 || index >= touchCount()) {
    logError("Input::getTouch(" + std::to_string(index) + "): index out of range (" + std::to_string(touchCount()) +
             " touches this frame)");
    return {};
  }
  return touches_[static_cast<size_t>(index)];
}

// The getters below put this in front of && so that a bad number is refused before it can index
// the button arrays.
bool Input::validButton(int button, const char* what) const {
  if (button >= 0 && button < kMouseButtons) return true;
  logError(std::string("Input::") + what + "(" + std::to_string(button) + "): mouse buttons are 0 (left), 1 (right), 2 (middle)");
  return false;
}

bool Input::getMouseButton(int b) const { return validButton(b, "getMouseButton") && buttonsHeld_[b]; }
bool Input::getMouseButtonDown(int b) const { return validButton(b, "getMouseButtonDown") && buttonsDown_[b]; }
bool Input::getMouseButtonUp(int b) const { return validButton(b, "getMouseButtonUp") && buttonsUp_[b]; }

// Unlike the mouse getters, an invalid key simply reads as false, with no log entry.
bool Input::getKey(Key k) const { return validKey(k) && keysHeld_[keyIndex(k)]; }
bool Input::getKeyDown(Key k) const { return validKey(k) && keysDown_[keyIndex(k)]; }
bool Input::getKeyUp(Key k) const { return validKey(k) && keysUp_[keyIndex(k)]; }

bool Input::getPadButton(PadButton b) const { return validPad(b) && padHeld_[static_cast<size_t>(b)]; }
bool Input::getPadButtonDown(PadButton b) const { return validPad(b) && padDown_[static_cast<size_t>(b)]; }
bool Input::getPadButtonUp(PadButton b) const { return validPad(b) && padUp_[static_cast<size_t>(b)]; }

// Looks at keys, mouse buttons and controller buttons; touches do not count, except that an
// emulated one comes with its mouse button.
bool Input::anyKey() const {
  return std::find(keysHeld_.begin(), keysHeld_.end(), true) != keysHeld_.end() ||
         std::any_of(std::begin(buttonsHeld_), std::end(buttonsHeld_), [](bool b) { return b; }) ||
         std::find(padHeld_.begin(), padHeld_.end(), true) != padHeld_.end();
}

bool Input::anyKeyDown() const {
  return std::find(keysDown_.begin(), keysDown_.end(), true) != keysDown_.end() ||
         std::any_of(std::begin(buttonsDown_), std::end(buttonsDown_), [](bool b) { return b; }) ||
         std::find(padDown_.begin(), padDown_.end(), true) != padDown_.end();
}

bool Input::isKeyAxis(std::string_view name) { return name == "Horizontal" || name == "Vertical"; }

// An overridden name counts as an axis for as long as its override lasts, even one that is not
// built in.
bool Input::isAxisName(std::string_view name) const {
  return isKeyAxis(name) || name == "Mouse X" || name == "Mouse Y" || name == "Mouse ScrollWheel" ||
         overrides_.count(name);
}

// Opposite keys cancel: with Right and Left held this is 1 - 1 = 0, and holding both Right and D
// still gives 1. A name other than "Horizontal" is read as vertical, so callers check isKeyAxis
// first.
float Input::keyAxisRaw(std::string_view name) const {
  auto held = [&](Key a, Key b) { return keysHeld_[keyIndex(a)] || keysHeld_[keyIndex(b)]; };
  if (name == "Horizontal") return (held(Key::Right, Key::D) ? 1.0f : 0.0f) - (held(Key::Left, Key::A) ? 1.0f : 0.0f);
  return (held(Key::Up, Key::W) ? 1.0f : 0.0f) - (held(Key::Down, Key::S) ? 1.0f : 0.0f);
}

// An override beats all other sources and skips the smoothing. Without one, the two key axes
// return the values ramped in updateKeyAxes, and other names fall through to the raw reading.
float Input::getAxis(std::string_view name) const {
  if (auto it = overrides_.find(name); it != overrides_.end()) return it->second;
  if (name == "Horizontal") return horizontal_;
  if (name == "Vertical") return vertical_;
  return getAxisRaw(name);
}

float Input::getAxisRaw(std::string_view name) const {
  if (auto it = overrides_.find(name); it != overrides_.end()) return it->second;
  if (isKeyAxis(name)) return keyAxisRaw(name);
  if (name == "Mouse X") return mouseDelta_.x * kMousePixelsToAxis;
  if (name == "Mouse Y") return mouseDelta_.y * kMousePixelsToAxis;
  if (name == "Mouse ScrollWheel") return wheel_ * kMousePixelsToAxis;
  // Remembers the names already reported, so code that asks for a wrong axis each frame logs it
  // once.
  if (!reportedAxes_.count(name)) {
    reportedAxes_.emplace(name);
    logError("Input: no axis named '" + std::string(name) +
             "' (axes: Horizontal, Vertical, Mouse X, Mouse Y, Mouse ScrollWheel)");
  }
  return 0;
}

// A value that is not finite is refused and leaves an earlier override in place. The override
// takes effect at once, without passing through the queue, and lasts until it is cleared.
void Input::setAxisOverride(std::string_view name, float value) {
  if (!std::isfinite(value)) {
    logError("Input::setAxisOverride('" + std::string(name) + "'): the value must be a finite number");
    return;
  }
  overrides_.insert_or_assign(std::string(name), value);
}

void Input::clearAxisOverride(std::string_view name) {
  if (auto it = overrides_.find(name); it != overrides_.end()) overrides_.erase(it);
}

// Turning emulation off in mid-press has to end the touch here: injectMouseButton ignores the
// later button release once the flag is false, and the finger would stay down.
void Input::setMouseEmulatesTouch(bool on) {
  if (on == mouseEmulatesTouch_) return;
  if (!on && emulatedTouchDown_) queueEmulatedTouch(TouchPhase::Ended);
  mouseEmulatesTouch_ = on;
}

// Locking ends an emulated touch for the same reason, as a locked pointer queues none on release.
// Unlocking with the button still held starts no touch; that takes a new press.
void Input::setPointerLocked(bool locked) {
  if (locked == pointerLocked_) return;
  if (locked && emulatedTouchDown_) queueEmulatedTouch(TouchPhase::Ended);
  pointerLocked_ = locked;
}

// The emulated finger has id 0 and takes mousePosition_ as it is now, so callers must update the
// position first. emulatedTouchDown_ follows what has been queued, not what has been applied, so
// several events before one frame start still pair up.
void Input::queueEmulatedTouch(TouchPhase phase) {
  queue_.push_back({Event::Kind::Touch, 0, false, phase, mousePosition_, true});
  emulatedTouchDown_ = phase == TouchPhase::Began || phase == TouchPhase::Moved || phase == TouchPhase::Stationary;
}

// The size is kept in RenderSettings and not copied here, so there is one value to keep right.
int Input::screenWidth() const { return engine_.service<RenderSettings>().screenWidth(); }
int Input::screenHeight() const { return engine_.service<RenderSettings>().screenHeight(); }
void Input::setScreenSize(int width, int height) { engine_.service<RenderSettings>().setScreenSize(width, height); }

// An id of 0 is shared with the emulated mouse touch; events from both sources then act on the
// same finger.
void Input::injectTouch(int fingerId, TouchPhase phase, Vec2 position) {
  if (fingerId < 0) {
    logError("Input::injectTouch: finger ids are >= 0 (got " + std::to_string(fingerId) + ")");
    return;
  }
  if (!std::isfinite(position.x) || !std::isfinite(position.y)) {
    logError("Input::injectTouch: the position must be finite");
    return;
  }
  queue_.push_back({Event::Kind::Touch, fingerId, false, phase, position});
}

// applyEvents indexes the state vectors by the queued code without a check, so an invalid key must
// be stopped here. The same holds for controller and mouse buttons below.
void Input::injectKey(Key key, bool down) {
  if (!validKey(key)) {
    logError("Input::injectKey: not a key (Key::Unknown or out of range)");
    return;
  }
  queue_.push_back({Event::Kind::Key, static_cast<int>(key), down});
}

void Input::injectPadButton(PadButton button, bool down) {
  if (!validPad(button)) {
    logError("Input::injectPadButton: not a controller button (PadButton::Unknown or out of range)");
    return;
  }
  queue_.push_back({Event::Kind::PadButton, static_cast<int>(button), down});
}

// The button event is queued whether or not a touch goes with it. The checks on emulatedTouchDown_
// make a repeated press or release add no second Began or Ended.
void Input::injectMouseButton(int button, bool down) {
  if (!validButton(button, "injectMouseButton")) return;
  queue_.push_back({Event::Kind::MouseButton, button, down});
  if (button == 0 && mouseEmulatesTouch_ && !pointerLocked_) {
    if (down && !emulatedTouchDown_)
      queueEmulatedTouch(TouchPhase::Began);
    else if (!down && emulatedTouchDown_)
      queueEmulatedTouch(TouchPhase::Ended);
  }
}

// The position changes at once, while the motion adds up until the next frame start: from x = 100
// to 110 and then 105 gives 10 - 5 = 5. The difference must be taken before mousePosition_ is
// overwritten.
void Input::injectMouseMove(Vec2 position) {
  if (!std::isfinite(position.x) || !std::isfinite(position.y)) {
    logError("Input::injectMouseMove: the position must be finite");
    return;
  }
  pendingMouseDelta_ += position - mousePosition_;
  mousePosition_ = position;
  if (emulatedTouchDown_) queueEmulatedTouch(TouchPhase::Moved);
}

// Adds motion without moving mousePosition_, and so without moving an emulated touch.
void Input::injectMouseDelta(Vec2 delta) {
  if (std::isfinite(delta.x) && std::isfinite(delta.y)) pendingMouseDelta_ += delta;
}

void Input::injectMouseWheel(float steps) {
  if (std::isfinite(steps)) pendingWheel_ += steps;
}

void Input::releaseAll() {
  // Ups for everything held now or still waiting in the queue (a queued press would otherwise
  // land after the release and stick).
  std::set<int> keys, buttons, pads;
  std::map<int, Vec2> fingers;  // where each finger was last seen
  // Starts at 1 to pass over the slot for Unknown.
  for (size_t k = 1; k < kKeyCount; ++k)
    if (keysHeld_[k]) keys.insert(static_cast<int>(k));
  for (size_t p = 1; p < kPadCount; ++p)
    if (padHeld_[p]) pads.insert(static_cast<int>(p));
  for (int b = 0; b < kMouseButtons; ++b)
    if (buttonsHeld_[b]) buttons.insert(b);
  for (const Finger& f : fingers_)
    if (f.phase != TouchPhase::Ended && f.phase != TouchPhase::Canceled) fingers[f.id] = f.position;
  // Walks the queue in order, so a finger ends at its latest queued position. Codes of queued
  // releases are gathered too; the extra release this causes does no harm, because applyEvents
  // drops one that changes nothing.
  for (const Event& e : queue_) {
    if (e.kind == Event::Kind::Key) keys.insert(e.code);
    if (e.kind == Event::Kind::MouseButton) buttons.insert(e.code);
    if (e.kind == Event::Kind::PadButton) pads.insert(e.code);
    if (e.kind == Event::Kind::Touch) fingers[e.code] = e.position;
  }
  // Added behind the waiting events: a press still queued is applied in one frame and its release
  // in the next.
  for (int k : keys) queue_.push_back({Event::Kind::Key, k, false});
  for (int b : buttons) queue_.push_back({Event::Kind::MouseButton, b, false});
  for (int p : pads) queue_.push_back({Event::Kind::PadButton, p, false});
  for (auto [id, at] : fingers) queue_.push_back({Event::Kind::Touch, id, false, TouchPhase::Canceled, at});
  // The emulated finger was cancelled above through its id 0. With the flag cleared, the real
  // button release that may follow queues no second end.
  emulatedTouchDown_ = false;
}

// The function is held by shared_ptr, so the list copied in frameStart keeps it alive even if it
// removes itself while running. The id returned is the one to give to removeFeeder; ids count up
// and are not handed out again after a removal.
int Input::addFeeder(std::function<void(int64_t, Input&)> feeder) {
  feeders_.emplace_back(nextFeederId_, std::make_shared<const std::function<void(int64_t, Input&)>>(std::move(feeder)));
  return nextFeederId_++;
}

// An unknown id removes nothing. A feeder removed by another one during frameStart may still run
// in that frame, since the loop there works on a copy.
void Input::removeFeeder(int id) {
  std::erase_if(feeders_, [&](const auto& f) { return f.first == id; });
}

// Maps SDL's 64-bit finger ids to small ones, taking the lowest that is free: with 0 and 1 in use,
// lifting 0 lets the next finger have 0. A finger already known keeps its id. Without `create`, an
// unknown finger gives -1.
int Input::sdlFingerSlot(int64_t sdlFinger, bool create) {
  for (auto& [sdl, id] : sdlFingers_)
    if (sdl == sdlFinger) return id;
  if (!create) return -1;
  int id = 0;
  auto taken = [&](int candidate) {
    // Id 0 belongs to the emulated mouse touch while that is down, and a real finger must not
    // merge with it.
    if (emulatedTouchDown_ && candidate == 0) return true;
    for (auto& [sdl, used] : sdlFingers_)
      if (used == candidate) return true;
    return false;
  };
  while (taken(id)) ++id;
  sdlFingers_.emplace_back(sdlFinger, id);
  return id;
}

// SDL measures y downwards from the top and this class upwards from the bottom, so y is flipped:
// at a height of 720, SDL's y = 100 becomes 620. Vertical motion changes sign for the same reason.
void Input::handleSdlEvent(const SDL_Event& e) {
  const float height = static_cast<float>(screenHeight());
  // SDL numbers the middle button before the right one, so the numbers are mapped one by one;
  // other buttons give -1 and are ignored.
  auto mouseButton = [](Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1; };
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // The system's auto-repeat is dropped, so a held key gives one press.
      if (e.key.repeat) return;
      // Keys with no row are dropped quietly here; passing them on would make injectKey log an
      // error.
      if (Key k = keyFromSdl(e.key.keysym.sym); k != Key::Unknown) injectKey(k, e.type == SDL_KEYDOWN);
      return;
    case SDL_MOUSEMOTION:
      // Touch screens also send mouse events made from fingers; the finger events already count.
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      mousePosition_ = {static_cast<float>(e.motion.x), height - static_cast<float>(e.motion.y)};
      // Uses SDL's relative motion and not the change in position, so motion still counts when the
      // reported position does not move.
      pendingMouseDelta_ += Vec2(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel));
      if (emulatedTouchDown_) queueEmulatedTouch(TouchPhase::Moved);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
      const int b = mouseButton(e.button.button);
      if (b < 0) return;
      // Must come before injectMouseButton, which may queue a touch at mousePosition_.
      mousePosition_ = {static_cast<float>(e.button.x), height - static_cast<float>(e.button.y)};
      injectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
      return;
    }
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      // SDL marks a wheel whose direction the system has reversed; negating it gives both settings
      // the same sign.
      injectMouseWheel(static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger coordinates run from 0 to 1 across the window: (0.25, 0.25) at 1280x720 becomes
      // (320, 540).
      const Vec2 pos{e.tfinger.x * static_cast<float>(screenWidth()), (1.0f - e.tfinger.y) * height};
      // A finger down may take a new id. A motion or lift of a finger with no id gives -1 and is
      // ignored.
      const int id = sdlFingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) return;
      const TouchPhase phase = e.type == SDL_FINGERDOWN   ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
      injectTouch(id, phase, pos);
      // The id is free as soon as the end is queued. If a new finger takes it before the next
      // frame start, its Began waits one frame behind that Ended, so the two touches stay apart.
      if (phase == TouchPhase::Ended)
        std::erase_if(sdlFingers_, [&](const auto& f) { return f.first == e.tfinger.fingerId; });
      return;
    }
    case SDL_WINDOWEVENT:
      // A size with a zero side is ignored, so the last usable size stays in force.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && e.window.data1 > 0 && e.window.data2 > 0)
        setScreenSize(e.window.data1, e.window.data2);
      else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        releaseAll();
      return;
    default:
      return;
  }
}

// The order matters. Feeders run first so that what they inject counts in this frame, the flags
// are cleared before applyEvents sets new ones, and the axes and touches are worked out last, from
// the state it leaves.
void Input::frameStart() {
  const int64_t frame = engine_.time().frameCount();
  auto feeders = feeders_;  // a feeder may remove itself
  for (auto& [id, fn] : feeders) (*fn)(frame, *this);

  std::fill(keysDown_.begin(), keysDown_.end(), false);
  std::fill(keysUp_.begin(), keysUp_.end(), false);
  std::fill(padDown_.begin(), padDown_.end(), false);
  std::fill(padUp_.begin(), padUp_.end(), false);
  std::fill(std::begin(buttonsDown_), std::end(buttonsDown_), false);
  std::fill(std::begin(buttonsUp_), std::end(buttonsUp_), false);
  // An ended finger stays for the frame in which it ended, so that getTouch can report it. It has
  // to go before applyEvents runs, so that a new Began with the same id makes a new finger.
  std::erase_if(fingers_, [](const Finger& f) { return f.phase == TouchPhase::Ended || f.phase == TouchPhase::Canceled; });
  for (Finger& f : fingers_) {
    // Saved before the events are applied, so that the delta below covers all of this frame's
    // movement.
    f.previous = f.position;
    f.phase = TouchPhase::Stationary;
  }

  applyEvents();

  // Hands over what has gathered since the last frame start and empties the store, so motion is
  // counted in one frame and not again in the next.
  mouseDelta_ = pendingMouseDelta_;
  pendingMouseDelta_ = Vec2(0);
  wheel_ = pendingWheel_;
  pendingWheel_ = 0;
  // Comes after applyEvents because the ramp's target is read from keysHeld_.
  updateKeyAxes(engine_.time().realDeltaTime());

  touches_.clear();
  for (Finger& f : fingers_) {
    // Moved is decided by comparing positions, not by having received a move event. Several moves
    // in a frame become one, and a finger that returns to where it started stays Stationary.
    if (f.phase == TouchPhase::Stationary && f.position != f.previous) f.phase = TouchPhase::Moved;
    const Vec2 delta = f.phase == TouchPhase::Began ? Vec2(0) : f.position - f.previous;
    touches_.push_back({f.id, f.position, delta, f.phase, f.fromMouse});
  }
}

// Works through the queue in order and keeps what must wait. A quick down, up, down of one key
// takes three frames: the first down is applied, the up is deferred and blocks the second down,
// the next frame applies the up, and the one after that the last down. Without this, a tap shorter
// than a frame would go unseen.
void Input::applyEvents() {
  // At most one phase change per key, button and finger each frame; the rest waits, in order.
  std::set<std::pair<int, int>> changed, blocked;
  std::vector<Event> later;
  for (const Event& e : queue_) {
    // The kind is part of the pair, so key 1, mouse button 1 and finger 1 do not hold each other
    // up.
    const std::pair<int, int> k{static_cast<int>(e.kind), e.code};
    // Once one event has been put off, later ones for the same key or finger must wait as well, or
    // they would overtake it.
    if (blocked.count(k)) {
      later.push_back(e);
      continue;
    }
    auto defer = [&] {
      later.push_back(e);
      blocked.insert(k);
    };
    if (e.kind == Event::Kind::Key || e.kind == Event::Kind::MouseButton || e.kind == Event::Kind::PadButton) {
      const bool isKey = e.kind == Event::Kind::Key;
      const size_t i = static_cast<size_t>(e.code);
      if (e.kind == Event::Kind::PadButton) {
        // A press of a button already held, or a release of one already up, is dropped and does
        // not use up this frame's change.
        if (padHeld_[i] == e.down) continue;
        if (changed.count(k)) {
          defer();
          continue;
        }
        changed.insert(k);
        padHeld_[i] = e.down;
        (e.down ? padDown_ : padUp_)[i] = true;
        continue;
      }
      // The codes were range-checked before they were queued, so they can index the arrays
      // directly.
      const bool held = isKey ? keysHeld_[i] : buttonsHeld_[i];
      if (held == e.down) continue;  // a repeat of the state it is already in
      if (changed.count(k)) {
        defer();
        continue;
      }
      changed.insert(k);
      if (isKey) {
        keysHeld_[i] = e.down;
        (e.down ? keysDown_ : keysUp_)[i] = true;
      } else {
        buttonsHeld_[i] = e.down;
        (e.down ? buttonsDown_ : buttonsUp_)[i] = true;
      }
      continue;
    }

    // Searches by finger id, as the position of a finger in the list shifts when others end.
    auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == e.code; });
    const bool ending = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled;
    if (it == fingers_.end()) {
      if (ending) continue;  // the end of a touch that never began here
      // A move of an unknown finger starts it: a script that forgot "began" still drags.
      fingers_.push_back({e.code, e.position, e.position, TouchPhase::Began, e.fromMouse});
      changed.insert(k);
      continue;
    }
    // Applies to moves too: a finger that began in this frame keeps its starting position until
    // the next.
    if (changed.count(k)) {
      defer();
      continue;
    }
    if (e.phase == TouchPhase::Began) {
      // A finger that begins again while down starts over where it now is.
      *it = {e.code, e.position, e.position, TouchPhase::Began, e.fromMouse};
      changed.insert(k);
    } else if (ending) {
      // Takes the final position as well, so the delta in the ending frame includes the last
      // stretch.
      it->position = e.position;
      it->phase = e.phase;
      changed.insert(k);
    } else {
      // A move is not entered in `changed`, so further moves and an end can still be applied in
      // the same frame. The phase is left for frameStart to work out.
      it->position = e.position;
    }
  }
  // What was deferred becomes the start of the next frame's queue, ahead of anything injected
  // later.
  queue_ = std::move(later);
}

// Eases the key axes towards their raw value, with one rate while a key gives a direction and
// another for going back to 0. At -0.5 with a target of 1, the value is first set to 0 and then
// moved up by one step, so a reversal does not spend time unwinding. Opposite keys held together
// have target 0 and use the return rate.
void Input::updateKeyAxes(float dt) {
  auto ramp = [&](float& value, float target) {
    if (target != 0) {
      if (value != 0 && (value > 0) != (target > 0)) value = 0;  // reversing snaps through zero
      value = moveTowards(value, target, kKeyAxisSensitivity * dt);
    } else {
      value = moveTowards(value, 0, kKeyAxisGravity * dt);
    }
  };
  ramp(horizontal_, keyAxisRaw("Horizontal"));
  ramp(vertical_, keyAxisRaw("Vertical"));
}

// ---- InputScript

namespace {

// The words are views into `line` and last no longer than its text. Runs of blanks give no empty
// words, and a carriage return counts as a blank, so lines ending in CR LF parse the same.
std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t j = i;
    while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// The whole word must be a number: "12x" fails because parsing stops at the x. A value out of
// range for T fails through `ec`, and the float forms "inf" and "nan", which from_chars accepts,
// are refused.
template <class T>
bool parseNumber(std::string_view word, T& out) {
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, out);
  if constexpr (std::is_floating_point_v<T>) {
    if (ec == std::errc() && !std::isfinite(out)) return false;
  }
  return ec == std::errc() && ptr == end;
}

// Phase names must be in lower case, unlike key names, which keyFromName lowers.
std::optional<TouchPhase> phaseFromName(std::string_view w) {
  if (w == "began") return TouchPhase::Began;
  if (w == "moved") return TouchPhase::Moved;
  if (w == "stationary") return TouchPhase::Stationary;
  if (w == "ended") return TouchPhase::Ended;
  if (w == "canceled" || w == "cancelled") return TouchPhase::Canceled;
  return std::nullopt;
}

}  // namespace

namespace {

// A message quotes at most this much of a line or a word, so a huge bad line costs a short message.
constexpr size_t kMaxQuote = 80;
// Past this many malformed lines the rest are counted, not listed.
constexpr size_t kMaxErrors = 20;

std::string quote(std::string_view text) {
  if (text.size() <= kMaxQuote) return std::string(text);
  // Keeps 77 characters and adds three dots, 80 in all.
  return std::string(text.substr(0, kMaxQuote - 3)) + "...";
}

}  // namespace

// Reads line by line and keeps the good events even when other lines fail, so a result can hold
// both a script and errors. Each line either sets `good` or leaves a reason in `error`.
InputScript::ParseResult InputScript::parse(std::string_view text) {
  ParseResult result;
  size_t unlisted = 0;
  int lineNo = 0;
  size_t pos = 0;
  // The test is <= so that an empty last line is still a valid position. With no newline left, eol
  // is text.size() and pos goes one past it, which ends the loop.
  while (pos <= text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    // Counted before blank and comment lines are skipped, so the numbers in messages match the
    // text.
    ++lineNo;
    const std::vector<std::string_view> w = splitWords(line);
    if (w.empty() || w[0].front() == '#') continue;

    std::string error;
    // Keeps the first reason given for a line. It returns false so that the helpers below can
    // report and fail in one statement.
    auto fail = [&](std::string why) {
      if (error.empty()) error = std::move(why);
      return false;
    };
    // `at` is the index of the x word and must be at least 1, because the message quotes the word
    // before it.
    auto point = [&](size_t at, Vec2& p) {
      if (w.size() < at + 2) return fail("expected x and y after '" + quote(w[at - 1]) + "'");
      if (!parseNumber(w[at], p.x) || !parseNumber(w[at + 1], p.y))
        return fail("'" + quote(w[at]) + " " + quote(w[at + 1]) + "' is not a point (two numbers)");
      return true;
    };
    // `count` is the full number of words the event may have, starting with "frame"; a word beyond
    // that makes the line an error and is not ignored.
    auto wordsEnd = [&](size_t count) {
      if (w.size() > count) return fail("unexpected '" + quote(w[count]) + "' after the event");
      return true;
    };

    Event ev{};
    bool good = false;
    if (w[0] != "frame" || w.size() < 3) {
      fail("expected 'frame <number> <event>'");
    } else if (!parseNumber(w[1], ev.frame) || ev.frame < 0) {
      fail("'" + quote(w[1]) + "' is not a frame number (a whole number >= 0)");
    } else if (w[2] == "touch") {
      ev.kind = Event::Kind::Touch;
      std::optional<TouchPhase> phase;
      // The length test stands first because the tests after it read w[3] and w[4]. Five words are
      // enough here; missing coordinates get their own message from `point`.
      if (w.size() < 5 || !parseNumber(w[3], ev.code) || ev.code < 0)
        fail("expected 'touch <finger id >= 0> <phase> <x> <y>'");
      else if (!(phase = phaseFromName(w[4])))
        fail("'" + quote(w[4]) + "' is not a touch phase (began, moved, stationary, ended, canceled)");
      else if (point(5, ev.position) && wordsEnd(7)) {
        ev.phase = *phase;
        good = true;
      }
    } else if (w[2] == "key") {
      ev.kind = Event::Kind::Key;
      std::optional<Key> key;
      if (w.size() < 5)
        fail("expected 'key <name> down|up'");
      else if (!(key = keyFromName(w[3])))
        fail("unknown key '" + quote(w[3]) + "'");
      else if (w[4] != "down" && w[4] != "up")
        fail("expected 'down' or 'up' after the key, got '" + quote(w[4]) + "'");
      else if (wordsEnd(5)) {
        ev.code = static_cast<int>(*key);
        ev.down = w[4] == "down";
        good = true;
      }
    } else if (w[2] == "mouse") {
      // Tested before the button form, where "move" would fail as a button number.
      if (w.size() >= 4 && w[3] == "move") {
        ev.kind = Event::Kind::MouseMove;
        good = point(4, ev.position) && wordsEnd(6);
      } else {
        ev.kind = Event::Kind::MouseButton;
        if (w.size() < 5 || !parseNumber(w[3], ev.code) || ev.code < 0 || ev.code >= Input::kMouseButtons ||
            (w[4] != "down" && w[4] != "up"))
          fail("expected 'mouse <0|1|2> down|up' or 'mouse move <x> <y>'");
        else if (wordsEnd(5)) {
          ev.down = w[4] == "down";
          good = true;
        }
      }
    } else if (w[2] == "click") {
      ev.kind = Event::Kind::Click;
      good = point(3, ev.position) && wordsEnd(5);
    } else if (w[2] == "axis") {
      if (w.size() < 5) {
        fail("expected 'axis <name> <value>' or 'axis <name> clear'");
      } else {
        // Axis names may hold a blank ("Mouse X"): the last word is the value.
        std::string name(w[3]);
        // Stops before the last word: for "frame 3 axis Mouse X 0.5" there are 6 words, so i = 4
        // adds "X" and i = 5 ends the loop, giving "Mouse X". Words are joined by one blank,
        // however many the line had.
        for (size_t i = 4; i + 1 < w.size(); ++i) name += " " + std::string(w[i]);
        ev.axis = name;
        if (w.back() == "clear") {
          ev.kind = Event::Kind::AxisClear;
          good = true;
        } else if (parseNumber(w.back(), ev.value)) {
          ev.kind = Event::Kind::Axis;
          good = true;
        } else {
          fail("'" + quote(w.back()) + "' is not an axis value (a number, or 'clear')");
        }
      }
    } else {
      fail("unknown event '" + quote(w[2]) + "' (touch, key, mouse, click, axis)");
    }
    if (good) {
      result.script.events_.push_back(std::move(ev));
    } else if (result.errors.size() < kMaxErrors) {
      result.errors.push_back("line " + std::to_string(lineNo) + ": " + error + ": " + quote(line));
    } else {
      ++unlisted;
    }
  }
  // With this summary line, the list holds at most 21 entries.
  if (unlisted > 0) result.errors.push_back("and " + std::to_string(unlisted) + " more malformed lines");
  // apply searches by frame and needs this order. The sort is stable so that events of one frame
  // keep their order in the text, such as a down written before its up.
  std::stable_sort(result.script.events_.begin(), result.script.events_.end(),
                   [](const Event& a, const Event& b) { return a.frame < b.frame; });
  return result;
}

// Finds the first event of this frame by binary search and plays those that follow with the same
// number. It keeps no place between calls, so one script can serve several inputs, but events of a
// frame number that is not passed in are not played.
void InputScript::apply(int64_t frame, Input& input) const {
  auto first = std::lower_bound(events_.begin(), events_.end(), frame,
                                [](const Event& e, int64_t f) { return e.frame < f; });
  for (auto it = first; it != events_.end() && it->frame == frame; ++it) {
    const Event& e = *it;
    switch (e.kind) {
      case Event::Kind::Touch:
        input.injectTouch(e.code, e.phase, e.position);
        break;
      case Event::Kind::Key:
        input.injectKey(static_cast<Key>(e.code), e.down);
        break;
      case Event::Kind::MouseButton:
        input.injectMouseButton(e.code, e.down);
        break;
      case Event::Kind::MouseMove:
        input.injectMouseMove(e.position);
        break;
      case Event::Kind::Click:
        // The end waits for the next frame (one phase change per frame), so the tap is seen whole.
        input.injectTouch(kClickFingerId, TouchPhase::Began, e.position);
        input.injectTouch(kClickFingerId, TouchPhase::Ended, e.position);
        break;
      case Event::Kind::Axis:
        // Axis events set the override directly, so they hold from this frame until a clear, while
        // the other kinds wait in the queue or add to the motion.
        input.setAxisOverride(e.axis, e.value);
        break;
      case Event::Kind::AxisClear:
        input.clearAxisOverride(e.axis);
        break;
    }
  }
}

// The lambda holds its own copy of the script, so this object may be destroyed while the feeder is
// still attached. The returned id is what removeFeeder needs to stop it.
int InputScript::attach(Input& input) const {
  return input.addFeeder([script = *this](int64_t frame, Input& in) { script.apply(frame, in); });
}

}  // namespace hunter
