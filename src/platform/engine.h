#pragma once
// The Engine owns the clock, the scheduler, the scene objects and the platform services, and runs
// the frame. One engine is "current" per thread (the newest one alive); game code reaches it
// through Engine::current(), as the game's class-wide singletons expect.
//
// The frame, in this order:
//   1. frame-start hooks (input polling)
//   2. pending first runs (repeated until none is left, so objects activated by a first run
//      also run theirs before any update)
//   3. fixed steps on accumulated scaled time (50 Hz): physics step hook, fixedUpdate calls,
//      then the collected trigger/collision calls
//   4. update calls, then after-update hooks (navigation agents move)
//   5. the sequence point: due timed sequences resume, due delayed calls run
//   6. lateUpdate calls
//   7. GUI pass (onGui calls, GUI hooks)
//   8. render hooks (windowed only)
//   9. the destruction queue (end of frame), frame-end hooks, then the store's retry of changes
//      the disk refused earlier (at most about once a second, never waiting on a lock)
//  10. a requested scene switch
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/maths.h"
#include "platform/object.h"
#include "platform/scheduler.h"
#include "platform/settings_store.h"
#include "platform/time.h"

namespace hunter {

class SettingsStore;

class AppServices;

struct EngineConfig {
  uint64_t randomSeed = 12345;
  // Where saves and caches live, and the packaged data files. Empty data folder: a temporary
  // folder of this process (tests and throw-away headless runs).
  std::filesystem::path dataDir;
  std::filesystem::path assetsDir;
  // Links are only recorded unless this is set (the windowed game sets it).
  bool openUrlsForReal = false;
  // Null: an in-memory store (tests make their own temporary one when they need files).
  std::unique_ptr<SettingsStore> store;
  std::unique_ptr<Clock> clock;  // null: FixedClock(1/60)
};

// The points of the frame where platform services hook in, listed in the order the frame
// reaches them (see the frame order above; FixedStep and AfterFixedStep come once per fixed step).
enum class FrameHook { FrameStart, FixedStep, AfterFixedStep, AfterUpdate, Gui, Render, FrameEnd };

// Where a hook runs within its point: lower ranks first, equal ranks in the order they were
// added. The ranks fix the order the services rely on, whichever service happens to be created
// first:
//   FrameStart:  window events, then input, then the touch controls that read it, then animation
//                auto-play, then the services (audio, ads, notices)
//   AfterUpdate: navigation agents move, then animation advances and poses
namespace hookRank {
inline constexpr int kWindowEvents = 0;
inline constexpr int kInput = 10;
inline constexpr int kInputReaders = 20;
inline constexpr int kNavigation = 30;
inline constexpr int kAnimation = 40;
inline constexpr int kServices = 50;
inline constexpr int kDefault = 100;
}  // namespace hookRank

// A platform facility (physics, navigation, audio ...) owned by the engine and found by type.
class EngineService {
 public:
  virtual ~EngineService() = default;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();
  static Engine* currentOrNull();

  Time& time() { return time_; }
  Scheduler& scheduler() { return scheduler_; }
  Random& random() { return random_; }
  SettingsStore& store() { return *store_; }
  // The data folder this engine was given: where saves, caches and records live. Empty for a
  // throw-away engine (tests), whose records stay in memory.
  const std::filesystem::path& dataDir() const { return dataDir_; }
  // Quit, links, reachability, folders and files. Created on first use.
  AppServices& app();
  void replaceStore(std::unique_ptr<SettingsStore> store);

  // Objects. New objects are active and at the scene root unless a parent is given.
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  // A template is never active in the scene and is not found by lookups; it is copied by
  // instantiate. Templates are destroyed with their scene like other objects.
  GameObject& createTemplate(std::string name);
  // Deep copy of `original` and its children with every component and field value. Handles
  // inside the copied tree that point into the original tree are redirected to the copy.
  // The copy's create/enable calls run before this returns (for an active copy).
  GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
  GameObject& instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                          GameObject* parent = nullptr);
  // Destroyed at the end of this frame, or at the end of the frame in which `delaySeconds` of
  // scaled time have passed. Children go with their parent.
  void destroy(GameObject& object, double delaySeconds = 0);
  void destroy(Component& component, double delaySeconds = 0);

