/*
 * Owns the game objects, drives each frame and calls the behaviours' lifecycle methods. Objects
 * sit in a slot table and are reached through ids of slot index and serial, while side lists by
 * tag, class and frame pass spare walks of the whole table. Creation and activation lead to
 * behaviourActivityChanged, at once or when the outermost batch closes. Requested destruction
 * waits in queues that step empties after rendering, and a requested scene switch runs last in the
 * frame. Handles resolve through the thread's current engine, which step sets for its duration.
 */
#include "platform/engine.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <unordered_map>

#include "platform/app_services.h"
#include "platform/log.h"
#include "platform/settings_store.h"

namespace hunter {
namespace {
thread_local Engine* t_current = nullptr;
uint64_t g_nextObjectSerial = 1;  // process-wide, so handles never resolve in a later engine
std::atomic<uint64_t> g_nextEngineSerial{1};

// Set while an object tree is being copied: original id -> copy id.
thread_local std::unordered_map<uint64_t, ObjectId>* t_cloneMap = nullptr;
}  // namespace

namespace detail {
// Slots are reused, so the index alone proves nothing. If slot 7 is freed and filled again, the
// new object has another serial and an old handle to slot 7 yields null. Serial 0 marks an empty
// handle, as the counter starts at 1.
GameObject* resolveObject(ObjectId id) {
  Engine* e = t_current;
  if (!e || id.serial == 0 || id.index >= e->objects_.size()) return nullptr;
  GameObject* o = e->objects_[id.index];
  return (o && o->id_.serial == id.serial) ? o : nullptr;
}

Component* resolveComponent(ObjectId id, uint32_t slot) {
  GameObject* o = resolveObject(id);
  if (!o || slot >= o->components_.size()) return nullptr;
  return o->components_[slot].get();
}

// Ids inside the tree being copied turn into the ids of their copies. Ids outside it come back
// unchanged, so a copy keeps pointing at the same outside object as its original.
ObjectId remapForClone(ObjectId id) {
  if (!t_cloneMap || id.serial == 0) return id;
  auto it = t_cloneMap->find(id.serial);
  return it == t_cloneMap->end() ? id : it->second;
}
}  // namespace detail

Engine::Engine(EngineConfig config)
    : scheduler_(time_),
      random_(config.randomSeed),
      store_(config.store ? std::move(config.store) : SettingsStore::inMemory()),
      clock_(config.clock ? std::move(config.clock) : std::make_unique<FixedClock>()),
      dataDir_(std::move(config.dataDir)),
      assetsDir_(std::move(config.assetsDir)),
      openUrlsForReal_(config.openUrlsForReal),
      serial_(g_nextEngineSerial++) {
  // Engines on one thread nest: the destructor puts this pointer back, so they must be destroyed
  // in the reverse order of their creation.
  previousCurrent_ = t_current;
  t_current = this;
}

Engine::~Engine() {
  // Tear down in reverse creation order without lifecycle calls reaching half-destroyed peers:
  // behaviours get onDisable/onDestroy first, then everything is freed.
  clearScene();
  // clearScene spares roots marked to survive a scene switch, so this loop takes what is left. The
  // size and the slot are read afresh each time, because destroyNow also empties the slots of
  // children and callbacks may create objects.
  for (size_t i = 0; i < objects_.size(); ++i)
    if (GameObject* o = objects_[i]) {
      o->survivesSceneSwitch_ = false;
      destroyNow(*o);
    }
  objects_.clear();
  servicesClosing_ = true;
  serviceCache_.clear();
  services_.clear();
  t_current = previousCurrent_;
}

Engine& Engine::current() {
  if (!t_current) {
    logError("Engine::current(): no engine exists on this thread; create an Engine first");
    std::abort();
  }
  return *t_current;
}
Engine* Engine::currentOrNull() { return t_current; }

AppServices& Engine::app() {
  if (!app_) {
    std::filesystem::path data = dataDir_;
    // The process id in the path keeps programs running at the same time out of each other's data.
    if (data.empty())
      data = std::filesystem::temp_directory_path() / ("hunter-run-" + std::to_string(::getpid()));
    app_ = std::make_unique<AppServices>(data, assetsDir_);
    if (!openUrlsForReal_) app_->setUrlOpener(AppServices::recordOnlyOpener());
    // Runs once per engine, since app_ is set from here on and later calls skip the block.
    addHook(FrameHook::FrameStart, [this] { app_->poll(); }, hookRank::kWindowEvents);
  }
  return *app_;
}

void Engine::replaceStore(std::unique_ptr<SettingsStore> store) {
  // Null is ignored because step polls the store each frame without a check.
  if (store) store_ = std::move(store);
}

void Engine::setClock(std::unique_ptr<Clock> clock) {
  if (clock) clock_ = std::move(clock);
}

// ---- objects

GameObject& Engine::newObject(std::string name, GameObject* parent, bool isTemplate) {
  auto* o = new GameObject(*this, std::move(name));
  uint32_t index;
  // Freed slots are filled first, so the table grows only to the largest number of objects alive
  // at once.
  if (!freeObjectSlots_.empty()) {
    index = freeObjectSlots_.back();
    freeObjectSlots_.pop_back();
    objects_[index] = o;
  } else {
    index = static_cast<uint32_t>(objects_.size());
    objects_.push_back(o);
  }
  o->id_ = {index, g_nextObjectSerial++};
  static const TagId untagged = internTag("Untagged");
  fileUnderTag(*o, untagged);
  // Being a template is inherited from the parent, and behaviourActivityChanged makes no lifecycle
  // calls for templates.
  o->isTemplate_ = isTemplate || (parent && parent->isTemplate_);
  ++liveObjects_;
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(o);
  }
  if (!o->isTemplate_) o->refreshActiveInHierarchy();
  return *o;
}

