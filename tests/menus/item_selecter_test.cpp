// The generic item selector: what activation rebuilds from the store, moving within the list,
// buying with enough and too few coins with its timed message, and the shared index that
// survives a scene change.
#include <gtest/gtest.h>

#include "menus/Item_Selecter.h"
#include "platform/engine.h"
#include "platform/scenes.h"
#include "platform/settings_store.h"
#include "state/GameManager.h"
#include "state/keys.h"

namespace hunter {
namespace {

// One selector with three items (prices 100, 200, 300) under a fresh root.
Item_Selecter& makeSelector(Engine& e, const std::string& prefix = "Weapon") {
  GameObject& root = e.createObject("Shop");
  // The root is switched off before the component is added, so the selector's activation work
  // waits until a test turns the root on, with every reference below already set. Tests read
  // sel->chars, which this helper never fills, so index it only after activation.
  root.setActive(false);
  auto& s = root.addComponent<Item_Selecter>();
  s.ItemKeyPrefix = prefix;
  s.isShowItemName = s.isShowItemPrice = s.isUsingDetailPanel = true;
  s.ItemName_Text = &e.createObject("Name", &root).addComponent<Text>();
  s.IteBuyInfo_Text = &e.createObject("Info", &root).addComponent<Text>();
  s.IteBuyInfo_Text->gameObject().setActive(false);
  s.CurrentCoins_Text = &e.createObject("Coins", &root).addComponent<Text>();
  s.GunPrice_Text = &e.createObject("Price", &root).addComponent<Text>();
  s.BuyButton = &e.createObject("Buy", &root);
  s.SelectButton = &e.createObject("Select", &root);
  for (int i = 0; i < 3; ++i) {
    Buyable_Items item;
    item.Item = &e.createObject("Item " + std::to_string(i), &root);
    // Items and detail panels start hidden, so one that is visible in a test was switched on by
    // the selector.
    item.Item->setActive(false);
    item.ItemDetailPanel = &e.createObject("Detail " + std::to_string(i), &root);
    item.ItemDetailPanel->setActive(false);
    item.Item_Name = "Item " + std::to_string(i);
    item.Price = 100 * (i + 1);
    s.Items.push_back(item);
  }
  return s;
}

// SetUp leaves the selector inactive. A test first seeds the store, and the scene clock if it
// needs to, and then calls open(), because activation is when the stored coins and ownership keys
// are read.
class ItemSelecterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::resetForNewProcess();
    // The index is static and outlives both the selector and its engine. Without this reset, a
    // test that ended on item 2 would make the next one open there.
    Item_Selecter::currentChar = 0;
    sel = &makeSelector(engine);
  }
  void open() {
    sel->gameObject().setActive(true);
    engine.step();
  }
  bool on(const ObjectRef& o) const { return o->activeSelf(); }
  SettingsStore& store() { return engine.store(); }

  Engine engine;
  Item_Selecter* sel = nullptr;
};

TEST_F(ItemSelecterTest, ActivationOwnsTheItemOnDisplayAndReadsTheRest) {
  store().setInt("Weapon2", 1);
  store().setInt(keys::Coins, 450);
  // Time is frozen first, so a scale of 1 afterwards proves that opening the shop restores it.
  engine.time().setTimeScale(0);
  open();
  EXPECT_EQ(engine.time().timeScale(), 1.0f);
  // Nothing stored this key beforehand. Opening on index 0 writes it, while item 1, which has no
  // key, stays unbought and item 2 is read from the 1 stored above.
  EXPECT_EQ(store().getInt("Weapon0"), 1);
  EXPECT_TRUE(sel->Items[0].isBought);
  EXPECT_FALSE(sel->Items[1].isBought);
  EXPECT_TRUE(sel->Items[2].isBought);
  EXPECT_EQ(sel->CurrentCoins_Text->text, "450");
  EXPECT_TRUE(on(sel->chars[0]));
  EXPECT_EQ(sel->ItemName_Text->text, "Item 0");
  EXPECT_EQ(sel->GunPrice_Text->text, "100");
  EXPECT_TRUE(on(sel->SelectButton));
  EXPECT_FALSE(on(sel->BuyButton));
  EXPECT_FALSE(store().hasKey("Weapons0"));  // its own keys, not the carousel's
}

TEST_F(ItemSelecterTest, MovesStopAtBothEndsAndSwapTheDisplay) {
  open();
  // Already at index 0, so the step back must neither wrap to the last item nor hide the current
  // one.
  sel->ViewPreviousCharacter();
  EXPECT_EQ(Item_Selecter::currentChar, 0);
  EXPECT_TRUE(on(sel->chars[0]));
  sel->ViewNextCharacter();
  EXPECT_EQ(Item_Selecter::currentChar, 1);
  // lastindex keeps the item just left, here 0, whose model and detail panel are then hidden.
  EXPECT_EQ(sel->lastindex, 0);
  EXPECT_FALSE(on(sel->chars[0]));
  EXPECT_TRUE(on(sel->chars[1]));
  EXPECT_FALSE(on(sel->Items[0].ItemDetailPanel));
  EXPECT_TRUE(on(sel->Items[1].ItemDetailPanel));
  EXPECT_EQ(sel->ItemName_Text->text, "Item 1");
  EXPECT_TRUE(on(sel->BuyButton));  // not bought
  EXPECT_FALSE(on(sel->SelectButton));
  // From index 1 the first call reaches 2 and the second is refused, since 2 is the last of three
  // items.
  sel->ViewNextCharacter();
  sel->ViewNextCharacter();
  EXPECT_EQ(Item_Selecter::currentChar, 2);
  EXPECT_TRUE(on(sel->chars[2]));
}

