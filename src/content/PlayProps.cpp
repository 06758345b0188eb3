// The play scene's small dressing: the toggle that clears the hunting display, a tip about the
// truck a little while into the hunt, and a windmill turning on the valley's rim.
#include "content/PlaySceneParts.h"
#include "content/UiBuild.h"
#include "mission/gameHandler.h"
#include "platform/render_data.h"
#include "props/DeleyOn.h"
#include "props/PlayersControles.h"
#include "props/RotationScript.h"
#include "props/UiHIderShow.h"
#include "props/ffSelf.h"

namespace hunter::play_scene {
namespace {

// On the lake side of the valley, in view of the north meadow's stand.
constexpr Vec2 kWindmillAt{96, 45};

// Everything on the hunting display but the crosshair; made before the tip, which hides itself.
void hudHideToggle(Build& s, GameObject& after) {
  Engine& e = s.e;
  auto& toggle = after.addComponent<UiHIderShow>();
  for (GameObject* child : after.children())
    if (child->name() != "Aim") toggle.Ui.push_back(child);  // the crosshair stays for aiming
  Button& hide = ui::button(e, "Hide display", after, ui::kBottom, {0, 24}, {150, 44}, "HIDE HUD", Color{0.1f, 0.1f, 0.1f, 0.6f});
  hide.onClick.addOperationListener(&toggle, "HIdeShowUI");
  toggle.Ui.push_back(&hide.gameObject());
  Button& show = ui::button(e, "Show display", after, ui::kBottom, {0, 24}, {150, 44}, "SHOW HUD", Color{0.1f, 0.1f, 0.1f, 0.6f});
  show.onClick.addOperationListener(&toggle, "HIdeShowUI");
  show.gameObject().setActive(false);
  toggle.Slider = &show.gameObject();
  // Not offered from the driver's seat, where the driving display has its own controls.
  if (PlayersControles* shift = s.e.findObjectOfType<PlayersControles>()) shift->SniperControles.push_back(&hide.gameObject());
}

void truckTip(Build& s, GameObject& after) {
  GameObject& tip = ui::node(s.e, "Truck tip", after, ui::kTop, {0, -215}, {780, 44});
  UiImage& bg = tip.addComponent<UiImage>();
  bg.color = Color{0, 0, 0, 0.45f};
  bg.raycastTarget = false;
  ui::label(s.e, "Text", tip, ui::kCentre, {0, 0}, {780, 44}, "TIP: the pickup truck behind the stand takes you round the valley",
            22, Color{1, 0.9f, 0.6f, 1})
      .raycastTarget = false;
  tip.addComponent<ffSelf>().offtime = 6;
  tip.setActive(false);
  after.addComponent<DeleyOn>().OnObj = &tip;
}

void windmill(Build& s) {
  Engine& e = s.e;
  auto paint = [](Color c) {
    auto m = std::make_shared<Material>();
    m->color = c;
    return m;
  };
  auto white = paint({0.85f, 0.84f, 0.8f, 1});
  auto blades = paint({0.7f, 0.68f, 0.62f, 1});
  GameObject& mill = e.createObject("Windmill");
  mill.transform().setPosition(s.onGround(kWindmillAt));
  // The rotor faces the north meadow's stand across the valley.
  const StandData& stand = s.data.content.stands.front();
  const Vec2 toStand = Vec2(stand.x, stand.z) - kWindmillAt;
  mill.transform().setEulerAngles({0, glm::degrees(std::atan2(toStand.x, toStand.y)), 0});
  GameObject& tower = e.createObject("Tower", &mill);
  tower.addComponent<Renderer>("cylinder", white).localBounds = Bounds{{0, 9, 0}, {0.7f, 9, 0.7f}};
  GameObject& rotor = e.createObject("Rotor", &mill);
  rotor.transform().setLocalPosition({0, 18, 0.9f});
  rotor.addComponent<Renderer>("sphere", white).localBounds = Bounds{{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
  rotor.addComponent<RotationScript>();
  for (int k = 0; k < 3; ++k) {
    GameObject& blade = e.createObject("Blade", &rotor);
    blade.transform().setLocalEulerAngles({0, 0, 120.0f * k});
    blade.addComponent<Renderer>("box", blades).localBounds = Bounds{{0, 4.5f, 0}, {0.35f, 4.5f, 0.08f}};
  }
}

}  // namespace

void buildSceneProps(Build& s) {
  GameObject& after = *s.gh->AfterObj;
  hudHideToggle(s, after);
  truckTip(s, after);
  windmill(s);
}

}  // namespace hunter::play_scene
