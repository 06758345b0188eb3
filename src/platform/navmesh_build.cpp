// Recast side of the navigation facility: per tile, terrain and obstacle boxes are voxelised,
// filtered, eroded by the agent radius, split into regions and traced into a polygon mesh with a
// height detail mesh, then packed as a Detour tile. Also the on-disk cache of those tiles.
#include "platform/navmesh_build.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <thread>

#include "platform/app_services.h"
#include "platform/log.h"

namespace hunter::navbuild {
namespace {

// Detour's query filter accepts a polygon only if its flags share a bit with the filter's include
// flags, so a polygon left at 0 is skipped by path queries.
constexpr unsigned short kWalkableFlag = 1;
// Six is the most vertices Detour accepts per polygon; dtCreateNavMeshData refuses a mesh with
// more.
constexpr int kVertsPerPolygon = 6;

// Recast reports problems through its context; keep the last error for our own message.
class BuildContext : public rcContext {
 public:
  // The base constructor's true turns on both logging and timing. Logging has to stay on, or doLog
  // is never reached and failures lose their reason.
  BuildContext() : rcContext(true) { enableTimer(false); }
  std::string lastError;

 protected:
  // A later error replaces an earlier one, so a failed stage is reported with the last thing
  // Recast said.
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<size_t>(std::max(0, len)));
  }
};

// Recast objects come from its own allocator and must go back through the matching rcFree
// function, not delete. Held in a unique_ptr with these deleters, they are released on every early
// return of buildTile.
struct HeightfieldDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// The bits of a corner's index pick its signs: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5
// (binary 101) lies at +x, -y, +z. The triangle table in rasterizeObstacle relies on this order.
std::array<Vec3, 8> boxCorners(const NavObstacle& box) {
  std::array<Vec3, 8> c;
  for (int i = 0; i < 8; ++i) {
    Vec3 local((i & 1) ? box.halfExtents.x : -box.halfExtents.x, (i & 2) ? box.halfExtents.y : -box.halfExtents.y,
               (i & 4) ? box.halfExtents.z : -box.halfExtents.z);
    c[static_cast<size_t>(i)] = box.center + box.rotation * local;
  }
  return c;
}

// The vertical stretch of an oriented box along the world vertical line through (x, z), by the
// slab test in the box's own frame.
bool boxColumn(const NavObstacle& box, const Quat& inverse, float x, float z, float yBase, float& yMin,
               float& yMax) {
  // In the box's frame the box is axis-aligned and the vertical line is tilted instead. A unit
  // rotation keeps the direction at length 1, so t counts metres of world height from yBase. An
  // upright box with centre y 2 and half height 1, asked with yBase 2, gives t from -1 to 1 and so
  // heights 1 to 3.
  Vec3 origin = inverse * (Vec3(x, yBase, z) - box.center);
  Vec3 dir = inverse * Vec3(0, 1, 0);
  float tMin = -std::numeric_limits<float>::infinity(), tMax = std::numeric_limits<float>::infinity();
  for (int a = 0; a < 3; ++a) {
    float h = box.halfExtents[a];
    // A line parallel to a pair of faces never crosses them: it runs between them for its whole
    // length or misses the box. Dividing by its near-zero slope would give useless distances.
    if (std::abs(dir[a]) < 1e-6f) {
      if (origin[a] < -h || origin[a] > h) return false;
      continue;
    }
    float t0 = (-h - origin[a]) / dir[a], t1 = (h - origin[a]) / dir[a];
    // A negative slope, as in a box turned upside down, meets the upper face first.
    if (t0 > t1) std::swap(t0, t1);
    tMin = std::max(tMin, t0);
    tMax = std::min(tMax, t1);
    // The line left one slab before it entered another, so it passes beside the box.
    if (tMin > tMax) return false;
  }
  yMin = yBase + tMin;
  yMax = yBase + tMax;
  return true;
}