size_t Engine::nextServiceSlot() {
  // The counter is shared by all engines in the process, so a slot number means the same in each
  // of them.
  static std::atomic<size_t> next{0};
  return next++;
}

// Each object remembers its place in its tag's list, which lets unfileTag remove it without a
// search. Refiling under the same tag changes nothing.
void Engine::fileUnderTag(GameObject& o, TagId tag) {
  if (o.tagId_ == tag) return;
  unfileTag(o);
  if (tag >= tagged_.size()) tagged_.resize(tag + 1);
  o.tagId_ = tag;
  o.tagListIndex_ = static_cast<uint32_t>(tagged_[tag].size());
  tagged_[tag].push_back(&o);
}

void Engine::unfileTag(GameObject& o) {
  if (o.tagId_ == kNoSuchTag) return;
  // Swap-remove, so destroying a scene of n objects with one tag costs n, not n squared.
  std::vector<GameObject*>& list = tagged_[o.tagId_];
  GameObject* last = list.back();
  // When the object is itself the last entry, these two writes change nothing and pop_back removes
  // it.
  list[o.tagListIndex_] = last;
  last->tagListIndex_ = o.tagListIndex_;
  list.pop_back();
  o.tagId_ = kNoSuchTag;
}

GameObject& Engine::createObject(std::string name, GameObject* parent) { return newObject(std::move(name), parent, false); }

GameObject& Engine::createTemplate(std::string name) { return newObject(std::move(name), nullptr, true); }

