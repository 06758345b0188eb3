/*
 * Keeps the build list and turns load requests into a single pending engine switch. A direct load
 * fills pending_ at once; an asynchronous one joins loads_, where the frame-end hook advances the
 * front operation until it is ready and then requests the switch for it. The engine later calls
 * performSwitch, which takes pending_, runs the builder, completes the operation and tells the
 * listeners. Because every path goes through pending_, a newer request replaces an older one, and
 * the replaced operation ends as cancelled.
 */
#include "platform/scenes.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/render_data.h"

namespace hunter {

SceneManager::SceneManager(Engine& engine) : engine_(engine) {
  // The hook captures this, so its id is kept and the destructor removes it; the engine has to
  // outlive this manager.
  hookId_ = engine_.addHook(FrameHook::FrameEnd, [this] { advanceLoads(); });
}

SceneManager::~SceneManager() { engine_.removeHook(hookId_); }

int SceneManager::addScene(std::string name, Builder builder) {
  if (name.empty()) {
    logError("SceneManager::addScene: a scene needs a name");
    return -1;
  }
  if (!builder) {
    logError("SceneManager::addScene: scene '" + name + "' has no builder");
    return -1;
  }
  // Names are the lookup key and indexOf returns the first match, so a second scene of the same
  // name could never be reached by name.
  if (indexOf(name) >= 0) {
    logError("SceneManager::addScene: scene '" + name + "' is already in the build list at index " +
             std::to_string(indexOf(name)));
    return -1;
  }
  // Entries are only ever appended, so an index held by a queued operation or by pending_ keeps
  // meaning the same scene.
  scenes_.push_back({std::move(name), std::move(builder), {}});
  return static_cast<int>(scenes_.size()) - 1;
}

bool SceneManager::setPreparation(std::string_view name, std::vector<PreparationStep> steps) {
  const int index = indexOf(name);
  if (index < 0) {
    logError("SceneManager::setPreparation: scene '" + std::string(name) + "' is not in the build list; add it first");
    return false;
  }
  // Empty functions are dropped here because advanceLoads calls a step without testing it; they do
  // not count in preparationSteps either.
  std::erase_if(steps, [](const PreparationStep& s) { return !s; });
  scenes_[static_cast<size_t>(index)].preparation = std::make_shared<std::vector<PreparationStep>>(std::move(steps));
  return true;
}

size_t SceneManager::preparationSteps(std::string_view name) const {
  const int index = indexOf(name);
  if (index < 0) return 0;
  const auto& steps = scenes_[static_cast<size_t>(index)].preparation;
  return steps ? steps->size() : 0;
}

std::string SceneManager::nameOf(int index) const {
  return index >= 0 && index < sceneCount() ? scenes_[static_cast<size_t>(index)].name : std::string();
}

int SceneManager::indexOf(std::string_view name) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool SceneManager::checkIndex(int index) const {
  if (index >= 0 && index < sceneCount()) return true;
  logWarning("scene index " + std::to_string(index) + " is not in the build list (it has " +
             std::to_string(sceneCount()) + " scenes); the load is ignored");
  return false;
}

int SceneManager::checkName(std::string_view name) const {
  const int index = indexOf(name);
  if (index < 0) logWarning("scene '" + std::string(name) + "' is not in the build list; the load is ignored");
  return index;
}

bool SceneManager::loadScene(std::string_view name) {
  const int index = checkName(name);
  if (index < 0) return false;
  requestSwitch(index, nullptr);
  return true;
}

bool SceneManager::loadScene(int index) {
  if (!checkIndex(index)) return false;
  requestSwitch(index, nullptr);
  return true;
}

std::shared_ptr<SceneLoadOperation> SceneManager::loadSceneAsync(std::string_view name) {
  const int index = checkName(name);
  return index < 0 ? nullptr : startAsync(index);
}

std::shared_ptr<SceneLoadOperation> SceneManager::loadSceneAsync(int index) {
  return checkIndex(index) ? startAsync(index) : nullptr;
}

// Only queues the operation, with its progress still 0; the work starts at a frame end, once the
// loads ahead of it have left the queue.
std::shared_ptr<SceneLoadOperation> SceneManager::startAsync(int index) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->index_ = index;
  op->name_ = scenes_[static_cast<size_t>(index)].name;
  loads_.push_back(op);
  return op;
}

void SceneManager::setAsyncLoadFrames(int frames) {
  // The value divides the frame count in advanceLoads, so it must not be zero. It is read afresh
  // each frame and therefore also affects loads already under way.
  if (frames < 1) {
    logError("SceneManager::setAsyncLoadFrames: " + std::to_string(frames) + " frames is too few; using 1");
    frames = 1;
  }
  asyncLoadFrames_ = frames;
}

int SceneManager::addSceneLoadedListener(LoadedListener listener) {
  listeners_.emplace_back(nextListenerId_, std::move(listener));
  return nextListenerId_++;
}

void SceneManager::removeSceneLoadedListener(int id) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [&](const auto& l) { return l.first == id; }),
                   listeners_.end());
}

