#pragma once
// The play scene on a keyboard, a mouse and a game controller. Each key presses the on-screen
// control that does the same thing, so it obeys the same rules: a key whose control is hidden or
// disabled (the fire button during a bullet camera's flight, the thermal button in its
// cool-down) does nothing. Keys are read from Input like any key press, once per frame.
//
// While the hunt runs (started, not paused, not decided, no help shown) the pointer is locked:
// the mouse turns the view (PlayerLook) and its buttons are buttons. Otherwise it is free and
// clicks the panels' buttons.
//
// The controls: mouse aims; left button, Space or the controller's right trigger (left control)
// fire; right button toggles the scope; the wheel zooms (up from the open view enters the scope;
// down to the bottom leaves it); T thermal vision; Escape goes back from any panel (help, pause,
// briefing, results) and pauses the hunt; P pauses and resumes; F1 shows and hides the help, which
// holds the running hunt (clock and animals) while it is read. The controller's Start and B
// buttons arrive as Escape.
#include <vector>

#include "platform/behaviour.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace hunter {

class PlayScreenController;
class gameHandler;

class DesktopControls : public BehaviourOf<DesktopControls> {
 public:
  // Keys (and, with the pointer locked, a mouse button; and controller buttons) that press the first usable one of their
  // buttons.
  struct Binding {
    std::vector<Key> keys;
    int mouseButton = -1;
    std::vector<Ref<Button>> buttons;
    std::vector<PadButton> padButtons;  // the controller buttons a player gave the action
  };
  std::vector<Binding> bindings;
  Ref<PlayScreenController> PlayScreen;
  Ref<gameHandler> Mission;
  Ref<Button> ScopeButton;  // the wheel enters the scope through it
  ObjectRef ControlsHelp;   // the help panel F1 shows
  // The help read during the hunt pauses it through these, and resumes it when closed.
  Ref<Button> PauseButton;
  Ref<Button> ResumeButton;

  DesktopControls();
  void update() override;
  void onDisable() override;

  // F1, and the help panel's close button.
  void ToggleControlsHelp();
  void HideControlsHelp();

  // The hunt takes the pointer: started, not paused, not decided and no help shown.
  bool huntRunning() const;

 private:
  void zoomWithTheWheel(float steps);
  bool locked_ = false;
  bool pausedForHelp_ = false;
};

}  // namespace hunter
