/*
 * Implements the scene tree: poses derived by walking the parent chain, tags and component classes
 * numbered through shared tables, and activation passed from parent to child. Only local position,
 * rotation and scale are stored, so the world setters convert their input through the parent
 * before storing it. Pose changes take a fresh number from the engine's transform epoch, which
 * lets a cache see that a pose it holds is out of date. The two number tables are process-wide and
 * guarded by mutexes, while the tree itself takes no lock.
 */
#include "platform/object.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "platform/engine.h"
#include "platform/layers.h"
#include "platform/log.h"

namespace hunter {

namespace detail {
// The demangler allocates its result with malloc, so it is released with free, which also accepts
// the null of a failed call. On failure the mangled text is used instead. Text up to the last "::"
// is dropped, so "hunter::Transform" becomes "Transform".
std::string demangle(const char* mangled) {
  int status = 0;
  char* out = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = (status == 0 && out) ? out : mangled;
  std::free(out);
  auto pos = name.rfind("::");
  return pos == std::string::npos ? name : name.substr(pos + 2);
}
ObjectId idOf(const GameObject* object) { return object ? object->id() : ObjectId{}; }
uint32_t slotOf(const Component* c) { return c->slot_; }
ObjectId ownerIdOf(const Component* c) { return c->owner_ ? c->owner_->id() : ObjectId{}; }

// The argument size() + 1 is evaluated before the insertion, so the first class gets 1 and the
// next gets 2. Zero stays free to mean "not attached", which castComponent relies on. For a class
// already in the map, try_emplace ignores the new number and returns the existing entry.
uint32_t componentClassId(const std::type_info& type) {
  static std::mutex lock;
  static std::unordered_map<std::type_index, uint32_t> ids;
  std::lock_guard<std::mutex> hold(lock);
  auto [it, added] = ids.try_emplace(std::type_index(type), static_cast<uint32_t>(ids.size() + 1));
  return it->second;
}
}  // namespace detail

namespace {
// Process-wide, like the object serials: a tag keeps its number across engines.
struct TagTable {
  std::mutex lock;
  // Transparent hashing, so a lookup by string_view builds no string.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, TagId, Hash, std::equal_to<>> ids;
};
// A function-local static is built on first use, so tags can be interned even while other files'
// static objects are being initialised.
TagTable& tagTable() {
  static TagTable table;
  return table;
}
}  // namespace

// Numbers count up from 0 because the table size is read before the insertion. Entries are never
// erased, so a number is never handed out twice.
TagId internTag(std::string_view tag) {
  TagTable& t = tagTable();
  std::lock_guard<std::mutex> hold(t.lock);
  if (auto it = t.ids.find(tag); it != t.ids.end()) return it->second;
  const TagId id = static_cast<TagId>(t.ids.size());
  t.ids.emplace(std::string(tag), id);
  return id;
}

TagId lookupTag(std::string_view tag) {
  TagTable& t = tagTable();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.ids.find(tag);
  return it == t.ids.end() ? kNoSuchTag : it->second;
}

// ---- Transform

void Transform::changed() { changedAt_ = ++owner_->engine_->transformEpoch_; }

// A change to a parent does not touch its descendants' stamps, so the whole chain has to be read.
// With an own stamp of 5 and a parent's of 9, the answer is 9.
uint64_t Transform::lastChangeInChain() const {
  uint64_t last = changedAt_;
  for (const GameObject* p = owner_->parent_; p; p = p->parent_) last = std::max(last, p->transform_.changedAt_);
  return last;
}

void Transform::setLocalPosition(const Vec3& p) {
  localPosition_ = p;
  changed();
}
void Transform::setLocalRotation(const Quat& q) {
  // Normalising here keeps rounding errors from building up when rotations are multiplied onto
  // each other frame after frame.
  localRotation_ = glm::normalize(q);
  changed();
}
void Transform::setLocalScale(const Vec3& s) {
  localScale_ = s;
  changed();
}

Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform_ : nullptr; }

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent()) t = t->parent();
  return *t;
}

