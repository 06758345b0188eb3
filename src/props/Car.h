#pragma once
// A car's entry in the vehicle shop: its play button when the car is owned ("Car" + carNo is 1
// in the store), its purchase box otherwise. The entry shown (`EnbleShow`, the first car's from
// the start) keeps its boxes current every frame, so a purchase shows at once.
//
// A car is bought with coins, as guns are: Buy() spends `price` coins when the balance holds
// them and marks the car owned.
#include <vector>

#include "platform/behaviour.h"

namespace hunter {

class Car : public BehaviourOf<Car> {
 public:
  // The pickup truck, car 0, at the hunting ground.
  static constexpr int32_t kPickupPrice = 300;

  int32_t carNo = 0;
  ObjectRef play;
  bool EnbleShow = false;
  std::vector<ObjectRef> PurchaseBox;
  int32_t price = 0;

  Car();
  void onFirstRun() override;
  void update() override;

  void EnAble() { EnbleShow = true; }
  void DisAble() { EnbleShow = false; }
  // The purchase box's buy button: false (and nothing spent) when the car is owned already or
  // the coins do not reach the price.
  bool Buy();
  void BuyCar() { Buy(); }

  static bool owned(int carNo);

 private:
  void showOwnership();
};

}  // namespace hunter
