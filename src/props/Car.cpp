/*
 * Shows a car's play button or its purchase box according to an ownership flag in the store;
 * buying sets that flag, and the per-frame update picks it up while the entry is enabled.
 */
#include "props/Car.h"

#include "platform/engine.h"
#include "services/ToastHelper.h"
#include "state/GameManager.h"
#include "state/keys.h"

namespace hunter {

Car::Car() {
  HUNTER_OPERATION(Car, EnAble);
  HUNTER_OPERATION(Car, DisAble);
  HUNTER_OPERATION(Car, BuyCar);
}

bool Car::owned(int number) {
  return Engine::current().store().getInt(keys::indexed(keys::Car, number)) == 1;
}

void Car::showOwnership() {
  const bool own = owned(carNo);
  if (GameObject* p = play.get()) p->setActive(own);
  // A carNo outside the list, negative included, still sets the play button but touches no box.
  if (carNo >= 0 && carNo < static_cast<int>(PurchaseBox.size()))
    if (GameObject* box = PurchaseBox[static_cast<size_t>(carNo)].get()) box->setActive(!own);
}

void Car::onFirstRun() {
  if (carNo == 0) EnbleShow = true;
  // Every box is hidden first because showOwnership changes only this car's own.
  for (const ObjectRef& b : PurchaseBox)
    if (GameObject* o = b.get()) o->setActive(false);
  showOwnership();
}

void Car::update() {
  if (!EnbleShow) return;
  for (size_t j = 0; j < PurchaseBox.size(); ++j) {
    if (static_cast<int>(j) == carNo) {
      showOwnership();
    } else if (GameObject* o = PurchaseBox[j].get()) {
      o->setActive(false);
    }
  }
}

bool Car::Buy() {
  if (owned(carNo)) return false;
  GameManager& g = GameManager::Instance();
  // A balance equal to the price is enough: at price 300, 300 coins buy and 299 only raise the
  // toast.
  if (g.GetCoins() < price) {
    ToastHelper::ShowToast("You need " + std::to_string(price) + " coins for this car", ToastService::kShort);
    return false;
  }
  g.SetCoins(-price);
  Engine::current().store().setInt(keys::indexed(keys::Car, carNo), 1);
  return true;
}

}  // namespace hunter
