#pragma once
// The scheduler holds every suspended timed sequence and every delayed call, and services them
// at one point of the frame (after the every-frame calls).
//
// Delayed calls sit in one queue ordered by due time, ties in the order they were made. Timed
// sequences wait on scaled time, real time, the next frame or a condition. Entries are reached by
// index and serial, never by pointers into the tables, because resuming a sequence may start
// others and grow them.
#include <coroutine>
#include <cstdint>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ref.h"
#include "platform/sequence.h"

namespace hunter {

class Behaviour;
class Time;

class Scheduler {
 public:
  explicit Scheduler(const Time& time) : time_(time) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Delayed calls. `repeatSeconds` <= 0 means once.
  void addDelayedCall(Behaviour& owner, std::string operation, double delaySeconds, double repeatSeconds);
  void cancelDelayedCalls(const Behaviour& owner, std::string_view operation);  // empty = all
  bool hasDelayedCall(const Behaviour& owner, std::string_view operation) const;  // empty = any
  size_t pendingDelayedCalls() const;

  // Runs the sequence at once up to its first wait, then keeps it until it ends or is stopped.
  void startSequence(Behaviour& owner, std::string name, Sequence sequence);
  void stopSequences(const Behaviour& owner, std::string_view name);  // empty name = every one
  int countSequences(const Behaviour& owner, std::string_view name) const;
  size_t runningSequenceCount() const { return liveSequences_; }

  // The frame's sequence point: resumes due sequences, then runs due delayed calls.
  void service();
  // Drops everything owned by a behaviour that is being destroyed.
  void forget(const Behaviour& owner);

 private:
  struct SequenceSlot {
    std::coroutine_handle<Sequence::promise_type> handle;
    uint64_t serial = 0;  // 0 = free slot
    Behaviour* owner = nullptr;
    std::string name;
    WaitRequest wait;
    double until = 0;
    int64_t readyFrame = 0;
    bool running = false;
    bool stopRequested = false;
  };
  struct TimedEntry {
    double until;
    uint64_t serial;
    uint32_t slot;
    bool operator>(const TimedEntry& o) const { return until != o.until ? until > o.until : serial > o.serial; }
  };
  struct DelayedCall {
    double due;
    uint64_t order;
    Behaviour* owner;
    std::string operation;
    double repeat;
    bool cancelled;
  };
  using TimedQueue = std::priority_queue<TimedEntry, std::vector<TimedEntry>, std::greater<TimedEntry>>;

  void resume(uint32_t slot);
  void park(uint32_t slot);
  void destroySlot(uint32_t slot);

  const Time& time_;
  std::vector<SequenceSlot> slots_;
  std::vector<uint32_t> freeSlots_;
  TimedQueue scaledWaits_;
  TimedQueue realWaits_;
  std::vector<std::pair<uint32_t, uint64_t>> frameWaits_;
  std::vector<std::pair<uint32_t, uint64_t>> conditionWaits_;
  std::vector<std::pair<uint32_t, uint64_t>> dueScratch_;
  uint64_t nextSerial_ = 1;
  size_t liveSequences_ = 0;

  std::vector<DelayedCall> delayed_;   // kept as a heap on (due, order)
  std::vector<DelayedCall> deferred_;  // due, but made during the current pass
  uint64_t nextCallOrder_ = 1;
};

}  // namespace hunter