Mat4 Transform::localToWorldMatrix() const {
  Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
               glm::scale(Mat4(1.0f), localScale_);
  if (Transform* p = parent()) return p->localToWorldMatrix() * local;
  return local;
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const {
  if (Transform* p = parent()) return p->transformPoint(localPosition_);
  return localPosition_;
}

Quat Transform::rotation() const {
  if (Transform* p = parent()) return p->rotation() * localRotation_;
  return localRotation_;
}

// Multiplies the scales axis by axis and ignores rotations in between, so it is only approximate
// when a rotated child sits under an unevenly scaled parent.
Vec3 Transform::lossyScale() const {
  if (Transform* p = parent()) return p->lossyScale() * localScale_;
  return localScale_;
}

void Transform::setPosition(const Vec3& p) {
  if (Transform* par = parent()) {
    localPosition_ = par->inverseTransformPoint(p);
  } else {
    localPosition_ = p;
  }
  changed();
}

void Transform::setRotation(const Quat& q) {
  if (Transform* par = parent()) {
    localRotation_ = glm::normalize(glm::inverse(par->rotation()) * q);
  } else {
    localRotation_ = glm::normalize(q);
  }
  changed();
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
  setPosition(p);
  setRotation(q);
}

// Applies scale, then rotation, then position, and hands the result up to the parent. With scale
// 2, no rotation, position (1,0,0) and no parent, (3,0,0) becomes (7,0,0).
Vec3 Transform::transformPoint(const Vec3& lp) const {
  Vec3 p = localRotation_ * (localScale_ * lp) + localPosition_;
  if (Transform* par = parent()) return par->transformPoint(p);
  return p;
}

// Undoes transformPoint in reverse, from the outermost ancestor inwards: (7,0,0) in that example
// gives (7 - 1) / 2 = 3 on x. An axis with zero scale cannot be inverted, so its coordinate comes
// out as 0 rather than infinite.
Vec3 Transform::inverseTransformPoint(const Vec3& wp) const {
  Vec3 p = wp;
  if (Transform* par = parent()) p = par->inverseTransformPoint(wp);
  Vec3 s = localScale_;
  Vec3 inv(s.x != 0 ? 1 / s.x : 0, s.y != 0 ? 1 / s.y : 0, s.z != 0 ? 1 / s.z : 0);
  return inv * (glm::inverse(localRotation_) * (p - localPosition_));
}

Vec3 Transform::transformVector(const Vec3& v) const {
  Vec3 r = localRotation_ * (localScale_ * v);
  if (Transform* par = parent()) return par->transformVector(r);
  return r;
}

Vec3 Transform::inverseTransformVector(const Vec3& v) const {
  Vec3 r = v;
  if (Transform* par = parent()) r = par->inverseTransformVector(v);
  Vec3 s = localScale_;
  Vec3 inv(s.x != 0 ? 1 / s.x : 0, s.y != 0 ? 1 / s.y : 0, s.z != 0 ? 1 / s.z : 0);
  return inv * (glm::inverse(localRotation_) * r);
}

void Transform::translate(const Vec3& d, Space relativeTo) {
  // The Self case rotates the step without scaling it, so its length is in world units whatever
  // the object's scale.
  setPosition(position() + (relativeTo == Space::Self ? transformDirection(d) : d));
}

// Multiplying on the right turns about the object's own axes, and on the left about the world's
// axes.
void Transform::rotate(const Vec3& euler, Space relativeTo) {
  Quat q = eulerToQuat(euler);
  if (relativeTo == Space::Self)
    setLocalRotation(localRotation_ * q);
  else
    setRotation(q * rotation());
}

void Transform::rotate(const Vec3& ax, float degrees, Space relativeTo) {
  if (relativeTo == Space::Self)
    setLocalRotation(localRotation_ * angleAxis(degrees, ax));
  else
    setRotation(angleAxis(degrees, ax) * rotation());
}

// Swings the offset from the point and turns the object by the same rotation, so it keeps the same
// side towards the point. Half a turn about the y axis at the origin takes (1,0,0) to (-1,0,0).
void Transform::rotateAround(const Vec3& point, const Vec3& ax, float degrees) {
  Quat q = angleAxis(degrees, ax);
  Vec3 pos = position();
  setPosition(point + q * (pos - point));
  setRotation(q * rotation());
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 d = target - position();
  // A target at the object's own position gives no direction to face, so the rotation is kept.
  if (glm::length(d) < 1e-7f) return;
  setRotation(lookRotation(d, worldUp));
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
  GameObject& self = *owner_;
  // A cycle would make every walk up the parent chain endless, so it is refused before anything is
  // altered.
  if (newParent == this || (newParent && newParent->isChildOf(*this))) {
    logError("setParent: cannot parent '" + self.name_ + "' under itself or its own descendant");
    return;
  }
  // The world pose must be read while the old parent is still linked, since it is derived from
  // that chain.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  if (GameObject* old = self.parent_) {
    auto& v = old->children_;
    v.erase(std::remove(v.begin(), v.end(), &self), v.end());
  }
  self.parent_ = newParent ? newParent->owner_ : nullptr;
  // The object always goes to the end of the list, even when the new parent is the same as the old
  // one.
  if (self.parent_) self.parent_->children_.push_back(&self);
  if (worldPositionStays) {
    localPosition_ = newParent ? newParent->inverseTransformPoint(wp) : wp;
    localRotation_ = newParent ? glm::normalize(glm::inverse(newParent->rotation()) * wr) : wr;
    Vec3 ps = newParent ? newParent->lossyScale() : Vec3(1);
    // World scale 6 under a parent of scale 2 gives local scale 3. Where the parent's scale is 0,
    // the world value is taken as the local one to avoid dividing by zero.
    localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
  }
  changed();
  // Comes after relinking because the refresh reads the new parent's active state.
  if (!self.isTemplate_) self.refreshActiveInHierarchy();
}

