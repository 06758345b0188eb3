// The collider and rigid-body components: their settings, and the hand-over of their lifecycle
// to the physics world.
#include <cmath>
#include <string>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/physics_internal.h"

namespace hunter {
using namespace physics_detail;

namespace {
// The result may be null, so callers test it. The attach hooks ask through service() instead.
PhysicsWorld* worldOf(const Component& c) { return c.engine().findService<PhysicsWorld>(); }

// Only NaN and infinity fail here. Zero and negative components pass, since buildShape can work
// with them.
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Misuse is refused with a message naming the call, the object and the value.
bool refuse(const Component& c, const char* call, const std::string& what) {
  logError(std::string(c.typeName()) + "::" + call + " on '" + c.gameObject().name() + "': " + what);
  // The setters ignore this result and return by themselves, before they store anything, so a
  // refused call leaves the old setting in force.
  return false;
}
}  // namespace

Transform* Collision::transform() const {
  // A hit on a child collider is reported as its body's transform, not the child's own. Both
  // pointers may be null, and then so is the result.
  if (rigidbody) return &rigidbody->transform();
  return gameObject ? &gameObject->transform() : nullptr;
}

Transform* RaycastHit::transform() const {
  if (rigidbody) return &rigidbody->transform();
  return collider ? &collider->transform() : nullptr;
}

// ---- Collider

void Collider::onAttached() {
  // Templates never take part; their copies attach on their own.
  if (!gameObject().isTemplate()) engine().service<PhysicsWorld>().componentAttached(*this);
}

void Collider::onEnabledChanged() {
  if (auto* w = worldOf(*this)) w->componentChanged(*this);
}

void Collider::onActiveInHierarchyChanged() {
  if (auto* w = worldOf(*this)) w->componentChanged(*this);
}

void Collider::onDetached() {
  // Set before the world is told, because refreshCollider and rehomeUnder read the flag to keep a
  // departing collider from being placed again.
  detaching_ = true;
  if (auto* w = worldOf(*this)) w->componentDetached(*this);
}

void Collider::settingsChanged() {
  if (entry_ < 0) return;  // read when the collider enters the world
  if (auto* w = worldOf(*this)) w->componentSettingsChanged(*this);
}

void Collider::refreshPresence() {
  if (auto* w = worldOf(*this)) w->componentChanged(*this);
}

void Collider::setIsTrigger(bool trigger) {
  // A real change takes the collider out of the world and rebuilds its shape, so setting the same
  // value again must cost nothing.
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  settingsChanged();
}

void Collider::setCenter(const Vec3& center) {
  if (!finite(center)) {
    refuse(*this, "setCenter", "the centre must be finite");
    return;
  }
  center_ = center;
  settingsChanged();
}

// For a registered collider the answer is the owner recorded by the world. Otherwise the hierarchy
// is searched the way ownerBodyFor would do it.
Rigidbody* Collider::attachedRigidbody() const {
  if (entry_ >= 0) {
    if (PhysicsWorld* w = worldOf(*this)) {
      const int body = w->impl_->colliders[entry_].body;
      return body >= 0 ? w->impl_->bodies[body].rb : nullptr;
    }
  }
  // Terrain never joins a body, even below one; ownerBodyFor has the same rule.
  if (dynamic_cast<const TerrainCollider*>(this)) return nullptr;
  // The search starts at the collider's own object, so the nearest body wins. A disabled or
  // inactive body is passed over and the search goes on upwards.
  for (GameObject* o = &gameObject(); o; o = o->parentObject())
    if (Rigidbody* rb = o->getComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

void BoxCollider::setSize(const Vec3& size) {
  if (!finite(size)) {
    refuse(*this, "setSize", "the size must be finite");
    return;
  }
  // Negative sizes are kept as given. buildShape takes the absolute value, so size 2 under scale
  // -3 gives a half extent of 3, and zero becomes a sliver of 1e-4.
  size_ = size;
  settingsChanged();
}

void SphereCollider::setRadius(float radius) {
  // Written as !(radius >= 0) so that NaN is refused as well; radius < 0 would be false for it.
  // Zero is accepted, and buildShape raises it to 1e-4.
  if (!(radius >= 0) || !std::isfinite(radius)) {
    refuse(*this, "setRadius", "the radius must be 0 or more (got " + std::to_string(radius) + ")");
    return;
  }
  radius_ = radius;
  settingsChanged();
}

void CapsuleCollider::setRadius(float radius) {
  if (!(radius >= 0) || !std::isfinite(radius)) {
    refuse(*this, "setRadius", "the radius must be 0 or more (got " + std::to_string(radius) + ")");
    return;
  }
  radius_ = radius;
  settingsChanged();
}

// The height includes both round ends. At scale 1, height 2 with radius 0.5 leaves a cylinder of
// 1, while height 0.8 leaves none and the shape becomes a sphere.
void CapsuleCollider::setHeight(float height) {
  if (!(height >= 0) || !std::isfinite(height)) {
    refuse(*this, "setHeight", "the height must be 0 or more (got " + std::to_string(height) + ")");
    return;
  }
  height_ = height;
  settingsChanged();
}

void CapsuleCollider::setDirection(int axis) {
  // buildShape uses the axis as an index into the scale vector, so a value outside 0 to 2 must not
  // get through.
  if (axis < 0 || axis > 2) {
    refuse(*this, "setDirection", "the axis is 0 (x), 1 (y) or 2 (z), not " + std::to_string(axis));
    return;
  }
  direction_ = axis;
  settingsChanged();
}

const TerrainData& TerrainCollider::terrainData() const {
  // One shared empty object lets a reference be returned before any data is set. Don't keep a
  // returned reference across setTerrainData, which replaces the data.
  static const TerrainData empty;
  return data_ ? *data_ : empty;
}

void TerrainCollider::setTerrainData(TerrainData data) {
  if (!data.valid()) {
    refuse(*this, "setTerrainData",
           "invalid terrain data (resolution " + std::to_string(data.resolution) + ", size " + std::to_string(data.size) +
               ", " + std::to_string(data.heights.size()) + " heights)");
    return;
  }
  // New data goes into a new object instead of overwriting the old one, because the world shares
  // it and Bullet reads the heights through a raw pointer.
  data_ = std::make_shared<const TerrainData>(std::move(data));
  // Rebuilds the shape of a terrain already in the world, and does nothing on the first call, when
  // entry_ is still -1.
  settingsChanged();
  refreshPresence();  // a terrain without data stayed out of the world
}

// ---- Rigidbody

Rigidbody::Rigidbody(const Rigidbody& o)
    : Clonable<Rigidbody>(o),
      mass_(o.mass_),
      drag_(o.drag_),
      angularDrag_(o.angularDrag_),
      useGravity_(o.useGravity_),
      isKinematic_(o.isKinematic_),
      centerOfMass_(o.centerOfMass_),
      velocity_(o.velocity_),
      angularVelocity_(o.angularVelocity_) {}

void Rigidbody::onAttached() {
  if (!gameObject().isTemplate()) engine().service<PhysicsWorld>().componentAttached(*this);
}

void Rigidbody::onEnabledChanged() {
  if (auto* w = worldOf(*this)) w->componentChanged(*this);
}

void Rigidbody::onActiveInHierarchyChanged() {
  if (auto* w = worldOf(*this)) w->componentChanged(*this);
}

void Rigidbody::onDetached() {
  // ownerBodyFor hands this flag to wanted(), so colliders looking for an owner must find it set
  // already.
  detaching_ = true;
  if (auto* w = worldOf(*this)) w->componentDetached(*this);
}

void Rigidbody::settingsChanged() {
  // Nothing is lost by returning here: addBody reads the fields when the body is registered.
  if (entry_ < 0) return;
  if (auto* w = worldOf(*this)) w->componentSettingsChanged(*this);
}

// The pointer is borrowed from the body's entry and dies when the body is removed, so fetch it
// anew for each use. Null means not registered.
btRigidBody* PhysicsWorldImpl::bulletBodyOf(const Rigidbody& rb) {
  if (rb.entry_ < 0) return nullptr;
  PhysicsWorld* w = worldOf(rb);
  return w ? w->impl_->bodies[rb.entry_].body.get() : nullptr;
}

void Rigidbody::setMass(float mass) {
  if (!(mass > 0) || !std::isfinite(mass)) {
    refuse(*this, "setMass", "the mass must be positive (got " + std::to_string(mass) + ")");
    return;
  }
  mass_ = mass;
  settingsChanged();
}

void Rigidbody::setDrag(float drag) {
  if (!(drag >= 0) || !std::isfinite(drag)) {
    refuse(*this, "setDrag", "the drag must be 0 or more (got " + std::to_string(drag) + ")");
    return;
  }
  // Drag acts per second: dampingFromDrag turns 1 into about 0.63, so a body keeps some 37% of its
  // speed after one second.
  drag_ = drag;
  settingsChanged();
}

void Rigidbody::setAngularDrag(float drag) {
  if (!(drag >= 0) || !std::isfinite(drag)) {
    refuse(*this, "setAngularDrag", "the drag must be 0 or more (got " + std::to_string(drag) + ")");
    return;
  }
  angularDrag_ = drag;
  settingsChanged();
}

void Rigidbody::setUseGravity(bool use) {
  if (useGravity_ == use) return;
  useGravity_ = use;
  settingsChanged();
}

void Rigidbody::setIsKinematic(bool kinematic) {
  if (isKinematic_ == kinematic) return;
  // bodySettingsChanged notices the switch by comparing this with its own copy. It saves the
  // linear velocity when the body turns kinematic and restores it on the way back; spin restarts
  // at zero.
  isKinematic_ = kinematic;
  settingsChanged();
}

void Rigidbody::setCenterOfMass(const Vec3& p) {
  if (!finite(p)) {
    refuse(*this, "setCenterOfMass", "the point must be finite");
    return;
  }
  // The point is in the object's own space and is multiplied by its scale: y = -0.5 under scale 2
  // puts the centre 1 unit down.
  centerOfMass_ = p;
  settingsChanged();
}

Vec3 Rigidbody::velocity() const {
  // While registered, Bullet holds the current value and velocity_ may be stale; removeBody copies
  // it back.
  if (btRigidBody* b = PhysicsWorldImpl::bulletBodyOf(*this)) return fromBt(b->getLinearVelocity());
  return isKinematic_ ? Vec3(0) : velocity_;
}

void Rigidbody::setVelocity(const Vec3& v) {
  if (!finite(v)) {
    refuse(*this, "setVelocity", "the velocity must be finite");
    return;
  }
  // Stored even when it can't be applied now, so that addBody or a later switch to dynamic can use
  // it.
  velocity_ = v;
  btRigidBody* b = PhysicsWorldImpl::bulletBodyOf(*this);
  if (b && !isKinematic_) {
    b->setLinearVelocity(toBt(v));
    // Bullet does not move a sleeping body, whatever its velocity.
    b->activate(true);
  }
}

Vec3 Rigidbody::angularVelocity() const {
  if (btRigidBody* b = PhysicsWorldImpl::bulletBodyOf(*this)) return fromBt(b->getAngularVelocity());
  return isKinematic_ ? Vec3(0) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vec3& v) {
  if (!finite(v)) {
    refuse(*this, "setAngularVelocity", "the velocity must be finite");
    return;
  }
  angularVelocity_ = v;
  btRigidBody* b = PhysicsWorldImpl::bulletBodyOf(*this);
  if (b && !isKinematic_) {
    b->setAngularVelocity(toBt(v));
    b->activate(true);
  }
}

void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
  if (!finite(force)) {
    refuse(*this, "addForce", "the force must be finite");
    return;
  }
  btRigidBody* b = PhysicsWorldImpl::bulletBodyOf(*this);
  if (!b || isKinematic_) return;  // kinematic bodies are moved by code only
  b->activate(true);
  const btVector3 f = toBt(force);
  // For mass 2 and an input of 10 over a step of 0.02 s, Force adds 0.1 to the speed and
  // Acceleration 0.2. Impulse adds 5 and VelocityChange 10, both at once.
  switch (mode) {
    case ForceMode::Force:
      b->applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      b->applyCentralForce(f * mass_);
      break;
    case ForceMode::Impulse:
      b->applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      b->setLinearVelocity(b->getLinearVelocity() + f);
      break;
  }
}

void Rigidbody::addRelativeForce(const Vec3& localForce, ForceMode mode) {
  // Only the rotation is applied, so the object's scale does not change the strength.
  addForce(transform().rotation() * localForce, mode);
}

void Rigidbody::addTorque(const Vec3& torque, ForceMode mode) {
  if (!finite(torque)) {
    refuse(*this, "addTorque", "the torque must be finite");
    return;
  }
  btRigidBody* b = PhysicsWorldImpl::bulletBodyOf(*this);
  if (!b || isKinematic_) return;
  b->activate(true);
  const btVector3 t = toBt(torque);
  const btMatrix3x3& invInertia = b->getInvInertiaTensorWorld();
  // A body without colliders gets zero inertia from updateMassProps, and Bullet then stores a zero
  // inverse, which can't be inverted.
  const bool canInvert = std::fabs(invInertia.determinant()) > 1e-12f;
  switch (mode) {
    case ForceMode::Force:
      b->applyTorque(t);
      break;
    case ForceMode::Acceleration:
      // Multiplying by the inertia cancels Bullet's later division by it, so t acts as an angular
      // acceleration whatever the mass or shape.
      if (canInvert) b->applyTorque(invInertia.inverse() * t);
      break;
    case ForceMode::Impulse:
      b->applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      b->setAngularVelocity(b->getAngularVelocity() + t);
      break;
  }
}

void Rigidbody::movePosition(const Vec3& position) {
  if (!finite(position)) {
    refuse(*this, "movePosition", "the position must be finite");
    return;
  }
  if (entry_ < 0) {
    transform().setPosition(position);  // not simulated: there is no step to wait for
    return;
  }
  // The target only waits here; another call before it is used replaces it. Position and rotation
  // have separate flags, so either can be requested alone.
  hasMovePosition_ = true;
  movePosition_ = position;
}

void Rigidbody::moveRotation(const Quat& rotation) {
  if (entry_ < 0) {
    transform().setRotation(rotation);
    return;
  }
  hasMoveRotation_ = true;
  moveRotation_ = glm::normalize(rotation);
}

bool Rigidbody::isSleeping() const {
  btRigidBody* b = PhysicsWorldImpl::bulletBodyOf(*this);
  // A kinematic or unregistered body reports false.
  return b && !isKinematic_ && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::wakeUp() {
  // Also restarts Bullet's sleep timer. Bodies that addBodyToWorld set to DISABLE_DEACTIVATION
  // keep that state.
  if (btRigidBody* b = PhysicsWorldImpl::bulletBodyOf(*this)) b->activate(true);
}

}  // namespace hunter
