// The weapon carousel: first run on a fresh store, buying with enough and too few coins, stepping
// and the list labels, Play equipping the gun on display.
#include <gtest/gtest.h>

#include "menus/vehicleSelection.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "state/GameManager.h"
#include "state/keys.h"

namespace hunter {
namespace {

// Exercises vehicleSelection as a shop of ten guns, calling its button handlers directly instead
// of injecting input. Two kinds of state are kept apart: count is the gun on display, while the
// settings store holds the coins, the equipped gun under keys::Weapons, and a 0 or 1 for ownership
// under an indexed key such as Weapons4. Selecting, buying and Play move data between them. Tests
// seed the store before the first step and step again before checking the arrows or the price
// text.
constexpr int kGuns = 10;

class WeaponShopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::resetForNewProcess();
    engine.beginBatch();
    panel = &engine.createObject("GunSelectionPanel");
    shop = &panel->addComponent<vehicleSelection>();
    // The shop's own panel serves as the menu, so PlayClick hides everything built here, the shop
    // component included.
    shop->MainMenu = panel;
    shop->play = &engine.createObject("play", panel);
    shop->Left = &engine.createObject("Left", panel);
    shop->Right = &engine.createObject("Right", panel);
    shop->Nomoney = &engine.createObject("Nomoney", panel);
    shop->coin = &engine.createObject("coin", panel).addComponent<Text>();
    shop->GunNAME = &engine.createObject("GunNAME", panel).addComponent<Text>();
    for (int i = 0; i < kGuns; ++i) {
      const std::string n = std::to_string(i);
      shop->Players.push_back(&engine.createObject("Player " + n, panel));
      shop->Stats.push_back(&engine.createObject("Stats " + n, panel));
      shop->PurchaseBox.push_back(&engine.createObject("Box " + n, panel));
      // Child order is part of the setup: the label must be child 0 and the highlight child 1,
      // because entryLabel and highlighted look them up by index.
      GameObject& entry = engine.createObject("Entry " + n, panel);
      engine.createObject("Label", &entry).addComponent<Text>();
      engine.createObject("Highlight", &entry);
      shop->Guns.push_back(&entry);
      shop->GunsNames.push_back("Gun " + n);
      // Prices follow the index, so gun 0 costs nothing, gun 3 costs 3000 and gun 9 costs 9000.
      shop->Prices.push_back(i * 1000);
    }
    engine.endBatch();
  }
  SettingsStore& store() { return engine.store(); }
  bool on(const ObjectRef& o) const { return o->activeSelf(); }
  std::string entryLabel(int i) const {
    return shop->Guns[static_cast<size_t>(i)]->transform().getChild(0)->gameObject().getComponent<Text>()->text;
  }
  bool highlighted(int i) const { return shop->Guns[static_cast<size_t>(i)]->transform().getChild(1)->gameObject().activeSelf(); }

  Engine engine;
  GameObject* panel = nullptr;
  vehicleSelection* shop = nullptr;
};

TEST_F(WeaponShopTest, FreshStoreOwnsGunZeroOnlyAndShowsIt) {
  engine.step();
  EXPECT_TRUE(store().hasKey(keys::Weapons));
  EXPECT_EQ(store().getInt(keys::Weapons), 0);
  EXPECT_EQ(store().getInt("Weapons0"), 1);
  // The key's presence is checked as well as its value, which proves that a 0 was written for each
  // gun not owned and is not just the default of a missing key.
  for (int i = 1; i < kGuns; ++i) {
    EXPECT_TRUE(store().hasKey(keys::indexed(keys::Weapons, i))) << i;
    EXPECT_EQ(store().getInt(keys::indexed(keys::Weapons, i)), 0) << i;
  }
  EXPECT_TRUE(on(shop->Players[0]));
  EXPECT_TRUE(on(shop->Stats[0]));
  EXPECT_TRUE(on(shop->play));
  EXPECT_EQ(shop->coin->text, "Owned");
  EXPECT_EQ(shop->GunNAME->text, "Gun 0");
  EXPECT_FALSE(on(shop->Left));
  EXPECT_TRUE(on(shop->Right));
  EXPECT_FALSE(on(shop->Nomoney));
  EXPECT_EQ(entryLabel(0), "Equiped");
  EXPECT_EQ(entryLabel(1), "Gun 1");
  EXPECT_TRUE(highlighted(0));
}

TEST_F(WeaponShopTest, AStartKeepsWhatWasBoughtAndWhatIsEquipped) {
  // Saved progress is put in place before the first step, so the shop's start-up must find it and
  // leave it as it is.
  store().setInt(keys::Weapons, 4);
  store().setInt("Weapons4", 1);
  engine.step();
  EXPECT_EQ(store().getInt(keys::Weapons), 4);
  EXPECT_EQ(store().getInt("Weapons4"), 1);
  EXPECT_EQ(shop->count, 0);  // the carousel opens on gun 0; the equipped gun is only the key
}

// One attempt to buy. Gun 3 costs 3000: a balance of 5000 leaves 2000, exactly 3000 leaves 0, and
// 2999 is refused and stays 2999.
struct Purchase {
  const char* name;
  int balance;
  int gun;  // price gun * 1000
  bool bought;
};

class WeaponShopPurchase : public WeaponShopTest, public ::testing::WithParamInterface<Purchase> {};

