#pragma once
// The drawn animal, generated from its body plan: the flesh pieces melted into one smooth closed
// surface (a distance field over the pieces, turned into triangles by surface nets), the separate
// pieces as closed shells of their own, every vertex bound to the one or two bones whose pieces it
// belongs to, and coloured by the coat (back and belly shading, legs and feet, face and muzzle
// markings, rump patch, blotches, small spots). The same plan always gives the same mesh.
#include <memory>

#include "content/BodyPlan.h"
#include "platform/render_data.h"

namespace hunter {

// Near: for an animal seen large (the scope, a close one). Far: a few hundred triangles for one
// some dozens of pixels tall, with the same bones and coat.
enum class BodyDetail { Near, Far };

Mesh buildBodyMesh(const BodyPlan& plan, BodyDetail detail = BodyDetail::Near);

// The mesh of a plan, built on first use and kept for the process: every animal of the same
// species, seed and sex shares one.
std::shared_ptr<const Mesh> bodyMeshFor(const BodyPlan& plan, BodyDetail detail = BodyDetail::Near);

// Below this height on screen an animal is drawn with its far mesh.
inline constexpr float kFarBodyBelowPixels = 110;

}  // namespace hunter
