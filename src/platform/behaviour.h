#pragma once
// Behaviours: components with the engine's lifecycle calls, named operations (for delayed
// calls) and named timed sequences.
//
// Lifecycle, exactly:
//  - onCreate: once, when the object is first active in the hierarchy (at once for an object
//    created active, at its first activation for one created inactive), even if the behaviour
//    itself is disabled.
//  - onEnable / onDisable: at every change of "object active in hierarchy and behaviour enabled".
//  - onFirstRun: once, at the first-run point of the frame after the behaviour became active and
//    enabled, before its first update; never while it is disabled.
//  - update, lateUpdate, fixedUpdate (50 Hz on scaled time), onTriggerEnter / onTriggerExit,
//    onCollisionEnter, onGui: only after onFirstRun, while active and enabled; except that
//    trigger and collision calls reach every behaviour of an active object, a disabled one
//    included (switching a behaviour off does not silence its trigger handlers).
//  - onDestroy: when the object (or the behaviour) is destroyed at the end of the frame.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/object.h"
#include "platform/sequence.h"

namespace hunter {

class Collider;
struct Collision;

class Behaviour : public Component {
 public:
  Behaviour() = default;
  // A copy starts its own life: lifecycle flags are fresh, the operation tables are kept
  // (they hold member pointers, not captured objects, so they are valid for the copy).
  Behaviour(const Behaviour& other) : Component(other), operations_(other.operations_), sequences_(other.sequences_) {}

  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onFirstRun() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void fixedUpdate() {}
  virtual void onTriggerEnter(Collider& other) {}
  virtual void onTriggerExit(Collider& other) {}
  virtual void onCollisionEnter(const Collision& collision) {}
  virtual void onGui() {}
  virtual void onDestroy() {}

  bool created() const { return created_; }
  bool started() const { return started_; }

  // Delayed and repeating calls of a registered operation by name, on scaled time.
  void invoke(std::string_view operation, double delaySeconds);
  void invokeRepeating(std::string_view operation, double delaySeconds, double repeatSeconds);
  void cancelInvoke(std::string_view operation);
  void cancelInvoke();
  bool isInvoking(std::string_view operation) const;
  bool isInvoking() const;
  // Calls a registered operation now; false (with an error logged) when no such operation.
  bool callOperation(std::string_view operation);

  // Starts a registered sequence by name; it runs at once up to its first wait. A second start
  // of the same name runs beside the first.
  void startSequence(std::string_view name);
  // Starts an unnamed sequence (stopped only by stopAllSequences or deactivation).
  void startSequence(Sequence sequence);
  // Starts a sequence made by the caller (one that takes arguments) under a name, so that
  // stopSequence(name) reaches it.
  void startSequence(std::string_view name, Sequence sequence);
  void stopSequence(std::string_view name);
  void stopAllSequences();
  int runningSequences(std::string_view name) const;

  using OperationFn = void (*)(Behaviour&);
  using SequenceFn = Sequence (*)(Behaviour&);
  bool hasOperation(std::string_view name) const;

 protected:
  // Registers `method` as the operation `name` (e.g. "ShowLevelComplete"), so delayed calls and
  // scene-data buttons can reach it by name.
  template <class T, void (T::*Method)()>
  void registerOperation(std::string name) {
    operations_.emplace_back(std::move(name), [](Behaviour& b) { (static_cast<T&>(b).*Method)(); });
  }
  template <class T, Sequence (T::*Method)()>
  void registerSequence(std::string name) {
    sequences_.emplace_back(std::move(name), [](Behaviour& b) { return (static_cast<T&>(b).*Method)(); });
  }

 private:
  friend class Engine;
  void onEnabledChanged() override;
  bool created_ = false;
  bool started_ = false;
  uint32_t listIndex_ = UINT32_MAX;
  bool firstRunQueued_ = false;
  bool enableCalled_ = false;
  std::vector<std::pair<std::string, OperationFn>> operations_;
  std::vector<std::pair<std::string, SequenceFn>> sequences_;
};

// Register operations and sequences in the constructor with these, e.g.
//   HUNTER_OPERATION(gameHandler, ShowLevelComplete);
#define HUNTER_OPERATION(Class, Method) registerOperation<Class, &Class::Method>(#Method)
#define HUNTER_SEQUENCE(Class, Method) registerSequence<Class, &Class::Method>(#Method)

template <class Derived>
using BehaviourOf = Clonable<Derived, Behaviour>;

}  // namespace hunter
