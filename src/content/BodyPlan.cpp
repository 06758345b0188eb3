#include "content/BodyPlan.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace hunter {
namespace {

// The numbers that make a species: sizes in metres or as shares of the body's box, as noted.
struct Proportions {
  float length, height, width;  // metres: nose to rump, ground to head top, across the body
  float leg;                    // ground to belly, of height
  float depth;                  // belly to back, of height
  float torsoLength;            // of length
  float torsoWidth;             // of width
  float rear;                   // the rump's radius against the chest's
  float hump;                   // a shoulder hump, of depth
  float neckLength;             // of height
  float neckAngle;              // degrees above level
  float neckRadius;             // of depth
  float headLength;             // of length
  float headRadius;             // of depth
  float snoutLength;            // of head length
  float snoutRadius;            // of head radius
  float headDown;               // degrees the head points below level
  float earLength;              // of head radius
  float earOut;                 // degrees from upright towards the side
  bool roundEars;
  float tailLength;             // of length
  float tailRadius;             // of depth
  float tailDown;               // degrees below level
  float legRadius;              // of width
  float footRadius;             // of leg radius
  bool antlers, tusks, horns, tuft;
  float bristles;               // metres of roughness on the crest; 0: no crest
  Coat coat;
  float stepRate;
  bool rears;
};

Proportions deer() {
  Proportions p{};
  p.length = 1.552812f, p.height = 1.2706188f, p.width = 0.5073972f;
  p.leg = 0.42f, p.depth = 0.31f, p.torsoLength = 0.62f, p.torsoWidth = 0.85f, p.rear = 0.95f, p.hump = 0;
  p.neckLength = 0.30f, p.neckAngle = 50, p.neckRadius = 0.36f;
  p.headLength = 0.19f, p.headRadius = 0.27f, p.snoutLength = 0.5f, p.snoutRadius = 0.6f, p.headDown = 45;
  p.earLength = 2.0f, p.earOut = 55, p.roundEars = false;
  p.tailLength = 0.08f, p.tailRadius = 0.12f, p.tailDown = 35;
  p.legRadius = 0.085f, p.footRadius = 0.75f;
  p.antlers = true;
  p.coat.base = {0.58f, 0.40f, 0.24f, 1};
  p.coat.back = {0.40f, 0.27f, 0.16f, 1};
  p.coat.belly = {0.90f, 0.86f, 0.78f, 1};
  p.coat.legs = {0.50f, 0.36f, 0.24f, 1};
  p.coat.feet = {0.10f, 0.09f, 0.08f, 1};
  p.coat.face = {0.47f, 0.34f, 0.22f, 1};
  p.coat.muzzle = {0.12f, 0.10f, 0.09f, 1};
  p.coat.rump = {0.93f, 0.91f, 0.86f, 1};
  p.coat.band = {0.88f, 0.85f, 0.78f, 1};
  p.stepRate = 1.6f;
  return p;
}

Proportions doe() {
  Proportions p = deer();
  p.length = 1.407236f, p.height = 1.124009f, p.width = 0.4668054f;
  p.antlers = false;
  p.earLength = 2.2f;
  p.coat.base = {0.68f, 0.50f, 0.33f, 1};
  p.coat.back = {0.52f, 0.37f, 0.24f, 1};
  p.coat.face = {0.58f, 0.43f, 0.29f, 1};
  p.coat.legs = {0.60f, 0.45f, 0.31f, 1};
  return p;
}

Proportions boar() {
  Proportions p{};
  p.length = 1.2616597f, p.height = 0.8796592f, p.width = 0.5581369f;
  p.leg = 0.30f, p.depth = 0.50f, p.torsoLength = 0.62f, p.torsoWidth = 0.85f, p.rear = 0.78f, p.hump = 0.1f;
  p.neckLength = 0.08f, p.neckAngle = 5, p.neckRadius = 0.62f;
  p.headLength = 0.34f, p.headRadius = 0.38f, p.snoutLength = 0.55f, p.snoutRadius = 0.38f, p.headDown = 28;
  p.earLength = 1.4f, p.earOut = 35, p.roundEars = false;
  p.tailLength = 0.12f, p.tailRadius = 0.045f, p.tailDown = 70;
  p.legRadius = 0.085f, p.footRadius = 0.7f;
  p.tusks = true;
  p.bristles = 0.03f;
  p.coat.base = {0.27f, 0.22f, 0.19f, 1};
  p.coat.back = {0.12f, 0.10f, 0.09f, 1};
  p.coat.belly = {0.34f, 0.29f, 0.26f, 1};
  p.coat.legs = {0.16f, 0.14f, 0.12f, 1};
  p.coat.feet = {0.07f, 0.06f, 0.06f, 1};
  p.coat.face = {0.24f, 0.20f, 0.18f, 1};
  p.coat.muzzle = {0.48f, 0.38f, 0.36f, 1};
  p.coat.mottling = 0.14f;
  p.stepRate = 2.2f;
  return p;
}

Proportions bear() {
  Proportions p{};
  p.length = 1.941015f, p.height = 1.3194888f, p.width = 0.9133149f;
  p.leg = 0.40f, p.depth = 0.46f, p.torsoLength = 0.60f, p.torsoWidth = 0.92f, p.rear = 0.92f, p.hump = 0.36f;
  p.neckLength = 0.22f, p.neckAngle = -12, p.neckRadius = 0.42f;
  p.headLength = 0.23f, p.headRadius = 0.31f, p.snoutLength = 0.5f, p.snoutRadius = 0.5f, p.headDown = 12;
  p.earLength = 0.75f, p.earOut = 30, p.roundEars = true;
  p.tailLength = 0.03f, p.tailRadius = 0.08f, p.tailDown = 40;
  p.legRadius = 0.13f, p.footRadius = 1.1f;
  p.coat.base = {0.36f, 0.24f, 0.14f, 1};
  p.coat.back = {0.27f, 0.17f, 0.09f, 1};
  p.coat.belly = {0.30f, 0.20f, 0.12f, 1};
  p.coat.legs = {0.21f, 0.14f, 0.08f, 1};
  p.coat.feet = {0.11f, 0.08f, 0.06f, 1};
  p.coat.face = {0.42f, 0.29f, 0.17f, 1};
  p.coat.muzzle = {0.50f, 0.38f, 0.26f, 1};
  p.coat.mottling = 0.1f;
  p.stepRate = 1.3f;
  p.rears = true;
  return p;
}

Proportions wolf() {
  Proportions p{};
  p.length = 1.2616597f, p.height = 0.92852914f, p.width = 0.40591773f;
  p.leg = 0.46f, p.depth = 0.32f, p.torsoLength = 0.55f, p.torsoWidth = 0.8f, p.rear = 0.82f, p.hump = 0;
  p.neckLength = 0.24f, p.neckAngle = 35, p.neckRadius = 0.5f;
  p.headLength = 0.22f, p.headRadius = 0.34f, p.snoutLength = 0.52f, p.snoutRadius = 0.5f, p.headDown = 10;
  p.earLength = 1.3f, p.earOut = 20, p.roundEars = false;
  p.tailLength = 0.30f, p.tailRadius = 0.22f, p.tailDown = 55;
  p.legRadius = 0.09f, p.footRadius = 1.15f;
  p.coat.base = {0.52f, 0.50f, 0.47f, 1};
  p.coat.back = {0.26f, 0.25f, 0.24f, 1};
  p.coat.belly = {0.86f, 0.84f, 0.79f, 1};
  p.coat.legs = {0.62f, 0.58f, 0.52f, 1};
  p.coat.feet = {0.48f, 0.45f, 0.41f, 1};
  p.coat.face = {0.38f, 0.37f, 0.36f, 1};
  p.coat.muzzle = {0.84f, 0.82f, 0.78f, 1};
  p.stepRate = 1.9f;
  return p;
}

Proportions cow() {
  Proportions p{};
  p.length = 2.0380657f, p.height = 1.5638386f, p.width = 0.81183547f;
  p.leg = 0.38f, p.depth = 0.45f, p.torsoLength = 0.62f, p.torsoWidth = 0.85f, p.rear = 1.0f, p.hump = 0;
  p.neckLength = 0.17f, p.neckAngle = 22, p.neckRadius = 0.45f;
  p.headLength = 0.25f, p.headRadius = 0.22f, p.snoutLength = 0.5f, p.snoutRadius = 0.82f, p.headDown = 45;
  p.earLength = 1.5f, p.earOut = 80, p.roundEars = false;
  p.tailLength = 0.34f, p.tailRadius = 0.05f, p.tailDown = 82;
  p.legRadius = 0.1f, p.footRadius = 0.9f;
  p.horns = true, p.tuft = true;
  p.coat.base = {0.95f, 0.94f, 0.91f, 1};
  p.coat.back = {0.93f, 0.92f, 0.89f, 1};
  p.coat.belly = {0.97f, 0.96f, 0.94f, 1};
  p.coat.legs = {0.92f, 0.90f, 0.87f, 1};
  p.coat.feet = {0.15f, 0.13f, 0.12f, 1};
  p.coat.face = {0.95f, 0.94f, 0.91f, 1};
  p.coat.muzzle = {0.86f, 0.63f, 0.60f, 1};
  p.coat.patches = {0.08f, 0.07f, 0.07f, 1};
  p.coat.mottling = 0.04f;
  p.stepRate = 1.2f;
  return p;
}

Proportions proportionsOf(std::string_view species) {
  if (species == "doe") return doe();
  if (species == "boar") return boar();
  if (species == "bear") return bear();
  if (species == "wolf") return wolf();
  if (species == "cow") return cow();
  return deer();
}

// A well-mixed value in 0..1 per (seed, channel).
float hash01(uint32_t seed, uint32_t channel) {
  uint64_t z = (static_cast<uint64_t>(seed) << 32) ^ (static_cast<uint64_t>(channel) * 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

// The individual's coat: its species' colours a little darker or paler and warmer or greyer, a
// back stripe more or less marked, and markings of its own size.
void individualCoat(Coat& c, uint32_t seed) {
  const float tone = 0.88f + 0.24f * hash01(seed, 11);
  const float warmth = (hash01(seed, 12) - 0.5f) * 0.14f;  // above 0 redder, below greyer
  const float stripe = 0.85f + 0.25f * hash01(seed, 13);
  auto shade = [&](Color& col, float by) {
    Vec3 v = Vec3(col) * by;
    const float lum = (v.r + v.g + v.b) / 3;
    v += Vec3(warmth, warmth * 0.25f, -warmth) * lum;
    col = Color(glm::clamp(v, Vec3(0), Vec3(1)), col.a);
  };
  shade(c.base, tone);
  shade(c.back, tone * stripe);
  shade(c.legs, tone);
  shade(c.face, tone);
  shade(c.belly, std::sqrt(tone));
  c.bellyReach *= 0.75f + 0.5f * hash01(seed, 14);
  c.rumpSize = 0.75f + 0.55f * hash01(seed, 15);
  c.patchCover = 0.3f + 0.4f * hash01(seed, 16);
  c.bandWidth = 0.6f + 0.8f * hash01(seed, 17);
}

Vec3 dirAtAngle(float degreesAboveLevel) {
  const float a = glm::radians(degreesAboveLevel);
  return {0, std::sin(a), std::cos(a)};
}

Mat4 ellipsoidAt(const Vec3& centre, const Vec3& radii, const Mat4& turn = Mat4(1)) {
  return glm::translate(Mat4(1), centre) * turn * glm::scale(Mat4(1), radii);
}

void setBone(BodyPlan& plan, Bone b, Bone parent, Vec3 joint) {
  plan.bones[static_cast<size_t>(b)] = {parent == b ? -1 : boneIndex(parent), joint};
}

void blob(BodyPlan& plan, Bone bone, BodyPart part, Vec3 a, Vec3 b, float ra, float rb, Vec3 scale = Vec3(1),
          float blend = 0.06f) {
  plan.blobs.push_back({bone, part, a, b, ra, rb, scale, blend});
}

void tube(BodyPlan& plan, Bone bone, std::vector<Vec3> path, std::vector<float> radii, Color color) {
  BodyShell s;
  s.kind = BodyShell::Kind::Tube;
  s.bone = bone;
  s.path = std::move(path);
  s.radii = std::move(radii);
  s.color = color;
  plan.shells.push_back(std::move(s));
}

void ellipsoid(BodyPlan& plan, Bone bone, const Mat4& place, Color color) {
  BodyShell s;
  s.kind = BodyShell::Kind::Ellipsoid;
  s.bone = bone;
  s.place = place;
  s.color = color;
  plan.shells.push_back(std::move(s));
}

// The box round a set of blobs, as built.
Bounds blobBounds(const std::vector<BodyBlob>& blobs, auto&& keep) {
  Vec3 lo(1e9f), hi(-1e9f);
  for (const BodyBlob& b : blobs) {
    if (!keep(b)) continue;
    const Vec3 mid = (b.a + b.b) * 0.5f;
    for (const Vec3& p : {b.a, b.b}) {
      const float r = p == b.a ? b.ra : b.rb;
      const Vec3 q = mid + (p - mid) * b.scale;
      lo = glm::min(lo, q - Vec3(r) * b.scale);
      hi = glm::max(hi, q + Vec3(r) * b.scale);
    }
  }
  return Bounds::fromMinMax(lo, hi);
}

void shift(BodyPlan& plan, const Vec3& by) {
  for (BoneRest& b : plan.bones) b.joint += by;
  for (BodyBlob& b : plan.blobs) b.a += by, b.b += by;
  const Mat4 t = glm::translate(Mat4(1), by);
  for (BodyShell& s : plan.shells) {
    s.place = t * s.place;
    for (Vec3& p : s.path) p += by;
  }
}

}  // namespace

BodyPlan makeBodyPlan(std::string_view species, uint32_t seed, bool male) {
  Proportions p = proportionsOf(species);
  BodyPlan plan;
  plan.species = std::string(species == "doe" || species == "boar" || species == "bear" || species == "wolf" ||
                                     species == "cow"
                                 ? species
                                 : "deer");
  plan.seed = seed;
  plan.male = male;
  plan.coat = p.coat;
  individualCoat(plan.coat, seed);
  plan.bristles = p.bristles;
  plan.stepRate = p.stepRate;
  plan.rearsToAttack = p.rears;

  // Each animal a little different: up to 4 % on each size.
  // Every individual has its species' size, so its hit zones are where the hunts expect them
  // (even a one-percent change moves where some of the bot's shots land); it differs in build
  // within that size: thicker or slighter shanks, longer or shorter ears and tail.
  const float L = p.length, H = p.height, W = p.width;
  const float shank = 0.9f + 0.2f * hash01(seed, 1);
  p.earLength *= 0.9f + 0.2f * hash01(seed, 3);
  p.tailLength *= 0.85f + 0.3f * hash01(seed, 4);

  const float belly = p.leg * H, depth = p.depth * H;
  const float frontR = depth * 0.5f, rearR = frontR * p.rear;
  const float cy = belly + frontR;  // the torso's middle line
  const float torsoL = p.torsoLength * L, halfW = p.torsoWidth * W * 0.5f;
  const Vec3 squash{halfW / frontR, 1, 1};
  const float rearZ = -torsoL * 0.5f, frontZ = torsoL * 0.5f;

  // Skeleton.
  const Vec3 pelvis{0, cy, rearZ + torsoL * 0.25f};
  const Vec3 chest{0, cy, frontZ - torsoL * 0.25f};
  const Vec3 neckBase{0, cy + frontR * 0.5f, frontZ - frontR * 0.45f};
  const Vec3 neckDir = dirAtAngle(p.neckAngle);
  const Vec3 headJoint = neckBase + neckDir * (p.neckLength * H);
  const Vec3 headDir = dirAtAngle(-p.headDown);
  const Vec3 tailBase{0, cy + rearR * 0.45f, rearZ + rearR * 0.25f};
  setBone(plan, Bone::Pelvis, Bone::Pelvis, pelvis);
  setBone(plan, Bone::Chest, Bone::Pelvis, chest);
  setBone(plan, Bone::Neck, Bone::Chest, neckBase);
  setBone(plan, Bone::Head, Bone::Neck, headJoint);
  setBone(plan, Bone::Tail, Bone::Pelvis, tailBase);

  // Torso: a rump and a chest melting into each other, a hump over the shoulders.
  blob(plan, Bone::Pelvis, BodyPart::Torso, {0, cy, rearZ + rearR}, {0, cy, 0}, rearR, (rearR + frontR) * 0.5f, squash,
       0.1f);
  blob(plan, Bone::Chest, BodyPart::Torso, {0, cy, 0}, {0, cy, frontZ - frontR}, (rearR + frontR) * 0.5f, frontR, squash,
       0.1f);
  if (p.hump > 0)
    blob(plan, Bone::Chest, BodyPart::Hump, {0, cy + frontR * 0.45f, frontZ - frontR * 1.6f},
         {0, cy + frontR * 0.4f, frontZ - frontR * 0.7f}, frontR * (0.55f + p.hump), frontR * 0.6f,
         {squash.x * 0.8f, 1, 1}, 0.12f);
  if (p.bristles > 0)
    blob(plan, Bone::Chest, BodyPart::Crest, {0, cy + rearR * 0.85f, rearZ + rearR * 1.2f},
         {0, cy + frontR * 0.95f, frontZ - frontR * 0.5f}, rearR * 0.22f, frontR * 0.3f, {0.55f, 1, 1}, 0.08f);

  // Neck and head.
  const float neckR = p.neckRadius * depth;
  blob(plan, Bone::Neck, BodyPart::Neck, neckBase - neckDir * (frontR * 0.3f), headJoint, neckR, neckR * 0.75f,
       Vec3(1), 0.08f);
  const float headL = p.headLength * L, headR = p.headRadius * depth;
  const float skullL = headL * (1 - p.snoutLength), snoutR = headR * p.snoutRadius;
  const Vec3 skullFront = headJoint + headDir * skullL;
  const Vec3 noseTip = headJoint + headDir * (headL - snoutR);
  blob(plan, Bone::Head, BodyPart::Skull, headJoint + headDir * (headR * 0.1f), skullFront, headR, headR * 0.85f,
       {0.9f, 1, 1}, 0.05f);
  blob(plan, Bone::Head, BodyPart::Snout, skullFront, noseTip, headR * 0.8f, snoutR, {0.9f, 1, 1}, 0.05f);

  // Legs: upper from inside the body to the knee, lower from the knee to the ground.
  const float legR = p.legRadius * W, footR = legR * p.footRadius * shank;
  struct LegAt {
    Bone upper, lower;
    float x, z;
    bool front;
  };
  const float frontLegZ = frontZ - frontR * 0.85f, backLegZ = rearZ + rearR * 0.9f;
  const LegAt legs[] = {
      {Bone::UpperFrontLeft, Bone::LowerFrontLeft, -halfW * 0.55f, frontLegZ, true},
      {Bone::UpperFrontRight, Bone::LowerFrontRight, halfW * 0.55f, frontLegZ, true},
      {Bone::UpperBackLeft, Bone::LowerBackLeft, -halfW * 0.6f, backLegZ, false},
      {Bone::UpperBackRight, Bone::LowerBackRight, halfW * 0.6f, backLegZ, false},
  };
  for (const LegAt& l : legs) {
    const Vec3 hip{l.x, cy, l.z};
    const float kneeY = belly * 0.52f;
    const Vec3 knee{l.x, kneeY, l.z + (l.front ? 0.01f : 0.05f) * L};
    const Vec3 foot{l.x, footR, l.z};
    setBone(plan, l.upper, l.front ? Bone::Chest : Bone::Pelvis, hip);
    setBone(plan, l.lower, l.upper, knee);
    const float thigh = legR * (l.front ? 1.7f : 2.1f);
    blob(plan, l.upper, BodyPart::UpperLeg, hip, knee, thigh, legR, Vec3(1), 0.07f);
    blob(plan, l.lower, BodyPart::LowerLeg, knee, foot, legR * shank, footR, Vec3(1), 0.03f);
  }

  // Tail.
  if (p.tailLength > 0) {
    const Vec3 back{0, -std::sin(glm::radians(p.tailDown)), -std::cos(glm::radians(p.tailDown))};
    const float tl = p.tailLength * L, tr = p.tailRadius * depth;
    const Vec3 tip = tailBase + back * tl;
    blob(plan, Bone::Tail, BodyPart::Tail, tailBase, tip, tr, tr * 0.6f, Vec3(1), 0.04f);
    if (p.tuft) blob(plan, Bone::Tail, BodyPart::Tuft, tip, tip + back * (tr * 2), tr * 1.6f, tr * 0.8f, Vec3(1), 0.02f);
  }

  // Separate pieces on the head.
  const Vec3 side{1, 0, 0};
  for (float s : {-1.0f, 1.0f}) {
    // Ears, standing out from the top of the skull.
    const float earL = p.earLength * headR;
    const Vec3 earBase = headJoint + Vec3(s * headR * 0.55f, headR * 0.65f, -headR * 0.15f);
    const Mat4 earTurn = glm::rotate(Mat4(1), glm::radians(-s * p.earOut), Vec3(0, 0, 1)) *
                         glm::rotate(Mat4(1), glm::radians(-15.0f), Vec3(1, 0, 0));
    const Vec3 earUp = Vec3(earTurn * Vec4(0, 1, 0, 0));
    const Vec3 earRadii = p.roundEars ? Vec3(earL * 0.55f, earL * 0.5f, earL * 0.25f)
                                      : Vec3(earL * 0.28f, earL * 0.5f, earL * 0.1f);
    ellipsoid(plan, Bone::Head, ellipsoidAt(earBase + earUp * (earL * 0.45f), earRadii, earTurn), p.coat.face);
    // Eyes at the sides of the skull, a little forward.
    const Vec3 eye = headJoint + headDir * (skullL * 0.7f) + side * (s * headR * 0.78f) + Vec3(0, headR * 0.3f, 0);
    ellipsoid(plan, Bone::Head, ellipsoidAt(eye, Vec3(headR * 0.16f)), {0.03f, 0.025f, 0.02f, 1});
    if (p.antlers && male) {
      // A beam rising back and out, curving forward, with tines forward and up; each stag's a
      // little larger or smaller, wider or narrower, with a brow tine or not.
      const float k = 0.75f * H / 1.3f * (0.9f + 0.2f * hash01(seed, 8));
      const float spread = 0.9f + 0.25f * hash01(seed, 9);
      const Vec3 base = headJoint + Vec3(s * headR * 0.4f, headR * 0.8f, -headR * 0.05f);
      auto along = [&](float x, float y, float z) { return base + Vec3(s * x * spread, y, z) * k; };
      const std::vector<Vec3> beam = {base, along(0.07f, 0.14f, -0.06f), along(0.17f, 0.30f, -0.05f),
                                      along(0.22f, 0.46f, 0.04f), along(0.19f, 0.60f, 0.16f)};
      const Color bone{0.78f, 0.72f, 0.58f, 1};
      tube(plan, Bone::Head, beam, {0.028f * k, 0.024f * k, 0.02f * k, 0.015f * k, 0.008f * k}, bone);
      const int tines = 2 + static_cast<int>(hash01(seed, 7) * 2);  // 2 or 3 a side
      for (int t = 0; t < tines; ++t) {
        const Vec3 from = beam[static_cast<size_t>(1 + t)];
        tube(plan, Bone::Head, {from, from + Vec3(s * 0.01f, 0.08f, 0.10f) * k, from + Vec3(s * 0.02f, 0.17f, 0.13f) * k},
             {0.016f * k, 0.011f * k, 0.005f * k}, bone);
      }
      const bool brow = hash01(seed, 10) > 0.45f;
      if (brow) {
        // Low over the eyes, pointing forward.
        const Vec3 from = glm::mix(beam[0], beam[1], 0.5f);
        tube(plan, Bone::Head, {from, from + Vec3(s * 0.01f, 0.03f, 0.08f) * k, from + Vec3(0, 0.07f, 0.13f) * k},
             {0.014f * k, 0.010f * k, 0.004f * k}, bone);
      }
      plan.antlerPoints = tines + (brow ? 1 : 0) + 1;
    }
    if (p.tusks) {
      const Vec3 root = noseTip - headDir * (snoutR * 1.3f) + side * (s * snoutR * 0.8f) - Vec3(0, snoutR * 0.35f, 0);
      tube(plan, Bone::Head,
           {root, root + Vec3(s * 0.03f, 0.02f, 0.03f), root + Vec3(s * 0.05f, 0.07f, 0.03f),
            root + Vec3(s * 0.05f, 0.10f, 0.0f)},
           {0.024f, 0.02f, 0.013f, 0.004f}, {0.94f, 0.91f, 0.82f, 1});
    }
    if (p.horns) {
      const Vec3 root = headJoint + Vec3(s * headR * 0.6f, headR * 0.6f, headR * 0.1f);
      tube(plan, Bone::Head, {root, root + Vec3(s * 0.14f, 0.03f, 0.02f), root + Vec3(s * 0.24f, 0.14f, 0.08f),
            root + Vec3(s * 0.24f, 0.24f, 0.12f)},
           {0.045f, 0.035f, 0.02f, 0.006f}, {0.86f, 0.82f, 0.70f, 1});
    }
  }
  // The nose.
  ellipsoid(plan, Bone::Head, ellipsoidAt(noseTip + headDir * (snoutR * 0.85f), Vec3(snoutR * 0.42f, snoutR * 0.32f, snoutR * 0.25f)),
            p.bristles > 0 ? p.coat.muzzle : Color{0.05f, 0.04f, 0.04f, 1});

  // Centre the body (tail and pieces aside) on z = 0 and measure it.
  const Bounds all = blobBounds(plan.blobs, [](const BodyBlob& b) { return b.part != BodyPart::Tail && b.part != BodyPart::Tuft; });
  shift(plan, {0, 0, -all.center.z});
  plan.size = {W, H, L};

  // Zones, from the same pieces: the head box round skull and snout, the body capsule round the
  // torso, the inner organs inside them.
  const Bounds head = blobBounds(plan.blobs, [](const BodyBlob& b) { return b.part == BodyPart::Skull || b.part == BodyPart::Snout; });
  plan.head = {Bone::Head, head.center, head.size()};
  const Bounds torso = blobBounds(plan.blobs, [](const BodyBlob& b) {
    return b.part == BodyPart::Torso || b.part == BodyPart::Hump || b.part == BodyPart::Crest;
  });
  // The torso is rounded: a box a little inside its bounds misses as little of it as it adds.
  plan.body = {Bone::Pelvis, torso.center, torso.size() * Vec3(0.95f, 0.97f, 0.96f)};
  const Vec3 chestAt = plan.bone(Bone::Chest).joint;
  plan.heart = {Bone::Chest, chestAt + Vec3(0, -frontR * 0.35f, frontR * 0.3f), Vec3(frontR * 0.45f)};
  plan.lungs = {Bone::Chest, chestAt + Vec3(0, frontR * 0.15f, -frontR * 0.1f), Vec3(halfW, frontR, frontR * 1.3f)};
  plan.brain = {Bone::Head, plan.bone(Bone::Head).joint + headDir * (skullL * 0.4f), Vec3(headR * 0.9f)};
  return plan;
}

}  // namespace hunter
