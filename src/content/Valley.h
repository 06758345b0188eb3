#pragma once
// The outdoor valley every mission plays in: a 256 m square of rolling, height-mapped hills with
// a river across it, flattened around the hunting stands, with trees and rocks that block both
// bullets and walkers. Built the same way every time (seeded), so levels can be designed on it.
#include <map>
#include <utility>
#include <memory>
#include <vector>

#include "content/ContentData.h"
#include "content/ValleyGrass.h"
#include "platform/engine.h"
#include "platform/navigation.h"
#include "platform/render_data.h"
#include "platform/terrain.h"

namespace hunter {

struct ValleyProp {
  Vec3 position;
  Vec3 size;    // box extents
  float yaw = 0;
  bool tree = true;
};

struct Valley {
  TerrainData terrain;
  std::vector<ValleyProp> props;
  std::vector<NavObstacle> obstacles() const;
  // The grass around each stand (by stand), made the first time a scene shows it.
  mutable std::map<size_t, std::shared_ptr<const MeadowTufts>> meadows;
  // The ground as every scene draws it: one copy, so that the renderer's upload of it (chunks at
  // three levels of detail) serves the menu's backdrop and every mission after it.
  std::shared_ptr<const TerrainData> drawnTerrain() const;

 private:
  mutable std::shared_ptr<const TerrainData> drawnTerrain_;
};

// The valley for these stands: the ground around each stand and in front of it is kept open.
Valley makeValley(const std::vector<StandData>& stands, int resolution = 129);

// Play: the valley to hunt in, with colliders and the navigation mesh. Scenery: only what is
// drawn, as the menu's backdrop.
enum class ValleyUse { Play, Scenery };

// Builds the terrain, props and stands as scene objects, and (for play) the navigation mesh from
// them. The terrain object is named "Terrain".
void buildValleyObjects(Engine& engine, const Valley& valley, const std::vector<StandData>& stands,
                        ValleyUse use = ValleyUse::Play);

// The valley's navigation mesh, loaded from the data folder's cache or built (and cached there);
// false, after logging why, when it could not be had.
bool buildValleyNavigation(Engine& engine, const Valley& valley);
// The same mesh built ahead into that cache on a worker thread, for a loading panel to poll once
// a frame; buildValleyNavigation then loads it.
std::unique_ptr<NavCacheJob> valleyNavigationAhead(Engine& engine, const Valley& valley);

}  // namespace hunter
