#pragma once
// Scene objects, their transforms and their components. An object has a name, a tag, a layer,
// an active-self flag, a transform in a parent/child tree and a list of components. Objects are
// created, instantiated and destroyed through the Engine (engine.h), which owns them.
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/maths.h"
#include "platform/ref.h"

namespace hunter {

class Engine;
class GameObject;
class Behaviour;

enum class Space { Self, World };

namespace detail {
std::string demangle(const char* mangled);
// A small number for each component class, given when the first component of the class is
// attached; the cast tables below are indexed by it.
uint32_t componentClassId(const std::type_info& type);
}  // namespace detail

// Tags are interned: each distinct text gets a number once, and objects keep, compare and index
// their tag by it. Scene data still names tags by text.
using TagId = uint32_t;
inline constexpr TagId kNoSuchTag = UINT32_MAX;
// The number of `tag`, given on first use.
TagId internTag(std::string_view tag);
// The number of `tag` if any object was ever given it, else kNoSuchTag.
TagId lookupTag(std::string_view tag);

// Position, rotation and scale relative to the parent, plus the tree. World values are derived
// from the parent chain on demand.
class Transform {
 public:
  GameObject& gameObject() const { return *owner_; }

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return quatToEuler(localRotation_); }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalScale(const Vec3& s);
  void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(eulerToQuat(degrees)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return quatToEuler(rotation()); }
  Vec3 lossyScale() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  void setEulerAngles(const Vec3& degrees) { setRotation(eulerToQuat(degrees)); }
  void setPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 forward() const { return rotation() * axis::forward; }
  Vec3 right() const { return rotation() * axis::right; }
  Vec3 up() const { return rotation() * axis::up; }
  // Turns the object so that its forward points along `direction`.
  void setForward(const Vec3& direction) { setRotation(lookRotation(direction)); }

  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 transformPoint(const Vec3& localPoint) const;
  Vec3 inverseTransformPoint(const Vec3& worldPoint) const;
  // Directions are rotated only; vectors are rotated and scaled.
  Vec3 transformDirection(const Vec3& localDirection) const { return rotation() * localDirection; }
  Vec3 inverseTransformDirection(const Vec3& worldDirection) const {
    return glm::inverse(rotation()) * worldDirection;
  }
  Vec3 transformVector(const Vec3& localVector) const;
  Vec3 inverseTransformVector(const Vec3& worldVector) const;

  void translate(const Vec3& delta, Space relativeTo = Space::Self);
  void rotate(const Vec3& eulerDegrees, Space relativeTo = Space::Self);
  void rotate(const Vec3& axisDir, float degrees, Space relativeTo = Space::Self);
  void rotateAround(const Vec3& point, const Vec3& axisDir, float degrees);
  void lookAt(const Vec3& worldPoint, const Vec3& worldUp = axis::up);
  void lookAt(const Transform& target, const Vec3& worldUp = axis::up) { lookAt(target.position(), worldUp); }

  Transform* parent() const;
  Transform& root();
  // Re-parents the object; with worldPositionStays the world pose is kept, otherwise the local
  // values are kept. A null parent moves the object to the scene root. Parenting an object
  // under itself or its own descendant is refused with an error.
  void setParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const;
  // The child at `index`, or null (with an error logged) when the index is out of range.
  Transform* getChild(int index) const;
  // A direct child by name, or a path "a/b/c" through children; null when absent.
  Transform* find(std::string_view nameOrPath) const;
  int siblingIndex() const;
  void setSiblingIndex(int index);
  bool isChildOf(const Transform& other) const;

  // The engine's transform epoch at the last change of this transform or any of its parents (0:
  // never changed since it was made): a cache of a world pose taken at epoch E is still right
  // while this is at most E.
  uint64_t lastChangeInChain() const;

 private:
  friend class GameObject;
  friend class Engine;
  void changed();
  GameObject* owner_ = nullptr;
  uint64_t changedAt_ = 0;
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
};

// Base of every component (behaviours, colliders, cameras, widgets ...). Components are copied
// with their field values when an object is instantiated: derive through Clonable<> so the copy
// is made by the class's copy constructor.
class Component {
 public:
  Component() = default;
  Component(const Component& other) : enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Engine& engine() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool compareTag(std::string_view tag) const;
  bool compareTag(TagId tag) const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  template <class T>
  T* getComponent() const;
  template <class T>
  T* getComponentInParent() const;
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;

  virtual std::unique_ptr<Component> clone() const = 0;
  // For diagnostics: the class name, as shown in error messages.
  virtual const char* typeName() const = 0;
  // The number of this component's class (detail::componentClassId); 0 until it is attached.
  uint32_t classId() const { return classId_; }