// Copies the objects and their transforms but no components; instantiate adds those once the whole
// tree exists. Pairs are recorded parent before child, and instantiate relies on that order.
GameObject& Engine::cloneTree(const GameObject& original, GameObject* parent,
                              std::vector<std::pair<const GameObject*, GameObject*>>& pairs) {
  GameObject& copy = newObject(original.name_, nullptr, false);
  copy.tag_ = original.tag_;
  fileUnderTag(copy, original.tagId_);
  copy.layer_ = original.layer_;
  copy.activeSelf_ = original.activeSelf_;
  // A copy does not inherit this mark, so it goes with the scene even when its original stays.
  copy.survivesSceneSwitch_ = false;
  copy.transform_.localPosition_ = original.transform_.localPosition_;
  copy.transform_.localRotation_ = original.transform_.localRotation_;
  copy.transform_.localScale_ = original.transform_.localScale_;
  if (parent) {
    copy.parent_ = parent;
    parent->children_.push_back(&copy);
  }
  pairs.push_back({&original, &copy});
  for (GameObject* child : original.children_) cloneTree(*child, &copy, pairs);
  return copy;
}

GameObject& Engine::instantiate(const GameObject& original, GameObject* parent) {
  // Holds back the create and enable calls until all components of the tree are attached, so a
  // callback never meets a half-built copy.
  beginBatch();
  std::vector<std::pair<const GameObject*, GameObject*>> pairs;
  GameObject& root = cloneTree(original, nullptr, pairs);
  // Settle the tree under its parent before any component is attached, so components see the
  // copy's real active state from the start.
  if (parent) {
    root.parent_ = parent;
    parent->children_.push_back(&root);
  }
  // Works in one pass because a parent comes before its children in pairs, so its own state is
  // already settled when a child reads it.
  for (auto& [from, to] : pairs) {
    const GameObject* p = to->parent_;
    to->activeInHierarchy_ = to->activeSelf_ && (!p || p->activeInHierarchy_);
  }
  std::unordered_map<uint64_t, ObjectId> map;
  // The map must be complete before the first component is cloned, since a component may refer to
  // an object that comes later in the tree.
  for (auto& [from, to] : pairs) map[from->id_.serial] = to->id_;
  t_cloneMap = &map;
  for (auto& [from, to] : pairs) {
    for (const auto& c : from->components_) {
      if (!c) {
        to->components_.push_back(nullptr);  // keep slot numbers equal for remapped handles
        continue;
      }
      to->attach(c->clone());
    }
  }
  // Cleared before endBatch, so handles that callbacks copy are no longer remapped, and before the
  // local map it points to goes away.
  t_cloneMap = nullptr;
  endBatch();  // behaviours of active copies get their create/enable calls here
  return root;
}

GameObject& Engine::instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                                GameObject* parent) {
  // This outer batch keeps the inner instantiate from making lifecycle calls, so onCreate and
  // onEnable already see the final position and rotation.
  beginBatch();
  GameObject& copy = instantiate(original, parent);
  copy.transform_.setPosition(position);
  copy.transform_.setRotation(rotation);
  endBatch();
  return copy;
}

void Engine::destroy(GameObject& object, double delaySeconds) {
  if (delaySeconds > 0) {
    // Stored by id, so an object that dies before its time simply no longer resolves. It is not
    // marked as requested until it comes due, and searches still find it meanwhile.
    delayedDestroys_.push_back({time_.time() + delaySeconds, object.id_, nullptr, 0});
    return;
  }
  if (object.destroyRequested_) return;
  // The mark stops a second request from queueing the object twice and hides it from the find
  // functions for the rest of the frame.
  object.destroyRequested_ = true;
  destroyQueue_.push_back(&object);
}

void Engine::destroy(Component& component, double delaySeconds) {
  GameObject& o = component.gameObject();
  if (delaySeconds > 0) {
    delayedDestroys_.push_back({time_.time() + delaySeconds, o.id_, &component, component.slot_});
    return;
  }
  // A repeated request does no harm to the queue's work: the second entry finds the slot empty and
  // is skipped.
  componentDestroyQueue_.push_back({o.id_, component.slot_});
}

void Engine::beginBatch() { ++batchDepth_; }

