/*
 * Collects announced sounds in one queue shared by all instances and shows them on a label. Sounds
 * arrive through post, while update adds the alert and last-bullet captions itself when their
 * conditions turn true, then empties the queue and hides the label once its time is up. When
 * several are waiting, the last one replaces the others in the same frame.
 */
#include "scenes/SoundCaptions.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/settings_store.h"
#include "scenes/PlayerOptions.h"
#include "state/GameManager.h"
#include "state/keys.h"

namespace hunter {

void SoundCaptions::post(std::string text, std::optional<Vec3> from) {
  Engine* e = Engine::currentOrNull();
  // A sound announced while no engine is current is dropped, as there is no store to ask.
  if (!e || !options::on(e->store(), options::kCaptions)) return;
  pending_.push_back({std::move(text), from});
}

std::string SoundCaptions::side(const Vec3& at, const Vec3& forward, const Vec3& from) {
  Vec2 f{forward.x, forward.z};
  Vec2 d{from.x - at.x, from.z - at.z};
  // A sound at the listener's spot or straight above it has no horizontal direction, and
  // normalizing a zero vector would divide by zero.
  if (glm::length(f) < 1e-4f || glm::length(d) < 1e-4f) return "ahead";
  f = glm::normalize(f);
  d = glm::normalize(d);
  const float ahead = glm::dot(f, d);
  // Facing +z with the sound at +x, f is (0, 1) and d is (1, 0), so right is 1 and ahead is 0: the
  // result is "right".
  const float right = f.y * d.x - f.x * d.y;  // x right, z forward: the cross product's y
  if (ahead > 0.87f) return "ahead";   // within 30 degrees
  if (ahead < -0.5f) return "behind";  // beyond 120 degrees
  return right > 0 ? "right" : "left";
}

void SoundCaptions::onFirstRun() {
  pending_.clear();  // what an earlier scene announced is not this scene's to show
  if (Text* t = Label.get()) t->gameObject().setActive(false);
}

void SoundCaptions::show(const Pending& p) {
  Text* t = Label.get();
  if (!t) return;
  std::string text = p.text;
  if (p.from) {
    const GameObject* view = View.get();
    const Vec3 at = view ? view->transform().position() : Vec3(0);
    const Vec3 forward = view ? view->transform().forward() : Vec3(0, 0, 1);
    const std::string where = side(at, forward, *p.from);
    text = where == "left" ? "<< " + text + "  (left)" : where == "right" ? text + " >>  (right)" : text + "  (" + where + ")";
  }
  t->text = text;
  t->gameObject().setActive(true);
  shownUntil_ = engine().time().realTime() + kShowSeconds;
}

void SoundCaptions::update() {
  const bool captions = options::on(engine().store(), options::kCaptions);
  // The alert sound and the last bullet are decided by the mission; they are read here.
  const GameManager& gm = GameManager::Instance();
  const bool alerted = engine().store().getInt(keys::Alerted) == 1;
  if (alerted && !alerted_ && captions) pending_.push_back({"Alert: the animals heard the shot", std::nullopt});
  // Recorded even with captions off, so turning them on later does not announce an old alert.
  alerted_ = alerted;
  const bool last = gm.TotalBullets > 0 && gm.BulletsCounter == gm.TotalBullets;
  if (last && !lastBullet_ && captions) pending_.push_back({"Last bullet", std::nullopt});
  lastBullet_ = last;

  if (!captions) pending_.clear();
  for (const Pending& p : pending_) show(p);  // the newest wins the label
  pending_.clear();
  if (shownUntil_ >= 0 && (engine().time().realTime() >= shownUntil_ || !captions)) {
    shownUntil_ = -1;
    if (Text* t = Label.get()) t->gameObject().setActive(false);
  }
}

}  // namespace hunter
