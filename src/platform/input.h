#pragma once
// Player input as the game reads it: touches, mouse buttons and position, keys, and the named
// axes "Horizontal", "Vertical", "Mouse X", "Mouse Y" and "Mouse ScrollWheel".
//
// Screen points are pixels with the origin at the bottom-left and y up (as cameras use them), so
// dragging a finger upwards gives a positive y movement. The screen size is the one in
// RenderSettings (1280 x 720 until the window says otherwise).
//
// Events arrive from SDL (handleSdlEvent, windowed) or by injection (scripts, tests, the bot) at
// any time between frames; they are applied at the start of the next frame, so every behaviour's
// update sees a frame's edges (key went down, touch began) exactly once. A key or finger changes
// phase at most once per frame: a press and release that arrive together are spread over two
// frames, so a tap is seen both going down and coming up.
//
// Axes:
//  - "Horizontal" (A/D, left/right arrows) and "Vertical" (S/W, down/up arrows) ramp towards
//    -1/0/+1 at 3 units per second of real time and snap to 0 when reversed (getAxis);
//    getAxisRaw gives the unsmoothed -1/0/+1.
//  - "Mouse X"/"Mouse Y": this frame's mouse movement in pixels × 0.1 (raw and smoothed alike);
//    "Mouse ScrollWheel": wheel steps × 0.1.
//  - setAxisOverride replaces an axis (both readings) until cleared: the bot and tests steer so.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/maths.h"

union SDL_Event;

namespace hunter {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = -1;
  Vec2 position{0};
  Vec2 deltaPosition{0};  // movement since the previous frame, pixels
  TouchPhase phase = TouchPhase::Canceled;
  // The mouse standing in for a finger (setMouseEmulatesTouch), not a finger on a screen.
  bool fromMouse = false;
};

enum class Key {
  Unknown,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Space, Escape, Return, Tab, Backspace,
  Left, Right, Up, Down,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};

// Lower-case names: "a", "0", "space", "escape", "return", "left", "leftshift", "f1" ... ("esc",
// "enter" are accepted too).
std::optional<Key> keyFromName(std::string_view name);
std::string_view keyName(Key key);
// SDL key codes (SDL_Keycode) of the keys above; Unknown for the rest.
Key keyFromSdl(int32_t sdlKeycode);

// Game controller buttons, named as SDL names them: "a", "b", "x", "y", "back", "start",
// "leftstick", "rightstick", "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft", "dpright".
enum class PadButton {
  Unknown,
  A, B, X, Y, Back, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DpadUp, DpadDown, DpadLeft, DpadRight,
  Count
};
std::optional<PadButton> padButtonFromName(std::string_view name);
std::string_view padButtonName(PadButton button);
// SDL_GameControllerButton values of the buttons above; Unknown for the rest.
PadButton padButtonFromSdl(int sdlButton);

class Input : public EngineService {
 public:
  static constexpr int kMouseButtons = 3;  // 0 left, 1 right, 2 middle
  static constexpr float kMousePixelsToAxis = 0.1f;
  static constexpr float kKeyAxisSensitivity = 3;  // units per second towards the pressed value
  static constexpr float kKeyAxisGravity = 3;      // units per second back to 0

  explicit Input(Engine& engine);
  ~Input() override;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The current engine's input service.
  static Input& current();

  // Touches of this frame, in the order they began (an ended touch is listed in the frame it ends).
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // An index outside 0..touchCount()-1 is logged as an error and gives a Canceled touch with id -1.
  Touch getTouch(int index) const;
  const std::vector<Touch>& touches() const { return touches_; }

  bool getMouseButton(int button) const;
  bool getMouseButtonDown(int button) const;
  bool getMouseButtonUp(int button) const;
  Vec2 mousePosition() const { return mousePosition_; }
  Vec2 mouseDelta() const { return mouseDelta_; }
  // This frame's wheel steps (+ away from the player), unscaled.
  float mouseWheelSteps() const { return wheel_; }

  bool getKey(Key key) const;
  bool getKeyDown(Key key) const;
  bool getKeyUp(Key key) const;
  // Any key, mouse button or controller button (held; gone down in this frame).
  bool anyKey() const;
  bool anyKeyDown() const;
  bool getPadButton(PadButton button) const;
  bool getPadButtonDown(PadButton button) const;
  bool getPadButtonUp(PadButton button) const;

  // Unknown axis names are logged once each and read 0.
  float getAxis(std::string_view name) const;
  float getAxisRaw(std::string_view name) const;
  bool isAxisName(std::string_view name) const;
  // True for the axes driven by keys (bounded to -1..1).
  static bool isKeyAxis(std::string_view name);
  void setAxisOverride(std::string_view name, float value);
  void clearAxisOverride(std::string_view name);
  void clearAxisOverrides() { overrides_.clear(); }

  // When on, a held left mouse button appears as the touch with finger id 0 (desktop play of a
  // touch game). Turning it off while the button is held ends that touch.
  void setMouseEmulatesTouch(bool on);
  bool mouseEmulatesTouch() const { return mouseEmulatesTouch_; }
  // A locked pointer (relative mouse mode) only moves: it emulates no finger, so its buttons are
  // plain buttons. Locking while the emulated finger is down ends that touch.
  void setPointerLocked(bool locked);
  bool pointerLocked() const { return pointerLocked_; }

