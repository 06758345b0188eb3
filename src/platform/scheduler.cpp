/*
 * Runs coroutine sequences and delayed operations, both driven by service(). A sequence lives in a
 * slot, runs at once up to its first wait, and is then parked in the queue for that kind of wait
 * as a slot and serial pair. service() gathers the waits that have ended, resumes those sequences
 * in start order, and then runs the delayed calls that are due. Stopping a sequence leaves its
 * queue entry behind: the slot's serial changes, and the stale entry is dropped when it is next
 * looked at. Owners are held as plain pointers, so forget() must be called before one is
 * destroyed.
 */
#include "platform/scheduler.h"

#include <algorithm>

#include "platform/behaviour.h"
#include "platform/log.h"
#include "platform/time.h"

namespace hunter {
namespace {
// Accumulated frame times are sums of binary fractions; a wait of 2.5 s at 60 frames per second
// must end on the 150th frame, not the 151st.
constexpr double kTimeEpsilon = 1e-7;

// The standard heap functions keep the greatest element in front, so comparing by "later" puts the
// earliest call there. Equal times go by order: of two calls due at 2.0 with orders 3 and 5, the
// one with 3 comes first.
bool callLater(const auto& a, const auto& b) {
  return a.due != b.due ? a.due > b.due : a.order > b.order;
}
}  // namespace

Scheduler::~Scheduler() {
  for (auto& s : slots_)
    if (s.serial && s.handle) s.handle.destroy();
}

// ---- delayed calls

void Scheduler::addDelayedCall(Behaviour& owner, std::string operation, double delay, double repeat) {
  // A negative delay counts as zero. A repeat of zero or less makes the call run once.
  delayed_.push_back({time_.time() + std::max(0.0, delay), nextCallOrder_++, &owner, std::move(operation), repeat, false});
  std::push_heap(delayed_.begin(), delayed_.end(), [](auto& a, auto& b) { return callLater(a, b); });
}

// Calls are only marked, since taking one out of the middle would break the heap; service()
// discards them when they surface. An empty operation matches all of the owner's calls.
void Scheduler::cancelDelayedCalls(const Behaviour& owner, std::string_view operation) {
  for (auto& c : deferred_)
    if (c.owner == &owner && (operation.empty() || c.operation == operation)) c.cancelled = true;
  for (auto& c : delayed_)
    if (c.owner == &owner && (operation.empty() || c.operation == operation)) c.cancelled = true;
}

// Looks in deferred_ as well, because calls made during a service() pass can sit there until it
// ends.
bool Scheduler::hasDelayedCall(const Behaviour& owner, std::string_view operation) const {
  for (auto& c : deferred_)
    if (!c.cancelled && c.owner == &owner && (operation.empty() || c.operation == operation)) return true;
  for (auto& c : delayed_)
    if (!c.cancelled && c.owner == &owner && (operation.empty() || c.operation == operation)) return true;
  return false;
}

size_t Scheduler::pendingDelayedCalls() const {
  auto live = [](auto& c) { return !c.cancelled; };
  return static_cast<size_t>(std::count_if(delayed_.begin(), delayed_.end(), live) +
                             std::count_if(deferred_.begin(), deferred_.end(), live));
}

// ---- sequences

void Scheduler::startSequence(Behaviour& owner, std::string name, Sequence sequence) {
  if (!sequence.valid()) return;
  uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  SequenceSlot& s = slots_[slot];
  s.handle = sequence.release();
  // A fresh serial for each use of a slot tells a new sequence from the entries an earlier
  // occupant left in the queues. Zero marks a free slot.
  s.serial = nextSerial_++;
  s.owner = &owner;
  s.name = std::move(name);
  s.wait = {};
  s.running = false;
  s.stopRequested = false;
  ++liveSequences_;
  // The first part runs before startSequence returns, so the sequence may already have finished
  // and freed its slot by then.
  resume(slot);
}

void Scheduler::resume(uint32_t slot) {
  auto handle = slots_[slot].handle;
  slots_[slot].running = true;
  handle.resume();  // may start or stop other sequences: slots_ can grow here
  // Looked up only after the resume, since growth may have moved the slots. The slot itself is
  // still ours: while running is set, stopSequences only leaves a request.
  SequenceSlot& s = slots_[slot];
  s.running = false;
  if (s.handle.done() || s.stopRequested) {
    destroySlot(slot);
    return;
  }
  park(slot);
}

void Scheduler::park(uint32_t slot) {
  SequenceSlot& s = slots_[slot];
  s.wait = std::move(s.handle.promise().wait);
  // Emptied so that the next suspension cannot pick up this request again.
  s.handle.promise().wait = {};
  // Never resumed in the frame it started waiting in.
  s.readyFrame = time_.frameCount() + 1;
  switch (s.wait.kind) {
    case WaitKind::ScaledSeconds:
      s.until = time_.time() + s.wait.seconds;
      scaledWaits_.push({s.until, s.serial, slot});
      break;
    case WaitKind::RealSeconds:
      s.until = time_.realTime() + s.wait.seconds;
      realWaits_.push({s.until, s.serial, slot});
      break;
    case WaitKind::Until:
      conditionWaits_.push_back({slot, s.serial});
      break;
    case WaitKind::None:  // a bare co_await of something unknown: treat as one frame
    case WaitKind::NextFrame:
      s.wait.kind = WaitKind::NextFrame;
      frameWaits_.push_back({slot, s.serial});
      break;
  }
}

void Scheduler::destroySlot(uint32_t slot) {
  SequenceSlot& s = slots_[slot];
  // A free slot is left alone, so it cannot enter freeSlots_ twice and be handed to two sequences.
  if (!s.serial) return;
  if (s.handle) s.handle.destroy();
  s.handle = {};
  s.serial = 0;
  s.owner = nullptr;
  s.name.clear();
  s.wait = {};
  --liveSequences_;
  freeSlots_.push_back(slot);
}

void Scheduler::stopSequences(const Behaviour& owner, std::string_view name) {
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    SequenceSlot& s = slots_[i];
    if (!s.serial || s.owner != &owner || (!name.empty() && s.name != name)) continue;
    if (s.running) {
      s.stopRequested = true;  // it is on the stack right now; end it when it suspends
    } else {
      destroySlot(i);
    }
  }
}

