#pragma once
// Handles to things that die. An ObjectId names a scene object by slot and a process-wide unique
// serial, so a handle kept past its object's life (or past its engine's life, as class-wide
// fields are) resolves to null instead of to whatever took the slot.
#include <cstdint>
#include <functional>

namespace hunter {

class GameObject;
class Component;

struct ObjectId {
  uint32_t index = UINT32_MAX;
  uint64_t serial = 0;
  bool operator==(const ObjectId&) const = default;
  bool isNull() const { return serial == 0; }
};

namespace detail {
// Resolves an id through the current engine; null when the object is gone.
GameObject* resolveObject(ObjectId id);
Component* resolveComponent(ObjectId id, uint32_t slot);
// While an object tree is being instantiated, handles copied along with its components are
// redirected from the original tree to the copy.
ObjectId remapForClone(ObjectId id);
ObjectId idOf(const GameObject* object);
uint32_t slotOf(const Component* component);
ObjectId ownerIdOf(const Component* component);
// The component as a T, or null (object.h): dynamic_cast's answer, looked up per class.
template <class T>
T* castComponent(Component* component);
}  // namespace detail

// A checked reference to a scene object.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}
  ObjectRef(const GameObject* object) : id_(detail::idOf(object)) {}
  ObjectRef(GameObject& object) : id_(detail::idOf(&object)) {}
  // Copies made while an object tree is instantiated follow the copy; moves never do, so a
  // container of handles that grows meanwhile keeps pointing where it did.
  ObjectRef(const ObjectRef& other) : id_(detail::remapForClone(other.id_)) {}
  ObjectRef(ObjectRef&&) noexcept = default;
  ObjectRef& operator=(const ObjectRef& other) = default;
  ObjectRef& operator=(ObjectRef&&) noexcept = default;

  GameObject* get() const { return detail::resolveObject(id_); }
  GameObject* operator->() const { return get(); }
  GameObject& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ObjectRef& other) const { return id_ == other.id_; }
  ObjectId id() const { return id_; }

 private:
  ObjectId id_;
};

// A checked reference to a component of type T on a scene object.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* component) {
    if (component) {
      id_ = detail::ownerIdOf(component);
      slot_ = detail::slotOf(component);
    }
  }
  template <class U>
  Ref(const Ref<U>& other) : Ref(static_cast<const T*>(other.get())) {}
  Ref(const Ref& other) : id_(detail::remapForClone(other.id_)), slot_(other.slot_) {}
  Ref(Ref&&) noexcept = default;
  Ref& operator=(const Ref& other) = default;
  Ref& operator=(Ref&&) noexcept = default;

  T* get() const { return detail::castComponent<T>(detail::resolveComponent(id_, slot_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return id_ == other.id_ && slot_ == other.slot_; }
  ObjectId objectId() const { return id_; }

 private:
  ObjectId id_;
  uint32_t slot_ = 0;
};

}  // namespace hunter
