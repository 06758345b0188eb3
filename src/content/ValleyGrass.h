#pragma once
// Grass tufts and wild flowers around the hunting stands, drawn as instances of a few small
// meshes: a tuft is three crossed blades seen from both sides, a flowering one carries a head of
// petals of one of three colours. Every candidate place of a stand's meadow gets a tuft standing
// on the terrain (none in the river or under the stand's legs); the renderer keeps fewer of them
// the farther they are from the camera, scaled by the quality preset's vegetation share.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "content/ContentData.h"
#include "platform/instanced_meshes.h"
#include "platform/render_data.h"
#include "platform/terrain.h"

namespace hunter {

inline constexpr float kMeadowRadius = 30;  // metres around a stand with any grass
// Tuft kinds: plain grass, then flowering with yellow, white and violet petals.
inline constexpr size_t kTuftKinds = 4;

// The shared tuft meshes by kind (0.4 m tall, rooted at the origin), built on first use.
const std::array<std::shared_ptr<const Mesh>, kTuftKinds>& tuftMeshes();

// The tufts of one stand's meadow by kind, each turned, sized and tinted; the same for a seed.
using MeadowTufts = std::array<std::vector<MeshInstance>, kTuftKinds>;
MeadowTufts buildMeadow(const TerrainData& terrain, const StandData& stand, float waterLevel, uint32_t seed);

}  // namespace hunter
