#pragma once
// Animation state that the renderer poses and tests read. Two components:
//  - LegacyAnimation: named clips played, cross-faded and stopped by name, each with a wrap mode
//    (the clip player the game's older behaviours drive).
//  - Animator: a small state machine moved by named triggers and bools.
// Neither holds curves or poses: they keep clip names, times and weights, and the renderer decides
// what a clip looks like on a model. Both advance on scaled time after the update calls, so a
// time scale of 0 freezes them, and a trigger set in update is consumed in the same frame.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/object.h"

namespace hunter {

// Default defers to the component's wrap mode, and a Default there means Once.
enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };

struct AnimationClipInfo {
  std::string name;
  float length = 1;  // seconds
  WrapMode wrap = WrapMode::Default;
};

// The playing state of one clip.
struct AnimationState {
  std::string name;
  float length = 1;
  WrapMode wrapMode = WrapMode::Default;
  // Seconds since the clip started, times speed. Grows past the length for Loop, PingPong and
  // ClampForever; poseTime() folds it back into the clip.
  double time = 0;
  float speed = 1;
  float weight = 0;
  bool enabled = false;  // playing

 private:
  friend class LegacyAnimation;
  float targetWeight_ = 0;
  float fadeRate_ = 0;  // weight per second while fading; 0 when not fading
};

class LegacyAnimation : public Clonable<LegacyAnimation> {
 public:
  // Played once, the first time the component is active and enabled, when playAutomatically.
  std::string defaultClip;
  bool playAutomatically = true;
  // Used by clips whose own wrap mode is Default.
  WrapMode wrapMode = WrapMode::Default;

  LegacyAnimation() = default;
  // A copy has the clips and settings, and nothing playing.
  LegacyAnimation(const LegacyAnimation& other);

  // Adds a clip, or replaces the clip of that name (and stops it). A negative or non-finite
  // length is refused with an error.
  void addClip(AnimationClipInfo clip);
  bool hasClip(std::string_view name) const { return state(name) != nullptr; }
  int clipCount() const { return static_cast<int>(states_.size()); }

  // Plays the clip at full weight and stops every other clip. A clip that is already playing
  // keeps its time (it is not rewound). False, with an error logged once per name, when absent.
  bool play(std::string_view name);
  // Fades the clip in and every other playing clip out over fadeLength seconds of scaled time;
  // clips that fade to nothing stop. A clip that was not playing starts from its beginning.
  bool crossFade(std::string_view name, float fadeLength = 0.3f);
  // Stopping rewinds: time and weight go back to 0.
  void stop();
  void stop(std::string_view name);
  bool isPlaying(std::string_view name) const;
  bool isPlaying() const;

  // The state of a clip for reading or changing its speed, time or wrap mode; null when absent.
  // States are never removed, so the address stays valid for the component's life.
  AnimationState* state(std::string_view name);
  const AnimationState* state(std::string_view name) const;
  const std::deque<AnimationState>& states() const { return states_; }

  // The clip most recently started by play or crossFade while it plays, otherwise the playing
  // clip with the largest weight; empty when nothing plays.
  std::string currentClip() const;
  // time / length (0 for an absent or zero-length clip).
  float normalizedTime(std::string_view name) const;
  // Seconds into the clip after the wrap mode: what the renderer poses.
  float poseTime(std::string_view name) const;
  float weight(std::string_view name) const;
  // Every playing clip with its weight, in the order the clips were added.
  std::vector<std::pair<std::string, float>> weights() const;

  WrapMode effectiveWrapMode(const AnimationState& s) const;

 protected:
  void onAttached() override;
  void onEnabledChanged() override;
  void onActiveInHierarchyChanged() override;
  void onDetached() override;

 private:
  friend class AnimationSystem;
  void advance(float dt);
  void autoPlayIfDue();
  void stopState(AnimationState& s);
  void reportMissing(std::string_view name, const char* what);

  std::deque<AnimationState> states_;
  std::string lastStarted_;
  std::set<std::string, std::less<>> reportedMissing_;
  bool autoPlayed_ = false;
  bool registered_ = false;
};

class Animator : public Clonable<Animator> {
 public:
  static constexpr std::string_view kAnyState = "Any";