void Engine::endBatch() {
  if (batchDepth_ <= 0) {
    logError("endBatch called without a matching beginBatch");
    return;
  }
  if (--batchDepth_ > 0) return;
  // Lifecycle calls may open batches of their own (instantiate): take the lists first.
  std::vector<std::pair<ObjectId, uint32_t>> comps;
  comps.swap(batchComponents_);
  // Entries are ids and slots, so a component destroyed during the batch is passed over. One
  // listed twice gets no double calls, as behaviourActivityChanged acts only on differences from
  // its flags.
  for (auto [id, slot] : comps)
    if (auto* b = detail::castComponent<Behaviour>(detail::resolveComponent(id, slot))) behaviourActivityChanged(*b);
}

void Engine::fileUnderClass(Component& c) {
  if (c.classId_ >= byClass_.size()) byClass_.resize(c.classId_ + 1);
  std::vector<Component*>& list = byClass_[c.classId_];
  if (list.empty()) ++classGeneration_;
  c.classListIndex_ = static_cast<uint32_t>(list.size());
  list.push_back(&c);
}

void Engine::unfileClass(Component& c) {
  std::vector<Component*>& list = byClass_[c.classId_];
  Component* last = list.back();
  list[c.classListIndex_] = last;
  last->classListIndex_ = c.classListIndex_;
  list.pop_back();
}

void Engine::sortInCreationOrder(std::vector<Component*>& components) {
  // Class lists lose their order through the swap-remove in unfileClass, so it is rebuilt from the
  // owner's slot index, then from the component's slot on that owner.
  std::sort(components.begin(), components.end(), [](const Component* a, const Component* b) {
    const uint32_t ia = a->owner_->id_.index, ib = b->owner_->id_.index;
    return ia != ib ? ia < ib : a->slot_ < b->slot_;
  });
}

void Engine::componentAttached(Component& c) {
  fileUnderClass(c);
  if (auto* b = detail::castComponent<Behaviour>(&c)) {
    // Each bit stands for one pass list: a value of 5 joins lists 0 and 2. The index noted for
    // each list lets destroyComponentNow find the entry directly.
    const uint8_t passes = b->framePasses();
    for (size_t p = 0; p < passLists_.size(); ++p) {
      if ((passes & (1u << p)) == 0) continue;
      b->passIndex_[p] = static_cast<uint32_t>(passLists_[p].size());
      passLists_[p].push_back(b);
    }
  }
  c.onAttached();
  if (auto* b = detail::castComponent<Behaviour>(&c)) {
    if (batchDepth_ > 0)
      batchComponents_.push_back({c.owner_->id_, c.slot_});
    else
      behaviourActivityChanged(*b);
  }
}

void Engine::activationChanged(GameObject& object, bool nowActive) {
  // Index loop: a callback may add components to this object.
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    if (!c) continue;
    c->onActiveInHierarchyChanged();
    if (auto* b = detail::castComponent<Behaviour>(c)) {
      // Sequences stop at once even inside a batch, while the behaviour's own calls wait for the
      // batch to close.
      if (!nowActive) scheduler_.stopSequences(*b, {});
      if (batchDepth_ == 0)
        behaviourActivityChanged(*b);
      else
        batchComponents_.push_back({object.id_, static_cast<uint32_t>(i)});
    }
    if (object.activeInHierarchy_ != nowActive) break;  // a callback flipped it back; that call handled the rest
  }
}

// Brings a behaviour's lifecycle in line with its current state and may be called at any number of
// changes. onCreate comes once, then onEnable and onDisable alternate. Each flag is set before its
// callback, so a callback that leads back here does not trigger the same call again.
void Engine::behaviourActivityChanged(Behaviour& b) {
  GameObject& o = b.gameObject();
  if (o.isTemplate_) return;
  if (o.activeInHierarchy_ && !b.created_) {
    b.created_ = true;
    b.onCreate();
  }
  // Read after onCreate, which may have switched the behaviour or its object off.
  bool shouldBeEnabled = o.activeInHierarchy_ && b.enabled();
  if (shouldBeEnabled && !b.enableCalled_) {
    b.enableCalled_ = true;
    b.onEnable();
  } else if (!shouldBeEnabled && b.enableCalled_) {
    b.enableCalled_ = false;
    b.onDisable();
  }
  if (o.activeInHierarchy_ && b.enabled() && !b.started_) queueFirstRun(b);
}

