#pragma once
// The valley's scenery as meshes made by code: conifers (a trunk under tiers of drooping,
// ragged cones), broadleaf trees (a trunk under a cluster of lumpy crowns) and rocks (a
// flattened, dented ball). Each is built from a seed, the same every time, one unit tall (rocks:
// one unit across), standing on y = 0, and coloured by its vertices so one white material serves
// them all. Several variants of each are made once and shared by every prop.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render_data.h"

namespace hunter {

enum class SceneryKind { Conifer, Broadleaf, Rock };

// One piece of scenery; sizes as described above.
Mesh buildSceneryMesh(SceneryKind kind, uint32_t seed);

// The shared variants of a kind, built on first use.
const std::vector<std::shared_ptr<const Mesh>>& sceneryVariants(SceneryKind kind);
// Whether the valley draws a kind as impostors far off (trees; rocks stay meshes).
inline bool drawnAsImpostor(SceneryKind kind) { return kind != SceneryKind::Rock; }

// A raised hunting stand of wooden boxes and posts, standing on y = 0 around its centre and
// facing +z: its frame (four legs, the deck 4 m up, a ladder at the back) and the parts around
// the hunter's head (the rail, the roof and its posts), which the scope does not draw.
enum class StandPart { Frame, AroundTheHunter };
inline constexpr float kStandDeckHeight = 4.0f;
Mesh buildStandMesh(StandPart part);
// Both parts, built on first use.
const std::shared_ptr<const Mesh>& standMesh(StandPart part);

}  // namespace hunter