TEST_F(ItemSelecterTest, BuyingWithEnoughCoinsSpendsOwnsAndSaysSoForItsTime) {
  store().setInt(keys::Coins, 250);
  open();
  // Item 1 costs 200, so 250 coins leave 50.
  sel->ViewNextCharacter();
  sel->BuyItem();
  EXPECT_EQ(store().getInt(keys::Coins), 50);
  EXPECT_EQ(store().getInt("Weapon1"), 1);
  EXPECT_TRUE(sel->Items[1].isBought);
  EXPECT_EQ(sel->CurrentCoins_Text->text, "50");
  EXPECT_FALSE(on(sel->BuyButton));
  EXPECT_TRUE(on(sel->SelectButton));
  EXPECT_TRUE(sel->IteBuyInfo_Text->gameObject().activeSelf());
  EXPECT_EQ(sel->IteBuyInfo_Text->text, "You bought Successfully");
  // The two runs add up to 1.1 seconds, which places the end of the message between 0.9 and 1.1
  // seconds after the purchase.
  engine.runFor(0.9);
  EXPECT_EQ(sel->IteBuyInfo_Text->text, "You bought Successfully");
  engine.runFor(0.2);
  EXPECT_EQ(sel->IteBuyInfo_Text->text, "");
  EXPECT_FALSE(sel->IteBuyInfo_Text->gameObject().activeSelf());
}

TEST_F(ItemSelecterTest, BuyingWithTooFewCoinsChangesNoKey) {
  // One coin short of item 1's price of 200, the closest balance that must still be refused.
  store().setInt(keys::Coins, 199);
  open();
  sel->ViewNextCharacter();
  sel->BuyItem();
  EXPECT_EQ(store().getInt(keys::Coins), 199);
  EXPECT_EQ(store().getInt("Weapon1"), 0);
  EXPECT_FALSE(sel->Items[1].isBought);
  EXPECT_EQ(sel->IteBuyInfo_Text->text, "You don't have enought coins");
  EXPECT_TRUE(on(sel->BuyButton));
  engine.runFor(1.1);
  EXPECT_FALSE(sel->IteBuyInfo_Text->gameObject().activeSelf());
}

TEST_F(ItemSelecterTest, ANewMessageGetsItsOwnFullTime) {
  sel->DelayTime = 1;
  store().setInt(keys::Coins, 0);
  open();
  sel->ViewNextCharacter();
  // Item 1 cannot be bought with 0 coins, so both calls give the same refusal text. Only timing
  // can tell the two messages apart. The first starts at 0 and the second at 0.7 seconds. At 1.4
  // the first message's timer would have cleared the text at 1.0 had it still been running, and by
  // 1.8 the second, due at 1.7, has ended.
  sel->BuyItem();
  engine.runFor(0.7);
  sel->BuyItem();
  engine.runFor(0.7);  // the first message's second is over, the second's is not
  EXPECT_EQ(sel->IteBuyInfo_Text->text, "You don't have enought coins");
  engine.runFor(0.4);
  EXPECT_EQ(sel->IteBuyInfo_Text->text, "");
}

TEST(ItemSelecterScenes, TheItemOnDisplayIsKeptAcrossASceneChange) {
  GameManager::resetForNewProcess();
  Item_Selecter::currentChar = 0;
  Engine engine;
  auto& scenes = engine.service<SceneManager>();
  // Both scenes share one builder, so ShopB gets a new selector with the same items and key
  // prefix. The static index is what carries the choice over, and the selector has to be looked up
  // again after the load.
  auto build = [](Engine& e) { makeSelector(e, "Gear").gameObject().setActive(true); };
  scenes.addScene("ShopA", build);
  scenes.addScene("ShopB", build);
  scenes.loadScene("ShopA");
  engine.runFrames(2);
  auto* a = engine.findObjectOfType<Item_Selecter>();
  ASSERT_NE(a, nullptr);
  a->ViewNextCharacter();
  a->ViewNextCharacter();
  scenes.loadScene("ShopB");
  engine.runFrames(2);
  auto* b = engine.findObjectOfType<Item_Selecter>();
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(scenes.activeSceneName(), "ShopB");
  EXPECT_EQ(Item_Selecter::currentChar, 2);
  EXPECT_TRUE(b->chars[2]->activeSelf());
  EXPECT_FALSE(b->chars[0]->activeSelf());
  EXPECT_EQ(b->ItemName_Text->text, "Item 2");
  EXPECT_EQ(engine.store().getInt("Gear2"), 1);  // the item shown on opening counts as owned
}

TEST(ItemSelecterScenes, AShorterListAfterALongerOneStartsAtItsLastItem) {
  GameManager::resetForNewProcess();
  Item_Selecter::currentChar = 7;  // left by a selector with more items
  Engine engine;
  Item_Selecter& s = makeSelector(engine);
  s.gameObject().setActive(true);
  engine.step();
  // With three items, 7 is cut to the last index, 2.
  EXPECT_EQ(Item_Selecter::currentChar, 2);
  EXPECT_TRUE(s.chars[2]->activeSelf());
  // The index has to be limited before the shown item is marked as owned, or a key would be
  // written for an item that is not in the list.
  EXPECT_EQ(engine.store().getInt("Weapon7"), 0);
}

}  // namespace
}  // namespace hunter
