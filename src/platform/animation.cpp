/*
 * Moves animation forward in two forms: weighted clips that are played and cross-faded by name,
 * and a state machine that changes state on triggers and bools. AnimationSystem ties both to the
 * frame: default clips start at frame start, and after the update calls the clips advance and the
 * animators are evaluated, so a parameter set during an update can take effect in the same frame.
 * Components on template objects stay out of the system's lists, and the others take themselves
 * out when detached, since the lists hold raw pointers.
 */
#include "platform/animation.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/maths.h"

namespace hunter {

// ---- LegacyAnimation

LegacyAnimation::LegacyAnimation(const LegacyAnimation& other)
    : Clonable(other),
      defaultClip(other.defaultClip),
      playAutomatically(other.playAutomatically),
      wrapMode(other.wrapMode) {
  // Copies the clips and their settings but leaves time, weight and fades at their defaults, so a
  // clone does not continue the source's playback.
  for (const AnimationState& s : other.states_) {
    AnimationState fresh;
    fresh.name = s.name;
    fresh.length = s.length;
    fresh.wrapMode = s.wrapMode;
    fresh.speed = s.speed;
    states_.push_back(std::move(fresh));
  }
}

// A name that exists already is updated in place and stopped, keeping its speed, so names stay
// unique and a lookup has one possible match. A length of 0 is accepted; normalizedTime and
// poseTime answer 0 for it instead of dividing.
void LegacyAnimation::addClip(AnimationClipInfo clip) {
  if (!std::isfinite(clip.length) || clip.length < 0) {
    logError("LegacyAnimation::addClip('" + clip.name + "'): the length must be a finite number of seconds >= 0");
    return;
  }
  if (AnimationState* existing = state(clip.name)) {
    stopState(*existing);
    existing->length = clip.length;
    existing->wrapMode = clip.wrap;
    return;
  }
  AnimationState s;
  s.name = std::move(clip.name);
  s.length = clip.length;
  s.wrapMode = clip.wrap;
  states_.push_back(std::move(s));
}

AnimationState* LegacyAnimation::state(std::string_view name) {
  for (AnimationState& s : states_)
    if (s.name == name) return &s;
  return nullptr;
}

const AnimationState* LegacyAnimation::state(std::string_view name) const {
  for (const AnimationState& s : states_)
    if (s.name == name) return &s;
  return nullptr;
}

void LegacyAnimation::reportMissing(std::string_view name, const char* what) {
  // Behaviours often ask every frame; one line per missing name is enough to find the scene bug.
  if (reportedMissing_.count(name)) return;
  reportedMissing_.emplace(name);
  std::string clips;
  for (const AnimationState& s : states_) clips += (clips.empty() ? "" : ", ") + s.name;
  logError(std::string("LegacyAnimation::") + what + " on '" + gameObject().name() + "': no clip named '" + std::string(name) +
           "' (clips: " + (clips.empty() ? "none" : clips) + ")");
}

void LegacyAnimation::stopState(AnimationState& s) {
  s.enabled = false;
  s.time = 0;
  s.weight = 0;
  s.targetWeight_ = 0;
  s.fadeRate_ = 0;
}

// Gives the clip full weight at once and stops the others. The target's time is left alone: a clip
// that is already running carries on, so calling this every frame does not restart it, while a
// stopped clip was rewound by stopState.
bool LegacyAnimation::play(std::string_view name) {
  AnimationState* target = state(name);
  if (!target) {
    reportMissing(name, "play");
    return false;
  }
  for (AnimationState& s : states_)
    if (&s != target) stopState(s);
  target->enabled = true;
  target->weight = 1;
  target->targetWeight_ = 1;
  target->fadeRate_ = 0;
  lastStarted_ = target->name;
  return true;
}

bool LegacyAnimation::crossFade(std::string_view name, float fadeLength) {
  AnimationState* target = state(name);
  if (!target) {
    reportMissing(name, "crossFade");
    return false;
  }
  // Written as a negated comparison so that NaN, like zero and negative lengths, switches at once
  // instead of reaching the division.
  if (!(fadeLength > 0)) return play(name);
  // Weight change per second. A fade of 0.5 s gives 2, so a frame of 0.1 s moves a weight by 0.2,
  // and a clip that is only at 0.4 is gone after 0.2 s.
  const float rate = 1.0f / fadeLength;
  // A target still running, perhaps fading out from an earlier call, keeps its time and weight and
  // turns back from there, which avoids a jump.
  if (!target->enabled) {
    target->enabled = true;
    target->time = 0;
    target->weight = 0;
  }
  target->targetWeight_ = 1;
  target->fadeRate_ = target->weight < 1 ? rate : 0;
  for (AnimationState& s : states_) {
    if (&s == target || !s.enabled) continue;
    s.targetWeight_ = 0;
    s.fadeRate_ = rate;
  }
  lastStarted_ = target->name;
  return true;
}

void LegacyAnimation::stop() {
  for (AnimationState& s : states_) stopState(s);
}

void LegacyAnimation::stop(std::string_view name) {
  if (AnimationState* s = state(name)) stopState(*s);
}

bool LegacyAnimation::isPlaying(std::string_view name) const {
  const AnimationState* s = state(name);
  return s && s->enabled;
}

bool LegacyAnimation::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const AnimationState& s) { return s.enabled; });
}

