// SDL2 video: the window, its OpenGL context, the event pump and game controllers.
//  - Does: open a resizable window with an OpenGL 3.3 core context (or an unshown one for
//    offscreen pictures), route events to Input / UiSystem and the hooks, read controllers,
//    switch fullscreen and vsync, limit the frame rate, note minimising and closing.
//  - Does not: draw (render_gl.cpp), decide what keys mean to the game (Input and the
//    touch-controls kit), or run the frame loop (app/window_main.cpp).
#include "platform/window_sdl.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace hunter {
namespace {

constexpr float kStickDeadZone = 0.2f;
constexpr float kStickZoomStepsPerSecond = 4;

int64_t nowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

float axisValue(SDL_GameController* c, SDL_GameControllerAxis axis) {
  return std::clamp(static_cast<float>(SDL_GameControllerGetAxis(c, axis)) / 32767.0f, -1.0f, 1.0f);
}

// Outside the dead zone the stick's reading is rescaled to start from 0 at its edge.
Vec2 stick(float x, float y) {
  const Vec2 v{x, y};
  const float length = glm::length(v);
  if (length <= kStickDeadZone) return Vec2(0);
  return v / length * std::min(1.0f, (length - kStickDeadZone) / (1 - kStickDeadZone));
}

Key controllerKey(uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return Key::Return;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_START: return Key::Escape;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::Right;
    default: return Key::Unknown;
  }
}

// Drops the last character (a whole UTF-8 sequence) of the text.
std::string withoutLastCharacter(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && (static_cast<unsigned char>(text[end - 1]) & 0xC0) == 0x80) --end;
  return text.substr(0, end > 0 ? end - 1 : 0);
}

}  // namespace

void routeSdlEvent(Engine& engine, const SDL_Event& e, const WindowHooks& hooks) {
  Input& input = engine.service<Input>();
  UiSystem* ui = engine.findService<UiSystem>();
  switch (e.type) {
    case SDL_TEXTINPUT:
      if (ui && ui->focusedInputField()) ui->textInput(e.text.text);
      return;
    case SDL_KEYDOWN:
      if (e.key.keysym.sym == SDLK_BACKSPACE && ui)
        if (InputField* field = ui->focusedInputField(); field && field->isUsable())
          field->setText(withoutLastCharacter(field->text()));
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which != SDL_TOUCH_MOUSEID && hooks.zoom) {
        const float steps = static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
        if (steps != 0) hooks.zoom(steps);
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      const uint8_t b = e.cbutton.button;
      // Every button is also seen as itself, for the actions a player gave a controller button.
      if (const PadButton pad = padButtonFromSdl(b); pad != PadButton::Unknown) input.injectPadButton(pad, down);
      if (b == SDL_CONTROLLER_BUTTON_LEFTSHOULDER || b == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) {
        if (!down) return;
        const float steps = b == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER ? 1.0f : -1.0f;
        input.injectMouseWheel(steps);
        if (hooks.zoom) hooks.zoom(steps);
        return;
      }
      if (const Key k = controllerKey(b); k != Key::Unknown) input.injectKey(k, down);
      return;
    }
    default: break;
  }
  input.handleSdlEvent(e);
}

struct GameWindow::Controller {
  SDL_GameController* handle = nullptr;
  int32_t instanceId = -1;
  ~Controller() {
    if (handle) SDL_GameControllerClose(handle);
  }
};

bool GameWindow::displayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

std::unique_ptr<GameWindow> GameWindow::open(const WindowConfig& config, std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<GameWindow> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (!displayAvailable()) {
    if (!config.hidden)
      return fail("no display to show a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); run under xvfb-run -a");
    // SDL would try X11 and Wayland first, and the Wayland client complains on stderr before
    // SDL moves on; a hidden window goes straight to the driver that draws nowhere.
    if (!SDL_GetHint(SDL_HINT_VIDEODRIVER)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(std::string("no display for a window (") + SDL_GetError() + ")");
  std::unique_ptr<GameWindow> w(new GameWindow());
  w->config_ = config;
  // Without a display SDL falls back to drivers that draw nowhere: fine for offscreen pictures,
  // but a game window there would run unseen.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!config.hidden && (driver == "offscreen" || driver == "dummy"))
    return fail("no display to show a window on (only SDL's '" + driver +
                "' video driver is available); set DISPLAY or run under xvfb-run -a");
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The scene is drawn offscreen with its own depth and stencil; the window needs only colour.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  // A click that focuses the window is also a click in the game.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
  else if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(1, config.width), std::max(1, config.height), flags);
  if (!w->window_) {
    return fail(std::string("the window could not be opened (") + SDL_GetError() + ")");
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_)
    return fail(std::string("no OpenGL 3.3 core context (") + SDL_GetError() +
                "); under Xvfb install libgl1-mesa-dri for Mesa's software renderer");
  SDL_GL_MakeCurrent(w->window_, w->context_);
  if (!config.hidden) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
      w->controllersStarted_ = true;
      for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) w->openController(i);
    } else {
      logWarning(std::string("Window: game controllers are not available (") + SDL_GetError() + ")");
    }
    w->limiter_.setRate(config.maxFps == WindowConfig::kDisplayRate ? w->displayRefreshRate() : config.maxFps);
    w->setVsync(config.vsync);
    if (config.fullscreen) w->setFullscreen(true);
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  return w;
}

