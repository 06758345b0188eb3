/*
 * Turns the gun data file into a GunTable, refusing the whole file at the first value that breaks
 * a rule. loadGunTable walks the list in order, and lookFrom with its helpers reads each gun's
 * nested model. Each level of nesting gets its own DataReader, whose location text makes a failure
 * name the exact entry. zoomRangeText later turns a loaded gun's zoom limits into display text.
 */
#include "content/GunData.h"

#include <algorithm>
#include <set>

#include "content/DataFile.h"
#include "mission/PlayScreenController.h"

namespace hunter {
namespace {

// The match is exact, including case. The final fail never returns, so no default stock is needed;
// a new stock must be added both here and to the message.
GunLook::Stock stockFrom(const DataReader& r) {
  const std::string s = r.text("stock");
  if (s == "sporter") return GunLook::Stock::Sporter;
  if (s == "thumbhole") return GunLook::Stock::Thumbhole;
  if (s == "skeleton") return GunLook::Stock::Skeleton;
  if (s == "straight") return GunLook::Stock::Straight;
  r.fail("stock", "one of \"sporter\", \"thumbhole\", \"skeleton\", \"straight\"");
}

Color colorFrom(const DataReader& r, std::string_view key) {
  const nlohmann::json& c = r.array(key);
  if (c.size() != 3) r.fail(key, "a list of three numbers 0..1 (red, green, blue)");
  Color out{0, 0, 0, 1};
  for (size_t i = 0; i < 3; ++i) {
    // The type is tested first because get throws the JSON library's own error on a non-number,
    // which would lose the file and entry named by fail.
    if (!c[i].is_number() || c[i].get<double>() < 0 || c[i].get<double>() > 1)
      r.fail(key, "a list of three numbers 0..1 (red, green, blue)");
    out[static_cast<int>(i)] = c[i].get<float>();
  }
  return out;
}

GunLook lookFrom(const DataReader& r) {
  // This list must match the fields read below: a field read but not listed here would make a file
  // that supplies it fail.
  r.onlyKeys({"stock", "wood", "metal", "barrelLength", "barrelRadius", "scopeLength", "scopeRadius", "sling",
              "magazine", "muzzleBrake", "bipod"});
  GunLook l;
  l.stock = stockFrom(r);
  l.wood = colorFrom(r, "wood");
  l.metal = colorFrom(r, "metal");
  l.barrelLength = r.number("barrelLength", 0.3f, 1.0f);
  l.barrelRadius = r.number("barrelRadius", 0.006f, 0.025f);
  l.scopeLength = r.number("scopeLength", 0.15f, 0.5f);
  l.scopeRadius = r.number("scopeRadius", 0.012f, 0.035f);
  l.sling = r.boolean("sling");
  l.magazine = r.boolean("magazine");
  l.muzzleBrake = r.boolean("muzzleBrake");
  l.bipod = r.boolean("bipod");
  return l;
}

}  // namespace

GunTable loadGunTable(const std::filesystem::path& file) {
  const std::string name = file.string();
  // The readers refer to values inside root instead of copying them, so root has to stay alive and
  // unchanged until the loop ends.
  nlohmann::json root = readDataFile(file);
  DataReader top(name, "top level", root);
  top.onlyKeys({"guns"});
  const nlohmann::json& list = top.array("guns");
  if (list.size() != GunTable::kGuns)
    top.failEntry("'guns' must hold exactly " + std::to_string(GunTable::kGuns) + " entries (gun 0 to " +
                  std::to_string(GunTable::kGuns - 1) + "), got " + std::to_string(list.size()));
  GunTable table;
  std::set<std::string> names;
  for (size_t i = 0; i < list.size(); ++i) {
    DataReader r(name, "guns[" + std::to_string(i) + "]", list[i]);
    r.onlyKeys({"index", "name", "price", "model", "zoom", "fireSeconds", "reloadSeconds", "recoil"});
    // The stored index must repeat the list position, so an entry moved or inserted without
    // renumbering is caught: the third gun must say 2.
    if (r.integer("index", 0, GunTable::kGuns - 1) != static_cast<int>(i))
      r.fail("index", "equal to its position in the list, " + std::to_string(i));
    GunEntry g;
    g.name = r.text("name");
    if (g.name.size() > 24) r.fail("name", "at most 24 characters (the shop's name label)");
    // insert reports false in second when the name is already in the set, so the later of two
    // equal names is the one reported.
    if (!names.insert(g.name).second) r.fail("name", "a name no other gun has");
    // Gun 0 is every player's from the start, so it has no price.
    g.price = i == 0 ? r.integer("price", 0, 0) : r.integer("price", 1, 10000000);
    // The location grows with the nesting, so a bad wood colour in the third gun is reported under
    // guns[2].model.
    g.look = lookFrom(DataReader(name, r.where() + ".model", r.object("model")));
    DataReader zoom(name, r.where() + ".zoom", r.object("zoom"));
    zoom.onlyKeys({"min", "max"});
    g.zoomMin = zoom.number("min", 1, GunTable::kZoomCeiling);
    g.zoomMax = zoom.number("max", 1, GunTable::kZoomCeiling);
    // The scope button enters one slider unit above the bottom, which itself leaves the scope.
    if (g.zoomMax < g.zoomMin + 1) zoom.fail("max", "at least 1 above 'min' (" + previewOf(g.zoomMin) + ")");
    g.fireSeconds = r.number("fireSeconds", 0.1f, 1.0f);
    g.reloadSeconds = r.number("reloadSeconds", 0.3f, 3.0f);
    g.recoil = r.number("recoil", 0.25f, 3.0f);
    table.guns.push_back(std::move(g));
  }
  return table;
}

std::string zoomRangeText(const GunEntry& gun) {
  // The slider's bottom leaves the scope; its first step up is the weakest scoped view.
  const float weakest = std::min(gun.zoomMin + PlayScreenController::kZoomStep, gun.zoomMax);
  // A higher zoom gives a smaller argument: zoom 2 passes 38 and zoom 3 passes 27. The weakest
  // view comes first, and the min above keeps it from passing the gun's maximum.
  return PlayScreenController::magnificationText(60.0f - 11.0f * weakest) + " \u2013 " +
         PlayScreenController::magnificationText(60.0f - 11.0f * gun.zoomMax);
}

}  // namespace hunter
