#pragma once
// Captions for the sounds that tell the player something: an animal's roar, the detection sound
// of the aim, the alert after the first shot, and the last bullet. While the player's captions
// option is on, each shows as a short text just below the crosshair for a few seconds, with the
// side the sound came from; with the option off nothing is shown or kept.
//
// Sounds are announced through post() by whoever plays them; the alert and the last bullet are
// read from the game state, where they are decided.
#include <optional>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace hunter {

class SoundCaptions : public BehaviourOf<SoundCaptions> {
 public:
  static constexpr double kShowSeconds = 2.5;  // real time: a caption outlasts a frozen bullet camera

  Ref<Text> Label;
  ObjectRef View;  // the listener: the direction of a sound is taken against its facing

  // Announces a sound; `from` is where it came from (none: all around, or from the player).
  static void post(std::string text, std::optional<Vec3> from = std::nullopt);
  // "left", "right", "ahead" or "behind" of a listener at `at` facing `forward`.
  static std::string side(const Vec3& at, const Vec3& forward, const Vec3& from);

  void onFirstRun() override;
  void update() override;

 private:
  struct Pending {
    std::string text;
    std::optional<Vec3> from;
  };
  static inline std::vector<Pending> pending_;
  void show(const Pending& p);
  double shownUntil_ = -1;
  bool alerted_ = false;
  bool lastBullet_ = false;
};

}  // namespace hunter
