/*
 * Forwards a behaviour's delayed calls and timed sequences to the engine's scheduler, after
 * checking what can be checked at the call. Names are looked up in the tables that
 * registerOperation and registerSequence fill, by a linear scan where the first match wins. A
 * start that is refused is logged and dropped rather than thrown. The scheduler gets the behaviour
 * with each request, and an empty name there means no name filter.
 */
#include "platform/behaviour.h"

#include <exception>

#include "platform/engine.h"
#include "platform/log.h"

namespace hunter {

// Runs while the coroutine's exception is still being handled, so the bare throw raises that same
// exception again to learn its type. Returning normally ends the sequence without passing the
// error on to whoever resumed it.
void Sequence::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    logError(std::string("a timed sequence stopped on an error: ") + e.what());
  } catch (...) {
    logError("a timed sequence stopped on an unknown error");
  }
}

void Behaviour::onEnabledChanged() { engine().behaviourActivityChanged(*this); }

bool Behaviour::hasOperation(std::string_view name) const {
  for (auto& [n, fn] : operations_)
    if (n == name) return true;
  return false;
}

bool Behaviour::callOperation(std::string_view name) {
  for (auto& [n, fn] : operations_)
    if (n == name) {
      fn(*this);
      // Returning at once means the loop does not touch operations_ again, so the operation may
      // safely register others.
      return true;
    }
  logError("callOperation: " + std::string(typeName()) + " on '" + this->name() + "' has no operation '" +
           std::string(name) + "' (register it with HUNTER_OPERATION)");
  return false;
}

void Behaviour::invoke(std::string_view operation, double delaySeconds) {
  // Checked when the call is requested, so a misspelt name is reported here and not after the
  // delay.
  if (!hasOperation(operation)) {
    logError("invoke: " + std::string(typeName()) + " has no operation '" + std::string(operation) +
             "' (register it with HUNTER_OPERATION)");
    return;
  }
  // A repeat interval of 0 marks a call that runs once, which is why invokeRepeating refuses 0.
  engine().scheduler().addDelayedCall(*this, std::string(operation), delaySeconds, 0);
}

void Behaviour::invokeRepeating(std::string_view operation, double delaySeconds, double repeatSeconds) {
  if (!hasOperation(operation)) {
    logError("invokeRepeating: " + std::string(typeName()) + " has no operation '" + std::string(operation) + "'");
    return;
  }
  if (repeatSeconds <= 0) {
    logError("invokeRepeating('" + std::string(operation) + "'): the repeat interval must be above 0");
    return;
  }
  engine().scheduler().addDelayedCall(*this, std::string(operation), delaySeconds, repeatSeconds);
}

void Behaviour::cancelInvoke(std::string_view operation) {
  // An empty name would cancel every delayed call of this behaviour, so it is ignored here.
  if (!operation.empty()) engine().scheduler().cancelDelayedCalls(*this, operation);
}
void Behaviour::cancelInvoke() { engine().scheduler().cancelDelayedCalls(*this, {}); }
bool Behaviour::isInvoking(std::string_view operation) const {
  return !operation.empty() && engine().scheduler().hasDelayedCall(*this, operation);
}
bool Behaviour::isInvoking() const { return engine().scheduler().hasDelayedCall(*this, {}); }

void Behaviour::startSequence(std::string_view name) {
  for (auto& [n, fn] : sequences_)
    if (n == name) {
      // Tested before fn(*this), so no coroutine is created for an inactive object. Only the
      // object's state counts: a disabled behaviour on an active object can still start one.
      if (!gameObject().activeInHierarchy()) {
        logWarning("startSequence('" + std::string(name) + "'): '" + this->name() +
                   "' is inactive, so the sequence was not started");
        return;
      }
      engine().scheduler().startSequence(*this, std::string(name), fn(*this));
      return;
    }
  logError("startSequence: " + std::string(typeName()) + " has no sequence '" + std::string(name) +
           "' (register it with HUNTER_SEQUENCE)");
}

void Behaviour::startSequence(Sequence sequence) {
  if (!gameObject().activeInHierarchy()) {
    logWarning("startSequence: '" + name() + "' is inactive, so the sequence was not started");
    return;
  }
  engine().scheduler().startSequence(*this, {}, std::move(sequence));
}

void Behaviour::startSequence(std::string_view name, Sequence sequence) {
  if (!gameObject().activeInHierarchy()) {
    logWarning("startSequence('" + std::string(name) + "'): '" + this->name() +
               "' is inactive, so the sequence was not started");
    return;
  }
  engine().scheduler().startSequence(*this, std::string(name), std::move(sequence));
}

void Behaviour::stopSequence(std::string_view name) {
  // Guarded like cancelInvoke: an empty name would stop all sequences.
  if (!name.empty()) engine().scheduler().stopSequences(*this, name);
}
void Behaviour::stopAllSequences() { engine().scheduler().stopSequences(*this, {}); }
int Behaviour::runningSequences(std::string_view name) const { return engine().scheduler().countSequences(*this, name); }

}  // namespace hunter