void Engine::queueFirstRun(Behaviour& b) {
  if (b.firstRunQueued_) return;
  b.firstRunQueued_ = true;
  firstRunQueue_.push_back(Ref<Behaviour>(&b));
}

void Engine::runFirstRuns() {
  // Index loop: a first run may activate objects whose behaviours join the queue; they run
  // theirs in this same pass.
  for (size_t i = 0; i < firstRunQueue_.size(); ++i) {
    Behaviour* b = firstRunQueue_[i].get();
    if (!b || !b->firstRunQueued_) continue;
    // Cleared before the checks below, so a behaviour that was disabled while waiting drops out
    // now and can be queued again when it is next enabled.
    b->firstRunQueued_ = false;
    if (b->started_ || !b->isActiveAndEnabled()) continue;
    b->started_ = true;
    b->onFirstRun();
  }
  firstRunQueue_.clear();
}

template <class Fn>
void Engine::forEachRunningBehaviour(Behaviour::FramePass pass, Fn&& fn) {
  // Behaviours attached during the walk wait for their first run; holes left by destruction
  // are compacted at the end of the frame.
  const std::vector<Behaviour*>& list = passLists_[pass];
  // The count is fixed up front and access is by index, because a callback may attach behaviours
  // and so move the vector's storage.
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = list[i];
    if (b && b->started_ && b->enabled() && b->owner_->activeInHierarchy_) fn(*b);
  }
}

GameObject* Engine::findWithTag(std::string_view tag) const { return findWithTag(lookupTag(tag)); }

GameObject* Engine::findWithTag(TagId tag) const {
  if (tag >= tagged_.size()) return nullptr;
  // The first in creation order, as a walk of the whole slot table would find it.
  GameObject* first = nullptr;
  for (GameObject* o : tagged_[tag])
    if (o->activeInHierarchy_ && !o->destroyRequested_ && (!first || o->id_.index < first->id_.index)) first = o;
  return first;
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  const TagId id = lookupTag(tag);
  if (id >= tagged_.size()) return out;
  // Objects that are inactive or already marked for destruction are left out; the sort then undoes
  // the shuffling caused by swap-removes.
  for (GameObject* o : tagged_[id])
    if (o->activeInHierarchy_ && !o->destroyRequested_) out.push_back(o);
  std::sort(out.begin(), out.end(), [](const GameObject* a, const GameObject* b) { return a->id_.index < b->id_.index; });
  return out;
}

// A leading slash limits the first name to root objects; without it the name may match at any
// depth. "/Car/Wheel" looks for a root "Car" and then "Wheel" below it. If that fails, the search
// goes on with the next object named "Car".
GameObject* Engine::find(std::string_view path) const {
  bool rooted = !path.empty() && path.front() == '/';
  if (rooted) path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (GameObject* o : objects_) {
    if (!o || !o->activeInHierarchy_ || o->destroyRequested_ || o->name_ != first) continue;
    if (rooted && o->parent_) continue;
    if (slash == std::string_view::npos) return o;
    Transform* t = o->transform_.find(path.substr(slash + 1));
    if (t && t->gameObject().activeInHierarchy_) return &t->gameObject();
  }
  return nullptr;
}

// ---- the frame

int Engine::addHook(FrameHook where, std::function<void()> fn, int rank) {
  Hook hook{nextHookId_, where, rank, std::move(fn)};
  if (hookWalkDepth_ > 0) {
    // Inserting now could shift the hook being walked; it joins once the walk is over.
    hooksAddedDuringWalk_.push_back(std::move(hook));
  } else {
    insertHook(std::move(hook));
  }
  return nextHookId_++;
}

