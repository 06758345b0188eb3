#pragma once
// The pickup truck the player can drive from the stand: a body on four wheel colliders with the
// `car` behaviour, brake lights, a steering wheel with the driver's hands, three camera views
// (behind, in the cab, on the bonnet) and its own main camera. It is built parked: a kinematic
// body with `car` switched off and its camera inactive, until the sniper/driving switch wakes it.
#include "platform/engine.h"
#include "platform/physics.h"
#include "props/car.h"

namespace hunter {

struct PickupTruck {
  GameObject* root = nullptr;
  car* drive = nullptr;
  Rigidbody* body = nullptr;
  // Tagged "MainCamera"; active only while the truck is driven.
  GameObject* camera = nullptr;
};

// `position` is on the ground under the truck's centre; `yaw` in degrees about +y.
PickupTruck buildPickupTruck(Engine& engine, Vec3 position, float yaw);

// The truck's looks alone (no body, wheels or cameras), its origin on the ground: for showing it.
GameObject& buildPickupTruckModel(Engine& engine, GameObject* parent);

}  // namespace hunter