// Obstacles go in after the terrain: a solid column merged over a terrain span then keeps the
// obstacle's (unwalkable) area, whereas the other order would let the terrain's area win.
bool rasterizeObstacle(BuildContext& ctx, rcHeightfield& hf, const NavObstacle& box, int mergeThreshold) {
  auto corners = boxCorners(box);
  float verts[8 * 3];
  for (int i = 0; i < 8; ++i) {
    verts[i * 3 + 0] = corners[static_cast<size_t>(i)].x;
    verts[i * 3 + 1] = corners[static_cast<size_t>(i)].y;
    verts[i * 3 + 2] = corners[static_cast<size_t>(i)].z;
  }
  // Two triangles per face, indexing the corners by their sign bits: the first six entries are the
  // -z face, the next six +z, then bottom, top, -x and +x. Winding has no effect, because the
  // areas are given and not derived from normals.
  static const int kTris[12 * 3] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                    2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
  unsigned char areas[12] = {};  // RC_NULL_AREA
  // The faces give exact coverage along the sides ...
  if (!rcRasterizeTriangles(&ctx, verts, 8, kTris, areas, 12, hf, mergeThreshold)) return false;

  // ... and filling every column inside makes the box solid, so no walkable floor is left in
  // its hollow inside.
  float lo[3], hi[3];
  rcCalcBounds(verts, 8, lo, hi);
  const float cs = hf.cs, ch = hf.ch;
  // The box may reach past the tile, so its cell range is cut to the grid; a box wholly outside
  // leaves an empty range and the loops do nothing. With 0.5 m cells and the grid starting at 0, a
  // box from 1.2 to 2.6 covers cells 2 to 5.
  int x0 = std::max(0, static_cast<int>(std::floor((lo[0] - hf.bmin[0]) / cs)));
  int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((hi[0] - hf.bmin[0]) / cs)));
  int z0 = std::max(0, static_cast<int>(std::floor((lo[2] - hf.bmin[2]) / cs)));
  int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((hi[2] - hf.bmin[2]) / cs)));
  Quat inverse = glm::inverse(box.rotation);
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
      // Columns are tested at the cell centre, so cells that the box merely clips at its rim are
      // missed here and depend on the faces rasterised above.
      float cx = hf.bmin[0] + (static_cast<float>(x) + 0.5f) * cs;
      float cz = hf.bmin[2] + (static_cast<float>(z) + 0.5f) * cs;
      float yMin, yMax;
      if (!boxColumn(box, inverse, cx, cz, box.center.y, yMin, yMax)) continue;
      // Rounding the bottom down and the top up can only grow the solid. With 0.2 m voxels above a
      // grid floor at 0, a stretch from 1.1 to 1.5 becomes voxels 5 to 8, that is 1.0 to 1.6. The
      // clamp keeps both ends within what a Recast span can store.
      int sMin = std::clamp(static_cast<int>(std::floor((yMin - hf.bmin[1]) / ch)), 0, RC_SPAN_MAX_HEIGHT);
      int sMax = std::clamp(static_cast<int>(std::ceil((yMax - hf.bmin[1]) / ch)), 0, RC_SPAN_MAX_HEIGHT);
      // A flat box, or one clamped at the top or bottom of the grid, can leave no height to fill.
      if (sMax <= sMin) continue;
      if (!rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(sMin), static_cast<unsigned short>(sMax),
                     RC_NULL_AREA, mergeThreshold))
        return false;
    }
  return true;
}

// A 64-bit running hash over raw bytes (word at a time), for cache keys and damage checks.
class Hasher {
 public:
  // The tail is mixed in on every call, with its length in the top byte, so one zero byte and two
  // zero bytes hash differently. It also means that the way data is split into calls affects the
  // hash: two calls of 4 bytes do not equal one call of 8. Changing the call pattern therefore
  // changes every cache key.
  void bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (n >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      mix(w);
      p += 8;
      n -= 8;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, p, n);
    mix(tail ^ (static_cast<uint64_t>(n) << 56));
  }
  template <class T>
  void value(const T& v) {
    // The object's raw bytes are hashed, padding included, and this assertion does not rule
    // padding out. Pass only types without it, or equal values may hash differently.
    static_assert(std::is_trivially_copyable_v<T>);
    bytes(&v, sizeof v);
  }
  uint64_t result() const {
    // Works on a copy of the state, so asking for the result does not disturb a hash that goes on.
    uint64_t h = h_;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
  }

 private:
  // The old state feeds into each step, which makes the hash depend on the order of the words as
  // well as on their values.
  void mix(uint64_t w) {
    h_ ^= w + 0x9e3779b97f4a7c15ULL + (h_ << 6) + (h_ >> 2);
    h_ *= 0xbf58476d1ce4e5b9ULL;
    h_ ^= h_ >> 31;
  }
  uint64_t h_ = 0x243f6a8885a308d3ULL;
};

uint64_t hashBytes(std::span<const unsigned char> data) {
  Hasher h;
  h.bytes(data.data(), data.size());
  return h.result();
}

