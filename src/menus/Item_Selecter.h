#pragma once
// A generic browse-and-buy selector over a list of items, with ownership keys of its own
// (`ItemKeyPrefix` + index, "Weapon" + i by default); the mission reads none of them. The item on
// display, `currentChar`, is shared by every selector and kept for the life of the application.
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/sequence.h"
#include "platform/ui.h"

namespace hunter {

struct Buyable_Items {
  ObjectRef Item;
  std::string Item_Name;
  ObjectRef ItemDetailPanel;
  int32_t Price = 0;
  bool isBought = false;  // derived from the store on activation
};

class Item_Selecter : public BehaviourOf<Item_Selecter> {
 public:
  static inline int32_t currentChar = 0;

  Ref<Text> ItemName_Text, IteBuyInfo_Text, CurrentCoins_Text, GunPrice_Text;
  float DelayTime = 1;
  std::string ItemKeyPrefix = "Weapon";
  bool isUsingDetailPanel = false;
  bool isShowItemPrice = false;
  bool isShowItemName = false;
  ObjectRef BuyButton, SelectButton;
  std::vector<Buyable_Items> Items;
  std::vector<ObjectRef> chars;
  int32_t lastindex = 0;

  Item_Selecter();
  void onEnable() override;

  void ViewPreviousCharacter();
  void ViewNextCharacter();
  void BuyItem();
  void ShowItemName();
  void ShowItemPrice();
  void showDetailPanel();
  void ShowinfoText(std::string InfoMessage);

 private:
  Sequence infoText(std::string message);
  void refresh();
  void show(int from, int to);
  Buyable_Items* current();
};

}  // namespace hunter