  // While a batch is open, objects and components created get no lifecycle calls; closing the
  // outermost batch runs the create/enable calls of everything in it, in creation order. Scene
  // builders use this so that field values are set before onCreate runs.
  void beginBatch();
  void endBatch();

  // Lookups over active scene objects, in creation order.
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  // A name, or a path "a/b/c" from a root object.
  GameObject* find(std::string_view nameOrPath) const;
  GameObject* findWithTag(TagId tag) const;
  template <class T>
  T* findObjectOfType() const {
    const std::vector<Component*> found = componentsOfType<T>();
    return found.empty() ? nullptr : detail::castComponent<T>(found.front());
  }
  template <class T>
  std::vector<T*> findObjectsOfType() const {
    const std::vector<Component*> found = componentsOfType<T>();
    std::vector<T*> out;
    out.reserve(found.size());
    for (Component* c : found) out.push_back(detail::castComponent<T>(c));
    return out;
  }
  // Every live object, templates included, in creation order (null entries are free slots).
  const std::vector<GameObject*>& allObjects() const { return objects_; }
  size_t objectCount() const { return liveObjects_; }

  // The frame.
  void step();  // one frame, duration from the clock
  void step(double realSeconds);
  void runFrames(int frames);
  void runFor(double realSeconds);  // whole frames of the clock's step
  void setClock(std::unique_ptr<Clock> clock);

  // Hooks run at fixed points of the frame, by rank, then in the order they were added.
  // Changes during a walk of a point are deferred: a hook removed during the walk does not run
  // if it has not run yet and leaves after the walk, without disturbing the others; a hook added
  // during the walk first runs the next time its point comes.
  int addHook(FrameHook where, std::function<void()> fn, int rank = hookRank::kDefault);
  void removeHook(int id);

  // Scene switch at the end of the frame: every object not marked to survive is destroyed, then
  // `build` runs inside a batch.
  void requestSceneSwitch(std::function<void()> build);
  bool sceneSwitchPending() const { return static_cast<bool>(pendingSwitch_); }
  // Destroys every object not marked to survive, now (between frames only).
  void clearScene();

  // Services found by type.
  template <class T>
  T& service() {
    if (T* t = findService<T>()) return *t;
    auto owned = std::make_unique<T>(*this);
    T& ref = *owned;
    services_.push_back(std::move(owned));
    serviceCache_.clear();
    return ref;
  }
  // Looked up every frame by many behaviours: the answer per type (found or not) is kept in a
  // table, which a new service clears.
  template <class T>
  T* findService() const {
    static const size_t slot = nextServiceSlot();
    if (slot < serviceCache_.size() && serviceCache_[slot].known && !servicesClosing_)
      return static_cast<T*>(serviceCache_[slot].service);
    T* found = nullptr;
    for (auto& s : services_)
      if (auto* t = dynamic_cast<T*>(s.get())) {
        found = t;
        break;
      }
    if (!servicesClosing_) {
      if (slot >= serviceCache_.size()) serviceCache_.resize(slot + 1);
      serviceCache_[slot] = {true, found};
    }
    return found;
  }
  template <class T>
  T& installService(std::unique_ptr<T> s) {
    T& ref = *s;
    services_.push_back(std::move(s));
    serviceCache_.clear();
    return ref;
  }

  // Any change of any transform bumps this, so caches of world poses (physics) know to refresh.
  uint64_t transformEpoch() const { return transformEpoch_; }

  // Delivery of physics events (called by the physics service after its step): the call goes
  // to every behaviour of the object, if the object is still alive and active.
  void deliverTriggerEnter(GameObject& receiver, Collider& other);
  void deliverTriggerExit(GameObject& receiver, Collider& other);
  void deliverCollisionEnter(GameObject& receiver, const Collision& collision);

 private:
  friend class GameObject;
  friend class Transform;
  friend class Component;
  friend class Behaviour;
  friend GameObject* detail::resolveObject(ObjectId);
  friend Component* detail::resolveComponent(ObjectId, uint32_t);