// The clip started last wins even while its weight is still below that of the clip it replaces.
// Once it has ended, the heaviest running clip is named, the earlier added on a tie, or an empty
// string when nothing runs.
std::string LegacyAnimation::currentClip() const {
  if (isPlaying(lastStarted_)) return lastStarted_;
  const AnimationState* best = nullptr;
  for (const AnimationState& s : states_)
    if (s.enabled && (!best || s.weight > best->weight)) best = &s;
  return best ? best->name : std::string();
}

// Not wrapped: a looping clip of 2 s that has run for 5 s gives 2.5, so whole numbers count
// finished rounds.
float LegacyAnimation::normalizedTime(std::string_view name) const {
  const AnimationState* s = state(name);
  if (!s || s->length <= 0) return 0;
  return static_cast<float>(s->time / s->length);
}

float LegacyAnimation::poseTime(std::string_view name) const {
  const AnimationState* s = state(name);
  if (!s || s->length <= 0) return 0;
  const double len = s->length;
  // Folds the running time into the clip. For a length of 2 s and a time of 2.5 s, Loop gives 0.5,
  // PingPong gives 1.5 on its way back, and the other modes hold the end at 2.
  switch (effectiveWrapMode(*s)) {
    case WrapMode::Loop: {
      double t = std::fmod(s->time, len);
      // fmod keeps the sign of the time, which is negative when a clip runs backwards: -0.5 in a
      // clip of 2 s becomes 1.5.
      return static_cast<float>(t < 0 ? t + len : t);
    }
    case WrapMode::PingPong: {
      double t = std::fmod(std::abs(s->time), 2 * len);
      return static_cast<float>(t <= len ? t : 2 * len - t);
    }
    default:
      return static_cast<float>(std::clamp(s->time, 0.0, len));
  }
}

float LegacyAnimation::weight(std::string_view name) const {
  const AnimationState* s = state(name);
  return s ? s->weight : 0.0f;
}

std::vector<std::pair<std::string, float>> LegacyAnimation::weights() const {
  std::vector<std::pair<std::string, float>> out;
  for (const AnimationState& s : states_)
    if (s.enabled) out.emplace_back(s.name, s.weight);
  return out;
}

// The clip's own mode comes first, then the component's; when both are Default the clip plays
// once.
WrapMode LegacyAnimation::effectiveWrapMode(const AnimationState& s) const {
  if (s.wrapMode != WrapMode::Default) return s.wrapMode;
  return wrapMode != WrapMode::Default ? wrapMode : WrapMode::Once;
}

void LegacyAnimation::advance(float dt) {
  if (dt <= 0) return;
  for (AnimationState& s : states_) {
    if (!s.enabled) continue;
    s.time += static_cast<double>(dt) * s.speed;
    if (s.fadeRate_ > 0) {
      s.weight = moveTowards(s.weight, s.targetWeight_, s.fadeRate_ * dt);
      // The exact comparison relies on moveTowards returning the target itself when it is within
      // one step. A clip faded to zero is stopped here, which also rewinds it for its next start.
      if (s.weight == s.targetWeight_) {
        s.fadeRate_ = 0;
        if (s.targetWeight_ <= 0) {
          stopState(s);
          continue;
        }
      }
    }
    if (effectiveWrapMode(s) == WrapMode::Once) {
      // Clips running backwards end at 0, so one started from time 0 with a negative speed ends on
      // its first advance. In the other wrap modes a clip stays enabled past its length until it
      // is stopped or faded out.
      const bool ended = s.speed >= 0 ? s.time >= s.length : s.time <= 0;
      if (ended) stopState(s);
    }
  }
}

