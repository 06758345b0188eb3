#pragma once
// A species' body plan: the one description of an animal's shape that everything else is made
// from. Its skeleton (bones with their joints at rest), the rounded pieces of flesh bound to those
// bones, the small separate pieces (ears, eyes, antlers, tusks, horns), the coat, and the hit
// zones. The mesh generator (BodyMesh) builds the drawn animal from the pieces; the templates
// place the "Head" and "Target" colliders from the zones; the poser (AnimalPoser) moves both with
// the same bones. So what is drawn is what is hit, in every pose.
//
// Space: metres, the animal standing on y = 0 between its feet, facing +z, x to its right.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/maths.h"
#include "platform/render_data.h"

namespace hunter {

enum class Bone : int {
  Pelvis,
  Chest,
  Neck,
  Head,
  Tail,
  UpperFrontLeft,
  LowerFrontLeft,
  UpperFrontRight,
  LowerFrontRight,
  UpperBackLeft,
  LowerBackLeft,
  UpperBackRight,
  LowerBackRight,
};
inline constexpr int kBoneCount = 13;
constexpr int boneIndex(Bone b) { return static_cast<int>(b); }

struct BoneRest {
  int parent = -1;  // -1 for the pelvis, the root of the skeleton
  Vec3 joint{0};    // where the bone turns, at rest
};

// What a piece of flesh is, so the coat can colour it.
enum class BodyPart { Torso, Hump, Crest, Neck, Skull, Snout, UpperLeg, LowerLeg, Tail, Tuft };

// A rounded piece between two points (radius ra at a, rb at b), squashed about its middle by
// `scale`, bound to a bone. Neighbouring pieces melt into each other over `blend` metres.
struct BodyBlob {
  Bone bone = Bone::Pelvis;
  BodyPart part = BodyPart::Torso;
  Vec3 a{0}, b{0};
  float ra = 0.1f, rb = 0.1f;
  Vec3 scale{1};
  float blend = 0.06f;
};

// A small closed piece drawn as its own shell, bound to one bone: an ellipsoid (the unit sphere
// under `place`) or a tube along `path` with a radius per point, closed at both ends.
struct BodyShell {
  enum class Kind { Ellipsoid, Tube };
  Kind kind = Kind::Ellipsoid;
  Bone bone = Bone::Head;
  Mat4 place{1};
  std::vector<Vec3> path;
  std::vector<float> radii;
  Color color = colors::white;
};

struct Coat {
  Color base{0.6f, 0.45f, 0.3f, 1};
  Color back{0.45f, 0.32f, 0.2f, 1};   // along the spine
  Color belly{0.85f, 0.8f, 0.7f, 1};   // under the body and the throat
  Color legs{0.5f, 0.38f, 0.26f, 1};
  Color feet{0.12f, 0.1f, 0.09f, 1};   // hooves or paws
  Color face{0.55f, 0.42f, 0.3f, 1};   // the top of the head
  Color muzzle{0.2f, 0.17f, 0.15f, 1};
  Color band{0, 0, 0, 0};              // a pale band across the nose; zero alpha: none
  Color rump{0, 0, 0, 0};              // a patch round the tail; zero alpha: none
  Color patches{0, 0, 0, 0};           // large blotches over the body; zero alpha: none
  float mottling = 0.08f;              // share of brightness that varies in small spots
  // Markings that differ from one animal to the next: how far up the flanks the belly's colour
  // reaches (a share of the torso's half height), how large the rump patch is, how much of the
  // body the blotches cover (0..1) and how broad the band across the nose is.
  float bellyReach = 0.35f;
  float rumpSize = 1;
  float patchCover = 0.5f;
  float bandWidth = 1;
};

// A box zone bound to a bone: centre and size at rest, axis-aligned with the body.
struct ZoneBox {
  Bone bone = Bone::Head;
  Vec3 centre{0};
  Vec3 size{0.2f};
};

struct BodyPlan {
  std::string species;  // "deer", "doe", "boar", "bear", "wolf", "cow"
  uint32_t seed = 0;
  bool male = true;
  // The species' box, standing: x across, y ground to the top of the head (antlers not counted),
  // z nose to rump; the drawn body fills most of it. The body's space has its centre at x = z = 0.
  Vec3 size{0.5f, 1.3f, 1.6f};
  std::array<BoneRest, kBoneCount> bones{};
  std::vector<BodyBlob> blobs;
  std::vector<BodyShell> shells;
  Coat coat;
  // How bristly the crest is (metres of roughness; 0 for a smooth coat).
  float bristles = 0;
  // The points on each antler (tine ends and the beam's tip); 0 without antlers.
  int antlerPoints = 0;

  // Hit zones: "Head" and "Target" (the shot counts them), and the inner "Heart", "Lungs" and
  // "Brain".
  ZoneBox head;
  ZoneBox body;
  ZoneBox heart, lungs, brain;

  // Movement: steps per second at a walk (a run is faster), and whether the animal rears up on
  // its hind legs to attack (a bear) rather than lunging.
  float stepRate = 1.6f;
  bool rearsToAttack = false;

  const BoneRest& bone(Bone b) const { return bones[static_cast<size_t>(b)]; }
};

// The plan of a species ("deer", "doe", "boar", "bear", "wolf", "cow"; anything else is a deer).
// `seed` makes the individual within its species' size (so it is hit where its species is): its
// build (shanks, ears, tail), the tone of its coat, its markings and a stag's antlers; `male`
// gives a deer its antlers.
// The same arguments always give the same plan.
BodyPlan makeBodyPlan(std::string_view species, uint32_t seed = 1, bool male = true);

// The species the game knows, for tables and tools.
inline constexpr std::array<std::string_view, 6> kSpecies = {"deer", "doe", "boar", "bear", "wolf", "cow"};

}  // namespace hunter
