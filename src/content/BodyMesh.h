#pragma once
// The drawn animal, generated from its body plan: the flesh pieces melted into one smooth closed
// surface (a distance field over the pieces, turned into triangles by surface nets), the separate
// pieces as closed shells of their own, every vertex bound to the one or two bones whose pieces it
// belongs to, and coloured by the coat (back and belly shading, legs and feet, face and muzzle
// markings, rump patch, blotches, small spots). The same plan always gives the same mesh.
#include <memory>
#include <vector>

#include "content/BodyPlan.h"
#include "platform/render_data.h"

namespace hunter {

// Levels of detail: level 0 is the mesh as generated, for an animal seen large (the scope, a
// close one); each further level is that mesh simplified (its own vertices, so the same bones
// and coat, fewer of them) until its surface strays bodyLevelError from level 0's, doubling
// from level to level. The renderer draws the coarsest level whose error shows under half a
// pixel, so a distant animal some dozens of pixels tall costs a few hundred triangles.
inline constexpr int kBodyLevels = 5;
inline constexpr float kBodyLevelReach = 1.5f;

// How far (metres) the surface of `level` strays from the full mesh's: a share of the animal's
// largest size, 0 for level 0. Measured point by point, the surfaces keep within
// kBodyLevelReach times this of each other both ways.
float bodyLevelError(const BodyPlan& plan, int level);
// The errors of levels 1 to kBodyLevels - 1, as a renderer's lodErrors.
std::vector<float> bodyLevelErrors(const BodyPlan& plan);

Mesh buildBodyMesh(const BodyPlan& plan, int level = 0);

// The mesh of a plan at a level, built on first use and kept for the process: every animal of
// the same species, seed and sex shares one. The lighter levels are made from level 0's.
std::shared_ptr<const Mesh> bodyMeshFor(const BodyPlan& plan, int level = 0);

}  // namespace hunter