// Cache file layout: magic, format version, input key, payload size, payload hash, payload.
constexpr char kMagic[8] = {'H', 'N', 'A', 'V', 'M', 'E', 'S', 'H'};
// This is hashed into the key and also checked in the header. The key covers inputs but not the
// build code, so raise this number when the layout changes or when the same inputs start to
// produce a different mesh; otherwise old files keep being loaded.
constexpr uint32_t kFormatVersion = 1;
// Copied to and from the file as raw memory, so field order, widths and the machine's byte order
// are the format. The fields add up to 40 bytes without padding.
struct CacheHeader {
  char magic[8];
  uint32_t version;
  uint32_t detourVersion;
  uint64_t key;
  uint64_t payloadSize;
  uint64_t payloadHash;
};

}  // namespace

// Returns an empty string when the inputs can be used, else the reason. It has to run before
// buildMesh, which divides by the cell sizes and indexes the heights without checking them again.
std::string validateInputs(const TerrainData& terrain, std::span<const NavObstacle> obstacles,
                           const NavBuildSettings& s) {
  if (!terrain.valid())
    return "the terrain is not valid (it needs a resolution of at least 2, a positive size and "
           "resolution x resolution heights)";
  auto finite = [](const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  if (!finite(terrain.origin) || !std::all_of(terrain.heights.begin(), terrain.heights.end(),
                                              [](float h) { return std::isfinite(h); }))
    return "the terrain has a non-finite origin or height";
  // Written as negated comparisons so that NaN is refused too: NaN > 0 is false, and its negation
  // reports the setting.
  if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentRadius >= 0) || !(s.agentHeight > 0) ||
      !(s.maxClimb >= 0) || !(s.maxSlopeDegrees > 0 && s.maxSlopeDegrees < 90))
    return "the settings need a positive cell size, cell height and agent height, a non-negative agent "
           "radius and climb, and a slope between 0 and 90 degrees";
  // With 0.5 m cells the smallest tile is 4 m.
  if (!(s.tileSize >= 0) || (s.tileSize > 0 && s.tileSize < 8 * s.cellSize))
    return "the tile size must be 0 (one tile) or at least 8 cells";
  for (size_t i = 0; i < obstacles.size(); ++i) {
    // A half extent of 0 is allowed and gives a flat plate. The rotation must have length 1
    // because boxColumn reads distances along the rotated line as metres; the tolerance leaves
    // room for float rounding.
    const NavObstacle& o = obstacles[i];
    if (!finite(o.center) || !finite(o.halfExtents) || o.halfExtents.x < 0 || o.halfExtents.y < 0 ||
        o.halfExtents.z < 0 || !std::isfinite(o.rotation.w) || std::abs(glm::length(o.rotation) - 1) > 1e-3f)
      return "obstacle " + std::to_string(i) +
             " needs a finite centre, non-negative half extents and a unit rotation";
  }
  return {};
}