GameWindow::~GameWindow() {
  controllers_.clear();
  if (controllersStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int GameWindow::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int GameWindow::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void GameWindow::openController(int deviceIndex) {
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    logWarning(std::string("Window: a game controller could not be opened (") + SDL_GetError() + ")");
    return;
  }
  const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  for (const auto& existing : controllers_)
    if (existing->instanceId == id) {
      SDL_GameControllerClose(c);
      return;
    }
  auto entry = std::make_unique<Controller>();
  entry->handle = c;
  entry->instanceId = id;
  const char* name = SDL_GameControllerName(c);
  logInfo(std::string("Window: game controller connected: ") + (name ? name : "unnamed"));
  controllers_.push_back(std::move(entry));
}

void GameWindow::closeController(int32_t instanceId) {
  std::erase_if(controllers_, [&](const std::unique_ptr<Controller>& c) { return c->instanceId == instanceId; });
}

bool GameWindow::pumpEvents(Engine& engine) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: closeRequested_ = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID != SDL_GetWindowID(window_)) break;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: closeRequested_ = true; break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN: minimized_ = true; break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SHOWN: minimized_ = false; break;
          default: break;
        }
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) setFullscreen(!fullscreen_);
        break;
      case SDL_CONTROLLERDEVICEADDED: openController(e.cdevice.which); break;
      case SDL_CONTROLLERDEVICEREMOVED: closeController(e.cdevice.which); break;
      default: break;
    }
    routeSdlEvent(engine, e, hooks);
  }
  return !closeRequested_;
}

void GameWindow::pollControllers(Engine& engine, float dt) {
  Input& input = engine.service<Input>();
  SDL_GameController* c = controllers_.empty() ? nullptr : controllers_.front()->handle;
  Vec2 look{0}, zoom{0};
  float trigger = 0;
  if (c) {
    look = stick(axisValue(c, SDL_CONTROLLER_AXIS_LEFTX), -axisValue(c, SDL_CONTROLLER_AXIS_LEFTY));
    zoom = stick(axisValue(c, SDL_CONTROLLER_AXIS_RIGHTX), -axisValue(c, SDL_CONTROLLER_AXIS_RIGHTY));
    trigger = std::max(0.0f, axisValue(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  }
  // The stick overrides the key axes only while it is pushed, so the keyboard works otherwise.
  if (look != Vec2(0)) {
    input.setAxisOverride("Horizontal", look.x);
    input.setAxisOverride("Vertical", look.y);
    stickMoves_ = true;
  } else if (stickMoves_) {
    input.clearAxisOverride("Horizontal");
    input.clearAxisOverride("Vertical");
    stickMoves_ = false;
  }
  if (zoom != Vec2(0)) {
    // Only the wheel: as mouse movement the stick would also turn a view that a locked pointer
    // turns, so zooming would tilt the aim.
    const float steps = zoom.y * kStickZoomStepsPerSecond * dt;
    if (steps != 0) {
      input.injectMouseWheel(steps);
      if (hooks.zoom) hooks.zoom(steps);
    }
  }
  // A little hysteresis keeps a half-pulled trigger from chattering.
  const bool held = trigger > (triggerHeld_ ? 0.35f : 0.55f);
  if (held != triggerHeld_) {
    triggerHeld_ = held;
    input.injectKey(Key::LeftControl, held);
    if (hooks.fire) hooks.fire(held);
  }
}

void GameWindow::waitForEvents(int milliseconds) { SDL_WaitEventTimeout(nullptr, milliseconds); }

void GameWindow::setFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    logWarning(std::string("Window: fullscreen could not be ") + (on ? "entered" : "left") + " (" + SDL_GetError() + ")");
    return;
  }
  fullscreen_ = on;
}

void GameWindow::setVsync(bool on) {
  vsync_ = on && SDL_GL_SetSwapInterval(1) == 0;
  if (on && !vsync_)
    logInfo(std::string("Window: vsync is not available (") + SDL_GetError() + "); the frame limiter keeps " +
            (limiter_.rate() > 0 ? std::to_string(limiter_.rate()) + " frames per second" : "no limit"));
  if (!on) SDL_GL_SetSwapInterval(0);
  limiter_.reset();
}

int GameWindow::displayRefreshRate() const {
  SDL_DisplayMode mode{};
  const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return FrameLimiter::kFallbackHz;
}

void GameWindow::swapBuffers() { SDL_GL_SwapWindow(window_); }

void GameWindow::limitFrameRate() {
  if (vsync_) return;
  if (const int64_t sleep = limiter_.sleepAfterFrame(nowNanos()); sleep > 0)
    std::this_thread::sleep_for(std::chrono::nanoseconds(sleep));
}

}  // namespace hunter
