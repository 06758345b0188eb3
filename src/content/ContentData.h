#pragma once
// What each mission puts in the valley, from assets/content.json: the hunting stands, the
// animals of every campaign level, and the wanted targets. Positions are given from a stand:
// a bearing from the stand's facing (degrees, positive to the right) and a distance (metres).
#include <filesystem>
#include <string>
#include <vector>

#include "platform/maths.h"

namespace hunter {

struct StandData {
  std::string name;
  float x = 0, z = 0;
  float facing = 0;  // degrees about +y; 0 looks along +z
};

struct PlaceFromStand {
  float bearing = 0;
  float distance = 0;
};

struct LookLimits {
  int left = 55, right = 55, up = 15, down = 20;
};

enum class AnimalKind { Target, Protected, Grazer, Dead };
enum class AnimalRole { Runner, Coward, Attacker, Idle, Scenery };

struct AnimalData {
  AnimalKind kind = AnimalKind::Target;
  AnimalRole role = AnimalRole::Runner;
  PlaceFromStand at;
  float patrol = 0;  // radius of the waypoint loop; 0 stands still
  bool male = true;
  std::string appearance = "deer";
  bool hasEscape = false;
  PlaceFromStand escape;
};

// A scripted vehicle of a level's opening scene. It appears `after` seconds into the hunt at
// `from` and rolls straight on at `speed` m/s towards `to` (or, for a courier, towards its
// receiver and on past it), and is gone once it has covered the way there.
enum class VehicleKind { Traffic, Courier };

struct VehicleData {
  VehicleKind kind = VehicleKind::Traffic;
  bool stopsWithMission = true;  // stands still once the mission is decided
  PlaceFromStand from;
  PlaceFromStand to;  // traffic only
  float speed = 5;
  float after = 0;
  int receiver = -1;  // courier only: the level's animal the briefcase goes to
};

struct LevelContent {
  int index = 0;
  int stand = 0;
  LookLimits limits;
  std::vector<AnimalData> animals;
  std::vector<VehicleData> vehicles;
};

struct WantedTarget {
  int index = 0;
  std::string name;
  std::string appearance = "deer";
  int stand = 0;
  PlaceFromStand start;
  std::vector<PlaceFromStand> route;
  LookLimits limits;
  PlaceFromStand escape;
};

struct GameContent {
  std::vector<StandData> stands;
  std::vector<LevelContent> levels;  // every campaign level; levels[i] is level i + 1
  std::vector<WantedTarget> wanted;  // every wanted target; wanted[k] is target k

  // World (x, z) of a place seen from a stand, kept inside the valley.
  Vec2 worldXZ(int stand, const PlaceFromStand& place) const;
};

// Throws DataFileError naming the file, the entry and what was expected.
GameContent loadGameContent(const std::filesystem::path& file);

const char* appearanceNames();  // for messages: the known appearances

}  // namespace hunter
