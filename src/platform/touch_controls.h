#pragma once
// The on-screen touch controls: zones that turn finger drags into axis values (looking around),
// sticks that act as a virtual joystick (moving), and named buttons. Game code reads them through
// TouchControls by axis or button name; the keyboard and mouse of Input count too, so the same
// code plays on a desktop. Also the pointer lock and visibility.
//
// Areas are rectangles in screen fractions (0..1, origin bottom-left), so they follow the window
// size. A control takes a finger that begins inside its area and follows it until it lifts, also
// outside the area; fingers that began elsewhere are ignored. A finger belongs to one control:
// buttons pick first, then sticks, then zones. Controls update right after Input at the start of
// the frame, so every behaviour reads this frame's values.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/maths.h"
#include "platform/object.h"

namespace hunter {

// A rectangle in screen fractions (0..1 on both axes); ui.h has ScreenRect in pixels.
struct ScreenArea {
  float x = 0, y = 0, width = 1, height = 1;  // screen fractions
  bool contains(Vec2 fraction) const {
    return fraction.x >= x && fraction.x <= x + width && fraction.y >= y && fraction.y <= y + height;
  }
};

class TouchZone : public Clonable<TouchZone> {
 public:
  ScreenArea area;
  std::string horizontalAxis = "Mouse X";
  std::string verticalAxis = "Mouse Y";
  // Axis units per pixel of drag in one frame (the same scale as mouse movement).
  float sensitivity = 0.1f;
  // 0..1: 0 passes each frame's drag straight through; towards 1 the value follows the drag more
  // slowly (each frame it moves 1 - 0.9 × touchSmoothing of the way to the new drag).
  float touchSmoothing = 0.5f;

  Vec2 value() const { return value_; }
  Vec2 rawValue() const { return raw_; }
  bool pressed() const { return finger_ >= 0; }
  int fingerId() const { return finger_; }

 protected:
  void onAttached() override;
  void onDetached() override;

 private:
  friend class TouchControlsSystem;
  Vec2 value_{0};
  Vec2 raw_{0};
  int finger_ = -1;
  bool registered_ = false;
};

class TouchStick : public Clonable<TouchStick> {
 public:
  ScreenArea area;
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  // Pixels of finger travel from the centre for a full deflection.
  float radius = 80;
  // When floating, the stick centres where the finger lands; otherwise at the middle of its area.
  bool floating = true;

  // Inside the unit disc; 0 while no finger holds the stick.
  Vec2 value() const { return value_; }
  bool pressed() const { return finger_ >= 0; }
  Vec2 centre() const { return centre_; }

 protected:
  void onAttached() override;
  void onDetached() override;

 private:
  friend class TouchControlsSystem;
  Vec2 value_{0};
  Vec2 centre_{0};
  int finger_ = -1;
  bool registered_ = false;
};

class TouchButton : public Clonable<TouchButton> {
 public:
  ScreenArea area;
  std::string buttonName = "Fire";

  bool pressed() const { return finger_ >= 0; }
  bool down() const { return down_; }  // pressed in this frame
  bool up() const { return up_; }      // let go in this frame

 protected:
  void onAttached() override;
  void onDetached() override;

 private:
  friend class TouchControlsSystem;
  int finger_ = -1;
  bool down_ = false;
  bool up_ = false;
  bool registered_ = false;
};

// Keeps the controls of the scene and updates them each frame; holds the pointer state.
class TouchControlsSystem : public EngineService {
 public:
  explicit TouchControlsSystem(Engine& engine);
  ~TouchControlsSystem() override;
  TouchControlsSystem(const TouchControlsSystem&) = delete;
  TouchControlsSystem& operator=(const TouchControlsSystem&) = delete;

  float getAxis(std::string_view name) const;
  float getAxisRaw(std::string_view name) const;
  bool getButton(std::string_view name) const;
  bool getButtonDown(std::string_view name) const;
  bool getButtonUp(std::string_view name) const;

  // Windowed, locking switches SDL to relative mouse mode (the pointer stays put and reports
  // movement); headless only the state is kept.
  void setCursorLocked(bool locked);
  bool cursorLocked() const { return cursorLocked_; }
  void setCursorVisible(bool visible);
  bool cursorVisible() const { return cursorVisible_; }

 private:
  friend class TouchZone;
  friend class TouchStick;
  friend class TouchButton;
  void frameStart();
  bool buttonFallback(std::string_view name, bool (Input::*keyRead)(Key) const, bool (Input::*mouseRead)(int) const) const;
  float axis(std::string_view name, bool raw) const;

  Engine& engine_;
  Input& input_;
  int hook_ = 0;
  // Controls add themselves when attached and leave when detached.
  std::vector<TouchZone*> zones_;
  std::vector<TouchStick*> sticks_;
  std::vector<TouchButton*> buttons_;
  bool cursorLocked_ = false;
  bool cursorVisible_ = true;
  mutable std::set<std::string, std::less<>> reportedNames_;
};

// Class-wide reads of the current engine's touch controls, as game code calls them.
struct TouchControls {
  // Input's axis plus every zone and stick feeding that name; "Horizontal"/"Vertical" and
  // stick-fed axes stay within -1..1. Unknown names are logged once and read 0.
  static float getAxis(std::string_view name);
  static float getAxisRaw(std::string_view name);
  // A touch button of that name, or its keyboard/mouse stand-in: "Jump" space, "Fire1"/"Fire"
  // left control or the left mouse button, "Submit" return, "Cancel" escape.
  static bool getButton(std::string_view name);
  static bool getButtonDown(std::string_view name);
  static bool getButtonUp(std::string_view name);
  static bool getKey(Key key);
  static bool getKeyDown(Key key);
  static bool getKeyUp(Key key);
  // By key name ("c", "escape" ...); an unknown name is logged and reads false.
  static bool getKey(std::string_view keyName);
  static bool getKeyDown(std::string_view keyName);
  static void setCursorLocked(bool locked);
  static bool cursorLocked();
  static void setCursorVisible(bool visible);
  static bool cursorVisible();
};

}  // namespace hunter