namespace {

// What every tile shares: the grid, the voxel sizes in cells and the height range.
struct TileGrid {
  float originX = 0, originZ = 0;
  float tileSize = 0;
  int tilesX = 0, tilesZ = 0;
  int tileCells = 0;   // cells per tile side, without the border
  int borderCells = 0; // cells of neighbouring ground voxelised around a tile so edges match
  // One height range for all tiles, so a voxel level means the same world height in each of them.
  float yMin = 0, yMax = 0;
  // Height and climb are counted in cellHeight voxels, the radius in cellSize cells.
  int walkableHeight = 0, walkableClimb = 0, walkableRadius = 0;
};

// Terrain triangles of the grid squares under [x0, x1] x [z0, z1] (world), two per square,
// wound so that Recast sees their normals point up.
void terrainPatch(const TerrainData& terrain, float x0, float z0, float x1, float z1, std::vector<float>& verts,
                  std::vector<int>& tris) {
  const float step = terrain.cellSize();
  const int last = terrain.resolution - 1;
  // Rounding outwards takes in grid squares that the rectangle only partly covers, and the clamp
  // cuts it to the terrain. With a step of 2 and origin 0, -2.5 to 37.5 gives samples 0 to 19. A
  // rectangle wholly beside the terrain collapses to a single row or column and yields no
  // triangles.
  int gx0 = std::clamp(static_cast<int>(std::floor((x0 - terrain.origin.x) / step)), 0, last);
  int gx1 = std::clamp(static_cast<int>(std::ceil((x1 - terrain.origin.x) / step)), 0, last);
  int gz0 = std::clamp(static_cast<int>(std::floor((z0 - terrain.origin.z) / step)), 0, last);
  int gz1 = std::clamp(static_cast<int>(std::ceil((z1 - terrain.origin.z) / step)), 0, last);
  verts.clear();
  tris.clear();
  // Vertices per row, one more than the squares in it.
  const int w = gx1 - gx0 + 1;
  for (int z = gz0; z <= gz1; ++z)
    for (int x = gx0; x <= gx1; ++x) {
      verts.push_back(terrain.origin.x + static_cast<float>(x) * step);
      verts.push_back(terrain.origin.y + terrain.sample(x, z));
      verts.push_back(terrain.origin.z + static_cast<float>(z) * step);
    }
  for (int z = 0; z < gz1 - gz0; ++z)
    for (int x = 0; x < gx1 - gx0; ++x) {
      // a and b are neighbours along x, c and d the same pair one row further in z. Going a, c, b
      // crosses +z with +x, which points to +y; the reverse order would make the ground face down
      // and count as unwalkable.
      int a = z * w + x, b = a + 1, c = a + w, d = c + 1;
      tris.insert(tris.end(), {a, c, b, b, c, d});
    }
}

// Compares footprints only, since a tile spans the full height range. The bounds passed in include
// the border, so an obstacle just outside the tile still takes part in the erosion near its edge.
// A rotated box may be reported although it narrowly misses, which costs time but adds nothing to
// the tile.
bool overlaps(const NavObstacle& o, const float* bmin, const float* bmax) {
  float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  float hi[2] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
  for (const Vec3& c : boxCorners(o)) {
    lo[0] = std::min(lo[0], c.x), lo[1] = std::min(lo[1], c.z);
    hi[0] = std::max(hi[0], c.x), hi[1] = std::max(hi[1], c.z);
  }
  return lo[0] <= bmax[0] && hi[0] >= bmin[0] && lo[1] <= bmax[2] && hi[1] >= bmin[2];
}

// One tile through the whole Recast pipeline. An empty result with no error: nothing walkable.
std::optional<std::vector<unsigned char>> buildTile(const TerrainData& terrain, std::span<const NavObstacle> obstacles,
                                                    const NavBuildSettings& s, const TileGrid& g, int tx, int tz,
                                                    std::string& error) {
  // One context per tile, so worker threads do not share the error text.
  BuildContext ctx;
  auto fail = [&](const char* stage) -> std::optional<std::vector<unsigned char>> {
    error = std::string(stage) + " failed in tile " + std::to_string(tx) + "," + std::to_string(tz) +
            (ctx.lastError.empty() ? "" : ": " + ctx.lastError);
    return std::nullopt;
  };
  const float cs = s.cellSize;
  // The voxelised area is wider than the tile by the border on each side. With the default
  // settings a tile is 64 cells and the border 4, so 72 cells are voxelised, and tile 1 of a
  // terrain starting at 0 covers 30 to 66 m.
  const float border = static_cast<float>(g.borderCells) * cs;
  float bmin[3] = {g.originX + static_cast<float>(tx) * g.tileSize - border, g.yMin,
                   g.originZ + static_cast<float>(tz) * g.tileSize - border};
  float bmax[3] = {g.originX + static_cast<float>(tx + 1) * g.tileSize + border, g.yMax,
                   g.originZ + static_cast<float>(tz + 1) * g.tileSize + border};
  const int size = g.tileCells + 2 * g.borderCells;

  std::unique_ptr<rcHeightfield, HeightfieldDeleter> hf(rcAllocHeightfield());
  if (!hf || !rcCreateHeightfield(&ctx, *hf, size, size, bmin, bmax, cs, s.cellHeight))
    return fail("creating the heightfield");
  {
    std::vector<float> verts;
    std::vector<int> tris;
    terrainPatch(terrain, bmin[0], bmin[2], bmax[0], bmax[2], verts, tris);
    const int nv = static_cast<int>(verts.size() / 3), nt = static_cast<int>(tris.size() / 3);
    // All triangles start unwalkable and the marking raises those within the slope limit. Steep
    // ones are still rasterised, so they remain solid ground that blocks and supports.
    std::vector<unsigned char> areas(static_cast<size_t>(nt), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, s.maxSlopeDegrees, verts.data(), nv, tris.data(), nt, areas.data());
    if (nt > 0 && !rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *hf, g.walkableClimb))
      return fail("rasterising the terrain");
  }
  for (const NavObstacle& o : obstacles)
    if (overlaps(o, bmin, bmax) && !rasterizeObstacle(ctx, *hf, o, g.walkableClimb))
      return fail("rasterising an obstacle");

