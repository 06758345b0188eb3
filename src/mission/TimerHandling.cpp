/*
 * Counts a mission's time down and fails the mission through the gameHandler on the same object.
 * countDown keeps its state in the caller's variables, so LevelPreviewM2 can run its own clock
 * with it.
 */
#include "mission/TimerHandling.h"

#include <algorithm>
#include <cmath>

#include "mission/gameHandler.h"
#include "platform/engine.h"

namespace hunter {
namespace {
int leftMinutes(float t) { return std::max(0, static_cast<int>(std::floor(t / 60.0f))); }
int leftSeconds(float t) { return std::max(0, static_cast<int>(std::floor(std::fmod(t, 60.0f)))); }
}  // namespace

int TimerHandling::GetLeftMinutes() const { return leftMinutes(Totalime); }
int TimerHandling::GetLeftSeconds() const { return leftSeconds(Totalime); }

bool TimerHandling::countDown(float& total, int32_t& minutes, int32_t& seconds, const Ref<Text>& label, float dt,
                              bool& ranOut) {
  // The step that uses up the time still returns false: 0.01 left minus a 0.02 frame gives -0.01,
  // and the next call reports the end.
  if (total > 0) {
    total -= dt;
    minutes = leftMinutes(total);
    seconds = leftSeconds(total);
    if (Text* t = label.get()) t->text = formatClock(minutes, seconds);
    return false;
  }
  if (Text* t = label.get()) t->text = formatClock(0, 0);
  // Later calls keep writing 00:00 but return false.
  if (ranOut) return false;
  ranOut = true;
  return true;
}

void TimerHandling::update() {
  gameHandler* gh = getComponent<gameHandler>();
  // The countdown stands still once the mission is decided, so it cannot fail a won mission.
  if (gh && gh->isComleted) return;
  if (countDown(Totalime, Minutes, Seconds, m_text, engine().time().deltaTime(), ranOut_) && gh) gh->failByTimeOut();
}

}  // namespace hunter
