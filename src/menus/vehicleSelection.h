#pragma once
// The weapon carousel of the main menu's weapon selection: two arrows or the gun list step
// through the guns, the gun on display shows its model, name, stats panel and price, a gun not
// owned has a purchase box whose buy control calls PurchaseCar(index), and Play equips the gun on
// display ("Weapons") and hides the menu. Ownership lives in "Weapons" + i, gun 0 always owned.
//
// The gun arrays are indexed alike; an index with no entry in one of them is reported and skipped
// (the carousel never runs past a list).
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace hunter {

class vehicleSelection : public BehaviourOf<vehicleSelection> {
 public:
  static constexpr double kNoMoneySeconds = 2;

  ObjectRef play;
  std::vector<ObjectRef> Players;  // display object per gun; its length is the number of guns
  ObjectRef Left, Right;
  Ref<Text> coin;
  ObjectRef Nomoney;
  std::vector<int32_t> Prices;
  int32_t count = 0;
  std::vector<std::string> GunsNames;
  Ref<Text> GunNAME;
  ObjectRef MainMenu;
  std::vector<ObjectRef> Stats;
  std::vector<ObjectRef> PurchaseBox;
  std::vector<ObjectRef> Guns;  // list entries: child 0 holds the label, child 1 the highlight

  vehicleSelection();
  void onFirstRun() override;
  void onEnable() override;
  void update() override;

  void LeftCLick();
  void RightClick();
  void GetCount(int num);
  void PurchaseCar(int no);
  void PlayClick();
  void DeActive();

  int gunCount() const { return static_cast<int>(Players.size()); }
  bool owned(int gun) const;

 private:
  void showGun(int c);
  void step(int by);
};

}  // namespace hunter