  // The order matters. The first filter gives walkability back to low spans that can be stepped
  // onto from walkable ground, while the next two only remove it at ledges and under low ceilings.
  // Run last, the first could restore what the others had removed.
  rcFilterLowHangingWalkableObstacles(&ctx, g.walkableClimb, *hf);
  rcFilterLedgeSpans(&ctx, g.walkableHeight, g.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, g.walkableHeight, *hf);

  std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, g.walkableHeight, g.walkableClimb, *hf, *chf))
    return fail("compacting the heightfield");
  // The compact form replaces the voxel spans, and freeing them here lowers the peak memory, which
  // counts once per worker.
  hf.reset();
  // After this the surface is where an agent's centre may be, so path queries can treat the agent
  // as a point.
  if (!rcErodeWalkableArea(&ctx, g.walkableRadius, *chf)) return fail("eroding the walkable area");

  const float cellArea = cs * cs;
  // Square metres become cell counts: with 0.5 m cells, 8 square metres are 32 cells and 100 are
  // 400.
  const int minRegion = static_cast<int>(s.minRegionArea / cellArea);
  const int mergeRegion = static_cast<int>(s.mergeRegionArea / cellArea);
  // Only watershed reads the distance field, so only that case builds it, and it must come first.
  // Layers takes no merge size, so mergeRegionArea has no effect there. Each variant gets the
  // border width and keeps those cells out of the regions that become polygons.
  switch (s.partition) {
    case NavPartition::Watershed:
      if (!rcBuildDistanceField(&ctx, *chf)) return fail("building the distance field");
      if (!rcBuildRegions(&ctx, *chf, g.borderCells, minRegion, mergeRegion)) return fail("building watershed regions");
      break;
    case NavPartition::Monotone:
      if (!rcBuildRegionsMonotone(&ctx, *chf, g.borderCells, minRegion, mergeRegion))
        return fail("building monotone regions");
      break;
    case NavPartition::Layers:
      if (!rcBuildLayerRegions(&ctx, *chf, g.borderCells, minRegion)) return fail("building layer regions");
      break;
  }

  std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
  // Metres to cells, 12 m being 24 cells of 0.5 m; maxSimplificationError is already in cells.
  const int maxEdgeCells = static_cast<int>(s.maxEdgeLength / cs);
  if (!cset ||
      !rcBuildContours(&ctx, *chf, s.maxSimplificationError, maxEdgeCells, *cset, RC_CONTOUR_TESS_WALL_EDGES))
    return fail("tracing contours");
  // An empty vector means a tile without ground, which is no error, unlike nullopt; buildMesh
  // leaves such tiles out.
  if (cset->nconts == 0) return std::vector<unsigned char>{};
  std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, kVertsPerPolygon, *pmesh)) return fail("building polygons");
  cset.reset();
  if (pmesh->npolys == 0) return std::vector<unsigned char>{};
  std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
  // The detail step reads surface heights from the compact heightfield, which is why that one
  // outlives the contours and is freed only afterwards.
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, s.detailSampleDistance, s.detailSampleMaxError, *dmesh))
    return fail("building the surface detail");
  chf.reset();
  // Vertex indices are 16 bits wide and 0xffff marks an unused slot. Detour would refuse the tile
  // as well, but without a reason.
  if (pmesh->nverts >= 0xffff) {
    error = "tile " + std::to_string(tx) + "," + std::to_string(tz) + " has too many vertices; lower tileSize";
    return std::nullopt;
  }
  for (int i = 0; i < pmesh->npolys; ++i) {
    // The flag must be set before the next line overwrites the area it is derived from. Walkable
    // ground then becomes Detour area 0.
    pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;
    if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->areas[i] = 0;
  }

  // Zeroing leaves out everything not set below, such as off-mesh connections and the tile layer.
  // The agent's height, radius and climb go in as metres here, not as the voxel counts of
  // TileGrid.
  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.maxClimb;
  // Detour calls the second grid axis y; here it runs along world z.
  params.tileX = tx;
  params.tileY = tz;
  // Recast has already taken the border off these bounds, so they are the tile's own and not the
  // wider bmin and bmax from above.
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cs;
  params.ch = s.cellHeight;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int bytes = 0;
  if (!dtCreateNavMeshData(&params, &data, &bytes)) {
    error = "packing Detour tile " + std::to_string(tx) + "," + std::to_string(tz) + " failed";
    return std::nullopt;
  }
  // The buffer belongs to Detour's allocator, so it is copied into a vector and returned with
  // dtFree.
  std::vector<unsigned char> out(data, data + bytes);
  dtFree(data);
  return out;
}

