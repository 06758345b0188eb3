/*
 * Keeps one index, count, as the gun on display and rebuilds the view around it. The arrows go
 * through step and the list through GetCount; both hide every model, stats panel and purchase box
 * before showGun turns on those of the new gun. update then refreshes the name, price and arrows
 * from count each frame. Ownership, coins and the equipped gun live in the settings store, so
 * purchases and equipping are written there directly.
 */
#include "menus/vehicleSelection.h"

#include "mission/MissionTables.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "scenes/SoundManager.h"
#include "state/keys.h"

namespace hunter {
namespace {

constexpr const char* kOwner = "vehicleSelection";

// Gives null when the entry is missing or has too few children, and showGun then skips that label
// or highlight.
GameObject* childOf(GameObject* entry, int index) {
  if (!entry || index >= entry->transform().childCount()) return nullptr;
  Transform* t = entry->transform().getChild(index);
  return t ? &t->gameObject() : nullptr;
}

}  // namespace

vehicleSelection::vehicleSelection() {
  HUNTER_OPERATION(vehicleSelection, LeftCLick);
  HUNTER_OPERATION(vehicleSelection, RightClick);
  HUNTER_OPERATION(vehicleSelection, PlayClick);
  HUNTER_OPERATION(vehicleSelection, DeActive);
}

bool vehicleSelection::owned(int gun) const { return engine().store().getInt(keys::indexed(keys::Weapons, gun)) != 0; }

void vehicleSelection::onFirstRun() {
  SettingsStore& store = engine().store();
  setAllActive(PurchaseBox, false);
  setActive(Nomoney, false);
  if (!store.hasKey(keys::Weapons)) store.setInt(keys::Weapons, 0);
  // Only missing keys are written, so guns bought earlier stay owned.
  for (int i = 0; i < gunCount(); ++i)
    if (!store.hasKey(keys::indexed(keys::Weapons, i))) store.setInt(keys::indexed(keys::Weapons, i), 0);
  count = 0;
  store.setInt(keys::indexed(keys::Weapons, 0), 1);  // the first gun is always owned
  showGun(0);
}

// Showing the menu again brings back the model of the gun last displayed, since count is kept
// while it is hidden.
void vehicleSelection::onEnable() {
  if (GameObject* p = objectAt(Players, count, kOwner, "Players")) p->setActive(true);
}

void vehicleSelection::update() {
  if (std::string* name = tableAt(GunsNames, count, kOwner, "GunsNames")) setText(GunNAME, *name);
  if (count == 0) {
    setText(coin, "Owned");
  } else if (int32_t* price = tableAt(Prices, count, kOwner, "Prices")) {
    setText(coin, std::to_string(*price));
  }
  setActive(Left, count > 0);
  // gunCount is signed, so with no guns the limit is -1 and the right arrow stays hidden.
  setActive(Right, count < gunCount() - 1);
}

// Only switches the model and stats of gun c on; callers must hide those of the previous gun
// first. The list loop needs no such step, as it sets the label and highlight of every entry.
void vehicleSelection::showGun(int c) {
  if (GameObject* p = objectAt(Players, c, kOwner, "Players")) p->setActive(true);
  if (GameObject* s = objectAt(Stats, c, kOwner, "Stats")) s->setActive(true);
  for (int i = 0; i < static_cast<int>(Guns.size()); ++i) {
    GameObject* entry = Guns[static_cast<size_t>(i)].get();
    if (GameObject* label = childOf(entry, 0))
      if (Text* t = label->getComponentInChildren<Text>(true))
        t->text = i == c ? "Equiped" : (i < static_cast<int>(GunsNames.size()) ? GunsNames[static_cast<size_t>(i)] : "");
    if (GameObject* highlight = childOf(entry, 1)) highlight->setActive(i == c);
  }
}

void vehicleSelection::step(int by) {
  SoundManager::instance().PlayButtonSound();
  const int next = count + by;
  // The arrows are hidden at either end; a press that still arrives (a key, a script) stays put.
  if (next < 0 || next >= gunCount()) return;
  // count changes only after the range check, so it stays a valid index: with three guns, a right
  // press at 2 gives 3 and returns above.
  count = next;
  setAllActive(Players, false);
  setAllActive(PurchaseBox, false);
  setAllActive(Stats, false);
  showGun(count);
  GameObject* box = objectAt(PurchaseBox, count, kOwner, "PurchaseBox");
  if (owned(count)) {
    setActive(play, true);
    if (box) box->setActive(false);
  } else {
    setActive(play, false);
    if (box) box->setActive(true);
  }
}

void vehicleSelection::RightClick() { step(+1); }
void vehicleSelection::LeftCLick() { step(-1); }

// Jumps straight to a gun from the list. A number out of range returns before anything is hidden,
// so the current gun stays on display.
void vehicleSelection::GetCount(int num) {
  if (num < 0 || num >= gunCount()) {
    logWarning(std::string(kOwner) + ": there is no gun " + std::to_string(num) + " to show; ignored");
    return;
  }
  setAllActive(Players, false);
  setAllActive(Stats, false);
  setAllActive(PurchaseBox, false);
  count = num;
  showGun(num);
  if (owned(num)) {
    setActive(play, true);
  } else {
    setActive(play, false);
    if (GameObject* box = objectAt(PurchaseBox, num, kOwner, "PurchaseBox")) box->setActive(true);
  }
}

void vehicleSelection::PurchaseCar(int no) {
  SoundManager::instance().PlayButtonSound();
  int32_t* price = tableAt(Prices, no, kOwner, "Prices");
  // A gun with no price entry cannot be bought, and nothing is charged.
  if (!price) return;
  SettingsStore& store = engine().store();
  const int balance = store.getInt(keys::Coins);
  // A balance equal to the price is enough: 500 coins buy a gun at 500 and leave 0.
  if (balance < *price) {
    setActive(Nomoney, true);
    // With refusals at 0 and 1.5 seconds, the notice goes at 3.5 seconds instead of 2.
    cancelInvoke("DeActive");  // a second refusal keeps the notice its full time
    invoke("DeActive", kNoMoneySeconds);
    return;
  }
  store.setInt(keys::Coins, balance - *price);
  store.setInt(keys::indexed(keys::Weapons, no), 1);
  if (GameObject* box = objectAt(PurchaseBox, count, kOwner, "PurchaseBox")) box->setActive(false);
  setActive(play, true);
}

void vehicleSelection::PlayClick() {
  SoundManager::instance().PlayButtonSound();
  // The key without an index holds the equipped gun; the keys with an index hold ownership.
  engine().store().setInt(keys::Weapons, count);
  setActive(MainMenu, false);
}

void vehicleSelection::DeActive() { setActive(Nomoney, false); }

}  // namespace hunter
