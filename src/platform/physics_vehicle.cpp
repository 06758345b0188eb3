// Wheel colliders: the wheels under one Rigidbody form one Bullet raycast vehicle whose chassis
// is that body. Wheel settings are copied into Bullet before every step, so they can change at
// any time; adding or removing a wheel rebuilds the vehicle.
#include <cmath>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/physics_internal.h"

namespace hunter {
using namespace physics_detail;

// Casts one suspension ray for the vehicle. A non-null return is what tells Bullet that the wheel
// found ground; on a miss the method returns null and leaves `result` untouched.
void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  struct Callback final : btCollisionWorld::ClosestRayResultCallback {
    Callback(const PhysicsWorldImpl& w, int b, const btVector3& f, const btVector3& t)
        : ClosestRayResultCallback(f, t), impl(w), body(b) {}
    // This override replaces Bullet's own group and mask test, so only the rules below decide what
    // a wheel can stand on. The chassis has to be left out because the ray starts at the
    // suspension mount, usually within the car's own shapes.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      const int idx = o->getUserIndex();
      if (o->getUserIndex2() == kBodyObject) return idx != body;
      // A collider with its own collision object can still belong to a body, so its owner is
      // compared too.
      if (o->getUserIndex2() == kColliderObject) return !impl.colliders[idx].trigger && impl.colliders[idx].body != body;
      return false;
    }
    const PhysicsWorldImpl& impl;
    int body;
  };
  Callback cb(impl_, body_, from, to);
  impl_.world.rayTest(from, to, cb);
  if (!cb.hasHit()) return nullptr;
  result.m_hitPointInWorld = cb.m_hitPointWorld;
  result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
  result.m_distFraction = cb.m_closestHitFraction;
  return const_cast<btCollisionObject*>(cb.m_collisionObject);
}

namespace {
// Where the wheel's suspension starts, in the chassis (centre of mass) frame.
btVector3 connectionPoint(const BodyEntry& b, const WheelCollider& w) {
  // Composes the local transforms from the wheel up to, but not including, the body's object,
  // whose scale comes in through objectScale. Scale is carried as a plain per-axis product beside
  // the rotation. Bullet places a body at its centre of mass, hence the final subtraction.
  // Example: a wheel at local (1, 0, 2), centre 0, no rotation, unit scale, objectScale 2 and
  // comOffset (0, 0.5, 0) gives (2, -0.5, 4).
  const Transform& top = b.rb->transform();
  Vec3 p{0}, s = b.objectScale;
  Quat q{1, 0, 0, 0};
  // A wheel on the body's own object keeps zero offset and identity rotation; only its scaled
  // centre counts.
  if (&w.transform() != &top) {
    p = w.transform().localPosition();
    q = w.transform().localRotation();
    Vec3 ls = w.transform().localScale();
    for (const Transform* t = w.transform().parent(); t && t != &top; t = t->parent()) {
      p = t->localRotation() * (t->localScale() * p) + t->localPosition();
      q = t->localRotation() * q;
      ls = t->localScale() * ls;
    }
    s = b.objectScale * ls;
    p = b.objectScale * p;
  }
  return toBt(p + q * (s * w.center())) - b.comOffset;
}
}  // namespace

// Brings registration in line with the component's state. entry_ below 0 means not registered, so
// repeated calls with nothing changed do nothing.
void PhysicsWorldImpl::refreshWheel(WheelCollider& w) {
  const bool want = !w.detaching_ && w.isActiveAndEnabled();
  if (want && w.entry_ < 0) {
    addWheel(w);
  } else if (!want && w.entry_ >= 0) {
    removeWheel(w);
  }
}

void PhysicsWorldImpl::addWheel(WheelCollider& w) {
  const int body = ownerBodyFor(w);
  int idx;
  // Slots are reused and never shifted, because w.entry_ and the body's wheel list refer to them
  // by index.
  if (!freeWheels.empty()) {
    idx = freeWheels.back();
    freeWheels.pop_back();
  } else {
    idx = static_cast<int>(wheels.size());
    wheels.emplace_back();
  }
  WheelEntry& e = wheels[idx];
  e = WheelEntry{};
  e.live = true;
  e.ref = Handle<WheelCollider>::of(&w);
  e.wheel = &w;
  e.body = body;
  w.entry_ = idx;
  // Without a body the entry stays registered but has no vehicle, so the pose falls back to the
  // Transform and rpm is 0.
  if (body < 0) {
    logWarning("WheelCollider on '" + w.gameObject().name() + "' has no Rigidbody above it; it does nothing until it has one");
    return;
  }
  // The wheel must be in the list before the rebuild, which creates Bullet wheels from that list.
  bodies[body].wheels.push_back(idx);
  rebuildVehicle(body);
}

