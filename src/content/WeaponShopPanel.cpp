/*
 * Builds the weapon shop's interface under a given panel and connects it to a vehicleSelection
 * component. For each gun it makes a list entry, a display model, a stats block and a purchase
 * box, and appends them to the component's lists in table order, so one index means the same gun
 * in all of them. Models, stats and purchase boxes are stacked in one place and start inactive.
 * The buttons call back into the component, and the play button also calls the main menu.
 */
#include "content/WeaponShopPanel.h"

#include <algorithm>
#include <cstdio>

#include "content/GunModel.h"
#include "content/InFrontOfCamera.h"
#include "content/UiBuild.h"
#include "menus/GameMainMenu.h"
#include "props/DragRotate.h"
#include "menus/vehicleSelection.h"
#include "platform/layers.h"
#include "platform/physics.h"

namespace hunter {
namespace {

const Color kGold{1, 0.85f, 0.3f, 1};
const Color kGreen{0.2f, 0.45f, 0.15f, 0.95f};
const Color kBox{0.03f, 0.05f, 0.04f, 0.82f};
const Color kDim{0.78f, 0.82f, 0.76f, 1};

std::string seconds(float s) {
  // Sixteen characters are ample for ordinary times, and snprintf cuts a longer text short instead
  // of overrunning.
  char text[16];
  std::snprintf(text, sizeof text, "%.1f s", s);
  return text;
}

// The limits belong to the heavier word: exactly 0.95 is medium and exactly 1.45 is heavy.
std::string recoilWord(float r) { return r < 0.95f ? "light" : r < 1.45f ? "medium" : "heavy"; }

// Lays the lines out downwards, 58 units apart, at -16, -74 and -132. The last bar ends at -168,
// inside the 190 high block; a fourth line would start at its very edge and need a taller one.
void buildStats(Engine& e, GameObject& stats, const GunTable& table, int gun) {
  float y = -16;
  for (const GunStatLine& line : gunStats(table, gun)) {
    ui::label(e, line.caption, stats, ui::kTopLeft, {20, y}, {140, 30}, line.caption, 20, kDim).alignment =
        TextAlignment::MiddleLeft;
    ui::label(e, line.caption + " value", stats, ui::kTopRight, {-20, y}, {170, 30}, line.value, 22).alignment =
        TextAlignment::MiddleRight;
    UiImage& track = ui::image(e, line.caption + " track", stats, ui::kTopLeft, {20, y - 30}, {296, 6},
                               Color{1, 1, 1, 0.15f});
    track.raycastTarget = false;
    // The bar covers the same rectangle as the track, so the unfilled part shows as the faint
    // track. Neither takes raycasts, as they are there only to be looked at.
    UiImage& bar = ui::image(e, line.caption + " bar", stats, ui::kTopLeft, {20, y - 30}, {296, 6}, kGold);
    bar.raycastTarget = false;
    bar.fillMethod = FillMethod::Horizontal;
    bar.setFillAmount(line.bar);
    y -= 58;
  }
}

}  // namespace

// The gun index is not checked and must be a valid position in the table. The order of the
// returned lines is the order buildStats shows them in.
std::vector<GunStatLine> gunStats(const GunTable& table, int gun) {
  const GunEntry& g = table.guns[static_cast<size_t>(gun)];
  // Bars run from the weakest gun's value (a short bar) to the strongest's (a full one).
  float zoom[2] = {1e9f, 0}, reload[2] = {1e9f, 0}, recoil[2] = {1e9f, 0};
  // The ranges span the whole table, so changing one gun's figures can shift the bars of all the
  // others. The maxima start at 0, which relies on the values not being negative.
  for (const GunEntry& o : table.guns) {
    zoom[0] = std::min(zoom[0], o.zoomMax), zoom[1] = std::max(zoom[1], o.zoomMax);
    reload[0] = std::min(reload[0], o.reloadSeconds), reload[1] = std::max(reload[1], o.reloadSeconds);
    recoil[0] = std::min(recoil[0], o.recoil), recoil[1] = std::max(recoil[1], o.recoil);
  }
  auto bar = [](float v, const float (&range)[2]) {
    // With zooms from 4 to 12, a zoom of 8 gives 0.15 + 0.85 * 0.5 = 0.575. When all guns share a
    // value the bar is full, which also avoids dividing by zero. A longer bar means a larger
    // number, so for reload and recoil it means slower and harder, not better.
    return range[1] > range[0] ? 0.15f + 0.85f * (v - range[0]) / (range[1] - range[0]) : 1.0f;
  };
  // The scope's range decides how far a shot can be placed; the reload and the kick are the gun's
  // clips, played at every shot.
  return {
      {"SCOPE", zoomRangeText(g), bar(g.zoomMax, zoom)},
      {"RELOAD", seconds(g.reloadSeconds), bar(g.reloadSeconds, reload)},
      {"RECOIL", recoilWord(g.recoil), bar(g.recoil, recoil)},
  };
}

// The panel, camera and menu are kept by pointer or listener beyond this call, so they are
// expected to live as long as the shop is in use. The returned component belongs to the panel.
vehicleSelection& buildWeaponShop(Engine& e, const GameData& data, GameObject& panel, Camera& view,
                                  GameMainMenu& menu) {
  const GunTable& table = data.guns;
  auto& shop = panel.addComponent<vehicleSelection>();
  // MainMenu is the shop's own panel here, not the GameMainMenu passed in, which is used only by
  // the play button.
  shop.MainMenu = &panel;

  // The list of guns.
  GameObject& list = ui::node(e, "Guns", panel, ui::kTopLeft, {24, -104}, {300, 560});
  list.addComponent<UiImage>().color = kBox;
  for (int i = 0; i < GunTable::kGuns; ++i) {
    const GunEntry& g = table.guns[static_cast<size_t>(i)];
    // Rows are 50 high at steps of 54, leaving a gap of 4. The 560 high list holds ten of them,
    // the tenth ending at 8 + 9 * 54 + 50 = 544.
    GameObject& entry = ui::node(e, "Gun " + std::to_string(i), list, ui::kTopLeft, {8, -8 - 54.0f * i}, {284, 50});
    Button& b = entry.addComponent<Button>();
    // Children in a fixed order: 0 the label, 1 the highlight.
    GameObject& labelNode = ui::node(e, "Label", entry, ui::kCentre, {0, 0}, {284, 50});
    ui::label(e, "Text", labelNode, ui::kLeft, {14, 0}, {260, 50}, g.name, 20).alignment = TextAlignment::MiddleLeft;
    UiImage& highlight = ui::image(e, "Highlight", entry, ui::kLeft, {0, 0}, {6, 50}, kGold);
    highlight.raycastTarget = false;
    highlight.gameObject().setActive(false);
    // The index is copied, so each button keeps its own gun. The shop is held through a Ref and
    // tested at the click, so a press does nothing once the Ref yields no shop.
    b.onClick.addListener([s = Ref<vehicleSelection>(&shop), i] {
      if (auto* v = s.get()) v->GetCount(i);
    });
    // These three lists must grow together, once per gun, to stay in step with the models, stats
    // and purchase boxes added further down.
    shop.Guns.push_back(&entry);
    shop.GunsNames.push_back(g.name);
    shop.Prices.push_back(g.price);
  }

  // The gun on display: each gun's model on a stand held in front of the camera, only one active.
  // The stand lies side on to the view, turns slowly as the camera drifts over the valley, and a
  // press on it and a drag turn it by hand.
  GameObject& stand = e.createObject("Showcase gun", &panel);
  auto& place = stand.addComponent<InFrontOfCamera>();
  place.view = &view;
  place.offset = {-0.2f, 0.0f, 1.9f};
  // The camera's heading is read once, at build time, and 104 degrees are added: a quarter turn
  // and 14 more, so the gun is not seen in strict profile.
  stand.transform().setRotation(angleAxis(view.transform().eulerAngles().y + 104.0f, axis::up));
  // One box on the stand serves every model, so changing the gun on show needs no change to the
  // grip. It is longest along z.
  auto& grip = stand.addComponent<BoxCollider>();
  grip.setSize({0.3f, 0.3f, 1.5f});
  grip.setCenter({0, 0, 0.2f});
  auto& turn = stand.addComponent<DragRotate>();
  turn.cam = &view;
  for (int i = 0; i < GunTable::kGuns; ++i) {
    GameObject& display = e.createObject("Shop gun " + std::to_string(i), &stand);
    display.transform().setLocalEulerAngles({6, 0, -4});  // tilted so the scope and bolt show
    buildGunModel(e, display, table.guns[static_cast<size_t>(i)].look, layers::kDefault);
    display.setActive(false);
    shop.Players.push_back(&display);
  }

  Text& name = ui::label(e, "GunNAME", panel, ui::kTop, {-10, -112}, {560, 56}, "", 40, kGold);
  name.bold = true;
  shop.GunNAME = &name;
  // The operation is given by name as text, so the compiler cannot catch a misspelling. The string
  // must match the shop's own name for it exactly, capitals included, as in LeftCLick.
  auto arrow = [&](const char* n, const char* caption, float x, const char* op) {
    Button& a = ui::button(e, n, panel, ui::kCentre, {x, -190}, {96, 64}, caption, Color{0.05f, 0.07f, 0.05f, 0.75f});
    a.gameObject().getComponentInChildren<Text>(true)->fontSize = 44;
    a.onClick.addOperationListener(&shop, op);
    return &a.gameObject();
  };
  ui::label(e, "Turn hint", panel, ui::kCentre, {-10, -130}, {400, 26}, "drag the rifle to turn it", 18, kDim);
  shop.Left = arrow("Left", "<", -80, "LeftCLick");
  shop.Right = arrow("Right", ">", 60, "RightClick");

  // Stats, price and purchase on the right.
  GameObject& side = ui::node(e, "Shop side", panel, ui::kTopRight, {-24, -104}, {336, 500});
  side.addComponent<UiImage>().color = kBox;
  ui::label(e, "Stats caption", side, ui::kTop, {0, -10}, {300, 30}, "GUN STATS", 20, kDim).bold = true;
  for (int i = 0; i < GunTable::kGuns; ++i) {
    // All the blocks share this spot, so only one should be active at a time. Each ends at -234,
    // just above the price caption at -246.
    GameObject& stats = ui::node(e, "Stats " + std::to_string(i), side, ui::kTop, {0, -44}, {336, 190});
    buildStats(e, stats, table, i);
    stats.setActive(false);
    shop.Stats.push_back(&stats);
  }
  ui::label(e, "Price caption", side, ui::kTop, {0, -246}, {300, 28}, "PRICE", 20, kDim).bold = true;
  shop.coin = &ui::label(e, "coin", side, ui::kTop, {0, -284}, {300, 50}, "", 38, kGold);
  for (int i = 0; i < GunTable::kGuns; ++i) {
    // Each gun has its own box and button, so the index a purchase passes on is fixed here and
    // does not depend on which gun is currently selected.
    GameObject& box = ui::node(e, "PurchaseBox " + std::to_string(i), side, ui::kTop, {0, -360}, {300, 72});
    Button& buy = ui::button(e, "Buy", box, ui::kCentre, {0, 0}, {290, 66}, "BUY", Color{0.55f, 0.4f, 0.08f, 0.95f});
    buy.gameObject().getComponentInChildren<Text>(true)->fontSize = 30;
    buy.onClick.addListener([s = Ref<vehicleSelection>(&shop), i] {
      if (auto* v = s.get()) v->PurchaseCar(i);
    });
    box.setActive(false);
    shop.PurchaseBox.push_back(&box);
  }
  GameObject& nomoney = ui::node(e, "Nomoney", side, ui::kTop, {0, -450}, {310, 80});
  nomoney.addComponent<UiImage>().color = Color{0.45f, 0.08f, 0.05f, 0.92f};
  ui::label(e, "Text", nomoney, ui::kCentre, {0, 10}, {300, 34}, "NOT ENOUGH COINS", 24).bold = true;
  ui::label(e, "Hint", nomoney, ui::kCentre, {0, -20}, {300, 26}, "win missions to earn more", 18, kDim);
  shop.Nomoney = &nomoney;

  // Play: equip, then choose the mission. Kept a direct child of the panel, where the pilot finds it.
  Button& play = ui::button(e, "play", panel, ui::kBottomRight, {-52, 26}, {280, 72}, "EQUIP & PLAY", kGreen);
  play.gameObject().getComponentInChildren<Text>(true)->fontSize = 28;
  // Both operations hang on the same click, the shop's added before the menu's. Keep that order,
  // so that equipping is listed ahead of opening the level selection.
  play.onClick.addOperationListener(&shop, "PlayClick");
  play.onClick.addOperationListener(&menu, "showLevelSelectionPanel");
  shop.play = &play.gameObject();
  return shop;
}

}  // namespace hunter