void Engine::insertHook(Hook hook) {
  // upper_bound places a new hook behind those of equal rank, so hooks of one rank run in the
  // order they were inserted.
  auto at = std::upper_bound(hooks_.begin(), hooks_.end(), hook.rank,
                             [](int rank, const Hook& h) { return rank < h.rank; });
  hooks_.insert(at, std::move(hook));
}

void Engine::removeHook(int id) {
  // A hook added and removed within the same walk is still in the waiting list and must not join
  // later.
  std::erase_if(hooksAddedDuringWalk_, [&](const Hook& h) { return h.id == id; });
  if (hookWalkDepth_ == 0) {
    std::erase_if(hooks_, [&](const Hook& h) { return h.id == id; });
    return;
  }
  // Erasing during a walk would make the walk skip the hook after this one.
  for (Hook& h : hooks_)
    if (h.id == id) {
      h.removed = true;
      hooksRemovedDuringWalk_ = true;
    }
}

void Engine::runHooks(FrameHook where) {
  ++hookWalkDepth_;
  for (size_t i = 0; i < hooks_.size(); ++i)
    if (hooks_[i].where == where && !hooks_[i].removed) {
      auto fn = hooks_[i].fn;  // a copy: the hook may remove itself, which marks it only
      fn();
    }
  // Hooks can lead to nested walks, so only the outermost one changes the list.
  if (--hookWalkDepth_ > 0) return;
  if (hooksRemovedDuringWalk_) {
    std::erase_if(hooks_, [](const Hook& h) { return h.removed; });
    hooksRemovedDuringWalk_ = false;
  }
  auto added = std::move(hooksAddedDuringWalk_);
  hooksAddedDuringWalk_.clear();
  for (Hook& h : added) insertHook(std::move(h));
}

void Engine::runFixedSteps() {
  time_.fixedAccumulator_ += time_.deltaTime_;
  const double step = time_.fixedDeltaTime_;
  // The small tolerance keeps rounding from pushing a step that is due into the next frame.
  while (time_.fixedAccumulator_ + 1e-9 >= step) {
    time_.fixedAccumulator_ -= step;
    time_.inFixedStep_ = true;
    time_.fixedTime_ += step;
    runHooks(FrameHook::FixedStep);
    forEachRunningBehaviour(Behaviour::kFixedUpdatePass, [](Behaviour& b) { b.fixedUpdate(); });
    runHooks(FrameHook::AfterFixedStep);
    time_.inFixedStep_ = false;
  }
}

void Engine::step() { step(clock_->nextFrameSeconds()); }

