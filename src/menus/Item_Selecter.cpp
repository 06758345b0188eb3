/*
 * Steps through a list of items, showing one at a time, and sells them for coins. onEnable must
 * run first: it fits the shared index to this list, rebuilds chars from Items and loads ownership
 * from the store. Browsing then goes through show, which swaps the models and calls refresh for
 * the optional name, price and detail parts. The store holds the lasting ownership, and isBought
 * is its copy in memory, so BuyItem updates both.
 */
#include "menus/Item_Selecter.h"

#include <algorithm>

#include "mission/MissionTables.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "state/GameManager.h"
#include "state/keys.h"

namespace hunter {
namespace {
constexpr const char* kOwner = "Item_Selecter";
}

Item_Selecter::Item_Selecter() {
  HUNTER_OPERATION(Item_Selecter, ViewPreviousCharacter);
  HUNTER_OPERATION(Item_Selecter, ViewNextCharacter);
  HUNTER_OPERATION(Item_Selecter, BuyItem);
  HUNTER_OPERATION(Item_Selecter, ShowItemName);
  HUNTER_OPERATION(Item_Selecter, ShowItemPrice);
  HUNTER_OPERATION(Item_Selecter, showDetailPanel);
}

// The pointer leads into Items, so it must not be kept across a change to that list. Callers test
// it for null before use.
Buyable_Items* Item_Selecter::current() { return tableAt(Items, currentChar, kOwner, "Items"); }

void Item_Selecter::onEnable() {
  engine().time().setTimeScale(1);
  SettingsStore& store = engine().store();
  // A selector with fewer items than the one that last set the shared index starts at its last.
  if (!Items.empty()) currentChar = std::clamp(currentChar, 0, static_cast<int32_t>(Items.size()) - 1);
  if (store.getInt(keys::indexed(ItemKeyPrefix, currentChar)) == 0) store.setInt(keys::indexed(ItemKeyPrefix, currentChar), 1);
  chars.clear();
  for (const Buyable_Items& item : Items) chars.push_back(item.Item);
  setText(CurrentCoins_Text, std::to_string(GameManager::Instance().GetCoins()));
  // Each item has its own key, prefix plus index, such as "Weapon2"; reordering Items would
  // therefore hand ownership to different items.
  for (size_t i = 0; i < Items.size(); ++i)
    Items[i].isBought = store.getInt(keys::indexed(ItemKeyPrefix, static_cast<int>(i))) > 0;
  if (GameObject* c = objectAt(chars, currentChar, kOwner, "chars")) c->setActive(true);
  // Makes both indices equal, so the refresh below does not act on a previous item left from an
  // earlier visit.
  lastindex = currentChar;
  refresh();
}

void Item_Selecter::refresh() {
  if (isShowItemName) ShowItemName();
  if (isShowItemPrice) ShowItemPrice();
  if (isUsingDetailPanel) showDetailPanel();
}

// Switches the old item off before the new one on. At either end of the list both indices are the
// same, and the reverse order would leave that item hidden.
void Item_Selecter::show(int from, int to) {
  lastindex = from;
  currentChar = to;
  if (GameObject* c = objectAt(chars, lastindex, kOwner, "chars")) c->setActive(false);
  if (GameObject* c = objectAt(chars, currentChar, kOwner, "chars")) c->setActive(true);
  refresh();
}

void Item_Selecter::ViewNextCharacter() {
  if (Items.empty()) return;
  show(currentChar, std::min(currentChar + 1, static_cast<int32_t>(Items.size()) - 1));
}

void Item_Selecter::ViewPreviousCharacter() {
  if (Items.empty()) return;
  show(currentChar, std::max(currentChar - 1, 0));
}

void Item_Selecter::ShowItemName() {
  if (Buyable_Items* item = current()) setText(ItemName_Text, item->Item_Name);
}

// Also decides between the buy and select buttons, so with isShowItemPrice off, browsing leaves
// both buttons unchanged.
void Item_Selecter::ShowItemPrice() {
  Buyable_Items* item = current();
  if (!item) return;
  setText(GunPrice_Text, std::to_string(item->Price));
  setActive(BuyButton, !item->isBought);
  setActive(SelectButton, item->isBought);
}

// Hides first and shows second, so the panel stays visible when lastindex equals currentChar, as
// on activation.
void Item_Selecter::showDetailPanel() {
  if (Buyable_Items* last = tableAt(Items, lastindex, kOwner, "Items")) setActive(last->ItemDetailPanel, false);
  if (Buyable_Items* item = current()) setActive(item->ItemDetailPanel, true);
}

void Item_Selecter::BuyItem() {
  Buyable_Items* item = current();
  if (!item) return;
  GameManager& gm = GameManager::Instance();
  // Having exactly the price is enough: 500 coins buy an item costing 500.
  if (gm.GetCoins() < item->Price) {
    ShowinfoText("You don't have enought coins");
    return;
  }
  item->isBought = true;
  engine().store().setInt(keys::indexed(ItemKeyPrefix, currentChar), 1);
  // The price is passed negated, as a change to the balance, and the label is then filled from a
  // new GetCoins call.
  gm.SetCoins(-item->Price);
  setText(CurrentCoins_Text, std::to_string(gm.GetCoins()));
  ShowinfoText("You bought Successfully");
  setActive(BuyButton, false);
  setActive(SelectButton, true);
}

void Item_Selecter::ShowinfoText(std::string InfoMessage) {
  // A new message replaces the one on show, and its own wait decides when the label empties.
  stopSequence("ShowinfoText");
  startSequence("ShowinfoText", infoText(std::move(InfoMessage)));
}

// Takes the message by value because the sequence outlives the call that started it. The label is
// looked up again after the wait, since it may be gone by then.
Sequence Item_Selecter::infoText(std::string message) {
  if (Text* t = IteBuyInfo_Text.get()) {
    t->gameObject().setActive(true);
    t->text = message;
  }
  co_await waitSeconds(DelayTime);
  if (Text* t = IteBuyInfo_Text.get()) {
    t->text.clear();
    t->gameObject().setActive(false);
  }
}

}  // namespace hunter
