/*
 * Turns each frame's touches into button presses, stick directions and drag values, and answers
 * axis and button queries by combining these with keyboard and mouse. Controls join the system's
 * lists when attached and leave them when detached. A frame-start hook, run after input has
 * applied its events, updates the controls, and later queries read the stored results. A finger
 * held by one control is not offered to another; new fingers go to buttons first, then sticks,
 * then zones. The static calls at the end forward to the current engine's system or, for keys,
 * straight to its input.
 */
#include "platform/touch_controls.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace hunter {

namespace {

// Null once the finger has left the touch list, which callers treat as a release.
const Touch* findTouch(const Input& input, int fingerId) {
  for (const Touch& t : input.touches())
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

bool isEnd(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

struct ButtonKeys {
  std::string_view name;
  Key key;
  int mouseButton;  // -1: none
};
constexpr ButtonKeys kButtonKeys[] = {
    {"Jump", Key::Space, -1},
    {"Fire1", Key::LeftControl, 0},
    {"Fire", Key::LeftControl, 0},
    {"Submit", Key::Return, -1},
    {"Cancel", Key::Escape, -1},
};

TouchControlsSystem& controls() { return Engine::current().service<TouchControlsSystem>(); }

}  // namespace

// ---- components

void TouchZone::onAttached() {
  // Templates stay out of the list, so they never claim a finger. registered_ records this for
  // onDetached.
  if (gameObject().isTemplate()) return;
  engine().service<TouchControlsSystem>().zones_.push_back(this);
  registered_ = true;
}
void TouchZone::onDetached() {
  if (!registered_) return;
  // The list holds raw pointers, so a control must leave it before it dies. A null service means
  // there is no list left to clean.
  if (auto* s = engine().findService<TouchControlsSystem>()) std::erase(s->zones_, this);
  registered_ = false;
}

void TouchStick::onAttached() {
  if (gameObject().isTemplate()) return;
  engine().service<TouchControlsSystem>().sticks_.push_back(this);
  registered_ = true;
}
void TouchStick::onDetached() {
  if (!registered_) return;
  if (auto* s = engine().findService<TouchControlsSystem>()) std::erase(s->sticks_, this);
  registered_ = false;
}

void TouchButton::onAttached() {
  if (gameObject().isTemplate()) return;
  // List order matters: where two buttons overlap, the one attached earlier gets the finger.
  engine().service<TouchControlsSystem>().buttons_.push_back(this);
  registered_ = true;
}
void TouchButton::onDetached() {
  if (!registered_) return;
  if (auto* s = engine().findService<TouchControlsSystem>()) std::erase(s->buttons_, this);
  registered_ = false;
}

// ---- TouchControlsSystem

TouchControlsSystem::TouchControlsSystem(Engine& engine) : engine_(engine), input_(engine.service<Input>()) {
  // After input's frame-start hook, which applies this frame's events.
  hook_ = engine.addHook(FrameHook::FrameStart, [this] { frameStart(); }, hookRank::kInputReaders);
}

// The hook's lambda captures this, so it must not outlive the system.
TouchControlsSystem::~TouchControlsSystem() { engine_.removeHook(hook_); }

void TouchControlsSystem::frameStart() {
  const Vec2 screen{static_cast<float>(input_.screenWidth()), static_cast<float>(input_.screenHeight())};
  // Touches arrive in pixels while control areas are fractions of the screen.
  auto fraction = [&](Vec2 p) { return p / screen; };
  std::set<int> claimed;
  // Fingers already held keep their control; collect them before new fingers are handed out.
  for (TouchButton* b : buttons_)
    if (b->finger_ >= 0) claimed.insert(b->finger_);
  for (TouchStick* s : sticks_)
    if (s->finger_ >= 0) claimed.insert(s->finger_);
  for (TouchZone* z : zones_)
    if (z->finger_ >= 0) claimed.insert(z->finger_);

  // Hands a finger that began inside `area` this frame to the caller; -1 when there is none.
  auto takeNewFinger = [&](const ScreenArea& area) {
    // Only a touch in its Began phase qualifies, so a finger sliding into an area from outside
    // never activates it.
    for (const Touch& t : input_.touches())
      if (t.phase == TouchPhase::Began && !claimed.count(t.fingerId) && area.contains(fraction(t.position))) {
        claimed.insert(t.fingerId);
        return t.fingerId;
      }
    return -1;
  };

  for (TouchButton* b : buttons_) {
    const bool wasPressed = b->finger_ >= 0;
    // Both edges are cleared first, so each lasts one frame.
    b->down_ = b->up_ = false;
    if (!b->isActiveAndEnabled()) {
      b->finger_ = -1;
      // Disabling a held button still reports one release, so code waiting for it is not left
      // hanging.
      b->up_ = wasPressed;
      continue;
    }
    if (b->finger_ >= 0) {
      const Touch* t = findTouch(input_, b->finger_);
      if (!t || isEnd(t->phase)) {
        b->finger_ = -1;
        b->up_ = true;
      }
    } else if ((b->finger_ = takeNewFinger(b->area)) >= 0) {
      b->down_ = true;
    }
  }

  for (TouchStick* s : sticks_) {
    if (!s->isActiveAndEnabled()) {
      s->finger_ = -1;
      s->value_ = Vec2(0);
      continue;
    }
    if (s->finger_ < 0) {
      s->finger_ = takeNewFinger(s->area);
      if (s->finger_ >= 0) {
        // Not null: takeNewFinger has just found this id in the same touch list.
        const Touch* t = findTouch(input_, s->finger_);
        // A floating stick is centred where the finger lands, so it starts at zero. A fixed one
        // uses the middle of its area: x 0.1 and width 0.2 on a 1000-pixel-wide screen give 200.
        s->centre_ = s->floating ? t->position
                                 : Vec2((s->area.x + s->area.width / 2) * screen.x, (s->area.y + s->area.height / 2) * screen.y);
      }
    }
    const Touch* t = s->finger_ >= 0 ? findTouch(input_, s->finger_) : nullptr;
    if (!t || isEnd(t->phase)) {
      s->finger_ = -1;
      s->value_ = Vec2(0);
      continue;
    }
    // The floor of one pixel prevents division by zero. Beyond the radius only the direction
    // counts: an offset of (30, 40) with radius 25 gives (1.2, 1.6), length 2, and so (0.6, 0.8).
    Vec2 v = (t->position - s->centre_) / std::max(1.0f, s->radius);
    const float len = glm::length(v);
    s->value_ = len > 1 ? v / len : v;
  }

  for (TouchZone* z : zones_) {
    if (!z->isActiveAndEnabled()) {
      z->finger_ = -1;
      z->value_ = z->raw_ = Vec2(0);
      continue;
    }
    if (z->finger_ < 0) z->finger_ = takeNewFinger(z->area);
    const Touch* t = z->finger_ >= 0 ? findTouch(input_, z->finger_) : nullptr;
    // Read before the finger is dropped below, so movement in its final frame still counts.
    z->raw_ = t ? t->deltaPosition * z->sensitivity : Vec2(0);
    if (!t || isEnd(t->phase)) z->finger_ = -1;
    const float smoothing = std::isfinite(z->touchSmoothing) ? std::clamp(z->touchSmoothing, 0.0f, 1.0f) : 0.0f;
    // Moves towards the raw value by a share of the gap each frame: all of it at smoothing 0, a
    // tenth at 1. At 1, a steady raw 10 gives 1, then 1.9. After release the value fades by the
    // same rule.
    z->value_ += (z->raw_ - z->value_) * (1.0f - 0.9f * smoothing);
  }
}

// Sums every source of the name. Key axes and sticks limit the total to -1..1, so a key at 1 plus
// a stick at 0.5 reads 1; an axis fed by zones alone stays unbounded, because a drag can be any
// distance.
float TouchControlsSystem::axis(std::string_view name, bool raw) const {
  bool known = input_.isAxisName(name);
  bool bounded = Input::isKeyAxis(name);
  float sum = known ? (raw ? input_.getAxisRaw(name) : input_.getAxis(name)) : 0.0f;
  for (const TouchZone* z : zones_) {
    const Vec2 v = raw ? z->raw_ : z->value_;
    if (z->horizontalAxis == name) sum += v.x, known = true;
    if (z->verticalAxis == name) sum += v.y, known = true;
  }
  for (const TouchStick* s : sticks_) {
    if (s->horizontalAxis == name) sum += s->value_.x, known = bounded = true;
    if (s->verticalAxis == name) sum += s->value_.y, known = bounded = true;
  }
  // Axes are typically read every frame, so each unknown name is logged once.
  if (!known && !reportedNames_.count(name)) {
    reportedNames_.emplace(name);
    logError("TouchControls: no axis named '" + std::string(name) + "' (neither an input axis nor a touch control's)");
  }
  return bounded ? std::clamp(sum, -1.0f, 1.0f) : sum;
}

float TouchControlsSystem::getAxis(std::string_view name) const { return axis(name, false); }
float TouchControlsSystem::getAxisRaw(std::string_view name) const { return axis(name, true); }

// The member pointers choose held, down or up, letting one table serve all three queries. A name
// outside the table reads false without an error.
bool TouchControlsSystem::buttonFallback(std::string_view name, bool (Input::*keyRead)(Key) const,
                                         bool (Input::*mouseRead)(int) const) const {
  for (const ButtonKeys& b : kButtonKeys)
    if (b.name == name) return (input_.*keyRead)(b.key) || (b.mouseButton >= 0 && (input_.*mouseRead)(b.mouseButton));
  return false;
}

// Touch buttons are asked first; the key or mouse button counts only if none of them is pressed.
bool TouchControlsSystem::getButton(std::string_view name) const {
  for (const TouchButton* b : buttons_)
    if (b->buttonName == name && b->pressed()) return true;
  return buttonFallback(name, &Input::getKey, &Input::getMouseButton);
}

bool TouchControlsSystem::getButtonDown(std::string_view name) const {
  for (const TouchButton* b : buttons_)
    if (b->buttonName == name && b->down()) return true;
  return buttonFallback(name, &Input::getKeyDown, &Input::getMouseButtonDown);
}

bool TouchControlsSystem::getButtonUp(std::string_view name) const {
  for (const TouchButton* b : buttons_)
    if (b->buttonName == name && b->up()) return true;
  return buttonFallback(name, &Input::getKeyUp, &Input::getMouseButtonUp);
}

void TouchControlsSystem::setCursorLocked(bool locked) {
  cursorLocked_ = locked;
  input_.setPointerLocked(locked);
  // Without SDL video, only the stored state and the input change. If SDL refuses the lock, both
  // keep the requested value and a warning is logged.
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE) != 0)
    logWarning(std::string("TouchControls: the pointer cannot be locked here (") + SDL_GetError() + ")");
}