void Engine::step(double realSeconds) {
  if (inFrame_) {
    logError("Engine::step called from inside a frame; ignored");
    return;
  }
  inFrame_ = true;
  // Handles resolve against the current engine, so it has to be this one while callbacks run, even
  // if another was made current since.
  Engine* saved = t_current;
  t_current = this;

  realSeconds = std::max(0.0, realSeconds);
  ++time_.frameCount_;
  time_.realDeltaTime_ = static_cast<float>(realSeconds);
  time_.realTime_ += realSeconds;
  // Caps the simulated time after a long stall. With a maximum of 0.1 s and a timeScale of 0.5, a
  // 2 s frame moves realTime_ by 2 s but time_ by only 0.05 s.
  double simulated = std::min(realSeconds, static_cast<double>(time_.maximumDeltaTime_));
  double scaled = simulated * time_.timeScale_;
  time_.deltaTime_ = static_cast<float>(scaled);
  time_.time_ += scaled;

  runHooks(FrameHook::FrameStart);
  // Comes before the fixed steps and updates, so onFirstRun precedes a behaviour's first update.
  // One activated later in the frame waits until the next.
  runFirstRuns();
  runFixedSteps();
  forEachRunningBehaviour(Behaviour::kUpdatePass, [](Behaviour& b) { b.update(); });
  runHooks(FrameHook::AfterUpdate);
  scheduler_.service();
  forEachRunningBehaviour(Behaviour::kLateUpdatePass, [](Behaviour& b) { b.lateUpdate(); });
  forEachRunningBehaviour(Behaviour::kGuiPass, [](Behaviour& b) { b.onGui(); });
  runHooks(FrameHook::Gui);
  runHooks(FrameHook::Render);

  // Delayed destructions that came due join this frame's queue.
  for (size_t i = 0; i < delayedDestroys_.size();) {
    if (delayedDestroys_[i].due <= time_.time_ + 1e-7) {
      // Copied before the erase, which shifts the later entries down; that is also why i stays put
      // in this branch.
      DelayedDestroy d = delayedDestroys_[i];
      delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
      if (GameObject* o = detail::resolveObject(d.object)) {
        // The pointer only tells a component request from an object request. It may be stale by
        // now, so it is not followed, and the slot is used instead.
        if (d.component) {
          componentDestroyQueue_.push_back({d.object, d.componentSlot});
        } else {
          destroy(*o);
        }
      }
    } else {
      ++i;
    }
  }
  processDestroyQueue();
  runHooks(FrameHook::FrameEnd);
  // Changes the disk refused earlier (full, read-only, locked) are tried again now and then.
  store_->poll();

  if (pendingSwitch_) {
    auto build = std::move(pendingSwitch_);
    // Emptied before build runs, so that build can request another switch, which then happens at
    // the end of the next frame.
    pendingSwitch_ = nullptr;
    clearScene();
    // Objects of the new scene get their lifecycle calls together once build has finished, so they
    // can find each other in onCreate.
    beginBatch();
    build();
    endBatch();
  }
  t_current = saved;
  inFrame_ = false;
}

void Engine::runFrames(int frames) {
  for (int i = 0; i < frames; ++i) step();
}

void Engine::runFor(double seconds) {
  double elapsed = 0;
  // Counts the clock's seconds, not scaled game time, and runs whole frames only: 1 s with frames
  // of 0.3 s takes four frames, 1.2 s in all.
  while (elapsed + 1e-9 < seconds) {
    double dt = clock_->nextFrameSeconds();
    step(dt);
    elapsed += dt;
  }
}

// There is one pending switch at most; a later request in the same frame replaces the earlier one.
void Engine::requestSceneSwitch(std::function<void()> build) { pendingSwitch_ = std::move(build); }

void Engine::clearScene() {
  // Only roots are queued, since destroyNow takes their children along. Those already marked are
  // in the queue from their own request.
  for (GameObject* o : objects_)
    if (o && !o->parent_ && !o->survivesSceneSwitch_ && !o->destroyRequested_) {
      o->destroyRequested_ = true;
      destroyQueue_.push_back(o);
    }
  delayedDestroys_.clear();
  processDestroyQueue();
}

void Engine::processDestroyQueue() {
  // Destruction callbacks may ask for more destruction; keep going until nothing is left.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    std::vector<std::pair<ObjectId, uint32_t>> comps;
    comps.swap(componentDestroyQueue_);
    for (auto [id, slot] : comps)
      if (Component* c = detail::resolveComponent(id, slot)) destroyComponentNow(*c);
    std::vector<GameObject*> queue;
    queue.swap(destroyQueue_);
    std::vector<ObjectId> ids;
    // The ids are noted before anything in this batch is freed. Destroying one object frees its
    // children too, which may be further down the same queue, and their ids then fail to resolve.
    for (GameObject* o : queue) ids.push_back(o->id_);
    for (ObjectId id : ids)
      if (GameObject* o = detail::resolveObject(id)) destroyNow(*o);
  }
  if (behavioursHaveHoles_) {
    for (size_t p = 0; p < passLists_.size(); ++p) {
      std::vector<Behaviour*>& list = passLists_[p];
      size_t keep = 0;
      for (Behaviour* b : list)
        if (b) {
          // Closing the gaps moves entries, so each behaviour's stored index must follow, or its
          // later removal would look in the wrong place.
          b->passIndex_[p] = static_cast<uint32_t>(keep);
          list[keep++] = b;
        }
      list.resize(keep);
    }
    behavioursHaveHoles_ = false;
  }
}

