// The guns' data file: the shipped table, its faults named, the models that tell the guns apart
// (closed meshes with the parts their looks ask for, where the game uses them), and the stats
// panel's lines.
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
#include "fixtures/MeshChecks.h"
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

// The first part with this name, or (with `prefix`) whose name starts with it.
const gunmesh::Part* partNamed(const GunMesh& g, const std::string& name, bool prefix = false) {
  for (const gunmesh::Part& p : g.parts)
    if (prefix ? p.name.starts_with(name) : p.name == name) return &p;
  return nullptr;
}

TEST(GunModels, EveryGunHasThePartsItsLookAsksForWhereTheGameUsesThem) {
  const GunTable t = loadGunTable(kGunsFile);
  for (const GunEntry& g : t.guns) {
    SCOPED_TRACE(g.name);
    const GunMesh gun = buildGunMesh(g.look);
    for (const char* part : {"Receiver", "Bolt handle", "Barrel", "Scope tube", "Scope objective", "Scope eyepiece", "Scope turret",
                             "Scope ring front", "Scope ring rear", "Pistol grip", "Butt pad", "Fore-end", "Trigger",
                             "Trigger guard"})
      EXPECT_NE(partNamed(gun, part), nullptr) << part;
    EXPECT_NE(partNamed(gun, "Stock", true), nullptr);  // one piece or the skeleton's rails
    EXPECT_EQ(partNamed(gun, "Sling") != nullptr, g.look.sling);
    EXPECT_EQ(partNamed(gun, "Muzzle brake") != nullptr, g.look.muzzleBrake);
    EXPECT_EQ(partNamed(gun, "Magazine") != nullptr, g.look.magazine);
    EXPECT_EQ(partNamed(gun, "Bipod leg left") != nullptr, g.look.bipod);
    EXPECT_EQ(partNamed(gun, "Cheek piece") != nullptr, g.look.stock == GunLook::Stock::Sporter);
    // The muzzle flash and the bullet start where the barrel (or its brake) ends, on the bore.
    const gunmesh::Part* barrel = partNamed(gun, "Barrel");
    ASSERT_NE(barrel, nullptr);
    EXPECT_NEAR(barrel->bounds.max().z, kBarrelStart + g.look.barrelLength, 1e-4f);
    EXPECT_NEAR(barrel->bounds.center.y, kBoreHeight, 1e-4f);
    EXPECT_NEAR(gun.mesh.bounds().max().z, muzzleDistance(g.look), 1e-4f);
    // The scope's line of sight and its size as the look gives them.
    const gunmesh::Part* tube = partNamed(gun, "Scope tube");
    ASSERT_NE(tube, nullptr);
    EXPECT_NEAR(tube->bounds.center.y, kScopeHeight, 1e-4f);
    EXPECT_NEAR(tube->bounds.size().z, g.look.scopeLength, 1e-4f);
    EXPECT_NEAR(tube->bounds.size().x, 2 * g.look.scopeRadius, 2e-3f);
  }
}

TEST(GunModels, EachGunIsOneClosedMeshFacingOutOfARiflesSizeAndItsOwn) {
  const GunTable t = loadGunTable(kGunsFile);
  std::vector<Mesh> meshes;
  for (const GunEntry& g : t.guns) {
    SCOPED_TRACE(g.name);
    const GunMesh gun = buildGunMesh(g.look);
    testing::expectClosedAndFacingOut(gun.mesh, {.minVolume = 5e-4});
    // From the butt to beyond the muzzle, the width of a stock, from the scope's top to the grip.
    testing::expectSizeBetween(gun.mesh, {0.035f, 0.15f, 1.1f}, {0.09f, 0.3f, 1.45f});
    for (const Mesh::Vertex& v : gun.mesh.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
    testing::expectSameMesh(gun.mesh, buildGunMesh(g.look).mesh);
    meshes.push_back(gun.mesh);
  }
  for (size_t a = 0; a < meshes.size(); ++a)
    for (size_t b = a + 1; b < meshes.size(); ++b)
      EXPECT_TRUE(testing::meshesDiffer(meshes[a], meshes[b])) << "guns " << a << " and " << b;
}

TEST(GunModels, EachKindOfStockHasItsOwnFinish) {
  // Walnut shows grain and laminate its layers: the stock's colours spread; synthetic is near flat.
  auto spreadOfStock = [](GunLook::Stock stock) {
    GunLook look;
    look.stock = stock;
    const GunMesh gun = buildGunMesh(look);
    const gunmesh::Part* part = partNamed(gun, "Stock");
    float lo = 9, hi = -9;
    for (size_t i = part->firstVertex; i < part->firstVertex + part->vertexCount; ++i) {
      const Color& c = gun.mesh.vertices[i].color;
      const float lum = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
      lo = std::min(lo, lum), hi = std::max(hi, lum);
    }
    return hi - lo;
  };
  const float walnut = spreadOfStock(GunLook::Stock::Sporter), layers = spreadOfStock(GunLook::Stock::Thumbhole),
              moulded = spreadOfStock(GunLook::Stock::Straight);
  EXPECT_GT(walnut, 2 * moulded);
  EXPECT_GT(layers, 2 * moulded);
}

TEST(GunModels, TheModelDrawsTheGunsMeshOnItsLayerSharedByTheShopAndTheHands) {
  const GunTable t = loadGunTable(kGunsFile);
  Engine engine;
  GameObject& hands = engine.createObject("Hands");
  GameObject& shop = engine.createObject("Shop");
  GameObject& held = buildGunModel(engine, hands, t.guns[3].look, 9);
  GameObject& shown = buildGunModel(engine, shop, t.guns[3].look, 0);
  GameObject& other = buildGunModel(engine, shop, t.guns[4].look, 0);
  EXPECT_EQ(held.name(), "Model");
  EXPECT_EQ(held.layer(), 9);
  const Renderer* r = held.getComponent<Renderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->meshKind, "mesh");
  ASSERT_NE(r->mesh, nullptr);
  // The box the model is culled by holds the whole gun.
  EXPECT_EQ(r->localBounds.min(), r->mesh->bounds().min());
  EXPECT_EQ(r->localBounds.max(), r->mesh->bounds().max());
  EXPECT_EQ(shown.getComponent<Renderer>()->mesh, r->mesh);
  EXPECT_NE(other.getComponent<Renderer>()->mesh, r->mesh);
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