 protected:
  friend class GameObject;
  friend class Engine;
  friend uint32_t detail::slotOf(const Component*);
  friend ObjectId detail::ownerIdOf(const Component*);
  // Hooks for engine-side components (physics bodies, cameras ...). Behaviours use the
  // lifecycle calls of Behaviour instead.
  virtual void onAttached() {}
  virtual void onEnabledChanged() {}
  virtual void onActiveInHierarchyChanged() {}
  virtual void onDetached() {}

 private:
  GameObject* owner_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t classId_ = 0;
  uint32_t classListIndex_ = 0;  // where it sits in the engine's list of components of its class
  bool enabled_ = true;
};

namespace detail {
inline constexpr int32_t kCastNotTried = INT32_MIN;
inline constexpr int32_t kCastFails = INT32_MIN + 1;

// Whether a component of a given class is a T, and where its T part sits, is the same for every
// component of that class: dynamic_cast answers once per class and a table per T keeps the
// answer, so lookups every frame cost an index instead of a walk of the class tree.
template <class T>
T* castComponent(Component* c) {
  using U = std::remove_const_t<T>;
  if constexpr (std::is_same_v<U, Component>) {
    return c;
  } else {
    if (!c) return nullptr;
    const uint32_t id = c->classId();
    if (id == 0) return dynamic_cast<U*>(c);
    // Per thread, so engines on other threads (tests) never share a table being grown.
    thread_local std::vector<int32_t> offsets;
    if (id >= offsets.size()) offsets.resize(id + 1, kCastNotTried);
    int32_t& offset = offsets[id];
    if (offset == kCastNotTried) {
      U* t = dynamic_cast<U*>(c);
      offset = t ? static_cast<int32_t>(reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c)) : kCastFails;
    }
    return offset == kCastFails ? nullptr : reinterpret_cast<U*>(reinterpret_cast<char*>(c) + offset);
  }
}
}  // namespace detail

template <class Derived, class Base = Component>
class Clonable : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  const char* typeName() const override {
    static const std::string name = detail::demangle(typeid(Derived).name());
    return name.c_str();
  }
};

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  Engine& engine() const { return *engine_; }
  ObjectId id() const { return id_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag);
  TagId tagId() const { return tagId_; }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  bool compareTag(TagId tag) const { return tagId_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer);
  void setLayer(std::string_view layerName);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activation is immediate: the create / enable / disable calls of this object and its
  // descendants run before setActive returns.
  void setActive(bool active);
  bool isTemplate() const { return isTemplate_; }
  bool isDestroyed() const { return destroyRequested_; }
  // Objects marked so survive scene switches.
  void setSurvivesSceneSwitch(bool keep) { survivesSceneSwitch_ = keep; }
  bool survivesSceneSwitch() const { return survivesSceneSwitch_; }

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "addComponent<T>: T must derive from Component");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  template <class T>
  T* getComponent() const {
    for (const auto& c : components_)
      if (auto* t = detail::castComponent<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    appendComponents(out);
    return out;
  }
  // Adds this object's components of type T to `out`, in attach order.
  template <class T>
  void appendComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
      if (auto* t = detail::castComponent<T>(c.get())) out.push_back(t);
  }
  // This object, then its parents.
  template <class T>
  T* getComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parentObject())
      if (T* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  // This object, then its descendants depth-first (active ones unless includeInactive).
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (includeInactive || activeInHierarchy_ || this->isTemplate_)
      if (T* t = getComponent<T>()) return t;
    for (GameObject* child : children_)
      if (includeInactive || child->activeInHierarchy_ || child->isTemplate_)
        if (T* t = child->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  GameObject* parentObject() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }

 private:
  friend class Engine;
  friend class Transform;
  friend class Component;
  friend Component* detail::resolveComponent(ObjectId, uint32_t);
  friend GameObject* detail::resolveObject(ObjectId);
  GameObject(Engine& engine, std::string name);
  void attach(std::unique_ptr<Component> c);
  void refreshActiveInHierarchy();
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return;
    appendComponents(out);
    for (GameObject* child : children_) child->collectInChildren<T>(out, includeInactive);
  }

  Engine* engine_;
  ObjectId id_;
  std::string name_;
  std::string tag_ = "Untagged";
  TagId tagId_ = kNoSuchTag;  // set when the engine files the new object under its tag
  uint32_t tagListIndex_ = 0;  // where it sits in the engine's list of objects with its tag
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool isTemplate_ = false;
  bool destroyRequested_ = false;
  bool survivesSceneSwitch_ = false;
  Transform transform_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::getComponent() const {
  return owner_->getComponent<T>();
}
template <class T>
T* Component::getComponentInParent() const {
  return owner_->getComponentInParent<T>();
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
  return owner_->getComponentInChildren<T>(includeInactive);
}

}  // namespace hunter
