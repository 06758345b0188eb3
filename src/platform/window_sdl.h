#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context, and the event pump that turns
// SDL events into the engine's input.
//
// Input mapping (the touch game played on a desktop; Input's mouse emulates finger 0, so a mouse
// drag aims and a click presses the button under it through the UiSystem):
//  - keys go to Input as they are: WASD/arrows feed "Horizontal"/"Vertical", Escape is the back
//    and pause key (TouchControls "Cancel"); typed text and Backspace edit the focused input field;
//  - the wheel feeds "Mouse ScrollWheel" and the zoom hook;
//  - a game controller: the left stick looks ("Horizontal"/"Vertical", which turn the view as
//    the keys do), the right stick zooms (up zooms in: wheel steps and the zoom hook); the
//    shoulders zoom one step each; the right trigger is "Fire"
//    (held left control, the touch-controls kit's stand-in) and the fire hook; A is Return, B and
//    Start are Escape, the d-pad gives the arrow keys; every button is also fed to Input as
//    itself (PadButton), so that actions bound to a controller button see it;
//  - F11 toggles fullscreen.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/frame_limiter.h"
#include "platform/maths.h"

union SDL_Event;
struct SDL_Window;

namespace hunter {

struct WindowConfig {
  std::string title = "Hunter";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool resizable = true;
  // With vsync off (or unavailable) the frame limiter holds the rate at maxFps: kDisplayRate
  // follows the display's refresh rate (60 Hz when the display does not say), 0 is no limit.
  static constexpr int kDisplayRate = -1;
  bool vsync = true;
  int maxFps = kDisplayRate;
  // An unshown window: only its context is used (offscreen pictures).
  bool hidden = false;
};

// What the window calls besides feeding Input; empty functions are skipped.
struct WindowHooks {
  std::function<void(float steps)> zoom;  // wheel steps or shoulder presses, + zooms in
  std::function<void(bool down)> fire;    // the controller's right trigger
};

// Routes one SDL event to the engine: Input, typed text to the UiSystem's focused field, the
// wheel to the zoom hook, controller buttons to keys. Window-level events (close, F11, minimise)
// are the window's own business and pass through here as plain input. Usable without a window.
void routeSdlEvent(Engine& engine, const SDL_Event& event, const WindowHooks& hooks);

class GameWindow {
 public:
  // Null, with the reason in `error`, when there is no display or no OpenGL 3.3 core context.
  static std::unique_ptr<GameWindow> open(const WindowConfig& config, std::string* error);
  // Whether a display is named (DISPLAY or WAYLAND_DISPLAY): without one only hidden windows
  // (offscreen pictures) can be opened.
  static bool displayAvailable();
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  SDL_Window* sdlWindow() const { return window_; }
  // Pixels of the OpenGL framebuffer.
  int drawableWidth() const;
  int drawableHeight() const;

  // Hands every waiting event to the engine. False once the window was asked to close.
  bool pumpEvents(Engine& engine);
  // Reads the sticks and triggers of the open controllers into the engine's input; call once
  // per frame before the engine steps, with the previous frame's real length.
  void pollControllers(Engine& engine, float realDeltaTime);
  // Blocks until an event arrives or `milliseconds` pass (a minimised window waits here).
  void waitForEvents(int milliseconds);

  bool closeRequested() const { return closeRequested_; }
  bool minimized() const { return minimized_; }
  bool fullscreen() const { return fullscreen_; }
  void setFullscreen(bool on);
  bool vsync() const { return vsync_; }
  // Turning vsync on can fail (some drivers, Xvfb); the limiter then keeps the rate.
  void setVsync(bool on);

  void swapBuffers();
  // Sleeps out the rest of the frame when the limiter is in charge (vsync off, a rate set); a
  // frame that ran late does not sleep.
  void limitFrameRate();
  // The display's refresh rate in Hz, 60 when it is not known.
  int displayRefreshRate() const;
  int limiterRate() const { return limiter_.rate(); }

  WindowHooks hooks;

 private:
  GameWindow() = default;
  void openController(int deviceIndex);
  void closeController(int32_t instanceId);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  WindowConfig config_;
  bool closeRequested_ = false;
  bool minimized_ = false;
  bool fullscreen_ = false;
  bool vsync_ = false;
  bool controllersStarted_ = false;
  FrameLimiter limiter_;
  struct Controller;
  std::vector<std::unique_ptr<Controller>> controllers_;
  bool stickMoves_ = false;  // the left stick currently overrides the key axes
  bool triggerHeld_ = false;
};

}  // namespace hunter
