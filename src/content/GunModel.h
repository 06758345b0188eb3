#pragma once
// A gun's model, built from its look in guns.json: a turned barrel (with a ported muzzle brake
// when it has one), a round receiver with its bolt and handle, a scope with its eyepiece and
// objective bells, turrets and rings, the stock (sporter with a cheek piece, thumbhole,
// skeleton frame or straight synthetic) with its pistol grip and butt pad, the fore-end, trigger
// and guard, and the optional box magazine, folded bipod and sling. Wood shows its grain (walnut
// for a sporter, layers for a laminated thumbhole), metal its bluing or matte coat. The shop's
// display and the hunter's hands show the same model.
//
// The model lies along +z (muzzle forward), y up, with the trigger at the origin, so a parent
// placed at the shooting hand holds it; the bore runs at height kBoreHeight to the muzzle and the
// scope's line of sight at kScopeHeight.
#include <memory>
#include <vector>

#include "content/GunData.h"
#include "content/GunMesh.h"
#include "platform/engine.h"

namespace hunter {

inline constexpr float kBoreHeight = 0.004f;
inline constexpr float kScopeHeight = 0.058f;
// Where the barrel starts, ahead of the trigger.
inline constexpr float kBarrelStart = 0.14f;

// How far ahead of the trigger the muzzle is (the end of the brake when there is one).
float muzzleDistance(const GunLook& look);

struct GunMesh {
  Mesh mesh;
  std::vector<gunmesh::Part> parts;  // named pieces ("Barrel", "Scope objective", "Butt pad" ...)
};

GunMesh buildGunMesh(const GunLook& look);
// Made once per look and shared by every model of it (the hands and the shop).
std::shared_ptr<const Mesh> gunMeshFor(const GunLook& look);

// Creates "Model" under `parent`, drawing the gun's mesh on `layer`; returns the model's root.
GameObject& buildGunModel(Engine& engine, GameObject& parent, const GunLook& look, int layer);

}  // namespace hunter
