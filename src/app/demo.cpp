/*
 * Builds one hunter and three circling deer, steps the engine and prints events with their game
 * time. The hunter's sequence reaches the deer through a delayed call by name, then stops and
 * restarts the game clock, so timers, sequences and the time scale are exercised together. The run
 * ends by frame count or by time, followed by a line of totals.
 */
#include "app/demo.h"

#include <cstdio>

#include "platform/engine.h"

namespace hunter {
namespace {

// A deer that walks a circle around the stand, grazes on a timer and bolts when alarmed.
class DemoDeer : public BehaviourOf<DemoDeer> {
 public:
  float radius = 20;
  float angularSpeed = 20;  // degrees per second
  float angle = 0;
  bool fleeing = false;

  // Registers the names by which invoke(), startSequence() and stopSequence() refer to these
  // methods.
  DemoDeer() {
    HUNTER_OPERATION(DemoDeer, Alarm);
    HUNTER_SEQUENCE(DemoDeer, Graze);
  }
  void onFirstRun() override {
    std::printf("  t=%5.2fs  %s walks out of the trees\n", engine().time().time(), name().c_str());
    startSequence("Graze");
  }
  void update() override {
    // At 20 degrees per second a circle takes 18 s; a fleeing deer goes four times as fast and
    // needs 4.5 s.
    angle += angularSpeed * (fleeing ? 4.0f : 1.0f) * engine().time().deltaTime();
    Vec3 pos = eulerToQuat({0, angle, 0}) * Vec3(0, 0, radius);
    transform().setPosition(pos);
  }
  void Alarm() {
    fleeing = true;
    // Graze loops without end, so a bolting deer would go on grazing if it were not stopped here.
    stopSequence("Graze");
    std::printf("  t=%5.2fs  %s hears a shot and bolts\n", engine().time().time(), name().c_str());
  }
  // The first graze comes 1.5 s after the start. The shot at 2.0 s raises the alarm before the
  // second one is due at 3.0 s.
  Sequence Graze() {
    for (;;) {
      co_await waitSeconds(1.5);
      std::printf("  t=%5.2fs  %s lowers its head to graze at (%.1f, %.1f)\n", engine().time().time(),
                  name().c_str(), transform().position().x, transform().position().z);
    }
  }
};

// Fires once, freezes the world for a moment of real time as a bullet camera would, and gives
// the time back.
class DemoHunter : public BehaviourOf<DemoHunter> {
 public:
  DemoHunter() { HUNTER_SEQUENCE(DemoHunter, Shot); }
  void onFirstRun() override { startSequence("Shot"); }
  Sequence Shot() {
    co_await waitSeconds(2.0);
    std::printf("  t=%5.2fs  the hunter fires; the world freezes\n", engine().time().time());
    for (auto* deer : engine().findObjectsOfType<DemoDeer>()) deer->invoke("Alarm", 0.2);
    engine().time().setTimeScale(0);
    // The wait has to count real time: the game clock stands still at scale 0, so a wait on it
    // would not end.
    co_await waitRealSeconds(1.0);
    engine().time().setTimeScale(1);
    std::printf("  t=%5.2fs  (real %.2fs) time runs again\n", engine().time().time(), engine().time().realTime());
  }
};

}  // namespace

int runDemo(Engine& engine, const AppOptions& options) {
  double seconds = options.seconds.value_or(5.0);
  std::printf("Hunter engine demo: %.1f s of game time at a fixed 1/60 s step\n", seconds);
  engine.beginBatch();
  engine.createObject("Hunter").addComponent<DemoHunter>();
  for (int i = 0; i < 3; ++i) {
    GameObject& deer = engine.createObject("deer " + std::to_string(i + 1));
    deer.setTag("Enemy");
    auto& d = deer.addComponent<DemoDeer>();
    // The deer start at 0, 120 and 240 degrees on circles of radius 15, 20 and 25.
    d.angle = 120.0f * static_cast<float>(i);
    d.radius = 15.0f + 5.0f * static_cast<float>(i);
  }
  engine.endBatch();
  // A frame count takes precedence over the seconds. The timed loop also stops 60 s of real time
  // past the limit, so it ends even if the game clock is held at 0.
  if (options.frames)
    engine.runFrames(*options.frames);
  else
    while (engine.time().time() < seconds && engine.time().realTime() < seconds + 60) engine.step();
  std::printf("done: %lld frames, game time %.2f s, real time %.2f s, %zu objects, %zu sequences running\n",
              static_cast<long long>(engine.time().frameCount()), engine.time().time(), engine.time().realTime(),
              engine.objectCount(), engine.scheduler().runningSequenceCount());
  return 0;
}

}  // namespace hunter