// Only marks the operation. If it is still in loads_, advanceLoads drops it when it reaches the
// front.
void SceneManager::cancel(SceneLoadOperation& op, std::string_view why) {
  op.done_ = true;
  op.cancelled_ = true;
  logWarning("the load of scene '" + op.name_ + "' was cancelled: " + std::string(why));
}

// The last caller in a frame wins: the operation it displaces is cancelled first, so whoever polls
// that one sees it end. A displaced direct load has no operation and vanishes without a log line.
void SceneManager::requestSwitch(int index, std::shared_ptr<SceneLoadOperation> operation) {
  if (pending_ && pending_->operation && pending_->operation != operation)
    cancel(*pending_->operation, "a later load of '" + nameOf(index) + "' replaced it in the same frame");
  pending_ = Pending{index, std::move(operation)};
  engine_.requestSceneSwitch([this] { performSwitch(); });
}

void SceneManager::advanceLoads() {
  // performSwitch empties pending_ before doing anything else, so a value left here while the
  // engine has no switch waiting means that ours never ran.
  if (pending_ && !engine_.sceneSwitchPending()) {
    // Someone asked the engine for a switch of their own after ours; theirs wins.
    if (pending_->operation) cancel(*pending_->operation, "another scene switch replaced it");
    pending_.reset();
  }
  // Finished and abandoned operations are passed over within the same frame, so the next load need
  // not lose a frame; the first one still alive ends the loop.
  while (!loads_.empty()) {
    // A reference into the deque, not a copy, so it does not raise the use count tested below.
    // Appending to a deque keeps it valid, so a step may start further loads.
    const std::shared_ptr<SceneLoadOperation>& head = loads_.front();
    if (head->done_) {
      loads_.pop_front();
      continue;
    }
    if (head->progress_ < SceneLoadOperation::kReadyProgress) {
      ++head->framesLoaded_;
      const std::shared_ptr<std::vector<PreparationStep>> steps = scenes_[static_cast<size_t>(head->index_)].preparation;
      const size_t count = steps ? steps->size() : 0;
      // The share counts the steps of earlier frames: the frame that runs the last one does not
      // also build the scene, so the two costs never add up in one frame.
      const float frameShare = static_cast<float>(head->framesLoaded_) / static_cast<float>(asyncLoadFrames_);
      // With 10 frames and 20 steps that each finish at once, frame 10 has 9 earlier steps: the
      // shares are 1.0 and 0.45, giving progress 0.405. Frame 20 runs the last step and frame 21
      // reaches 0.9. Without steps only the frames count.
      const float stepShare =
          count == 0 ? 1.0f : static_cast<float>(head->stepsDone_) / static_cast<float>(count);
      head->progress_ = head->framesLoaded_ >= asyncLoadFrames_ && head->stepsDone_ >= count
                            ? SceneLoadOperation::kReadyProgress
                            : SceneLoadOperation::kReadyProgress * std::min(frameShare, stepShare);
      if (head->stepsDone_ < count && (*steps)[head->stepsDone_](engine_)) ++head->stepsDone_;
    }
    if (head->progress_ < SceneLoadOperation::kReadyProgress) return;
    if (head->allowSceneActivation) {
      // A switch already asked for this frame goes first; this one activates at the next frame end.
      if (!pending_) requestSwitch(head->index_, head);
      // The operation stays at the front until performSwitch removes it, so later loads do not
      // advance in the meantime.
      return;
    }
    // A count of one means that only loads_ still owns the operation.
    if (head.use_count() == 1) {
      // Held back and held by nobody: nothing can ever let it in, and it would block later loads.
      cancel(*head, "its activation is held back and nothing holds the operation any more");
      loads_.pop_front();
      continue;
    }
    return;
  }
}

void SceneManager::performSwitch() {
  if (!pending_) return;
  const Pending p = *pending_;
  // Cleared before the builder runs, so a load requested by the builder or a listener becomes a
  // new pending switch instead of being wiped afterwards.
  pending_.reset();
  const Entry entry = scenes_[static_cast<size_t>(p.index)];  // a copy: the builder may add scenes
  activeIndex_ = p.index;
  activeName_ = entry.name;
  // Has to come before the builder, or it would undo the look the builder sets.
  if (auto* look = engine_.findService<RenderSettings>()) look->resetSceneLook();
  entry.builder(engine_);
  // Completed only after the builder has returned, and before the listeners run, so they find the
  // operation done.
  if (p.operation) {
    p.operation->progress_ = 1;
    p.operation->done_ = true;
    loads_.erase(std::remove(loads_.begin(), loads_.end(), p.operation), loads_.end());
  }
  // The engine runs this inside its scene batch. Close it early so listeners see the new objects
  // created and enabled, then reopen it for the engine's own closing call (objects the listeners
  // create get their calls there).
  engine_.endBatch();
  // Iterates over a copy because a listener may add or remove listeners; one removed during this
  // pass is still called this time.
  const auto listeners = listeners_;
  for (const auto& [id, fn] : listeners)
    if (fn) fn(activeName_, activeIndex_);
  engine_.beginBatch();
}

}  // namespace hunter
