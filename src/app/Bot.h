#pragma once
// A headless player. It reads the scene as a person reads the screen — where the animals are and
// whether the crosshair is on one — and acts only through the inputs a player has: it drags to
// turn the view (eased by the look control, within its limits), presses the on-screen buttons
// through the UI's own hit testing, and fires with the fire button. It never writes counters or
// moves the rifle itself.
#include <cstdint>
#include <string>

#include "platform/engine.h"
#include "platform/input.h"

namespace hunter {

class Bot {
 public:
  explicit Bot(Engine& engine);
  ~Bot();
  Bot(const Bot&) = delete;
  Bot& operator=(const Bot&) = delete;

  int shotsFired() const { return shots_; }
  // Every input the bot gives is also written here as a script line, so a bot's game can be
  // replayed by the script runner.
  void recordTo(std::string* script) { record_ = script; }

 private:
  void frame(int64_t frameNumber, Input& input);
  void press(Input& input, const GameObject& widget);
  bool pressPlayIfShown(Input& input);
  void hunt(Input& input);
  void releaseDrag(Input& input);
  void touch(Input& input, int finger, TouchPhase phase, Vec2 at);

  Engine& engine_;
  int feeder_ = 0;
  bool dragging_ = false;
  Vec2 dragAt_{0};
  int clickFinger_ = 0;   // a finger lifted on the next frame, 0 when none
  Vec2 clickAt_{0};
  double lastShot_ = -10;
  ObjectRef target_;
  int shots_ = 0;
  int64_t frame_ = 0;
  std::string* record_ = nullptr;
};

}  // namespace hunter
