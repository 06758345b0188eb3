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

// Detour tile data for a single-tile nav mesh, or nothing (with the reason in `error`).
std::optional<std::vector<unsigned char>> buildTileData(const TerrainData& terrain,
                                                        std::span<const NavObstacle> obstacles,
                                                        const NavBuildSettings& settings,
                                                        std::string& error);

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
