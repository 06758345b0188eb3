#pragma once
// Object templates of the animals a mission scene places or spawns. Every template has the
// parts its behaviour's rules expect:
//  - a navigation agent and an animator with the triggers the rules fire (walkers and patrols),
//    or a legacy clip player (scenery);
//  - on the root: a kinematic rigid body with a box collider for trigger volumes ("GameOver",
//    "Reached"), on the "Ignore Raycast" layer so the rifle's aim and shot rays pass it and meet
//    the zones inside;
//  - zone children on "PossibleTarget": "Head" and "Target" (boxes), and on shootable
//    targets the inner "Heart", "Lungs" and "Brain" zones as children 2, 3 and 4, which a dead
//    target hides;
//  - an inactive "AnimalCamera" child that the kill view switches on (a KillView: the play
//    screen hides its HUD while it shows);
//  - the body drawn from the species' body plan (one shared mesh per species, seed and sex), an
//    AnimalPoser that poses it and moves the zones with the same bones, the aim outline, the
//    off-screen indicator and the radar marker.
// Templates are never active; spawners and scene builders instantiate them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/BodyPlan.h"
#include "content/ContentData.h"
#include "platform/engine.h"
#include "platform/render_data.h"

namespace hunter {

struct AnimalLook {
  std::string name = "Deer";
  std::string species = "deer";  // a body plan: "deer", "doe", "boar", "bear", "wolf", "cow"
  uint32_t seed = 1;             // the individual: sizes, coat tone, markings, antler points
  bool male = true;              // picks the death sound; a male deer carries antlers
  float walkSpeed = 2;           // the agent's speed until a rule sets one
};

namespace animalLooks {
AnimalLook deer();
AnimalLook doe();
AnimalLook boar();
AnimalLook bear();
AnimalLook wolf();
AnimalLook cow();
// The look of an appearance named in the data files ("deer", "doe", "boar", "bear", "wolf",
// "cow"); anything else is a deer.
AnimalLook named(std::string_view appearance);
}  // namespace animalLooks

// How many individuals of a species there are to meet: seeds 1 to this. Each one's meshes are
// built once and kept for the process, so the count bounds what all the missions' animals hold.
inline constexpr uint32_t kIndividualsPerSpecies = 6;

// The individual met at a spawn of a level (level 0: the wanted targets, spawn k: target k): the
// same for the same level and spawn in every run, so a replay shows the same animals, and
// neighbouring spawns of a level are different animals.
uint32_t individualSeed(int level, int spawn);

// The look of the animal at spawn `spawn` of campaign level `level` (or of a preview's `spawn`).
AnimalLook spawnLook(const AnimalData& animal, int level, int spawn);

// The grazers a mission's opening preview shows around the stand (level 1's surroundings, the
// previews of levels 5 to 9), placed with `seed` and met as spawnLook(grazer, seed, i).
std::vector<AnimalData> previewGrazers(int seed);
// The seed of the preview campaign level `level` opens on, or nothing when it opens on none.
std::optional<int> previewSeedOf(int level);

// A wanted target's look: its species, its name and its individual; the same on its poster.
AnimalLook wantedLook(const WantedTarget& target);

// The body plan a look is made from.
std::shared_ptr<const BodyPlan> bodyPlanOf(const AnimalLook& look);

// The animator triggers the animal rules fire, and the states they lead to.
inline constexpr const char* kAnimalTriggers[] = {"Idle", "Walk", "Run", "Fear", "Attack", "Reached", "Dead"};

// A target animal (Patrol) tagged "Enemy", patrolling with no role set.
GameObject& makeDeerTemplate(Engine& engine, const AnimalLook& look = animalLooks::deer());
// A protected animal (Patrol1) tagged "Opponent", a runner after the first shot.
GameObject& makeProtectedTemplate(Engine& engine, const AnimalLook& look = animalLooks::cow());
// A target animal (Patrol) in the attacker role, tagged "Enemy".
GameObject& makeAttackerTemplate(Engine& engine, const AnimalLook& look = animalLooks::bear());
// A scenery animal (DeerDeathAndAnimHandler) grazing on a 4 s idle / 2 s eating loop.
GameObject& makeGrazerTemplate(Engine& engine, const AnimalLook& look = animalLooks::doe());
// An animal placed dead (DieIDle); its view is child 2.
GameObject& makePlacedDeadTemplate(Engine& engine, const AnimalLook& look = animalLooks::deer());
// A protected waypoint walker (MoveBetweenPoints) with `waypointSlots` empty waypoints for the
// navigator spawner to fill; its own collider is its body zone (tag "Target"), as the rifle
// kills a walker only through a collider on its own object.
GameObject& makeWalkerTemplate(Engine& engine, const AnimalLook& look = animalLooks::cow(), int waypointSlots = 8);

}  // namespace hunter
