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
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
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

  // The per-frame passes a behaviour takes part in. The engine walks only the behaviours that
  // override a pass's callback, so the many that never update cost nothing in that pass.
  enum FramePass : uint8_t { kUpdatePass, kLateUpdatePass, kFixedUpdatePass, kGuiPass, kFramePassCount };
  static constexpr uint8_t kAllFramePasses = (1u << kFramePassCount) - 1;
  // A bit per FramePass; read once, when the behaviour is attached. Every pass unless the
  // class says otherwise (BehaviourOf works it out from the overrides).
  virtual uint8_t framePasses() const { return kAllFramePasses; }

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
  // Where the behaviour sits in each of the engine's pass lists (UINT32_MAX: not listed).
  std::array<uint32_t, kFramePassCount> passIndex_ = {UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX};
  bool firstRunQueued_ = false;
  bool enableCalled_ = false;
  std::vector<std::pair<std::string, OperationFn>> operations_;
  std::vector<std::pair<std::string, SequenceFn>> sequences_;
};

// Register operations and sequences in the constructor with these, e.g.
//   HUNTER_OPERATION(gameHandler, ShowLevelComplete);
#define HUNTER_OPERATION(Class, Method) registerOperation<Class, &Class::Method>(#Method)
#define HUNTER_SEQUENCE(Class, Method) registerSequence<Class, &Class::Method>(#Method)

// The base of a game behaviour: cloning, its type name, and the frame passes it takes part in,
// found from which of update, lateUpdate, fixedUpdate and onGui the class overrides.
template <class Derived>
class BehaviourOf : public Clonable<Derived, Behaviour> {
 public:
  using Clonable<Derived, Behaviour>::Clonable;

  uint8_t framePasses() const override {
    // A class derived in turn from Derived may override what Derived does not: it gets every pass.
    if (typeid(*this) != typeid(Derived)) return Behaviour::kAllFramePasses;
    return bit<decltype(&Derived::update)>(Behaviour::kUpdatePass) |
           bit<decltype(&Derived::lateUpdate)>(Behaviour::kLateUpdatePass) |
           bit<decltype(&Derived::fixedUpdate)>(Behaviour::kFixedUpdatePass) |
           bit<decltype(&Derived::onGui)>(Behaviour::kGuiPass);
  }

 private:
  // A callback still Behaviour's own (empty) one has the member-pointer type of Behaviour.
  template <class Callback>
  static constexpr uint8_t bit(Behaviour::FramePass pass) {
    return std::is_same_v<Callback, void (Behaviour::*)()> ? 0 : static_cast<uint8_t>(1u << pass);
  }
};

}  // namespace hunter