  int screenWidth() const;
  int screenHeight() const;
  void setScreenSize(int width, int height);

  // Windowed feed: keys, mouse, wheel, fingers, and releasing everything when the window loses
  // focus (no key stays stuck).
  void handleSdlEvent(const SDL_Event& event);

  // Injection. Positions are screen points (origin bottom-left).
  void injectTouch(int fingerId, TouchPhase phase, Vec2 position);
  void injectKey(Key key, bool down);
  void injectPadButton(PadButton button, bool down);
  void injectMouseButton(int button, bool down);
  void injectMouseMove(Vec2 position);
  // Movement without a new position (a locked pointer reports only movement).
  void injectMouseDelta(Vec2 delta);
  void injectMouseWheel(float steps);
  // Lifts every key, button and finger at the next frame.
  void releaseAll();
  // A feeder runs at the start of every frame, before the queued events are applied, with the
  // frame's number: scripts and the bot inject there so their events land in that very frame.
  int addFeeder(std::function<void(int64_t frame, Input&)> feeder);
  void removeFeeder(int id);

 private:
  struct Event {
    enum class Kind { Key, MouseButton, Touch, PadButton } kind;
    int code;  // key, button, controller button or finger id
    bool down = false;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0};
    bool fromMouse = false;
  };
  struct Finger {
    int id;
    Vec2 position;
    Vec2 previous;  // position at the end of the previous frame
    TouchPhase phase;
    bool fromMouse = false;
  };
  void frameStart();
  void applyEvents();
  void updateKeyAxes(float dt);
  float keyAxisRaw(std::string_view name) const;
  bool validButton(int button, const char* what) const;
  void queueEmulatedTouch(TouchPhase phase);
  int sdlFingerSlot(int64_t sdlFinger, bool create);

  Engine& engine_;
  int hook_ = 0;
  std::vector<Event> queue_;
  // Shared so that the per-frame walk copies handles, never the feeders' state (a whole script).
  std::vector<std::pair<int, std::shared_ptr<const std::function<void(int64_t, Input&)>>>> feeders_;
  int nextFeederId_ = 1;

  std::vector<bool> keysHeld_, keysDown_, keysUp_;
  std::vector<bool> padHeld_, padDown_, padUp_;
  bool buttonsHeld_[kMouseButtons] = {}, buttonsDown_[kMouseButtons] = {}, buttonsUp_[kMouseButtons] = {};
  std::vector<Finger> fingers_;
  std::vector<Touch> touches_;
  Vec2 mousePosition_{0};
  Vec2 pendingMouseDelta_{0};
  Vec2 mouseDelta_{0};
  float pendingWheel_ = 0;
  float wheel_ = 0;
  float horizontal_ = 0;
  float vertical_ = 0;
  std::map<std::string, float, std::less<>> overrides_;
  mutable std::set<std::string, std::less<>> reportedAxes_;
  bool mouseEmulatesTouch_ = false;
  bool pointerLocked_ = false;
  bool emulatedTouchDown_ = false;
  // SDL finger ids are large and arbitrary; touches get small ids, the lowest free one first.
  std::vector<std::pair<int64_t, int>> sdlFingers_;
};

// A headless run's input: one event per line, applied in the frame it names.
//   frame 120 touch 0 began 640 360   finger 0; phases began, moved, stationary, ended, canceled
//   frame 130 key space down          or up; key names as keyFromName takes them
//   frame 140 mouse 0 down            or up; buttons 0 left, 1 right, 2 middle
//   frame 141 mouse move 700 360
//   frame 200 click 1100 600          a tap: a touch that begins there and ends the next frame
//   frame 300 axis Horizontal 1       an axis override, kept until "axis Horizontal clear"
// Positions are screen points (origin bottom-left). Blank lines and lines starting with '#' are
// skipped. Frame numbers are the engine's frame count (the first frame is 1).
class InputScript {
 public:
  // Taps use a finger of their own, far from the ones a script drives by hand.
  static constexpr int kClickFingerId = 100;

  struct ParseResult;
  // Every malformed line is reported ("line 7: ..."); the well-formed ones are kept.
  static ParseResult parse(std::string_view text);

  // Injects the events of `frame`, in file order.
  void apply(int64_t frame, Input& input) const;
  // Feeds the script to `input` frame by frame from now on; returns the feeder id.
  int attach(Input& input) const;
  int64_t lastFrame() const { return events_.empty() ? 0 : events_.back().frame; }
  size_t eventCount() const { return events_.size(); }

 private:
  struct Event {
    enum class Kind { Touch, Key, MouseButton, MouseMove, Click, Axis, AxisClear } kind;
    int64_t frame = 0;
    int code = 0;
    TouchPhase phase = TouchPhase::Began;
    bool down = false;
    Vec2 position{0};
    std::string axis;
    float value = 0;
  };
  std::vector<Event> events_;  // sorted by frame, file order within a frame
};

struct InputScript::ParseResult {
  InputScript script;
  std::vector<std::string> errors;
  bool ok() const { return errors.empty(); }
};

}  // namespace hunter
