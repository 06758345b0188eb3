/*
 * Reads the content file into stands, campaign levels and wanted targets, and turns places given
 * from a stand into world coordinates. loadGameContent wraps the JSON objects in DataReaders that
 * carry the file name and the entry's path, so a failed check can say where it happened. The order
 * of reading matters: the number of stands bounds every later stand index, and a level's animals
 * must be complete before its vehicles, because a courier refers to one of them. A failed check
 * throws, so the caller gets the whole content or none of it.
 */
#include "content/ContentData.h"

#include <algorithm>
#include <cmath>

#include "content/DataFile.h"
#include "state/MissionNumbers.h"

namespace hunter {
namespace {

constexpr float kValleyHalf = 120.0f;  // keep places 8 m inside the 256 m terrain
// Far more than a valley holds; each stand shapes every terrain cell and each animal and route
// point is a scene object, so the bounds keep a hostile file from stalling the scene build.
constexpr size_t kMaxStands = 64;
constexpr size_t kMaxAnimalsPerLevel = 64;
constexpr size_t kMaxRoutePoints = 1024;

// appearanceNames spells out the same list for messages, so the two must change together.
const char* const kAppearances[] = {"deer", "doe", "boar", "bear", "wolf", "cow"};

// Distances may reach past the valley's edge; worldXZ pulls such places back inside.
PlaceFromStand readPlace(const DataReader& r) {
  r.onlyKeys({"bearing", "distance"});
  return {r.number("bearing", -180, 180), r.number("distance", 5, 250)};
}

// All four keys are required: the defaults in LookLimits do not stand in for a missing one.
LookLimits readLimits(const DataReader& r) {
  r.onlyKeys({"left", "right", "up", "down"});
  return {r.integer("left", 0, 180), r.integer("right", 0, 180), r.integer("up", 0, 89), r.integer("down", 0, 89)};
}

// `animals` must be the level's finished list, since `receiver` is an index into it.
VehicleData readVehicle(const DataReader& v, const std::vector<AnimalData>& animals) {
  // The keys of both kinds pass here, but `to` is read for traffic only and `receiver` for
  // couriers only; the other one keeps its default.
  v.onlyKeys({"kind", "stops", "from", "to", "speed", "after", "receiver"});
  VehicleData d;
  const std::string kind = v.text("kind");
  if (kind == "traffic") d.kind = VehicleKind::Traffic;
  else if (kind == "courier") d.kind = VehicleKind::Courier;
  else v.fail("kind", "one of \"traffic\", \"courier\"");
  d.stopsWithMission = v.boolean("stops");
  d.from = readPlace(DataReader(v.file(), v.where() + ".from", v.object("from")));
  d.speed = v.number("speed", 0.5, 30);
  d.after = v.number("after", 0, 600);
  if (d.kind == VehicleKind::Traffic) {
    d.to = readPlace(DataReader(v.file(), v.where() + ".to", v.object("to")));
  } else {
    // The loader has already refused a level without a target, so the list is not empty here. With
    // 3 animals the index may be 0 to 2.
    d.receiver = v.integer("receiver", 0, static_cast<int>(animals.size()) - 1);
    // A target can still fail the next check: a coward may be listed without an escape place, and
    // then it cannot receive the briefcase.
    const AnimalData& r = animals[static_cast<size_t>(d.receiver)];
    if (r.kind != AnimalKind::Target || !r.hasEscape)
      v.fail("receiver", "the index of a target animal with an escape place (it runs once it has the briefcase)");
  }
  return d;
}

// The match is exact, so "Deer" is refused. fail throws, so the function does not run off its end.
std::string readAppearance(const DataReader& r, const char* key) {
  std::string a = r.text(key);
  for (const char* k : kAppearances)
    if (a == k) return a;
  r.fail(key, std::string("one of ") + appearanceNames());
}

// Needs at least one stand, which the loader checks before it reads a level; 4 stands allow 0 to
// 3.
int readStand(const DataReader& r, size_t standCount) {
  return r.integer("stand", 0, static_cast<int>(standCount) - 1);
}

}  // namespace

const char* appearanceNames() { return "\"deer\", \"doe\", \"boar\", \"bear\", \"wolf\", \"cow\""; }

// Heading 0 looks along +z and grows towards +x, hence sin for x and cos for z. From a stand at
// (0, 0) facing 90, bearing 0 and distance 50 give (50, 0). An index outside the list makes at()
// throw.
Vec2 GameContent::worldXZ(int stand, const PlaceFromStand& place) const {
  const StandData& s = stands.at(static_cast<size_t>(stand));
  float heading = glm::radians(s.facing + place.bearing);
  float x = s.x + std::sin(heading) * place.distance;
  float z = s.z + std::cos(heading) * place.distance;
  // Each axis is clamped on its own, so a place beyond the edge can end up nearer than its
  // distance and off its bearing: (150, 60) becomes (120, 60).
  return {std::clamp(x, -kValleyHalf, kValleyHalf), std::clamp(z, -kValleyHalf, kValleyHalf)};
}

GameContent loadGameContent(const std::filesystem::path& file) {
  const std::string name = file.string();
  nlohmann::json root = readDataFile(file);
  DataReader top(name, "top level", root);
  top.onlyKeys({"stands", "levels", "wanted"});
  GameContent c;

  const auto& stands = top.array("stands");
  if (stands.empty() || stands.size() > kMaxStands)
    top.failEntry("'stands' must list 1 to " + std::to_string(kMaxStands) + " hunting stands, got " +
                  std::to_string(stands.size()));
  for (size_t i = 0; i < stands.size(); ++i) {
    DataReader r(name, "stands[" + std::to_string(i) + "]", stands[i]);
    r.onlyKeys({"name", "x", "z", "facing"});
    // The values fill StandData in the order its members are declared; swapping x and z there
    // would swap them here without an error.
    c.stands.push_back({r.text("name"), r.number("x", -kValleyHalf, kValleyHalf), r.number("z", -kValleyHalf, kValleyHalf),
                        r.number("facing", -360, 360)});
  }

  const auto& levels = top.array("levels");
  const int campaignLevels = missions::kCampaignLevels;
  if (levels.size() != static_cast<size_t>(campaignLevels))
    top.failEntry("'levels' must hold the " + std::to_string(campaignLevels) + " campaign levels 1 to " +
                  std::to_string(campaignLevels) + ", got " + std::to_string(levels.size()));
  for (size_t i = 0; i < levels.size(); ++i) {
    DataReader r(name, "levels[" + std::to_string(i) + "]", levels[i]);
    r.onlyKeys({"index", "stand", "limits", "animals", "vehicles"});
    LevelContent l;
    l.index = r.integer("index", 1, campaignLevels);
    // Ties the number to the position, so levels[i] is level i + 1 and a repeated, missing or
    // misplaced level is refused.
    if (l.index != static_cast<int>(i) + 1) r.fail("index", "the level number " + std::to_string(i + 1));
    l.stand = readStand(r, c.stands.size());
    l.limits = readLimits(DataReader(name, r.where() + ".limits", r.object("limits")));
    const auto& animals = r.array("animals");
    if (animals.size() > kMaxAnimalsPerLevel)
      r.failEntry("'animals' may list at most " + std::to_string(kMaxAnimalsPerLevel) + ", got " +
                  std::to_string(animals.size()));
    for (size_t k = 0; k < animals.size(); ++k) {
      DataReader a(name, r.where() + ".animals[" + std::to_string(k) + "]", animals[k]);
      a.onlyKeys({"kind", "role", "bearing", "distance", "patrol", "male", "appearance", "escape"});
      AnimalData d;
      std::string kind = a.text("kind");
      if (kind == "target") d.kind = AnimalKind::Target;
      else if (kind == "protected") d.kind = AnimalKind::Protected;
      else if (kind == "grazer") d.kind = AnimalKind::Grazer;
      else if (kind == "dead") d.kind = AnimalKind::Dead;
      else a.fail("kind", "one of \"target\", \"protected\", \"grazer\", \"dead\"");
      std::string role = a.text("role");
      if (role == "runner") d.role = AnimalRole::Runner;
      else if (role == "coward") d.role = AnimalRole::Coward;
      else if (role == "attacker") d.role = AnimalRole::Attacker;
      else if (role == "idle") d.role = AnimalRole::Idle;
      else if (role == "scenery") d.role = AnimalRole::Scenery;
      else a.fail("role", "one of \"runner\", \"coward\", \"attacker\", \"idle\", \"scenery\"");
      // The place lies directly in the animal's own object, so readPlace cannot be used: its
      // onlyKeys would refuse "kind", "role" and the rest.
      d.at = {a.number("bearing", -180, 180), a.number("distance", 5, 250)};
      d.patrol = a.number("patrol", 0, 40);
      d.male = a.boolean("male");
      d.appearance = readAppearance(a, "appearance");
      // Optional except for a target that runs. hasEscape records whether the place was given, as
      // a default PlaceFromStand looks like any other value.
      if (a.has("escape")) {
        d.hasEscape = true;
        d.escape = readPlace(DataReader(name, a.where() + ".escape", a.object("escape")));
      } else if (d.kind == AnimalKind::Target && d.role == AnimalRole::Runner) {
        a.fail("escape", "an escape place {\"bearing\", \"distance\"} for a fleeing target");
      }
      l.animals.push_back(d);
    }
    // Counts by kind, not role, so a level whose only targets are attackers passes.
    int targets = static_cast<int>(std::count_if(l.animals.begin(), l.animals.end(),
                                                 [](const AnimalData& d) { return d.kind == AnimalKind::Target; }));
    if (targets == 0) r.failEntry("a level needs at least one target animal");
    // A level without this key simply has no vehicles. It is read after the animals, which
    // readVehicle looks up.
    if (r.has("vehicles")) {
      const auto& vehicles = r.array("vehicles");
      for (size_t k = 0; k < vehicles.size(); ++k)
        l.vehicles.push_back(readVehicle(DataReader(name, r.where() + ".vehicles[" + std::to_string(k) + "]", vehicles[k]), l.animals));
    }
    c.levels.push_back(std::move(l));
  }

  const auto& wanted = top.array("wanted");
  if (wanted.size() != static_cast<size_t>(missions::kWantedTargets))
    top.failEntry("'wanted' must list the " + std::to_string(missions::kWantedTargets) + " wanted targets, got " +
                  std::to_string(wanted.size()));
  for (size_t i = 0; i < wanted.size(); ++i) {
    DataReader r(name, "wanted[" + std::to_string(i) + "]", wanted[i]);
    r.onlyKeys({"index", "name", "appearance", "stand", "start", "route", "limits", "escape"});
    WantedTarget w;
    w.index = r.integer("index", 0, missions::kWantedTargets - 1);
    // Wanted targets count from 0, unlike the levels: wanted[0] must have index 0.
    if (w.index != static_cast<int>(i)) r.fail("index", "equal to its position in the list, " + std::to_string(i));
    w.name = r.text("name");
    w.appearance = readAppearance(r, "appearance");
    w.stand = readStand(r, c.stands.size());
    // The start, route and escape stay relative to the stand; worldXZ does the conversion, given
    // the stand's index.
    w.start = readPlace(DataReader(name, r.where() + ".start", r.object("start")));
    // The points keep the order of the file, and at least one is required.
    const auto& route = r.array("route");
    if (route.empty() || route.size() > kMaxRoutePoints)
      r.failEntry("'route' must hold 1 to " + std::to_string(kMaxRoutePoints) + " points, got " +
                  std::to_string(route.size()));
    for (size_t k = 0; k < route.size(); ++k)
      w.route.push_back(readPlace(DataReader(name, r.where() + ".route[" + std::to_string(k) + "]", route[k])));
    w.limits = readLimits(DataReader(name, r.where() + ".limits", r.object("limits")));
    w.escape = readPlace(DataReader(name, r.where() + ".escape", r.object("escape")));
    c.wanted.push_back(std::move(w));
  }
  return c;
}

}  // namespace hunter