TEST_P(WeaponShopPurchase, BalanceOwnershipAndNotice) {
  const Purchase p = GetParam();
  store().setInt(keys::Coins, p.balance);
  engine.step();
  // Puts the gun on display first, which raises its purchase box and hides Play. These are
  // assertions because the checks after the purchase mean nothing unless both start in that state.
  shop->GetCount(p.gun);
  ASSERT_TRUE(on(shop->PurchaseBox[static_cast<size_t>(p.gun)]));
  ASSERT_FALSE(on(shop->play));
  shop->PurchaseCar(p.gun);
  const int price = p.gun * 1000;
  // A refusal must leave the balance, the ownership key and the box untouched, so each expectation
  // covers both outcomes.
  EXPECT_EQ(store().getInt(keys::Coins), p.bought ? p.balance - price : p.balance);
  EXPECT_EQ(store().getInt(keys::indexed(keys::Weapons, p.gun)), p.bought ? 1 : 0);
  EXPECT_EQ(on(shop->PurchaseBox[static_cast<size_t>(p.gun)]), !p.bought);
  EXPECT_EQ(on(shop->play), p.bought);
  EXPECT_EQ(on(shop->Nomoney), !p.bought);
  engine.step();
  EXPECT_EQ(shop->coin->text, std::to_string(price));  // an owned gun still shows its price
  // The notice stays its two seconds of game time, then goes.
  engine.runFor(1.9);
  EXPECT_EQ(on(shop->Nomoney), !p.bought);
  engine.runFor(0.2);
  EXPECT_FALSE(on(shop->Nomoney));
  EXPECT_EQ(store().getInt(keys::Coins), p.bought ? p.balance - price : p.balance);
}

// The case name becomes part of the test name, and GoogleTest accepts only unique names made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, WeaponShopPurchase,
                         ::testing::Values(Purchase{"MoreThanThePrice", 5000, 3, true},
                                           Purchase{"ExactlyThePrice", 3000, 3, true},
                                           Purchase{"OneCoinShort", 2999, 3, false},
                                           Purchase{"NoCoins", 0, 9, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second refusal comes at 1.5 s, so the notice is due to go at 3.5 s. It is checked at 3.0 s
// and 3.6 s; if the first refusal's timer were still running, it would have hidden the notice at
// 2.0 s.
TEST_F(WeaponShopTest, ASecondRefusalKeepsTheNoticeItsFullTime) {
  engine.step();
  shop->PurchaseCar(5);
  engine.runFor(1.5);
  shop->PurchaseCar(5);
  engine.runFor(1.5);  // 3 s after the first refusal, 1.5 s after the second
  EXPECT_TRUE(on(shop->Nomoney));
  engine.runFor(0.6);
  EXPECT_FALSE(on(shop->Nomoney));
}

TEST_F(WeaponShopTest, ArrowsMoveTheLabelHighlightAndPurchaseBox) {
  engine.step();
  shop->RightClick();
  shop->RightClick();
  // The list label follows the gun on display, not the stored key: gun 2 has not been bought, yet
  // its entry reads this way.
  EXPECT_EQ(entryLabel(2), "Equiped");
  EXPECT_TRUE(highlighted(2));
  shop->RightClick();
  // From here on there is no step, so the handlers themselves must update labels, highlights,
  // models, stats, the box and Play.
  EXPECT_EQ(shop->count, 3);
  EXPECT_EQ(entryLabel(2), "Gun 2");
  EXPECT_FALSE(highlighted(2));
  EXPECT_EQ(entryLabel(3), "Equiped");
  EXPECT_TRUE(highlighted(3));
  EXPECT_TRUE(on(shop->Players[3]));
  EXPECT_FALSE(on(shop->Players[2]));
  EXPECT_TRUE(on(shop->Stats[3]));
  EXPECT_FALSE(on(shop->Stats[2]));
  EXPECT_TRUE(on(shop->PurchaseBox[3]));
  EXPECT_FALSE(on(shop->PurchaseBox[2]));
  EXPECT_FALSE(on(shop->play));
  shop->LeftCLick();
  shop->LeftCLick();
  shop->LeftCLick();
  EXPECT_EQ(shop->count, 0);
  EXPECT_TRUE(on(shop->play));  // gun 0 is owned
  EXPECT_FALSE(on(shop->PurchaseBox[0]));
  // The arrow is checked only after another frame has run.
  engine.step();
  EXPECT_FALSE(on(shop->Left));
}

// The last index is 9. Neither a further right press nor GetCount(10) may move count, which would
// otherwise index past the ends of the gun lists.
TEST_F(WeaponShopTest, TheLastGunHidesTheRightArrowAndAStrayPressStaysPut) {
  engine.step();
  shop->GetCount(kGuns - 1);
  engine.step();
  EXPECT_FALSE(on(shop->Right));
  EXPECT_TRUE(on(shop->Left));
  shop->RightClick();  // a key or script press that still arrives
  engine.step();
  EXPECT_EQ(shop->count, kGuns - 1);
  EXPECT_EQ(shop->GunNAME->text, "Gun 9");
  shop->GetCount(kGuns);  // a list entry past the guns
  EXPECT_EQ(shop->count, kGuns - 1);
}

TEST_F(WeaponShopTest, PlayEquipsTheOwnedGunOnDisplayAndHidesTheMenu) {
  // Gun 3 costs 3000, so the purchase succeeds and Play has an owned gun to store.
  store().setInt(keys::Coins, 10000);
  engine.step();
  shop->GetCount(3);
  shop->PurchaseCar(3);
  shop->PlayClick();
  EXPECT_EQ(store().getInt(keys::Weapons), 3);
  EXPECT_FALSE(panel->activeSelf());
  // Shown again, the panel shows the gun it left on.
  panel->setActive(true);
  EXPECT_TRUE(on(shop->Players[3]));
}

}  // namespace
}  // namespace hunter