// The latch is set the first time the component is active, even if there is no clip to start, so
// disabling and enabling it later does not start the default clip again.
void LegacyAnimation::autoPlayIfDue() {
  if (autoPlayed_ || !isActiveAndEnabled()) return;
  autoPlayed_ = true;
  if (playAutomatically && !defaultClip.empty()) play(defaultClip);
}

void LegacyAnimation::onAttached() {
  if (gameObject().isTemplate()) return;
  engine().service<AnimationSystem>().animations_.push_back(this);
  registered_ = true;
}

void LegacyAnimation::onEnabledChanged() {
  if (registered_) autoPlayIfDue();
}

void LegacyAnimation::onActiveInHierarchyChanged() {
  if (registered_) autoPlayIfDue();
}

void LegacyAnimation::onDetached() {
  if (!registered_) return;
  if (auto* system = engine().findService<AnimationSystem>()) std::erase(system->animations_, this);
  registered_ = false;
}

// ---- Animator

Animator::Animator(const Animator& other) : Clonable(other), speed(other.speed), graph_(other.graph_) {
  // The graph is shared with the source, while parameters and pending triggers are not copied; the
  // copy begins in the first state whatever state the source is in.
  if (!graph().states.empty()) current_ = graph().states.front().name;
}

const Animator::Graph& Animator::graph() const {
  static const Graph empty;
  return graph_ ? *graph_ : empty;
}

// Changes to the graph have to go through here. An animator without a graph gets a new empty one,
// and a reference taken from graph() earlier may refer to the old graph afterwards.
Animator::Graph& Animator::editGraph() {
  // Copied when shared, so the change reaches no other animator.
  if (!graph_ || graph_.use_count() > 1) graph_ = std::make_shared<Graph>(graph());
  return *graph_;
}

void Animator::addState(std::string name, std::string clip) {
  if (name.empty() || name == kAnyState) {
    logError("Animator::addState: '" + name + "' cannot be a state name");
    return;
  }
  if (hasState(name)) {
    logError("Animator::addState: a state named '" + name + "' already exists");
    return;
  }
  Graph& g = editGraph();
  g.states.push_back({std::move(name), std::move(clip)});
  if (current_.empty()) current_ = g.states.front().name;
}

bool Animator::hasState(std::string_view name) const {
  const std::vector<StateDef>& states = graph().states;
  return std::any_of(states.begin(), states.end(), [&](const StateDef& s) { return s.name == name; });
}

bool Animator::addTransitionChecked(Transition t) {
  if (t.from != kAnyState && !hasState(t.from)) {
    logError("Animator::addTransition: no state '" + t.from + "' to leave (add states before their transitions)");
    return false;
  }
  if (!hasState(t.to)) {
    logError("Animator::addTransition: no state '" + t.to + "' to enter (add states before their transitions)");
    return false;
  }
  if (t.parameter.empty()) {
    logError("Animator::addTransition: '" + t.from + "' -> '" + t.to + "' needs a parameter name");
    return false;
  }
  Graph& g = editGraph();
  // evaluate skips its search when no trigger is set and this flag is off, so without it a bool
  // transition would wait for some unrelated trigger.
  if (!t.isTrigger) g.hasBoolTransitions = true;
  g.transitions.push_back(std::move(t));
  return true;
}

void Animator::addTransition(std::string from, std::string to, std::string trigger, bool canTransitionToSelf) {
  // The second true fills boolValue, which conditionHolds does not read for a trigger.
  addTransitionChecked({std::move(from), std::move(to), std::move(trigger), true, true, canTransitionToSelf});
}

void Animator::addBoolTransition(std::string from, std::string to, std::string boolName, bool value,
                                 bool canTransitionToSelf) {
  addTransitionChecked({std::move(from), std::move(to), std::move(boolName), false, value, canTransitionToSelf});
}

// A trigger stays set until a transition takes it or resetTrigger removes it, so one that fits no
// transition now can still fire many frames later. Setting it twice counts once.
void Animator::setTrigger(std::string_view name) { triggers_.emplace(name); }

void Animator::resetTrigger(std::string_view name) {
  if (auto it = triggers_.find(name); it != triggers_.end()) triggers_.erase(it);
}

bool Animator::getTrigger(std::string_view name) const { return triggers_.count(name) > 0; }

void Animator::setBool(std::string_view name, bool value) { bools_.insert_or_assign(std::string(name), value); }