void PhysicsWorldImpl::removeWheel(WheelCollider& w) {
  const int idx = w.entry_;
  const int body = wheels[idx].body;
  if (body >= 0) {
    auto& list = bodies[body].wheels;
    // Taken off the list first, so the rebuilt vehicle no longer refers to this entry when it is
    // cleared and its slot freed below.
    list.erase(std::remove(list.begin(), list.end(), idx), list.end());
    rebuildVehicle(body);
  }
  homelessWheels.erase(std::remove(homelessWheels.begin(), homelessWheels.end(), idx), homelessWheels.end());
  wheels[idx] = WheelEntry{};
  freeWheels.push_back(idx);
  w.entry_ = -1;
}

// Order matters: the world holds a plain pointer to the vehicle, and the vehicle one to the
// raycaster, so each user goes before what it uses.
void PhysicsWorldImpl::destroyVehicle(int bi) {
  BodyEntry& b = bodies[bi];
  if (b.vehicleInWorld) {
    world.removeAction(b.vehicle.get());
    b.vehicleInWorld = false;
  }
  b.vehicle.reset();
  b.raycaster.reset();
}

// Builds a new vehicle from the body's wheel list. Bullet's per-wheel state, such as the
// accumulated spin, starts afresh for all wheels of the body.
void PhysicsWorldImpl::rebuildVehicle(int bi) {
  destroyVehicle(bi);
  BodyEntry& b = bodies[bi];
  b.vehicleDirty = false;
  if (b.wheels.empty()) {
    // Lets the former chassis sleep again. The forced call is needed because Bullet's plain setter
    // ignores changes while deactivation is disabled.
    if (!b.kinematic) b.body->forceActivationState(ACTIVE_TAG);
    return;
  }
  b.raycaster = std::make_unique<VehicleRaycaster>(*this, bi);
  btRaycastVehicle::btVehicleTuning tuning;
  b.vehicle = std::make_unique<btRaycastVehicle>(tuning, b.body.get(), b.raycaster.get());
  b.vehicle->setCoordinateSystem(0, 1, 2);
  for (size_t k = 0; k < b.wheels.size(); ++k) {
    WheelEntry& we = wheels[b.wheels[k]];
    // Bullet's wheel number equals the position in the list, and updateVehicles relies on that. If
    // wheels 4, 7 and 9 lose 7, wheel 9 moves from index 2 to 1.
    we.index = static_cast<int>(k);
    const WheelCollider& w = *we.wheel;
    // Down the body's y axis, axle along -x: with these Bullet's forward is +z and positive
    // steering turns towards +x, as ours.
    b.vehicle->addWheel(connectionPoint(b, w), btVector3(0, -1, 0), btVector3(-1, 0, 0), w.suspensionDistance(),
                        w.radius(), tuning, false);
  }
  // A kinematic body gets a vehicle, so wheel poses can be computed, but the world never steps it.
  if (!b.kinematic) {
    world.addAction(b.vehicle.get());
    b.vehicleInWorld = true;
    // A sleeping chassis would not react to a new motor torque, since the torque alone does not
    // wake it.
    b.body->forceActivationState(DISABLE_DEACTIVATION);
  }
}

void PhysicsWorldImpl::updateVehicles() {
  const float dt = engine.time().fixedDeltaTime();
  for (auto& b : bodies) {
    if (!b.live || !b.vehicle) continue;
    // Bullet gives a kinematic body inverse mass 0; the Rigidbody's mass then stands in, with a
    // floor that keeps the divisions below finite.
    const float inv = b.body->getInvMass();
    const float mass = inv > 0 ? 1.0f / inv : std::max(b.rb->mass(), 1e-7f);
    for (int k = 0; k < b.vehicle->getNumWheels(); ++k) {
      const WheelCollider& w = *wheels[b.wheels[static_cast<size_t>(k)]].wheel;
      btWheelInfo& wi = b.vehicle->getWheelInfo(k);
      const float radius = std::max(w.radius(), 1e-3f);
      // Recomputed here so that moving the wheel's Transform or centre takes effect without a
      // rebuild.
      wi.m_chassisConnectionPointCS = connectionPoint(b, w);
      wi.m_wheelsRadius = radius;
      // Bullet's suspension moves between rest - travel and rest: 0 to suspensionDistance.
      wi.m_suspensionRestLength1 = w.suspensionDistance();
      wi.m_maxSuspensionTravelCm = w.suspensionDistance() * 100.0f;
      // Bullet multiplies spring and damper by the chassis mass.
      wi.m_suspensionStiffness = w.suspensionSpring() / mass;
      // One damper value serves both directions. A damper of 4500 on a body of mass 1500 is stored
      // as 3, which Bullet's multiplication turns back into 4500.
      wi.m_wheelsDampingCompression = w.suspensionDamper() / mass;
      wi.m_wheelsDampingRelaxation = w.suspensionDamper() / mass;
      wi.m_maxSuspensionForce = 1e7f;
      wi.m_frictionSlip = w.frictionSlip();
      // A braking wheel does not drive (Bullet applies one or the other); the brake is the
      // largest impulse per step that the wheel's rolling friction may use.
      const float brake = std::max(0.0f, w.brakeTorque()) / radius * dt;
      wi.m_brake = brake;
      // Torque over radius is the force at the tread: 300 at radius 0.5 drives with 600. As brake
      // torque with a 0.02 s step, the same 300 becomes an impulse of 12.
      wi.m_engineForce = brake > 0 ? 0.0f : w.motorTorque() / radius;
      wi.m_steering = glm::radians(w.steerAngle());
    }
  }
}

