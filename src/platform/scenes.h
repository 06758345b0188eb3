#pragma once
// Scene management: the build list of named scenes (index = order added, each with the builder
// that assembles it in code), direct and asynchronous loads, and the active scene's name and
// index.
//
// A switch always happens at the end of a frame (Engine::requestSceneSwitch): every object not
// marked to survive is destroyed, then the new scene's builder runs inside a batch, so field
// values are set before any onCreate. Within one frame the last load asked for wins.
//
// Asynchronous loads simulate the loading work by frames: the operation's progress rises from
// 0 to 0.9 in equal steps over asyncLoadFrames() frames (at the end of each frame), then, once
// allowSceneActivation is true, the switch runs at the end of that frame and the builder builds
// the scene; after it the operation is done with progress 1. While activation is held back the
// progress stays at exactly 0.9. Loads queue: only the oldest unfinished one advances.
//
// A scene may also name preparation steps (setPreparation): work its builder would otherwise do
// in the one frame of the switch (data made once per process, files cached on disk, the
// renderer's warm-up). An asynchronous load of it runs one step at the end of each frame while
// the old scene still shows its loading panel (a step that returns false is not finished and is
// called again at the next frame: work done piece by piece, or waited for on another thread), and its progress reaches 0.9 only in a frame after
// the last step has run and once the frames have passed (0.9 × the smaller of the shares of
// frames passed and steps run in earlier frames). A direct load runs
// no steps: the builder must not depend on them, only be quicker after them.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/sequence.h"

namespace hunter {

class SceneLoadOperation : public AsyncOperation {
 public:
  // The progress at which a load waits for activation.
  static constexpr float kReadyProgress = 0.9f;

  bool isDone() const override { return done_; }
  float progress() const override { return progress_; }
  // While false, a load that has reached 0.9 waits; set it true to let the new scene in.
  bool allowSceneActivation = true;

  const std::string& sceneName() const { return name_; }
  int sceneIndex() const { return index_; }
  // True when the operation ended without its scene being activated (a later load replaced it
  // in the same frame, or nobody could ever allow its activation).
  bool cancelled() const { return cancelled_; }

 private:
  friend class SceneManager;
  std::string name_;
  int index_ = -1;
  int framesLoaded_ = 0;
  size_t stepsDone_ = 0;
  float progress_ = 0;
  bool done_ = false;
  bool cancelled_ = false;
};

class SceneManager : public EngineService {
 public:
  using Builder = std::function<void(Engine&)>;
  using LoadedListener = std::function<void(const std::string& name, int index)>;
  // Returns true once its work is done.
  using PreparationStep = std::function<bool(Engine&)>;

  explicit SceneManager(Engine& engine);
  ~SceneManager() override;

  // Adds a scene to the end of the build list and returns its index; an empty or repeated name,
  // or an empty builder, is refused with an error (returns -1).
  int addScene(std::string name, Builder builder);
  int sceneCount() const { return static_cast<int>(scenes_.size()); }
  // The steps an asynchronous load of `name` runs, one per frame, before the scene can activate
  // (replacing any given before). A scene not in the build list is refused with an error.
  bool setPreparation(std::string_view name, std::vector<PreparationStep> steps);
  size_t preparationSteps(std::string_view name) const;

  // The name at `index`, or empty when the index is not in the list.
  std::string nameOf(int index) const;
  // The index of `name`, or -1.
  int indexOf(std::string_view name) const;

  // Switch at the end of this frame. A scene not in the build list logs one line and changes
  // nothing (returns false).
  bool loadScene(std::string_view name);
  bool loadScene(int index);
  // Null (with one logged line) for a scene not in the build list.
  std::shared_ptr<SceneLoadOperation> loadSceneAsync(std::string_view name);
  std::shared_ptr<SceneLoadOperation> loadSceneAsync(int index);

  // The last scene switched to; empty and -1 before the first switch.
  const std::string& activeSceneName() const { return activeName_; }
  int activeSceneIndex() const { return activeIndex_; }
  bool switchPending() const { return pending_.has_value(); }

  // Frames an asynchronous load takes to reach 0.9 (at least 1; default 10).
  int asyncLoadFrames() const { return asyncLoadFrames_; }
  void setAsyncLoadFrames(int frames);

  // Called after each switch, once the new scene's objects have had their create and enable
  // calls (before their first run). Returns an id for removeSceneLoadedListener.
  int addSceneLoadedListener(LoadedListener listener);
  void removeSceneLoadedListener(int id);

 private:
  struct Pending {
    int index;
    std::shared_ptr<SceneLoadOperation> operation;  // null for a direct load
  };
  bool checkIndex(int index) const;
  int checkName(std::string_view name) const;
  std::shared_ptr<SceneLoadOperation> startAsync(int index);
  void requestSwitch(int index, std::shared_ptr<SceneLoadOperation> operation);
  void cancel(SceneLoadOperation& op, std::string_view why);
  void advanceLoads();
  void performSwitch();

  Engine& engine_;
  struct Entry {
    std::string name;
    Builder builder;
    // Shared: a load holds it while a step runs, which may change the build list.
    std::shared_ptr<std::vector<PreparationStep>> preparation;
  };
  std::vector<Entry> scenes_;
  std::deque<std::shared_ptr<SceneLoadOperation>> loads_;
  std::optional<Pending> pending_;
  std::string activeName_;
  int activeIndex_ = -1;
  int asyncLoadFrames_ = 10;
  std::vector<std::pair<int, LoadedListener>> listeners_;
  int nextListenerId_ = 1;
  int hookId_ = 0;
};

}  // namespace hunter