bool Animator::getBool(std::string_view name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void Animator::setFloat(std::string_view name, float value) { floats_.insert_or_assign(std::string(name), value); }

float Animator::getFloat(std::string_view name) const {
  auto it = floats_.find(name);
  return it != floats_.end() ? it->second : 0.0f;
}

void Animator::setInteger(std::string_view name, int value) { integers_.insert_or_assign(std::string(name), value); }

int Animator::getInteger(std::string_view name) const {
  auto it = integers_.find(name);
  return it != integers_.end() ? it->second : 0;
}

// Jumps without a transition: pending triggers stay set and transitionCount_ does not change.
// Naming the current state restarts its time.
void Animator::play(std::string_view state) {
  if (!hasState(state)) {
    logError("Animator::play on '" + gameObject().name() + "': no state named '" + std::string(state) + "'");
    return;
  }
  current_ = std::string(state);
  stateTime_ = 0;
}

std::string Animator::currentClip() const {
  for (const StateDef& s : graph().states)
    if (s.name == current_) return s.clip;
  return {};
}

// A bool that was never set reads as false, so a transition waiting for false holds from the
// start.
bool Animator::conditionHolds(const Transition& t) const {
  return t.isTrigger ? getTrigger(t.parameter) : getBool(t.parameter) == t.boolValue;
}

void Animator::evaluate(float dt) {
  // Cleared before the early returns: an animator disabled since the last evaluation is still
  // listed for one more, which empties this list.
  firedThisFrame_.clear();
  const Graph& g = graph();
  if (!isActiveAndEnabled() || g.states.empty()) return;
  stateTime_ += dt * speed;
  // Without a set trigger only a bool transition can be taken.
  if (triggers_.empty() && !g.hasBoolTransitions) return;
  // Transitions from "Any" are looked at first, then those of the current state, each group in
  // the order added; at most one is taken per frame.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Transition& t : g.transitions) {
      const bool fromAny = t.from == kAnyState;
      if (fromAny != (pass == 0)) continue;
      if (!fromAny && t.from != current_) continue;
      if (t.to == current_ && !t.canTransitionToSelf) continue;
      if (!conditionHolds(t)) continue;
      if (t.isTrigger) {
        // Uses up the trigger of the transition taken and no other. With two triggers set in one
        // frame, the second can be taken on the next frame if the new state has a transition for
        // it.
        resetTrigger(t.parameter);
        firedThisFrame_.push_back(t.parameter);
      }
      current_ = t.to;
      stateTime_ = 0;
      ++transitionCount_;
      return;
    }
  }
}

void Animator::onAttached() {
  if (gameObject().isTemplate()) return;
  registered_ = true;
  wake();
}

void Animator::onEnabledChanged() { wake(); }

void Animator::onActiveInHierarchyChanged() { wake(); }

// Lists the animator once, when it is registered and active; a second entry would evaluate it
// twice a frame. Nothing is unlisted here when it becomes inactive, as afterUpdate does that.
void Animator::wake() {
  if (!registered_ || listed_ || !isActiveAndEnabled()) return;
  engine().service<AnimationSystem>().animators_.push_back(this);
  listed_ = true;
}

void Animator::onDetached() {
  if (!registered_) return;
  if (listed_)
    if (auto* system = engine().findService<AnimationSystem>()) std::erase(system->animators_, this);
  listed_ = false;
  registered_ = false;
}

// ---- AnimationSystem

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) {
  frameStartHook_ = engine.addHook(FrameHook::FrameStart, [this] { frameStart(); }, hookRank::kAnimation);
  afterUpdateHook_ = engine.addHook(FrameHook::AfterUpdate, [this] { afterUpdate(); }, hookRank::kAnimation);
}

AnimationSystem::~AnimationSystem() {
  engine_.removeHook(frameStartHook_);
  engine_.removeHook(afterUpdateHook_);
}

void AnimationSystem::frameStart() {
  // Reaches components that were already active when attached, for which no change call need
  // follow.
  for (LegacyAnimation* a : animations_) a->autoPlayIfDue();
}

void AnimationSystem::afterUpdate() {
  const float dt = engine_.time().deltaTime();
  for (LegacyAnimation* a : animations_)
    if (a->isActiveAndEnabled()) a->advance(dt);
  // An evaluation calls nothing outside its animator, so the list cannot change during the walk.
  size_t keep = 0;
  for (Animator* a : animators_) {
    a->evaluate(dt);
    // Closes the gaps while walking: of A, B and C with B inactive, A stays at 0, C moves to 1 and
    // the list shrinks to 2. keep never passes the read position, so no unread entry is
    // overwritten. Clearing listed_ lets wake add the animator again.
    if (a->isActiveAndEnabled())
      animators_[keep++] = a;
    else
      a->listed_ = false;
  }
  animators_.resize(keep);
}

}  // namespace hunter