int Transform::childCount() const { return static_cast<int>(owner_->children_.size()); }

Transform* Transform::getChild(int index) const {
  if (index < 0 || index >= childCount()) {
    logError("getChild(" + std::to_string(index) + ") on '" + owner_->name_ + "': index out of range (" +
             std::to_string(childCount()) + " children)");
    return nullptr;
  }
  return &owner_->children_[static_cast<size_t>(index)]->transform_;
}

// The first child with a matching name is taken at each step, with no return to a later namesake
// if the rest of the path fails. An empty path gives this transform, and "a/" gives the same as
// "a".
Transform* Transform::find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (GameObject* c : t->owner_->children_)
      if (c->name_ == part) {
        next = &c->transform_;
        break;
      }
    if (!next) return nullptr;
    t = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(t);
}

int Transform::siblingIndex() const {
  if (!owner_->parent_) return 0;
  auto& v = owner_->parent_->children_;
  return static_cast<int>(std::find(v.begin(), v.end(), owner_) - v.begin());
}

void Transform::setSiblingIndex(int index) {
  if (!owner_->parent_) return;
  auto& v = owner_->parent_->children_;
  v.erase(std::remove(v.begin(), v.end(), owner_), v.end());
  // Clamped after the removal, so the upper limit is the last place: with three children, index 5
  // becomes 2.
  index = std::clamp(index, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + index, owner_);
}

// The walk starts at this transform itself, so a transform counts as a child of itself.
bool Transform::isChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent())
    if (t == &other) return true;
  return false;
}

// ---- Component

Transform& Component::transform() const { return owner_->transform_; }
Engine& Component::engine() const { return *owner_->engine_; }
const std::string& Component::name() const { return owner_->name_; }
const std::string& Component::tag() const { return owner_->tag_; }
bool Component::compareTag(std::string_view t) const { return owner_->tag_ == t; }
bool Component::compareTag(TagId t) const { return owner_->tagId_ == t; }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Stored before the hook runs, so the hook sees the new value. A component without an owner just
  // keeps the flag.
  enabled_ = enabled;
  if (owner_) onEnabledChanged();
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy_; }

// ---- GameObject

GameObject::GameObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {
  transform_.owner_ = this;
}

GameObject::~GameObject() = default;

void GameObject::setTag(std::string tag) {
  // The number is taken first because the next line moves the text away.
  const TagId id = internTag(tag);
  tag_ = std::move(tag);
  engine_->fileUnderTag(*this, id);
}

void GameObject::setLayer(int layer) {
  if (layer < 0 || layer >= layers::kCount) {
    logError("setLayer(" + std::to_string(layer) + ") on '" + name_ + "': layers are 0.." +
             std::to_string(layers::kCount - 1));
    return;
  }
  layer_ = layer;
  ++engine_->transformEpoch_;  // physics filters by layer; let it refresh
}

void GameObject::setLayer(std::string_view layerName) {
  int l = layers::nameToLayer(layerName);
  if (l < 0) {
    logError("setLayer: no layer named '" + std::string(layerName) + "'");
    return;
  }
  setLayer(l);
}

void GameObject::attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  // The slot is the component's index in the list, so it must be read before the push. The
  // reference below is likewise taken before the pointer is moved; it stays valid because the
  // component itself does not move.
  c->slot_ = static_cast<uint32_t>(components_.size());
  c->classId_ = detail::componentClassId(typeid(*c));
  Component& ref = *c;
  components_.push_back(std::move(c));
  engine_->componentAttached(ref);
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (!isTemplate_) refreshActiveInHierarchy();
}

void GameObject::refreshActiveInHierarchy() {
  // Uses the parent's stored state, so parents must be refreshed before their children; the
  // recursion below goes in that order.
  bool now = activeSelf_ && !isTemplate_ && (!parent_ || parent_->activeInHierarchy_);
  if (now != activeInHierarchy_) {
    // Updated before the engine is told, so code run by that call already reads the new state.
    activeInHierarchy_ = now;
    engine_->activationChanged(*this, now);
  }
  // Callbacks may have re-parented or destroyed children; walk a copy and re-check each.
  std::vector<GameObject*> kids = children_;
  for (GameObject* k : kids)
    if (k->parent_ == this) k->refreshActiveInHierarchy();
}

}  // namespace hunter