// 0 and 1 give 1, 5 gives 8, and a power of two stays as it is.
unsigned nextPowerOfTwo(unsigned v) {
  unsigned p = 1;
  while (p < v) p <<= 1;
  return p;
}
// Rounds down: 8 and 9 both give 3. For the powers of two passed by buildMesh it is exact.
int log2Floor(unsigned v) {
  int r = 0;
  while (v >>= 1) ++r;
  return r;
}

}  // namespace

std::optional<MeshData> buildMesh(const TerrainData& terrain, std::span<const NavObstacle> obstacles,
                                  const NavBuildSettings& s, std::string& error) {
  TileGrid g;
  g.originX = terrain.origin.x;
  g.originZ = terrain.origin.z;
  g.tileSize = s.tileSize > 0 ? std::min(s.tileSize, terrain.size) : terrain.size;
  // Tiles grow to whole cells: 32 m at 0.3 m per cell is 107 cells, so the tile becomes 32.1 m.
  // The count then follows from the grown size, 100 m of terrain with 32 m tiles giving 4 per
  // side. The small subtraction stops float error from adding a row of tiles beyond the terrain.
  g.tileCells = static_cast<int>(std::ceil(g.tileSize / s.cellSize));
  g.tileSize = static_cast<float>(g.tileCells) * s.cellSize;  // whole cells, so tile edges meet exactly
  g.tilesX = g.tilesZ = static_cast<int>(std::ceil(terrain.size / g.tileSize - 1e-4f));
  // Each rounding takes the cautious side: headroom and radius go up, the climb goes down. With
  // 0.2 m voxels, a height of 1.9 m needs 10 voxels and a climb of 0.5 m allows 2.
  g.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  g.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
  g.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  // Erosion also eats inwards from the edge of the voxelised area. The border must be wider than
  // that, or each tile would lose a strip along its sides and neighbours would no longer connect.
  g.borderCells = g.walkableRadius + 3;
  g.yMin = terrain.origin.y + terrain.minHeight() - 1.0f;
  g.yMax = terrain.origin.y + terrain.maxHeight() + s.agentHeight;
  for (const NavObstacle& o : obstacles)
    for (const Vec3& c : boxCorners(o)) {
      g.yMin = std::min(g.yMin, c.y - 1.0f);
      g.yMax = std::max(g.yMax, c.y + s.agentHeight);
    }
  // Spans store their heights in a fixed number of bits, and anything above that limit could not
  // be represented.
  if ((g.yMax - g.yMin) / s.cellHeight >= RC_SPAN_MAX_HEIGHT) {
    error = "the height range of terrain and obstacles is too large for the cell height; raise cellHeight";
    return std::nullopt;
  }
  const int tileCount = g.tilesX * g.tilesZ;
  // The tile count is rounded up to a power of two, so 20 tiles take 5 bits. The cap at 14 leaves
  // the shift below too small for larger grids, which is how they are caught.
  int tileBits = std::min(log2Floor(nextPowerOfTwo(static_cast<unsigned>(tileCount))), 14);
  if (tileBits > 14 || (1 << tileBits) < tileCount) {
    error = "the terrain needs more than 16384 tiles; raise tileSize";
    return std::nullopt;
  }

  MeshData mesh;
  mesh.origin[0] = g.originX;
  mesh.origin[1] = g.yMin;
  mesh.origin[2] = g.originZ;
  mesh.tileSize = g.tileSize;
  mesh.maxTiles = 1 << tileBits;
  // Tile and polygon indices share 22 bits of Detour's 32-bit polygon reference, and the 10 left
  // over are the minimum Detour demands for its salt. With 16 tiles, 4 bits go to the tile and 18
  // remain, enough for 262144 polygons in each.
  mesh.maxPolysPerTile = 1 << (22 - tileBits);

  // Tiles are independent: workers take them in turn, each result lands in its own slot.
  std::vector<std::optional<std::vector<unsigned char>>> results(static_cast<size_t>(tileCount));
  std::vector<std::string> errors(static_cast<size_t>(tileCount));
  std::atomic<int> nextTile{0};
  // The atomic counter hands out each index once, so no two workers write the same slot and no
  // lock is needed. The vectors must keep their size while workers run. With 4 tiles per row,
  // index 6 is tile x 2, z 1.
  auto work = [&] {
    for (int i; (i = nextTile.fetch_add(1)) < tileCount;)
      results[static_cast<size_t>(i)] =
          buildTile(terrain, obstacles, s, g, i % g.tilesX, i / g.tilesX, errors[static_cast<size_t>(i)]);
  };
  // hardware_concurrency may return 0, which the clamp raises to 1. The limits of 8 and of one
  // thread per tile apply to an explicit buildThreads as well.
  int threads = s.buildThreads > 0 ? s.buildThreads : static_cast<int>(std::thread::hardware_concurrency());
  threads = std::clamp(threads, 1, std::min(8, tileCount));
  std::vector<std::thread> pool;
  // Counting starts at 1 because the calling thread works too; results are read only after all
  // have joined.
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();

  // Collecting in index order makes the tile list, and the error reported when several tiles fail,
  // independent of thread timing. A single failed tile discards the whole mesh, so no mesh with a
  // hole is returned.
  for (int i = 0; i < tileCount; ++i) {
    auto& r = results[static_cast<size_t>(i)];
    if (!r) {
      error = errors[static_cast<size_t>(i)];
      return std::nullopt;
    }
    if (!r->empty()) mesh.tiles.push_back({i % g.tilesX, i / g.tilesX, std::move(*r)});
  }
  if (mesh.tiles.empty()) {
    error = "no walkable surface was found (is the terrain too steep for maxSlopeDegrees?)";
    return std::nullopt;
  }
  return mesh;
}