int Scheduler::countSequences(const Behaviour& owner, std::string_view name) const {
  int n = 0;
  for (auto& s : slots_)
    if (s.serial && !s.stopRequested && s.owner == &owner && (name.empty() || s.name == name)) ++n;
  return n;
}

// Unlike a cancel, this erases the calls, so no pointer to the owner stays behind. Erasing
// disturbs the heap order, hence the rebuild.
void Scheduler::forget(const Behaviour& owner) {
  stopSequences(owner, {});
  auto owned = [&](auto& c) { return c.owner == &owner; };
  delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), owned), delayed_.end());
  deferred_.erase(std::remove_if(deferred_.begin(), deferred_.end(), owned), deferred_.end());
  std::make_heap(delayed_.begin(), delayed_.end(), [](auto& a, auto& b) { return callLater(a, b); });
}

void Scheduler::service() {
  const int64_t frame = time_.frameCount();
  dueScratch_.clear();
  // The serial shows that the slot still holds the same sequence, the kind that it still waits in
  // this queue.
  auto valid = [&](uint32_t slot, uint64_t serial, WaitKind kind) {
    return slot < slots_.size() && slots_[slot].serial == serial && slots_[slot].wait.kind == kind;
  };
  auto drainTimed = [&](TimedQueue& q, double now, WaitKind kind) {
    // Entries whose time is up but which parked in this very frame are set aside and pushed back
    // after the loop; pushed back at once, they would return to the top and the loop would never
    // end.
    std::vector<TimedEntry> notYet;
    while (!q.empty() && q.top().until <= now + kTimeEpsilon) {
      TimedEntry e = q.top();
      q.pop();
      if (!valid(e.slot, e.serial, kind)) continue;
      if (slots_[e.slot].readyFrame > frame) {
        notYet.push_back(e);
        continue;
      }
      dueScratch_.push_back({e.slot, e.serial});
    }
    for (auto& e : notYet) q.push(e);
  };
  drainTimed(scaledWaits_, time_.time(), WaitKind::ScaledSeconds);
  drainTimed(realWaits_, time_.realTime(), WaitKind::RealSeconds);

  // Compacts the list in place: keep never passes the read position, so no unread entry is
  // overwritten.
  size_t keep = 0;
  for (auto& [slot, serial] : frameWaits_) {
    if (!valid(slot, serial, WaitKind::NextFrame)) continue;
    if (slots_[slot].readyFrame <= frame)
      dueScratch_.push_back({slot, serial});
    else
      frameWaits_[keep++] = {slot, serial};
  }
  frameWaits_.resize(keep);

  keep = 0;
  for (size_t i = 0; i < conditionWaits_.size(); ++i) {
    auto [slot, serial] = conditionWaits_[i];
    if (!valid(slot, serial, WaitKind::Until)) continue;
    const SequenceSlot& s = slots_[slot];
    // The frame is tested first, so a condition is not evaluated in the frame its wait began. An
    // empty condition counts as met.
    if (s.readyFrame <= frame && (!s.wait.condition || s.wait.condition()))
      dueScratch_.push_back({slot, serial});
    else
      conditionWaits_[keep++] = {slot, serial};
  }
  conditionWaits_.resize(keep);

  // Resume in start order, so the order does not depend on which kind of wait ended.
  std::sort(dueScratch_.begin(), dueScratch_.end(), [](auto& a, auto& b) { return a.second < b.second; });
  std::vector<std::pair<uint32_t, uint64_t>> due;
  // Sequences resumed below park in queues that have already been gone through, so their new waits
  // are first checked in the next pass.
  due.swap(dueScratch_);
  for (auto [slot, serial] : due) {
    if (slot >= slots_.size() || slots_[slot].serial != serial) continue;  // stopped by an earlier one
    slots_[slot].wait = {};
    resume(slot);
  }
  due.clear();
  // Hands the emptied vector back, so its storage serves the next pass.
  dueScratch_.swap(due);

  // Delayed calls. Calls made while this runs wait for the next frame, so an operation that
  // re-schedules itself with no delay cannot spin here.
  const uint64_t passEnd = nextCallOrder_;
  const double now = time_.time();
  deferred_.clear();
  auto cmp = [](auto& a, auto& b) { return callLater(a, b); };
  while (!delayed_.empty() && delayed_.front().due <= now + kTimeEpsilon) {
    std::pop_heap(delayed_.begin(), delayed_.end(), cmp);
    DelayedCall call = std::move(delayed_.back());
    delayed_.pop_back();
    if (call.cancelled) continue;
    if (call.order >= passEnd) {
      deferred_.push_back(std::move(call));
      continue;
    }
    Behaviour* owner = call.owner;
    if (call.repeat > 0) {
      // Queued before the call runs, so the operation can cancel its own repetition.
      DelayedCall next = call;
      // Counted from the due time, not from now, so repeats do not drift: a call due at 1.0 and
      // repeating every 0.5 is next due at 1.5 even if it ran at 1.02. Its new order puts it past
      // passEnd, so after a long frame it catches up by one run per pass.
      next.due += call.repeat;
      next.order = nextCallOrder_++;
      delayed_.push_back(std::move(next));
      std::push_heap(delayed_.begin(), delayed_.end(), cmp);
    }
    // The call was moved out of the heap, so the operation may freely add or cancel calls.
    owner->callOperation(call.operation);
  }
  // Deferred calls return to the heap with their time and order unchanged, except those cancelled
  // while the pass ran.
  for (auto& c : deferred_) {
    if (c.cancelled) continue;
    delayed_.push_back(std::move(c));
    std::push_heap(delayed_.begin(), delayed_.end(), cmp);
  }
  deferred_.clear();
}

}  // namespace hunter