// ---- WheelCollider

WheelCollider::WheelCollider(const WheelCollider& o)
    : Clonable<WheelCollider>(o),
      center_(o.center_),
      radius_(o.radius_),
      suspensionDistance_(o.suspensionDistance_),
      spring_(o.spring_),
      damper_(o.damper_),
      frictionSlip_(o.frictionSlip_),
      motorTorque_(o.motorTorque_),
      brakeTorque_(o.brakeTorque_),
      steerAngle_(o.steerAngle_) {}

void WheelCollider::setRadius(float r) {
  // Written as a negated comparison so that NaN is rejected too; the old radius then stays.
  if (!(r > 0) || !std::isfinite(r)) {
    logError("WheelCollider::setRadius on '" + gameObject().name() + "': the radius must be positive");
    return;
  }
  radius_ = r;
}

void WheelCollider::setSuspensionDistance(float d) {
  // Zero is allowed and means a suspension without travel.
  if (!(d >= 0) || !std::isfinite(d)) {
    logError("WheelCollider::setSuspensionDistance on '" + gameObject().name() + "': the distance must be 0 or more");
    return;
  }
  suspensionDistance_ = d;
}

namespace {
// The result can be null, and each caller tests for that before touching physics.
PhysicsWorld* worldOf(const Component& c) { return c.engine().findService<PhysicsWorld>(); }
}  // namespace

void WheelCollider::onAttached() {
  if (!gameObject().isTemplate()) engine().service<PhysicsWorld>().componentAttached(*this);
}
void WheelCollider::onEnabledChanged() {
  if (auto* w = worldOf(*this)) w->componentChanged(*this);
}
void WheelCollider::onActiveInHierarchyChanged() {
  if (auto* w = worldOf(*this)) w->componentChanged(*this);
}
void WheelCollider::onDetached() {
  // Set before physics is told, so that refreshWheel treats the wheel as unwanted even if the
  // component still counts as active and enabled.
  detaching_ = true;
  if (auto* w = worldOf(*this)) w->componentDetached(*this);
}

// With a vehicle, the pose includes suspension travel, steering and spin; otherwise it is the
// centre point and rotation of the Transform alone.
void WheelCollider::getWorldPose(Vec3& position, Quat& rotation) const {
  if (PhysicsWorld* w = worldOf(*this); w && entry_ >= 0) {
    PhysicsWorldImpl& impl = *w->impl_;
    const WheelEntry& e = impl.wheels[entry_];
    if (e.body >= 0 && impl.bodies[e.body].vehicle && e.index >= 0) {
      btRaycastVehicle& v = *impl.bodies[e.body].vehicle;
      // Passing false makes Bullet use the body's current transform, not the interpolated one from
      // its motion state.
      v.updateWheelTransform(e.index, false);
      const btTransform& t = v.getWheelInfo(e.index).m_worldTransform;
      position = fromBt(t.getOrigin());
      rotation = glm::normalize(fromBt(t.getRotation()));
      return;
    }
  }
  rotation = transform().rotation();
  position = transform().transformPoint(center_);
}

bool WheelCollider::isGrounded() const {
  if (PhysicsWorld* w = worldOf(*this); w && entry_ >= 0) {
    const PhysicsWorldImpl& impl = *w->impl_;
    const WheelEntry& e = impl.wheels[entry_];
    if (e.body >= 0 && impl.bodies[e.body].vehicle && e.index >= 0)
      return impl.bodies[e.body].vehicle->getWheelInfo(e.index).m_raycastInfo.m_isInContact;
  }
  return false;
}

float WheelCollider::rpm() const {
  if (PhysicsWorld* w = worldOf(*this); w && entry_ >= 0) {
    const PhysicsWorldImpl& impl = *w->impl_;
    const WheelEntry& e = impl.wheels[entry_];
    if (e.body >= 0 && impl.bodies[e.body].vehicle && e.index >= 0) {
      const float perStep = impl.bodies[e.body].vehicle->getWheelInfo(e.index).m_deltaRotation;
      // Bullet keeps the turn in radians per step: 0.2 in a 0.02 s step is 10 rad/s, or about 95.5
      // rpm.
      return perStep / engine().time().fixedDeltaTime() * 60.0f / (2.0f * static_cast<float>(M_PI));
    }
  }
  return 0;
}

// Answers from the registration, not the hierarchy: an unregistered wheel gets null even with a
// Rigidbody above it.
Rigidbody* WheelCollider::attachedRigidbody() const {
  if (PhysicsWorld* w = worldOf(*this); w && entry_ >= 0) {
    const int body = w->impl_->wheels[entry_].body;
    return body >= 0 ? w->impl_->bodies[body].rb : nullptr;
  }
  return nullptr;
}

}  // namespace hunter