namespace {
// Little helpers for the flat byte layout of MeshData.
template <class T>
void put(std::vector<unsigned char>& out, const T& v) {
  // Appends the value's bytes in machine order, without alignment gaps.
  const auto* p = reinterpret_cast<const unsigned char*>(&v);
  out.insert(out.end(), p, p + sizeof v);
}
template <class T>
bool take(std::span<const unsigned char>& in, T& v) {
  // On short input nothing is consumed and v keeps its value.
  if (in.size() < sizeof v) return false;
  std::memcpy(&v, in.data(), sizeof v);
  in = in.subspan(sizeof v);
  return true;
}
}  // namespace

// Integers are cast to fixed widths so the layout does not follow the platform's int and size_t.
// It is 28 bytes of header, then 16 bytes and the data for each tile; deserialize must read the
// same order.
std::vector<unsigned char> MeshData::serialize() const {
  std::vector<unsigned char> out;
  for (float f : origin) put(out, f);
  put(out, tileSize);
  put(out, static_cast<int32_t>(maxTiles));
  put(out, static_cast<int32_t>(maxPolysPerTile));
  put(out, static_cast<uint32_t>(tiles.size()));
  for (const Tile& t : tiles) {
    put(out, static_cast<int32_t>(t.x));
    put(out, static_cast<int32_t>(t.z));
    put(out, static_cast<uint64_t>(t.data.size()));
    out.insert(out.end(), t.data.begin(), t.data.end());
  }
  return out;
}

std::optional<MeshData> MeshData::deserialize(std::span<const unsigned char> in) {
  MeshData m;
  int32_t maxTiles = 0, maxPolys = 0;
  uint32_t count = 0;
  if (!take(in, m.origin[0]) || !take(in, m.origin[1]) || !take(in, m.origin[2]) || !take(in, m.tileSize) ||
      !take(in, maxTiles) || !take(in, maxPolys) || !take(in, count))
    return std::nullopt;
  // Refuses values that buildMesh cannot produce, among them more tiles than the mesh has room
  // for.
  if (maxTiles <= 0 || maxPolys <= 0 || count > static_cast<uint32_t>(maxTiles) || !(m.tileSize > 0))
    return std::nullopt;
  m.maxTiles = maxTiles;
  m.maxPolysPerTile = maxPolys;
  for (uint32_t i = 0; i < count; ++i) {
    int32_t x, z;
    uint64_t size;
    // The size is compared with what is left after the three fields, before anything is copied.
    // Empty tiles are refused because buildMesh does not store them.
    if (!take(in, x) || !take(in, z) || !take(in, size) || size > in.size() || size == 0) return std::nullopt;
    m.tiles.push_back({x, z, std::vector<unsigned char>(in.begin(), in.begin() + static_cast<long>(size))});
    in = in.subspan(size);
  }
  // Left-over bytes mean that the counts do not describe this data.
  if (!in.empty()) return std::nullopt;
  return m;
}

