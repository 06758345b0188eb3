/*
 * Assembles a pickup truck from primitive boxes, cylinders and spheres, either as a driveable
 * vehicle or as a bare display model. Both builders draw the body through the same helper and
 * materials, so a change there shows in both. The driveable one then hangs colliders, wheels,
 * lamps, steering and camera views under one root and hands them to the `car` component, whose
 * references are filled in as the parts are made. Placement comes first, because the camera at the
 * end copies a world pose from a child of the truck. Forward is +z and right is +x.
 */
#include "content/PickupTruck.h"

#include "content/CameraMount.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/render_data.h"

namespace hunter {
namespace {

constexpr float kWheelRadius = 0.42f;
constexpr float kWheelHeight = 0.78f;  // where the suspension starts, above the truck's origin
constexpr float kSuspension = 0.3f;

std::shared_ptr<Material> paint(std::string name, Color colour) {
  auto m = std::make_shared<Material>();
  m->name = std::move(name);
  m->color = colour;
  return m;
}

// The size goes into the renderer's bounds as half extents, and the transform's scale is left
// alone, so the numbers at the call sites are full sizes in the truck's own units.
GameObject& part(Engine& e, GameObject& parent, const char* name, const char* shape, const std::shared_ptr<Material>& m,
                 Vec3 centre, Vec3 size) {
  GameObject& o = e.createObject(name, &parent);
  o.transform().setLocalPosition(centre);
  auto& r = o.addComponent<Renderer>(shape, m);
  r.localBounds = Bounds{{0, 0, 0}, size * 0.5f};
  return o;
}

// A wheel collider and the model that follows it; the tyre lies on its side so its axle is x.
Ref<WheelCollider> wheel(Engine& e, GameObject& truck, const char* name, Vec3 at, const std::shared_ptr<Material>& rubber,
                         ObjectRef& model) {
  GameObject& w = e.createObject(name, &truck);
  w.transform().setLocalPosition(at);
  auto& c = w.addComponent<WheelCollider>();
  c.setRadius(kWheelRadius);
  c.setSuspensionDistance(kSuspension);
  c.setSuspensionSpring(45000);
  c.setSuspensionDamper(5000);
  c.setFrictionSlip(2.2f);
  GameObject& m = e.createObject(std::string(name) + " model", &truck);
  // The model starts halfway down the suspension travel: 0.78 - 0.15 = 0.63 above the truck's
  // origin.
  m.transform().setLocalPosition(at - Vec3(0, kSuspension * 0.5f, 0));
  GameObject& tyre = part(e, m, "Tyre", "cylinder", rubber, {0, 0, 0}, {kWheelRadius * 2, 0.32f, kWheelRadius * 2});
  // The quarter turn is on the tyre, not on the model node above it, which keeps that node's own
  // rotation free for steering and rolling.
  tyre.transform().setLocalEulerAngles({0, 0, 90});
  // The collider is returned and its model goes out through the reference, so both must be stored
  // for the same corner of the truck.
  model = &m;
  return &c;
}

struct Looks {
  std::shared_ptr<Material> body = paint("truck paint", {0.62f, 0.13f, 0.10f, 1});
  std::shared_ptr<Material> trim = paint("truck trim", {0.12f, 0.12f, 0.13f, 1});
  std::shared_ptr<Material> glass = paint("truck glass", {0.55f, 0.7f, 0.8f, 0.22f});
  std::shared_ptr<Material> rubber = paint("tyre", {0.07f, 0.07f, 0.07f, 1});
};

// Body, cab, glass, dashboard, bed and bumpers: what the driven truck and the showroom's share.
void bodyParts(Engine& e, GameObject& truck, const Looks& looks) {
  // The boxes are fitted to each other: the body's top is 1.1 + 0.375 = 1.475, which is also the
  // cab's underside, 1.9 - 0.425. Moving or resizing one opens a gap unless the other follows.
  part(e, truck, "Body", "box", looks.body, {0, 1.1f, 0}, {1.95f, 0.75f, 4.9f});
  part(e, truck, "Cab", "box", looks.body, {0, 1.9f, 0.45f}, {1.85f, 0.85f, 1.9f});
  // The cab's front face is at 0.45 + 0.95 = 1.40 and the glass spans 1.39 to 1.43, so it stands
  // just proud of the paint instead of being buried in it.
  part(e, truck, "Windscreen", "box", looks.glass, {0, 1.95f, 1.41f}, {1.7f, 0.62f, 0.04f});
  part(e, truck, "Dashboard", "box", looks.trim, {0, 1.6f, 1.2f}, {1.8f, 0.22f, 0.32f});
  part(e, truck, "Bed floor", "box", looks.trim, {0, 1.5f, -1.45f}, {1.8f, 0.06f, 1.9f});
  part(e, truck, "Front bumper", "box", looks.trim, {0, 0.82f, 2.5f}, {2.0f, 0.22f, 0.14f});
  part(e, truck, "Rear bumper", "box", looks.trim, {0, 0.82f, -2.5f}, {2.0f, 0.22f, 0.14f});
}

}  // namespace

GameObject& buildPickupTruckModel(Engine& e, GameObject* parent) {
  GameObject& truck = e.createObject("Pickup truck model", parent);
  const Looks looks;
  bodyParts(e, truck, looks);
  for (float x : {-0.86f, 0.86f})
    for (float z : {-1.5f, 1.5f})
      part(e, truck, "Tyre", "cylinder", looks.rubber, {x, kWheelRadius, z}, {kWheelRadius * 2, 0.32f, kWheelRadius * 2})
          .transform()
          .setLocalEulerAngles({0, 0, 90});
  auto lamp = paint("brake light", {1.0f, 0.1f, 0.06f, 1});
  // The lamps are 0.04 deep and centred at -2.47, so their inner face meets the body's rear at
  // -2.45.
  for (float x : {-0.75f, 0.75f}) part(e, truck, "Brake light", "box", lamp, {x, 1.25f, -2.47f}, {0.32f, 0.16f, 0.04f});
  return truck;
}

PickupTruck buildPickupTruck(Engine& e, Vec3 position, float yaw) {
  // The result holds plain pointers to objects the engine created; it owns none of them.
  PickupTruck t;
  GameObject& truck = e.createObject("PickupTruck");
  truck.transform().setPosition(position);
  truck.transform().setEulerAngles({0, yaw, 0});
  t.root = &truck;
  Rigidbody& rb = truck.addComponent<Rigidbody>();
  rb.setMass(1500);
  rb.setDrag(0.05f);
  rb.setAngularDrag(0.6f);
  rb.setIsKinematic(true);
  t.body = &rb;

  const Looks looks;
  const auto& trim = looks.trim;
  const auto& rubber = looks.rubber;
  auto skin = paint("skin", {0.80f, 0.60f, 0.45f, 1});

  GameObject& chassis = e.createObject("Chassis", &truck);
  chassis.transform().setLocalPosition({0, 1.1f, 0});
  // The box spans 0.75 to 1.45 in height, just inside the drawn body; the cab above it has no
  // collider.
  chassis.addComponent<BoxCollider>().setSize({1.9f, 0.7f, 4.8f});
  bodyParts(e, truck, looks);

  car& c = truck.addComponent<car>();
  t.drive = &c;
  c.setEnabled(false);
  GameObject& com = e.createObject("Centre of mass", &truck);
  // At 0.55 this lies below the chassis box's underside at 0.75; a low centre of mass makes the
  // truck harder to roll over.
  com.transform().setLocalPosition({0, 0.55f, 0.15f});
  c.centerOfMass = &com;

  // Brake lights glow brighter while the truck brakes.
  for (float x : {-0.75f, 0.75f}) {
    // Made inside the loop, so each lamp has its own material, where the display model's two lamps
    // share one.
    auto lamp = std::make_shared<Material>("Unlit");
    lamp->name = "brake light";
    lamp->setColor("_TintColor", {1.0f, 0.1f, 0.06f, 1});
    c.backLights.push_back(&part(e, truck, x < 0 ? "Brake light left" : "Brake light right", "box", lamp, {x, 1.25f, -2.47f},
                                 {0.32f, 0.16f, 0.04f}));
  }

  // Each call fills two fields of `car`: the collider by assignment and the matching model through
  // the last argument.
  c.WheelFrontRight = wheel(e, truck, "Wheel front right", {0.86f, kWheelHeight, 1.5f}, rubber, c.wheelFR);
  c.WheelFrontLeft = wheel(e, truck, "Wheel front left", {-0.86f, kWheelHeight, 1.5f}, rubber, c.wheelFL);
  c.WheelRearRight = wheel(e, truck, "Wheel rear right", {0.86f, kWheelHeight, -1.5f}, rubber, c.wheelRR);
  c.WheelRearLeft = wheel(e, truck, "Wheel rear left", {-0.86f, kWheelHeight, -1.5f}, rubber, c.wheelRL);

  // The steering wheel leans back towards the driver; its column is its own up axis.
  GameObject& steering = e.createObject("Steering wheel", &truck);
  steering.transform().setLocalPosition({-0.42f, 1.74f, 0.95f});
  steering.transform().setLocalEulerAngles({-65, 0, 0});
  part(e, steering, "Rim", "cylinder", trim, {0, 0, 0}, {0.36f, 0.035f, 0.36f});
  c.steerWheel = &steering;
  // Hung under the steering wheel, so the hands turn with it, and grouped in one node so that they
  // can be shown or hidden together.
  GameObject& hands = e.createObject("Hands", &steering);
  for (float x : {-0.16f, 0.16f}) part(e, hands, "Hand", "sphere", skin, {x, 0.035f, 0.02f}, {0.08f, 0.06f, 0.1f});
  c.hands = &hands;

  // Views: behind the truck, the driver's seat (the main camera is moved there), the bonnet.
  GameObject& chase = e.createObject("Chase view", &truck);
  chase.transform().setLocalPosition({0, 3.6f, -8.5f});
  chase.transform().setLocalEulerAngles({12, 0, 0});
  auto& chaseMount = chase.addComponent<CameraMount>();
  GameObject& cab = e.createObject("Cab view", &truck);
  cab.transform().setLocalPosition({-0.42f, 2.22f, -0.2f});
  cab.transform().setLocalEulerAngles({9, 0, 0});
  GameObject& bonnet = e.createObject("Bonnet view", &truck);
  bonnet.transform().setLocalPosition({0, 2.45f, 2.2f});
  bonnet.transform().setLocalEulerAngles({4, 0, 0});
  auto& bonnetMount = bonnet.addComponent<CameraMount>();
  // The cab view has no mount, unlike its two neighbours. Only the chase view stays active,
  // matching the pose the truck camera is given below.
  c.cams = {&chase, &cab, &bonnet};
  cab.setActive(false);
  bonnet.setActive(false);

  GameObject& cam = e.createObject("Truck camera");
  cam.setTag("MainCamera");
  // The camera has no parent, so it takes the chase view's world pose here; the truck's position
  // and yaw and the view's local offset must be set before this.
  cam.transform().setPositionAndRotation(chase.transform().position(), chase.transform().rotation());
  Camera& view = cam.addComponent<Camera>();
  view.fieldOfView = 60;
  chaseMount.view = &view;
  bonnetMount.view = &view;
  cam.addComponent<AudioListener>();
  cam.setActive(false);
  t.camera = &cam;
  return t;
}

}  // namespace hunter