  GameObject& newObject(std::string name, GameObject* parent, bool isTemplate);
  // Moves the object to the list of objects tagged `tag` (tag lookups read only that list).
  void fileUnderTag(GameObject& object, TagId tag);
  void unfileTag(GameObject& object);
  static size_t nextServiceSlot();
  // The components that are T on active objects not being destroyed, in creation order of their
  // objects' slots and then attach order (as a walk of every object would find them). Read from
  // the lists of components by class: only the classes that are T are visited.
  template <class T>
  std::vector<Component*> componentsOfType() const {
    // Which classes are T changes only when a class gets its first component in this engine.
    struct Matching {
      uint64_t engine = 0, generation = 0;
      std::vector<uint32_t> classes;
    };
    thread_local Matching m;
    if (m.engine != serial_ || m.generation != classGeneration_) {
      m.engine = serial_;
      m.generation = classGeneration_;
      m.classes.clear();
      for (uint32_t id = 0; id < byClass_.size(); ++id)
        if (!byClass_[id].empty() && detail::castComponent<T>(byClass_[id].front())) m.classes.push_back(id);
    }
    std::vector<Component*> out;
    for (uint32_t id : m.classes)
      for (Component* c : byClass_[id])
        if (c->owner_->activeInHierarchy_ && !c->owner_->destroyRequested_) out.push_back(c);
    if (m.classes.size() > 1 || out.size() > 1) sortInCreationOrder(out);
    return out;
  }
  static void sortInCreationOrder(std::vector<Component*>& components);
  void fileUnderClass(Component& c);
  void unfileClass(Component& c);
  GameObject& cloneTree(const GameObject& original, GameObject* parent, std::vector<std::pair<const GameObject*, GameObject*>>& pairs);
  void componentAttached(Component& c);
  void activationChanged(GameObject& object, bool nowActive);
  void behaviourActivityChanged(Behaviour& b);
  void queueFirstRun(Behaviour& b);
  void runFirstRuns();
  void runFixedSteps();
  template <class Fn>
  void forEachRunningBehaviour(Behaviour::FramePass pass, Fn&& fn);
  void processDestroyQueue();
  void destroyNow(GameObject& object);
  void destroyComponentNow(Component& c);
  void runHooks(FrameHook where);

  Time time_;
  Scheduler scheduler_;
  Random random_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<AppServices> app_;
  std::filesystem::path dataDir_;
  std::filesystem::path assetsDir_;
  bool openUrlsForReal_ = false;
  std::vector<std::unique_ptr<EngineService>> services_;
  struct CachedService {
    bool known = false;
    void* service = nullptr;
  };
  mutable std::vector<CachedService> serviceCache_;  // by the type's slot (nextServiceSlot)
  bool servicesClosing_ = false;  // services are being destroyed: look them up the long way

  std::vector<GameObject*> objects_;  // slot table; index = ObjectId::index
  std::vector<uint32_t> freeObjectSlots_;
  std::vector<std::vector<GameObject*>> tagged_;  // by tag id; each list in no particular order
  std::vector<std::vector<Component*>> byClass_;   // attached components by class id, likewise
  // Bumped when a class gets its first component here, which may add it to a type's classes.
  uint64_t classGeneration_ = 1;
  uint64_t serial_;  // unique for the process: caches keyed by engine never mistake a newer one
  size_t liveObjects_ = 0;
  // Per frame pass, the attached behaviours that override its callback, in attach order.
  std::array<std::vector<Behaviour*>, Behaviour::kFramePassCount> passLists_;
  bool behavioursHaveHoles_ = false;
  std::vector<Ref<Behaviour>> firstRunQueue_;
  struct DelayedDestroy {
    double due;
    ObjectId object;
    Component* component;  // null: the whole object
    uint32_t componentSlot;
  };
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<std::pair<ObjectId, uint32_t>> componentDestroyQueue_;
  int batchDepth_ = 0;
  std::vector<std::pair<ObjectId, uint32_t>> batchComponents_;
  struct Hook {
    int id;
    FrameHook where;
    int rank;
    std::function<void()> fn;
    bool removed = false;
  };
  void insertHook(Hook hook);
  std::vector<Hook> hooks_;  // sorted by rank, then by id
  std::vector<Hook> hooksAddedDuringWalk_;
  int hookWalkDepth_ = 0;
  bool hooksRemovedDuringWalk_ = false;
  int nextHookId_ = 1;
  std::function<void()> pendingSwitch_;
  uint64_t transformEpoch_ = 1;
  Engine* previousCurrent_ = nullptr;
  bool inFrame_ = false;
};

}  // namespace hunter