// Everything that shapes the mesh must go in here, or a changed input would load a stale file.
// buildThreads is left out because it does not change the result. The order of the obstacles
// counts, so the same boxes listed differently get another key.
uint64_t inputKey(const TerrainData& terrain, std::span<const NavObstacle> obstacles, const NavBuildSettings& s) {
  Hasher h;
  h.value(kFormatVersion);
  h.value(static_cast<uint32_t>(DT_NAVMESH_VERSION));
  h.value(terrain.resolution);
  h.value(terrain.size);
  h.value(terrain.origin);
  h.bytes(terrain.heights.data(), terrain.heights.size() * sizeof(float));
  h.value(obstacles.size());
  for (const NavObstacle& o : obstacles) {
    h.value(o.center);
    h.value(o.halfExtents);
    h.value(o.rotation);
  }
  for (float f : {s.tileSize, s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlopeDegrees, s.cellSize, s.cellHeight,
                  s.maxEdgeLength, s.maxSimplificationError, s.minRegionArea, s.mergeRegionArea,
                  s.detailSampleDistance, s.detailSampleMaxError})
    h.value(f);
  h.value(static_cast<int>(s.partition));
  return h.result();
}

// The key is padded to 16 hex digits, so 255 gives navmesh-00000000000000ff.bin. Each set of
// inputs has its own file, and files of earlier inputs stay beside it.
std::filesystem::path cacheFile(const std::filesystem::path& folder, uint64_t key) {
  char name[40];
  std::snprintf(name, sizeof name, "navmesh-%016llx.bin", static_cast<unsigned long long>(key));
  return folder / name;
}

std::optional<std::vector<unsigned char>> loadCached(const std::filesystem::path& file, uint64_t key) {
  std::error_code ec;
  // No file is the ordinary cache miss and gives no warning.
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  auto damaged = [&](const std::string& why) -> std::optional<std::vector<unsigned char>> {
    logWarning("Navigation cache file " + file.string() + " is damaged (" + why + "); rebuilding the nav mesh");
    return std::nullopt;
  };
  // Read here rather than through AppServices so a damaged file costs exactly one warning.
  // In one read of the file's size: a character-wise read cost more than the mesh it holds.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  std::optional<std::string> bytes;
  if (in) {
    // The stream was opened at its end, so the position is the size, or -1 on failure. An empty
    // file reads as zero bytes and is then turned down as too short.
    const std::streamoff size = in.tellg();
    std::string read(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size >= 0 && in.seekg(0) && in.read(read.data(), static_cast<std::streamsize>(read.size()))) bytes = std::move(read);
  }
  if (!bytes || in.bad()) return damaged("it cannot be read");
  if (bytes->size() < sizeof(CacheHeader)) return damaged("it is too short");
  CacheHeader header;
  std::memcpy(&header, bytes->data(), sizeof header);
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) return damaged("wrong file signature");
  if (header.version != kFormatVersion || header.detourVersion != static_cast<uint32_t>(DT_NAVMESH_VERSION))
    return damaged("written by another version");
  // The name carries the key already, but a renamed or copied file would not match its contents.
  if (header.key != key) return damaged("it belongs to other inputs");
  // The subtraction cannot wrap, because files shorter than the header were turned away above.
  if (header.payloadSize != bytes->size() - sizeof header) return damaged("its length does not match");
  std::vector<unsigned char> payload(bytes->begin() + static_cast<long>(sizeof header), bytes->end());
  if (hashBytes(payload) != header.payloadHash) return damaged("its checksum does not match");
  return payload;
}

void storeCached(const std::filesystem::path& file, uint64_t key, std::span<const unsigned char> data) {
  // The error-code form reports failure without throwing, and a folder that already exists is no
  // error.
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    logWarning("Navigation cache folder " + file.parent_path().string() + " cannot be created (" + ec.message() +
               "); the nav mesh is not cached");
    return;
  }
  CacheHeader header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.version = kFormatVersion;
  header.detourVersion = static_cast<uint32_t>(DT_NAVMESH_VERSION);
  header.key = key;
  header.payloadSize = data.size();
  header.payloadHash = hashBytes(data);
  // Header and payload are joined first so that the atomic write covers the whole file at once.
  std::string bytes(sizeof header + data.size(), '\0');
  std::memcpy(bytes.data(), &header, sizeof header);
  // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!data.empty()) std::memcpy(bytes.data() + sizeof header, data.data(), data.size());
  AppServices::writeFileAtomic(file, bytes);  // a failure is logged there and costs only the cache
}

}  // namespace hunter::navbuild
