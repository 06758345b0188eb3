// The guns' data file: the shipped table, its faults named, the models that tell the guns apart,
// and the stats panel's lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <set>

#include "content/DataFile.h"
#include "content/GunData.h"
#include "content/GunModel.h"
#include "content/LevelData.h"
#include "content/WeaponShopPanel.h"
#include "platform/engine.h"
#include "platform/render_data.h"

namespace hunter {
namespace {

namespace fs = std::filesystem;

const fs::path kGunsFile = fs::path(HUNTER_SOURCE_ASSETS) / "guns.json";

TEST(GunData, ShippedTableHasTenGunsGunZeroFreeAndPricesForHalfACampaign) {
  const GunTable t = loadGunTable(kGunsFile);
  ASSERT_EQ(t.guns.size(), 10u);
  EXPECT_EQ(t.guns[0].price, 0);
  std::vector<int> prices;
  for (size_t i = 1; i < t.guns.size(); ++i) prices.push_back(t.guns[i].price);
  EXPECT_TRUE(std::is_sorted(prices.begin(), prices.end()));
  // What the campaign's level rewards alone pay (hit rewards come on top, about as much again).
  const LevelTable levels = loadLevelTable(fs::path(HUNTER_SOURCE_ASSETS) / "levels.json");
  int campaign = 0;
  for (size_t l = 1; l < levels.levels.size(); ++l) campaign += levels.levels[l].coinReward;
  EXPECT_LE(std::accumulate(prices.begin(), prices.begin() + 4, 0), campaign);
  EXPECT_GT(std::accumulate(prices.begin(), prices.end(), 0), 2 * campaign);
}

class GunDataErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("hunter-guns-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The shipped file with one change; the message of the load, or "" when it loads.
  std::string errorOf(const std::function<void(nlohmann::json&)>& change) {
    nlohmann::json j = readDataFile(kGunsFile);
    change(j);
    const fs::path f = dir / "guns.json";
    std::ofstream(f) << j.dump();
    try {
      loadGunTable(f);
    } catch (const DataFileError& e) {
      return e.what();
    }
    return "";
  }
  fs::path dir;
};

TEST_F(GunDataErrors, EachFaultNamesTheFileTheGunAndWhatWasExpected) {
  struct Case {
    const char* what;
    std::function<void(nlohmann::json&)> change;
    std::vector<std::string> fragments;
  } cases[] = {
      {"nine guns", [](auto& j) { j["guns"].erase(9); }, {"guns.json", "exactly 10", "got 9"}},
      {"gun zero priced", [](auto& j) { j["guns"][0]["price"] = 100; }, {"guns[0]", "'price'", "from 0 to 0"}},
      {"free gun", [](auto& j) { j["guns"][4]["price"] = 0; }, {"guns[4]", "'price'"}},
      {"same name", [](auto& j) { j["guns"][3]["name"] = j["guns"][2]["name"]; }, {"guns[3]", "no other gun"}},
      {"unknown stock", [](auto& j) { j["guns"][2]["model"]["stock"] = "bullpup"; },
       {"guns[2].model", "'stock'", "thumbhole"}},
      {"colour of two", [](auto& j) { j["guns"][1]["model"]["wood"] = {0.5, 0.2}; }, {"guns[1].model", "'wood'"}},
      {"colour too bright", [](auto& j) { j["guns"][1]["model"]["metal"] = {0.5, 2, 0.1}; }, {"'metal'", "0..1"}},
      {"no scope range", [](auto& j) { j["guns"][5]["zoom"]["max"] = j["guns"][5]["zoom"]["min"]; },
       {"guns[5].zoom", "'max'", "at least 1 above"}},
      {"zoom past the ceiling", [](auto& j) { j["guns"][5]["zoom"]["max"] = 9; }, {"guns[5].zoom", "'max'"}},
      {"typo", [](auto& j) { j["guns"][6]["recoill"] = 1; }, {"guns[6]", "unknown key 'recoill'"}},
      {"out of order", [](auto& j) { j["guns"][7]["index"] = 8; }, {"guns[7]", "'index'", "position"}},
      {"barrel a pole", [](auto& j) { j["guns"][8]["model"]["barrelLength"] = 4; }, {"'barrelLength'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string err = errorOf(c.change);
    ASSERT_FALSE(err.empty()) << "no error raised";
    for (const auto& f : c.fragments) EXPECT_NE(err.find(f), std::string::npos) << err;
  }
  EXPECT_EQ(errorOf([](auto&) {}), "");
}

// A model's parts as text: name, size and colour of each, so two models compare by what is drawn.
std::multiset<std::string> partsOf(const GameObject& model) {
  std::multiset<std::string> out;
  for (int i = 0; i < model.transform().childCount(); ++i) {
    const GameObject& part = model.transform().getChild(i)->gameObject();
    const Renderer* r = part.getComponent<Renderer>();
    if (!r) continue;
    const Vec3 s = r->localBounds.size();
    const Vec3 p = part.transform().localPosition();
    char text[200];
    std::snprintf(text, sizeof text, "%s %s %.3f %.3f %.3f at %.3f %.3f %.3f tint %.2f %.2f %.2f", part.name().c_str(),
                  r->meshKind.c_str(), s.x, s.y, s.z, p.x, p.y, p.z, r->tint.r, r->tint.g, r->tint.b);
    out.insert(text);
  }
  return out;
}

TEST(GunModels, EveryGunLooksDifferentAndHasTheNamedParts) {
  const GunTable t = loadGunTable(kGunsFile);
  Engine engine;
  std::vector<std::multiset<std::string>> models;
  for (const GunEntry& g : t.guns) {
    SCOPED_TRACE(g.name);
    GameObject& holder = engine.createObject(g.name);
    GameObject& model = buildGunModel(engine, holder, g.look, 9);
    for (const char* part : {"Receiver", "Barrel", "Scope tube", "Scope objective", "Butt pad", "Trigger"})
      EXPECT_NE(model.transform().find(part), nullptr) << part;
    EXPECT_EQ(model.transform().find("Sling middle") != nullptr, g.look.sling);
    EXPECT_EQ(model.transform().find("Muzzle brake") != nullptr, g.look.muzzleBrake);
    EXPECT_EQ(model.transform().find("Magazine") != nullptr, g.look.magazine);
    EXPECT_EQ(model.transform().find("Bipod leg left") != nullptr, g.look.bipod);
    // Every part on the model's layer, within a gun's size of the trigger.
    for (int i = 0; i < model.transform().childCount(); ++i) {
      const GameObject& part = model.transform().getChild(i)->gameObject();
      EXPECT_EQ(part.layer(), 9) << part.name();
      EXPECT_LT(glm::length(part.transform().localPosition()), 1.0f) << part.name();
    }
    // The muzzle is where the barrel says.
    const Transform* barrel = model.transform().find("Barrel");
    ASSERT_NE(barrel, nullptr);
    const Renderer* r = barrel->gameObject().getComponent<Renderer>();
    EXPECT_NEAR(r->localBounds.size().y, g.look.barrelLength, 1e-4f);
    models.push_back(partsOf(model));
  }
  for (size_t a = 0; a < models.size(); ++a)
    for (size_t b = a + 1; b < models.size(); ++b) EXPECT_NE(models[a], models[b]) << "guns " << a << " and " << b;
}

TEST(GunStats, TheLinesAreTheScopeRangeReloadAndRecoilOfThatGun) {
  const GunTable t = loadGunTable(kGunsFile);
  std::set<std::string> scopes;
  for (int g = 0; g < GunTable::kGuns; ++g) {
    const auto lines = gunStats(t, g);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].caption, "SCOPE");
    EXPECT_EQ(lines[0].value, zoomRangeText(t.guns[static_cast<size_t>(g)]));
    for (const auto& l : lines) {
      EXPECT_GE(l.bar, 0.15f) << l.caption;
      EXPECT_LE(l.bar, 1.0f) << l.caption;
    }
    scopes.insert(lines[0].value);
  }
  EXPECT_GT(scopes.size(), 5u);  // the scope is what tells most guns apart in a hunt
  // 1.5 slider units (the first scoped step of a slider from 1) to 4.2: 43.5 to 13.8 degrees.
  GunEntry g;
  g.zoomMin = 1;
  g.zoomMax = 4.2f;
  EXPECT_EQ(zoomRangeText(g), "1.4\u00d7 \u2013 4.8\u00d7");
}

}  // namespace
}  // namespace hunter
