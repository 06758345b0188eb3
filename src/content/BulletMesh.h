#pragma once
// The rifle bullet the bullet camera follows: a copper-jacketed spitzer turned on a lathe (a
// profile revolved about the z axis, the tip towards +z), 0.12 m long so the camera sees it at
// all, with the rifling's engraved grooves as darker stripes so its spin shows.
#include <memory>

#include "platform/render_data.h"

namespace hunter {

Mesh buildBulletMesh();
// Made once and shared by both bullet models.
std::shared_ptr<const Mesh> bulletMesh();

}  // namespace hunter
