// The play scene's pickup truck and the switch between the stand and the driver's seat: the
// truck parked beside the stand, the driving display (stick, brake, view and stand controls,
// speed), the drive control on the hunting display, and the pickup's shop entry that shows the
// drive control once the truck is owned and its purchase box before.
//
// While the player drives, the mission goes on: the clock runs, animals keep to their rules, and
// the rifle stays on the stand (the sniper controls are hidden). A decision while driving shows
// its result screen over the driving view.
#include "content/CameraMount.h"
#include "content/PickupTruck.h"
#include "content/PlaySceneParts.h"
#include "content/SpeedReadout.h"
#include "content/UiBuild.h"
#include "mission/PlayScreenController.h"
#include "mission/gameHandler.h"
#include "platform/touch_controls.h"
#include "props/Car.h"
#include "props/PlayersControles.h"

namespace hunter::play_scene {

namespace {

// The truck waits behind and to the right of the stand, facing the same way, out of the view.
constexpr Vec3 kParkingFromStand{8, 0, -6};

void hint(Engine& e, GameObject& parent, const char* name, Vec2 anchor, Vec2 at, Vec2 size, const char* text, int font) {
  Text& t = ui::label(e, name, parent, anchor, at, size, text, font, Color{1, 1, 1, 0.85f});
  t.raycastTarget = false;
}

// The touch-controls kit's stick and brake, drawn under their areas.
void drivingTouchControls(Engine& e, GameObject& panel) {
  GameObject& stickArea = ui::node(e, "Steer stick", panel, ui::kBottomLeft, {40, 40}, {240, 240});
  UiImage& ring = stickArea.addComponent<UiImage>();
  ring.color = Color{1, 1, 1, 0.12f};
  ring.raycastTarget = false;
  auto& stick = stickArea.addComponent<TouchStick>();
  stick.area = ScreenArea{0, 0, 0.45f, 0.6f};
  stick.radius = 90;
  hint(e, stickArea, "Caption", ui::kCentre, {0, 0}, {240, 40}, "STEER / DRIVE", 20);

  GameObject& brakeArea = ui::node(e, "Brake", panel, ui::kBottomRight, {-40, 40}, {170, 150});
  UiImage& pad = brakeArea.addComponent<UiImage>();
  pad.color = Color{0.55f, 0.12f, 0.08f, 0.7f};
  pad.raycastTarget = false;
  // The car brakes while the kit's "Jump" button (or the space key) is held.
  auto& brake = brakeArea.addComponent<TouchButton>();
  brake.buttonName = "Jump";
  brake.area = ScreenArea{0.83f, 0.04f, 0.15f, 0.23f};
  hint(e, brakeArea, "Caption", ui::kCentre, {0, 0}, {170, 40}, "BRAKE", 26);
}

}  // namespace

void buildVehicles(Build& s) {
  Engine& e = s.e;
  const Quat facing = eulerToQuat({0, s.overviewFacing, 0});
  Vec3 parking = s.overviewAt + facing * kParkingFromStand;
  parking.y = s.ground(parking.x, parking.z);
  PickupTruck truck = buildPickupTruck(e, parking, s.overviewFacing);

  GameObject& standPlace = e.createObject("PlayerPsition");
  standPlace.transform().setPositionAndRotation(s.overviewAt, facing);

  GameObject& controlsHolder = e.createObject("PlayersControles");
  auto& shift = controlsHolder.addComponent<PlayersControles>();
  shift.PickUp = truck.root;
  shift.Player = s.player;
  shift.PlayerPsition = &standPlace;

  // The driving display sits just above the hunting display, below the briefings and results.
  GameObject& after = *s.gh->AfterObj;
  GameObject& driving = ui::panel(e, "Driving controls", *s.hud, Color{0, 0, 0, 0}, false);
  Transform* running = &after.transform();  // the hunting display's own panel on the HUD
  while (running->parent() && running->parent() != &s.hud->transform()) running = running->parent();
  driving.transform().setSiblingIndex(running->siblingIndex() + 1);
  drivingTouchControls(e, driving);
  Button& view = ui::button(e, "View", driving, ui::kBottomRight, {-230, 40}, {140, 80}, "VIEW (C)");
  view.onClick.addOperationListener(truck.drive, "BtnSwitchCame");
  Button& back = ui::button(e, "Stand", driving, ui::kTopRight, {-20, -150}, {210, 56}, "BACK TO STAND",
                            Color{0.2f, 0.45f, 0.15f, 0.95f});
  back.onClick.addOperationListener(&shift, "ShiftControles");
  Text& speed = ui::label(e, "Speed", driving, ui::kBottom, {0, 30}, {260, 50}, "0 km/h", 34);
  auto& readout = driving.addComponent<SpeedReadout>();
  readout.vehicle = truck.drive;
  readout.label = &speed;
  hint(e, driving, "Keys", ui::kTop, {0, -96}, {900, 30},
       "W / S drive and reverse   A / D steer   SPACE brake   C view", 20);

  // The hunting display's drive control, inside the slot the pickup's shop entry shows once owned.
  // Both sit in one holder, so hiding the display hides whichever of them the entry shows.
  GameObject& holder = ui::node(e, "Truck control", after, ui::kTopRight, {-20, -150}, {210, 56});
  GameObject& slot = ui::node(e, "Drive slot", holder, ui::kBottomLeft, {0, 0}, {210, 56});
  Button& drive = ui::button(e, "Drive", slot, ui::kBottomLeft, {0, 0}, {210, 56}, "DRIVE TRUCK", Color{0.45f, 0.3f, 0.1f, 0.95f});
  drive.onClick.addOperationListener(s.psc, "zoomOff");  // the scope closes before the rifle is left
  drive.onClick.addOperationListener(&shift, "ShiftControles");
  GameObject& buy = ui::node(e, "Buy truck", holder, ui::kBottomLeft, {0, 0}, {210, 56});
  auto& entry = holder.addComponent<Car>();
  entry.carNo = 0;
  entry.price = Car::kPickupPrice;
  entry.play = &slot;
  entry.PurchaseBox = {&buy};
  Button& buyButton = ui::button(e, "Buy", buy, ui::kBottomLeft, {0, 0}, {210, 56},
                                 "TRUCK " + std::to_string(Car::kPickupPrice) + " COINS", Color{0.3f, 0.3f, 0.3f, 0.9f});
  buyButton.onClick.addOperationListener(&entry, "BuyCar");

  shift.PickUpControles = {&driving, truck.camera};
  shift.SniperControles = {s.psc->BulletBaseContainer, s.psc->Aim, &drive.gameObject()};
  // Pausing from the truck would bring the sniper controls back on resume; the stand is a tap away.
  if (Transform* pause = after.transform().find("Pause")) shift.SniperControles.push_back(&pause->gameObject());
}

}  // namespace hunter::play_scene
