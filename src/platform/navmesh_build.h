#pragma once
// Inside the navigation facility: turning terrain and obstacles into Detour tile data with
// Recast, and keeping that data in an on-disk cache. Only navigation.cpp includes this.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/navigation.h"

namespace hunter::navbuild {

// Checks the inputs; an empty string means they are fine, otherwise it says what is wrong.
std::string validateInputs(const TerrainData& terrain, std::span<const NavObstacle> obstacles,
                           const NavBuildSettings& settings);

// The Detour tiles of a nav mesh over the terrain's square, and the grid they sit on.
struct MeshData {
  struct Tile {
    int x = 0, z = 0;
    std::vector<unsigned char> data;  // as made by dtCreateNavMeshData
  };
  float origin[3] = {0, 0, 0};
  float tileSize = 0;
  int maxTiles = 0;
  int maxPolysPerTile = 0;
  std::vector<Tile> tiles;  // tiles without walkable surface are left out

  std::vector<unsigned char> serialize() const;
  // Nothing when the bytes do not hold a well-formed mesh.
  static std::optional<MeshData> deserialize(std::span<const unsigned char> bytes);
};

// Builds every tile (several at once on a multi-core machine), or nothing with the reason in
// `error`.
std::optional<MeshData> buildMesh(const TerrainData& terrain, std::span<const NavObstacle> obstacles,
                                  const NavBuildSettings& settings, std::string& error);

// A hash of everything that shapes the mesh, naming its cache file.
uint64_t inputKey(const TerrainData& terrain, std::span<const NavObstacle> obstacles,
                  const NavBuildSettings& settings);
std::filesystem::path cacheFile(const std::filesystem::path& folder, uint64_t key);

// The cached tile data for `key`, or nothing when there is no such file. A file that exists but
// is damaged is reported with one warning and treated as absent.
std::optional<std::vector<unsigned char>> loadCached(const std::filesystem::path& file, uint64_t key);
// Stores the data; a failure is reported as a warning and otherwise ignored.
void storeCached(const std::filesystem::path& file, uint64_t key, std::span<const unsigned char> data);

}  // namespace hunter::navbuild
