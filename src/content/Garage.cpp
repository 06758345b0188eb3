/*
 * Builds the garage page, its showroom truck and the buttons that move between the garage, the
 * main panel and the level selection. The page and the truck are separate objects, so each button
 * that enters or leaves the garage has to switch both. Button presses reach the shop entry, the
 * menu and the panel toggles through operation names given as strings.
 */
#include "content/Garage.h"

#include "content/InFrontOfCamera.h"
#include "content/PickupTruck.h"
#include "content/SceneProps.h"
#include "content/UiBuild.h"
#include "platform/physics.h"
#include "platform/render_data.h"
#include "props/Car.h"
#include "props/ObjectRotator.h"

namespace hunter {
namespace {

const Color kGreen{0.2f, 0.45f, 0.15f, 0.95f};
const Color kGold{1, 0.85f, 0.3f, 1};

// A button's press opens or closes each of `panels`.
void switchPanels(Button& b, std::initializer_list<std::pair<GameObject*, bool>> panels) {
  // A toggle holds a single panel, so the button gets one component per panel, each wired to open
  // or close its own.
  for (auto [panel, open] : panels) {
    auto& t = b.gameObject().addComponent<PanelToggle>();
    t.panel = panel;
    // The operation is named by a string, so the compiler won't notice if the name stops matching;
    // the same goes for BuyCar and showLevelSelectionPanel below.
    b.onClick.addOperationListener(&t, open ? "Open" : "Close");
  }
}

}  // namespace

void buildGarage(Engine& e, GameMainMenu& menu, GameObject& canvas, GameObject& mainPanel, Camera& view) {
  GameObject& page = ui::panel(e, "GaragePanel", canvas, Color{0, 0, 0, 0}, false);
  // The header names the page; the card's BACK is its way back.
  menu.OtherPages.push_back({&page, "GARAGE"});
  GameObject& card = ui::node(e, "Card", page, ui::kLeft, {40, -10}, {470, 430});
  card.addComponent<UiImage>().color = Color{0.02f, 0.04f, 0.03f, 0.8f};
  ui::label(e, "Name", card, ui::kTop, {0, -16}, {440, 50}, "PICKUP TRUCK", 40, kGold).bold = true;
  ui::label(e, "About", card, ui::kTop, {0, -100}, {430, 90},
            "Leave the stand and drive round the valley.\nThree views, brake lights, a real suspension.", 20,
            Color{0.85f, 0.88f, 0.82f, 1});

  // The pickup's shop entry: its purchase box until it is owned, then its drive button.
  auto& entry = card.addComponent<Car>();
  entry.carNo = 0;
  entry.price = Car::kPickupPrice;
  GameObject& box = ui::node(e, "PurchaseBox", card, ui::kBottom, {0, 100}, {420, 70});
  Button& buy = ui::button(e, "Buy", box, ui::kBottomLeft, {0, 0}, {420, 70}, "BUY  " + std::to_string(Car::kPickupPrice) + " COINS",
                           Color{0.45f, 0.3f, 0.1f, 0.95f});
  buy.onClick.addOperationListener(&entry, "BuyCar");
  entry.PurchaseBox = {&box};
  // This sits at the same place and size as the purchase box, so the two would overlap if both
  // were active.
  GameObject& play = ui::node(e, "play", card, ui::kBottom, {0, 100}, {420, 70});
  Button& drive = ui::button(e, "Drive", play, ui::kBottomLeft, {0, 0}, {420, 70}, "DRIVE: PICK A MISSION", kGreen);
  entry.play = &play;

  // The truck beside the card, facing the pointer as it moves over the screen.
  GameObject& showroom = e.createObject("Garage truck");
  // The truck stays hidden until the main panel's garage button opens it together with the page.
  showroom.setActive(false);
  GameObject& model = buildPickupTruckModel(e, &showroom);
  // The model sits at its parent's origin, so placing and turning the showroom object carries the
  // truck with it.
  model.transform().setLocalPosition({0, 0, 0});
  auto& place = showroom.addComponent<InFrontOfCamera>();
  place.view = &view;
  place.offset = {2.6f, -2.2f, 10};
  showroom.addComponent<ObjectRotator>();

  Button& back = ui::button(e, "Back", card, ui::kBottom, {0, 16}, {420, 60}, "BACK");
  switchPanels(back, {{&page, false}, {&showroom, false}, {&mainPanel, true}});
  // The main panel is left closed here, unlike for BACK, because the next listener goes on to the
  // level selection.
  switchPanels(drive, {{&page, false}, {&showroom, false}});
  drive.onClick.addOperationListener(&menu, "showLevelSelectionPanel");

  // This button belongs to the main panel, so it disappears when its own press closes that panel.
  Button& open = ui::button(e, "Garage", mainPanel, ui::kCentre, {290, -30}, {200, 60}, "GARAGE");
  switchPanels(open, {{&mainPanel, false}, {&page, true}, {&showroom, true}});
}

}  // namespace hunter