void Engine::destroyComponentNow(Component& c) {
  if (auto* b = detail::castComponent<Behaviour>(&c)) {
    if (b->enableCalled_) {
      b->enableCalled_ = false;
      b->onDisable();
    }
    // A behaviour that was never active had no onCreate and so gets no onDestroy.
    if (b->created_) b->onDestroy();
    scheduler_.forget(*b);
    for (size_t p = 0; p < passLists_.size(); ++p) {
      std::vector<Behaviour*>& list = passLists_[p];
      const uint32_t at = b->passIndex_[p];
      // The entry is compared as well because the index means something only for passes the
      // behaviour joined. It is blanked rather than erased, so indices stay valid for a walk in
      // progress.
      if (at < list.size() && list[at] == b) {
        list[at] = nullptr;
        behavioursHaveHoles_ = true;
      }
    }
  }
  c.onDetached();
  unfileClass(c);
  GameObject& o = *c.owner_;
  o.components_[c.slot_].reset();  // the slot stays, so other handles keep their numbers
}

void Engine::destroyNow(GameObject& object) {
  ObjectId id = object.id_;
  object.destroyRequested_ = true;
  // Children first, so a parent's onDestroy still finds nothing half-freed below it. The list is
  // taken whole: each child taking itself out of it one by one would make the teardown of a
  // parent with n children cost n squared.
  std::vector<GameObject*> kids;
  kids.swap(object.children_);
  for (GameObject* k : kids)
    if (detail::resolveObject(k->id_)) destroyNow(*k);
  // Callbacks of the children have run by now, so the object is looked up again before it is
  // touched.
  if (!detail::resolveObject(id)) return;
  for (size_t i = 0; i < object.components_.size(); ++i)
    if (object.components_[i]) destroyComponentNow(*object.components_[i]);
  if (GameObject* p = object.parent_) {
    auto& v = p->children_;
    // When the parent is itself being torn down its list is already empty, and this costs next to
    // nothing.
    v.erase(std::remove(v.begin(), v.end(), &object), v.end());
  }
  // Children attached by callbacks during the teardown are not destroyed; they are cut loose and
  // become roots.
  for (GameObject* k : object.children_) k->parent_ = nullptr;
  unfileTag(object);
  objects_[id.index] = nullptr;
  freeObjectSlots_.push_back(id.index);
  --liveObjects_;
  ++transformEpoch_;
  delete &object;
}

void Engine::deliverTriggerEnter(GameObject& receiver, Collider& other) {
  if (!receiver.activeInHierarchy_) return;
  // Goes by index because a callback may add components. enabled() is not consulted, so a disabled
  // behaviour that has been created still receives the event, here and in the two functions below.
  for (size_t i = 0; i < receiver.components_.size(); ++i)
    if (auto* b = detail::castComponent<Behaviour>(receiver.components_[i].get()))
      if (b->started_ || b->created_) b->onTriggerEnter(other);
}

void Engine::deliverTriggerExit(GameObject& receiver, Collider& other) {
  if (!receiver.activeInHierarchy_) return;
  for (size_t i = 0; i < receiver.components_.size(); ++i)
    if (auto* b = detail::castComponent<Behaviour>(receiver.components_[i].get()))
      if (b->started_ || b->created_) b->onTriggerExit(other);
}

void Engine::deliverCollisionEnter(GameObject& receiver, const Collision& collision) {
  if (!receiver.activeInHierarchy_) return;
  for (size_t i = 0; i < receiver.components_.size(); ++i)
    if (auto* b = detail::castComponent<Behaviour>(receiver.components_[i].get()))
      if (b->started_ || b->created_) b->onCollisionEnter(collision);
}

}  // namespace hunter