  // Multiplies the time spent in states.
  float speed = 1;

  Animator() = default;
  // A copy has the states and transitions, starts in the entry state with no parameters set.
  Animator(const Animator& other);

  // The first state added is the entry state. A second state of the same name is refused.
  void addState(std::string name, std::string clip = {});
  // A transition taken when `trigger` is set, consuming it. `from` is a state name or "Any".
  // Unknown states are refused with an error. A transition into the state the animator is
  // already in is skipped (the trigger stays set) unless canTransitionToSelf.
  void addTransition(std::string from, std::string to, std::string trigger, bool canTransitionToSelf = false);
  // A transition taken while the bool parameter equals `value` (nothing is consumed).
  void addBoolTransition(std::string from, std::string to, std::string boolName, bool value,
                         bool canTransitionToSelf = false);
  bool hasState(std::string_view name) const;

  // Triggers stay set until a transition consumes them or they are reset.
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  bool getTrigger(std::string_view name) const;
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  void setFloat(std::string_view name, float value);
  float getFloat(std::string_view name) const;
  void setInteger(std::string_view name, int value);
  int getInteger(std::string_view name) const;

  // Jumps to a state now, without a transition. Unknown names are refused with an error.
  void play(std::string_view state);

  // Empty until a state is added.
  const std::string& currentState() const { return current_; }
  // The clip of the current state (empty when it has none).
  std::string currentClip() const;
  // Seconds (scaled, times speed) since the current state was entered.
  float stateTime() const { return stateTime_; }
  // Triggers consumed by transitions in this frame's evaluation, in order.
  const std::vector<std::string>& triggersFiredThisFrame() const { return firedThisFrame_; }
  // How many transitions were taken since the start (a re-entry counts too).
  int64_t transitionCount() const { return transitionCount_; }

 protected:
  void onAttached() override;
  void onEnabledChanged() override;
  void onActiveInHierarchyChanged() override;
  void onDetached() override;

 private:
  friend class AnimationSystem;
  // Puts a registered animator that is now active and enabled on the system's list.
  void wake();
  struct StateDef {
    std::string name;
    std::string clip;
  };
  struct Transition {
    std::string from;
    std::string to;
    std::string parameter;
    bool isTrigger = true;
    bool boolValue = true;
    bool canTransitionToSelf = false;
  };
  // The states and transitions, which copies share (an animal template's clones all have the
  // same graph): a change copies it first when another animator holds it too.
  struct Graph {
    std::vector<StateDef> states;
    std::vector<Transition> transitions;
    bool hasBoolTransitions = false;
  };
  void evaluate(float dt);
  bool conditionHolds(const Transition& t) const;
  bool addTransitionChecked(Transition t);
  const Graph& graph() const;
  Graph& editGraph();

  std::shared_ptr<Graph> graph_;
  std::set<std::string, std::less<>> triggers_;
  std::map<std::string, bool, std::less<>> bools_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, int, std::less<>> integers_;
  std::string current_;
  float stateTime_ = 0;
  std::vector<std::string> firedThisFrame_;
  int64_t transitionCount_ = 0;
  bool registered_ = false;
  bool listed_ = false;  // on the system's list of animators to evaluate
};

// Advances every LegacyAnimation and Animator after the update calls, and starts the default
// clips of newly attached LegacyAnimations at the start of the next frame (their fields are set
// by then). Created by the first animation component attached.
class AnimationSystem : public EngineService {
 public:
  explicit AnimationSystem(Engine& engine);
  ~AnimationSystem() override;
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

 private:
  friend class LegacyAnimation;
  friend class Animator;
  void frameStart();
  void afterUpdate();

  Engine& engine_;
  // Components add themselves when attached and remove themselves when detached, so these never
  // hold a freed component.
  std::vector<LegacyAnimation*> animations_;
  // The animators that are active and enabled, and those switched off since the last evaluation
  // (which clears what they fired); an inactive animator changes nothing, so the many of the
  // scene's inactive levels are not walked every frame.
  std::vector<Animator*> animators_;
  int frameStartHook_ = 0;
  int afterUpdateHook_ = 0;
};

}  // namespace hunter
