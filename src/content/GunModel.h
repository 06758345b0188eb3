#pragma once
// A gun's model, built from its look in guns.json out of simple solids: stock (sporter,
// thumbhole, skeleton or straight), receiver with bolt handle and trigger guard, barrel (with a
// muzzle brake when it has one), fore-end, scope on its mounts, and the optional magazine,
// bipod and sling. The shop's display and the hunter's hands show the same model.
//
// The model lies along +z (muzzle forward), y up, with the trigger at the origin, so a parent
// placed at the shooting hand holds it. Every part is on `layer`.
#include "content/GunData.h"
#include "platform/engine.h"

namespace hunter {

// Creates "Model" under `parent` with one child per part; returns the model's root.
GameObject& buildGunModel(Engine& engine, GameObject& parent, const GunLook& look, int layer);

}  // namespace hunter
