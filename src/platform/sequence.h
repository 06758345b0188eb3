#pragma once
// Timed sequences as C++20 coroutines. A behaviour's sequence is a member function returning
// Sequence; inside it `co_await waitSeconds(2)` and friends suspend it until the scheduler
// resumes it at the sequence point of a later frame. Sequences are started and stopped by name
// on their behaviour (Behaviour::startSequence) and all of an object's sequences end when the
// object is deactivated or destroyed.
#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

namespace hunter {

enum class WaitKind { None, ScaledSeconds, RealSeconds, NextFrame, Until };

struct WaitRequest {
  WaitKind kind = WaitKind::None;
  double seconds = 0;
  std::function<bool()> condition;
};

class Sequence {
 public:
  struct promise_type {
    WaitRequest wait;
    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    // Suspend at the end so the scheduler sees done() and frees the frame itself.
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  Handle release() { return std::exchange(handle_, {}); }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// The awaitable behind every wait: it records what the sequence waits for in its promise.
struct WaitAwaiter {
  WaitRequest request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) noexcept { h.promise().wait = std::move(request); }
  void await_resume() const noexcept {}
};

// Wait `seconds` of scaled game time (stands still while the time scale is 0).
inline WaitAwaiter waitSeconds(double seconds) { return {{WaitKind::ScaledSeconds, seconds, {}}}; }
// Wait `seconds` of real time, whatever the time scale.
inline WaitAwaiter waitRealSeconds(double seconds) { return {{WaitKind::RealSeconds, seconds, {}}}; }
// Resume at the sequence point of the next frame.
inline WaitAwaiter nextFrame() { return {{WaitKind::NextFrame, 0, {}}}; }
// Resume at the first sequence point (from the next frame on) where the condition holds.
inline WaitAwaiter waitUntil(std::function<bool()> condition) { return {{WaitKind::Until, 0, std::move(condition)}}; }
inline WaitAwaiter waitWhile(std::function<bool()> condition) {
  return waitUntil([c = std::move(condition)] { return !c(); });
}

// Something that finishes later (an asynchronous scene load, a download).
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  virtual bool isDone() const = 0;
  virtual float progress() const = 0;
};

// Wait for an asynchronous operation. The operation must outlive the wait (callers hold it in a
// shared_ptr, as the scene loader hands them out).
template <class Op>
WaitAwaiter waitFor(std::shared_ptr<Op> op) {
  return waitUntil([op] { return !op || op->isDone(); });
}

}  // namespace hunter