void TouchControlsSystem::setCursorVisible(bool visible) {
  cursorVisible_ = visible;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// ---- TouchControls

float TouchControls::getAxis(std::string_view name) { return controls().getAxis(name); }
float TouchControls::getAxisRaw(std::string_view name) { return controls().getAxisRaw(name); }
bool TouchControls::getButton(std::string_view name) { return controls().getButton(name); }
bool TouchControls::getButtonDown(std::string_view name) { return controls().getButtonDown(name); }
bool TouchControls::getButtonUp(std::string_view name) { return controls().getButtonUp(name); }
// Keys bypass the touch controls: an on-screen button answers to its button name, not to a key.
bool TouchControls::getKey(Key key) { return Input::current().getKey(key); }
bool TouchControls::getKeyDown(Key key) { return Input::current().getKeyDown(key); }
bool TouchControls::getKeyUp(Key key) { return Input::current().getKeyUp(key); }

bool TouchControls::getKey(std::string_view keyName) {
  // An unknown name is logged on every call, unlike an unknown axis.
  if (auto k = keyFromName(keyName)) return getKey(*k);
  logError("TouchControls::getKey: unknown key name '" + std::string(keyName) + "'");
  return false;
}

bool TouchControls::getKeyDown(std::string_view keyName) {
  if (auto k = keyFromName(keyName)) return getKeyDown(*k);
  logError("TouchControls::getKeyDown: unknown key name '" + std::string(keyName) + "'");
  return false;
}

void TouchControls::setCursorLocked(bool locked) { controls().setCursorLocked(locked); }
bool TouchControls::cursorLocked() { return controls().cursorLocked(); }
void TouchControls::setCursorVisible(bool visible) { controls().setCursorVisible(visible); }
bool TouchControls::cursorVisible() { return controls().cursorVisible(); }

}  // namespace hunter
