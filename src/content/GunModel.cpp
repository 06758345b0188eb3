#include "content/GunModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "platform/render_data.h"

namespace hunter {
namespace {

using gunmesh::Builder;
using gunmesh::Cap;
using gunmesh::Finish;
using gunmesh::Ring;
using gunmesh::Section;

constexpr Vec3 kAlong{0, 0, 1};
constexpr Vec3 kUp{0, 1, 0};
constexpr Vec3 kSide{1, 0, 0};
constexpr float kScopeMiddle = 0.05f;
// The round receiver, on the bore's axis.
constexpr float kReceiverRadius = 0.0165f;
constexpr float kReceiverRear = -0.066f, kReceiverFront = kBarrelStart;
// Round parts near the eye get more segments than small ones.
constexpr int kRoundNear = 20, kRoundSmall = 12;

Color shade(const Color& c, float k) { return Color{c.r * k, c.g * k, c.b * k, c.a}; }

// A section square to the z axis between heights `top` and `bottom`.
Section across(float z, float top, float bottom, float halfWidth, float square = 2.6f) {
  return Section{{0, (top + bottom) * 0.5f, z}, halfWidth, (top - bottom) * 0.5f, (top - bottom) * 0.5f, square};
}

// A section on a path in the x = 0 plane (y, z), its "above" side the one `upHint` gives.
Section at(float y, float z, float halfWidth, float above, float below, float square = 2.6f) {
  return Section{{0, y, z}, halfWidth, above, below, square};
}

struct Finishes {
  Finish metal;       // barrel, receiver, scope
  Finish bright;      // bolt, turrets, small machined parts
  Finish stock;       // stock and fore-end
  Finish frame;       // the skeleton stock's frame
  Finish rubber;
  Cap bore;           // the muzzle's face: the bore dark in the middle
  Cap objective;      // the front lens catching the sky
  Cap eyepiece;       // the rear lens, dark
};

Finishes finishesOf(const GunLook& l) {
  // Hunting stocks wear polished bluing; the synthetic and skeleton (precision) rifles a matte
  // coat.
  const bool tactical = l.stock == GunLook::Stock::Skeleton || l.stock == GunLook::Stock::Straight;
  const float gloss = tactical ? 0.2f : 0.85f;
  Finishes f;
  f.metal = gunmesh::steel(l.metal, gloss);
  f.bright = gunmesh::steel(shade(l.metal, 1.35f), std::min(1.0f, gloss + 0.1f));
  f.frame = gunmesh::steel(shade(l.metal, 1.5f), 0.15f);
  switch (l.stock) {
    case GunLook::Stock::Sporter: f.stock = gunmesh::walnut(l.wood); break;
    case GunLook::Stock::Thumbhole: f.stock = gunmesh::laminate(l.wood); break;
    case GunLook::Stock::Skeleton:
    case GunLook::Stock::Straight: f.stock = gunmesh::synthetic(l.wood); break;
  }
  f.rubber = gunmesh::synthetic(Color{0.07f, 0.065f, 0.06f, 1});
  const Color steelFace = f.metal(Vec3(0), kAlong);
  f.bore = Cap{Color{0.01f, 0.01f, 0.01f, 1}, steelFace};
  f.objective = Cap{Color{0.42f, 0.62f, 0.72f, 1}, Color{0.05f, 0.09f, 0.13f, 1}};
  f.eyepiece = Cap{Color{0.02f, 0.03f, 0.05f, 1}, Color{0.08f, 0.1f, 0.12f, 1}};
  return f;
}

// Where the stock's underside is at the rear sling swivel, for each kind of stock.
float buttUnderside(GunLook::Stock stock) {
  switch (stock) {
    case GunLook::Stock::Sporter: return -0.108f;
    case GunLook::Stock::Thumbhole: return -0.114f;
    case GunLook::Stock::Skeleton: return -0.106f;
    case GunLook::Stock::Straight: return -0.084f;
  }
  return -0.1f;
}

// A stock's butt pad: a rubber plate behind its last section.
void buttPad(Builder& b, const Section& last, const Finishes& f) {
  Section front = last, back = last;
  front.centre.z += 0.002f;
  back.centre.z -= 0.02f;
  for (Section* s : {&front, &back}) {
    s->halfWidth += 0.0008f;
    s->above += 0.0008f;
    s->below += 0.0008f;
  }
  b.sweep("Butt pad", {front, back}, kUp, 18, f.rubber);
}

void sporterStock(Builder& b, const Finishes& f) {
  // The comb line rises gently to the heel and the toe line drops away from the wrist: a
  // classic hunting stock, thinnest at the wrist.
  const std::vector<Section> keys = {
      across(-0.045f, 0.004f, -0.032f, 0.0165f), across(-0.075f, 0.0f, -0.037f, 0.0152f),
      across(-0.11f, -0.002f, -0.052f, 0.0148f), across(-0.16f, 0.003f, -0.07f, 0.0168f),
      across(-0.22f, 0.007f, -0.087f, 0.0188f), across(-0.30f, 0.009f, -0.101f, 0.0203f),
      across(-0.37f, 0.008f, -0.111f, 0.021f),  across(-0.41f, 0.006f, -0.115f, 0.0205f)};
  b.sweep("Stock", gunmesh::smoothSections(keys, 1), kUp, 18, f.stock);
  buttPad(b, keys.back(), f);
  // The pistol grip sweeps down and back from the wrist, closed by a dark grip cap.
  const Cap gripCap{Color{0.05f, 0.035f, 0.03f, 1}, Color{0.08f, 0.055f, 0.04f, 1}};
  b.sweep("Pistol grip",
          gunmesh::smoothSections({at(-0.028f, -0.07f, 0.0152f, 0.017f, 0.017f), at(-0.056f, -0.088f, 0.0155f, 0.018f, 0.018f),
                                   at(-0.079f, -0.104f, 0.0158f, 0.017f, 0.016f)},
                                  1),
          kAlong, 16, f.stock, nullptr, &gripCap);
  // The cheek piece on the left side, where the shooter's cheek rests.
  std::vector<Section> cheek = {
      Section{{-0.012f, -0.014f, -0.19f}, 0.004f, 0.010f, 0.012f, 2.4f}, Section{{-0.014f, -0.012f, -0.23f}, 0.0085f, 0.016f, 0.02f, 2.4f},
      Section{{-0.015f, -0.012f, -0.31f}, 0.0095f, 0.017f, 0.024f, 2.4f}, Section{{-0.013f, -0.013f, -0.35f}, 0.0055f, 0.013f, 0.018f, 2.4f}};
  b.sweep("Cheek piece", gunmesh::smoothSections(cheek, 1), kUp, 12, f.stock);
}

void thumbholeStock(Builder& b, const Finishes& f) {
  // The thumb goes through the stock: a high comb above the hole, the grip in front of it, a
  // bridge under it and the butt behind.
  b.sweep("Stock comb",
          gunmesh::smoothSections({across(-0.045f, 0.008f, -0.030f, 0.0165f), across(-0.10f, 0.012f, -0.012f, 0.0158f),
                                   across(-0.18f, 0.014f, -0.012f, 0.0172f), across(-0.24f, 0.015f, -0.02f, 0.019f)},
                                  1),
          kUp, 18, f.stock);
  b.sweep("Pistol grip",
          gunmesh::smoothSections({at(-0.02f, -0.07f, 0.0165f, 0.018f, 0.02f), at(-0.065f, -0.10f, 0.016f, 0.017f, 0.018f),
                                   at(-0.1f, -0.13f, 0.0165f, 0.016f, 0.018f)},
                                  1),
          kAlong, 16, f.stock);
  b.sweep("Stock bridge",
          gunmesh::smoothSections({at(-0.103f, -0.12f, 0.016f, 0.012f, 0.013f), at(-0.099f, -0.18f, 0.0165f, 0.01f, 0.012f),
                                   at(-0.103f, -0.25f, 0.018f, 0.013f, 0.014f)},
                                  1),
          kUp, 14, f.stock);
  const std::vector<Section> butt = {across(-0.215f, 0.015f, -0.088f, 0.0192f), across(-0.30f, 0.015f, -0.106f, 0.0205f),
                                     across(-0.37f, 0.013f, -0.116f, 0.0212f), across(-0.415f, 0.011f, -0.121f, 0.021f)};
  b.sweep("Stock", gunmesh::smoothSections(butt, 1), kUp, 18, f.stock);
  buttPad(b, butt.back(), f);
}

void skeletonStock(Builder& b, const Finishes& f) {
  // A precision frame of machined bars: top and bottom rails, an upright at the butt, an
  // adjustable cheek rest and a moulded vertical grip with finger grooves.
  b.sweep("Stock top rail", {across(-0.05f, 0.011f, -0.011f, 0.011f, 5), across(-0.40f, 0.011f, -0.011f, 0.011f, 5)}, kUp, 12,
          f.frame);
  b.sweep("Stock bottom rail", {at(-0.094f, -0.085f, 0.01f, 0.008f, 0.008f, 5), at(-0.098f, -0.40f, 0.01f, 0.008f, 0.008f, 5)},
          kUp, 12, f.frame);
  b.sweep("Stock upright", {at(0.011f, -0.395f, 0.012f, 0.012f, 0.012f, 5), at(-0.106f, -0.395f, 0.012f, 0.012f, 0.012f, 5)},
          kAlong, 12, f.frame);
  b.sweep("Cheek rest",
          gunmesh::smoothSections({at(0.018f, -0.17f, 0.012f, 0.004f, 0.009f, 3), at(0.021f, -0.21f, 0.017f, 0.009f, 0.012f, 3),
                                   at(0.022f, -0.30f, 0.017f, 0.009f, 0.013f, 3), at(0.02f, -0.33f, 0.013f, 0.006f, 0.011f, 3)},
                                  1),
          kUp, 14, f.stock);
  b.sweep("Pistol grip",
          gunmesh::smoothSections({at(-0.022f, -0.055f, 0.0145f, 0.016f, 0.018f, 3), at(-0.045f, -0.064f, 0.0148f, 0.019f, 0.018f, 3),
                                   at(-0.066f, -0.073f, 0.0148f, 0.015f, 0.019f, 3), at(-0.088f, -0.082f, 0.015f, 0.019f, 0.019f, 3),
                                   at(-0.106f, -0.09f, 0.0152f, 0.017f, 0.02f, 3)},
                                  1),
          kAlong, 14, f.stock);
  b.sweep("Butt pad", {across(-0.407f, 0.02f, -0.112f, 0.0205f, 4), across(-0.425f, 0.02f, -0.112f, 0.0205f, 4)}, kUp, 16, f.rubber);
}

void straightStock(Builder& b, const Finishes& f) {
  // A moulded synthetic stock in line with the bore: a raised comb and a near-vertical grip.
  const std::vector<Section> keys = {
      across(-0.045f, 0.006f, -0.032f, 0.0165f, 3), across(-0.09f, 0.004f, -0.040f, 0.016f, 3),
      across(-0.16f, 0.008f, -0.058f, 0.017f, 3),   across(-0.22f, 0.021f, -0.070f, 0.018f, 3),
      across(-0.30f, 0.023f, -0.078f, 0.019f, 3),   across(-0.36f, 0.021f, -0.084f, 0.0195f, 3),
      across(-0.41f, 0.014f, -0.088f, 0.0195f, 3)};
  b.sweep("Stock", gunmesh::smoothSections(keys, 1), kUp, 18, f.stock);
  buttPad(b, keys.back(), f);
  b.sweep("Pistol grip",
          gunmesh::smoothSections({at(-0.028f, -0.07f, 0.015f, 0.017f, 0.017f, 2.8f), at(-0.07f, -0.083f, 0.0152f, 0.017f, 0.018f, 2.8f),
                                   at(-0.11f, -0.095f, 0.0155f, 0.016f, 0.018f, 2.8f)},
                                  1),
          kAlong, 14, f.stock);
}

// The fore-end (or the skeleton rifle's chassis and handguard) from under the action forward
// along the barrel, tapering to a rounded tip; the receiver and barrel lie half sunk in it.
float foreEnd(Builder& b, const GunLook& l, const Finishes& f) {
  const float tip = kBarrelStart + std::min(0.34f, l.barrelLength * 0.55f) - 0.02f;
  const float top = kBoreHeight - 0.001f;
  float width = 0.0185f, square = 2.6f, bottom = -0.036f, tipBottom = -0.027f;
  const Finish* finish = &f.stock;
  switch (l.stock) {
    case GunLook::Stock::Sporter: break;
    case GunLook::Stock::Thumbhole: width = 0.021f, square = 3.2f, tipBottom = -0.03f; break;  // a beavertail
    case GunLook::Stock::Straight: square = 3.4f, tipBottom = -0.032f; break;
    case GunLook::Stock::Skeleton: width = 0.0195f, square = 5, bottom = -0.034f, tipBottom = -0.03f, finish = &f.frame; break;
  }
  const float mid = kBarrelStart + 0.02f;
  std::vector<Section> keys = {across(-0.065f, top, bottom, width * 0.95f, square), across(0.02f, top, bottom, width, square),
                               across(kBarrelStart - 0.015f, top, bottom + 0.001f, width, square),
                               across(mid, top, bottom + 0.002f, width, square),
                               across((mid + tip) * 0.5f, top, (bottom + tipBottom) * 0.5f, width * 0.92f, square),
                               across(tip - 0.012f, top, tipBottom, width * 0.85f, square),
                               across(tip, top - 0.003f, tipBottom + 0.006f, width * 0.6f, square)};
  if (l.stock == GunLook::Stock::Skeleton) {
    // Ahead of the action the handguard closes over the barrel.
    for (size_t i = 3; i < keys.size(); ++i) {
      keys[i].above = keys[i].below = keys[i].above + 0.008f;
      keys[i].centre.y += 0.013f;
    }
  }
  b.sweep("Fore-end", gunmesh::smoothSections(keys, 1), kUp, 16, *finish);
  return tip;
}

void barrel(Builder& b, const GunLook& l, const Finishes& f) {
  const float r = l.barrelRadius, end = kBarrelStart + l.barrelLength;
  // A shoulder at the chamber, a long taper, and a crowned muzzle.
  const std::vector<Ring> profile = {{r * 1.5f, kBarrelStart - 0.004f, true},
                                     {r * 1.15f, kBarrelStart + 0.14f, false},
                                     {r, kBarrelStart + l.barrelLength * 0.6f, false},
                                     {r * 0.97f, end - 0.004f, true},
                                     {r * 0.86f, end, true}};
  b.lathe("Barrel", {0, kBoreHeight, 0}, kAlong, profile, 18, f.metal, nullptr, &f.bore);
  if (!l.muzzleBrake) return;
  // A ported brake: grooves turned round it, dark inside.
  const float br = r * 1.7f, groove = r * 1.35f;
  const Color dark{0.02f, 0.02f, 0.02f, 1};
  const Finish ported = [&f, groove, br](const Vec3& p, const Vec3& n) {
    const float radial = std::hypot(p.x, p.y - kBoreHeight);
    return radial < (groove + br) * 0.5f ? Color{0.02f, 0.02f, 0.02f, 1} : f.metal(p, n);
  };
  std::vector<Ring> brake = {{br * 0.92f, end - 0.01f, true}, {br, end - 0.006f, true}};
  for (float z : {0.014f, 0.032f}) {
    brake.push_back({br, end + z, true});
    brake.push_back({groove, end + z + 0.001f, false});
    brake.push_back({groove, end + z + 0.008f, false});
    brake.push_back({br, end + z + 0.009f, true});
  }
  brake.push_back({br, end + 0.056f, true});
  brake.push_back({br * 0.9f, end + 0.06f, true});
  const Cap face{dark, f.metal(Vec3(0), kAlong)};
  b.lathe("Muzzle brake", {0, kBoreHeight, 0}, kAlong, brake, 14, ported, nullptr, &face);
}

void action(Builder& b, const GunLook& l, const Finishes& f) {
  const Vec3 bore{0, kBoreHeight, 0};
  const float r = kReceiverRadius;
  b.lathe("Receiver", bore, kAlong,
          {{r * 0.6f, kReceiverRear, true}, {r * 0.92f, kReceiverRear + 0.006f, false}, {r, kReceiverRear + 0.014f, true},
           {r, kReceiverFront - 0.01f, false}, {r * 0.92f, kReceiverFront, true}},
          18, f.metal);
  // The bolt shroud behind the receiver, and the bolt handle bent down to a pear-shaped knob on
  // the right.
  b.lathe("Bolt", bore, kAlong,
          {{0.004f, kReceiverRear - 0.03f, true}, {0.0082f, kReceiverRear - 0.026f, false}, {0.0095f, kReceiverRear - 0.016f, true},
           {0.0095f, kReceiverRear + 0.004f, true}},
          kRoundSmall, f.bright);
  const std::vector<Vec3> handle = {{0.008f, kBoreHeight + 0.001f, -0.044f}, {0.02f, kBoreHeight - 0.001f, -0.046f},
                                    {0.031f, -0.006f, -0.05f}, {0.037f, -0.016f, -0.055f}};
  std::vector<Section> stem;
  for (const Vec3& p : handle) stem.push_back(Section{p, 0.0032f, 0.0032f, 0.0032f, 2});
  b.sweep("Bolt handle", stem, kAlong, 8, f.bright);
  const Vec3 knobAxis = glm::normalize(handle[3] - handle[2]);
  std::vector<Ring> knob;
  for (int i = 0; i <= 6; ++i) {
    const float a = -1.5707963f + 3.1415926f * static_cast<float>(i) / 6.0f;
    knob.push_back({0.0085f * std::cos(a) * (i < 3 ? 0.8f : 1.0f), 0.0085f * std::sin(a), false});
  }
  knob.front().radius = knob.back().radius = 0;
  b.lathe("Bolt knob", handle[3] + knobAxis * 0.0075f, knobAxis, knob, 10, f.bright);

  // The trigger guard loops under the trigger; the trigger's blade curves back inside it.
  std::vector<Section> guard;
  for (const Vec2& p : {Vec2{-0.030f, 0.036f}, Vec2{-0.041f, 0.029f}, Vec2{-0.047f, 0.013f}, Vec2{-0.048f, -0.01f},
                        Vec2{-0.044f, -0.026f}, Vec2{-0.034f, -0.038f}})
    guard.push_back(at(p.x, p.y, 0.0016f, 0.0042f, 0.0042f, 3));
  b.sweep("Trigger guard", gunmesh::smoothSections(guard, 1), kSide, 6, f.metal);
  b.sweep("Trigger",
          gunmesh::smoothSections({at(-0.028f, 0.008f, 0.0026f, 0.002f, 0.002f), at(-0.036f, 0.0065f, 0.0026f, 0.0019f, 0.0019f),
                                   at(-0.043f, 0.001f, 0.0025f, 0.0016f, 0.0016f)},
                                  1),
          kAlong, 8, f.bright);
  if (l.magazine) {
    // A detachable box, raked a little forward, its floor plate flared.
    b.sweep("Magazine",
            {at(-0.03f, 0.07f, 0.012f, 0.026f, 0.026f, 5), at(-0.062f, 0.066f, 0.0125f, 0.026f, 0.026f, 5),
             at(-0.065f, 0.0655f, 0.0138f, 0.029f, 0.029f, 4), at(-0.07f, 0.065f, 0.0135f, 0.028f, 0.028f, 4)},
            kAlong, 12, gunmesh::steel(shade(l.metal, 0.75f), 0.2f));
  } else {
    b.sweep("Floor plate", {across(0.0f, -0.034f, -0.0385f, 0.012f, 4), across(0.085f, -0.034f, -0.0375f, 0.011f, 4)}, kUp, 12,
            f.metal);
  }
}

void scope(Builder& b, const GunLook& l, const Finishes& f) {
  const float R = l.scopeRadius, e = kScopeMiddle - l.scopeLength * 0.5f, s = kScopeMiddle + l.scopeLength * 0.5f;
  const float tube = R * 0.6f;
  const float tubeStart = e + 0.085f, tubeEnd = s - 0.11f;
  // Eyepiece, the ocular bell narrowing into the tube, the objective bell flaring out to the
  // front lens.
  const std::vector<Ring> profile = {
      {R * 0.8f, e, true},          {R * 0.86f, e + 0.004f, true}, {R * 0.86f, e + 0.04f, true},
      {R * 0.8f, e + 0.048f, true}, {R * 0.72f, e + 0.062f, false},
      {R * 0.63f, e + 0.076f, false}, {tube, tubeStart, false},    {tube, tubeEnd, false},
      {R * 0.68f, s - 0.085f, false}, {R * 0.86f, s - 0.058f, false}, {R * 0.97f, s - 0.038f, false},
      {R, s - 0.026f, true},        {R, s - 0.004f, true},         {R * 0.92f, s, true}};
  const Finish scopeFinish = gunmesh::steel(shade(l.metal, 0.75f), 0.6f);
  b.lathe("Scope tube", {0, kScopeHeight, 0}, kAlong, profile, kRoundNear, scopeFinish, &f.eyepiece, &f.objective);
  b.mark("Scope eyepiece", Bounds::fromMinMax({-R * 0.86f, kScopeHeight - R * 0.86f, e}, {R * 0.86f, kScopeHeight + R * 0.86f, e + 0.052f}));
  b.mark("Scope objective", Bounds::fromMinMax({-R, kScopeHeight - R, tubeEnd}, {R, kScopeHeight + R, s}));

  // Rings over the receiver, clamped round the tube on bases.
  const float rear = std::max(tubeStart + 0.012f, kReceiverRear + 0.03f), front = std::min(tubeEnd - 0.012f, kReceiverFront - 0.025f);
  const float baseTop = kScopeHeight - tube, baseBottom = kBoreHeight + kReceiverRadius - 0.003f;
  for (float z : {rear, front}) {
    const std::string name = z == rear ? "Scope ring rear" : "Scope ring front";
    b.lathe(name, {0, kScopeHeight, 0}, kAlong,
            {{tube + 0.0006f, z - 0.0075f, true}, {tube + 0.0034f, z - 0.006f, false}, {tube + 0.0034f, z + 0.006f, false},
             {tube + 0.0006f, z + 0.0075f, true}},
            14, f.metal);
    b.sweep(name + " base", {at(baseBottom, z, 0.0085f, 0.0115f, 0.0115f, 4), at(baseTop + 0.002f, z, 0.0068f, 0.0068f, 0.0068f, 4)},
            kAlong, 12, f.metal);
  }
  // The turret saddle between the rings, the elevation turret on top and the windage turret on
  // the right; a bigger scope has a side-focus knob on the left as well. Knobs are knurled.
  const float zt = (rear + front) * 0.5f;
  b.sweep("Scope saddle", {across(zt - 0.016f, kScopeHeight + tube * 1.12f, kScopeHeight - tube * 1.05f, tube * 1.12f, 3.5f),
                           across(zt + 0.016f, kScopeHeight + tube * 1.12f, kScopeHeight - tube * 1.05f, tube * 1.12f, 3.5f)},
          kUp, 16, scopeFinish);
  auto turret = [&](const std::string& name, const Vec3& axis, float radius, float height) {
    const Vec3 centre{0, kScopeHeight, zt};
    const Finish knurled = [&f, centre, axis](const Vec3& p, const Vec3& n) {
      Vec3 u, v;
      const Vec3 reference = std::abs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
      u = glm::normalize(glm::cross(reference, axis));
      v = glm::cross(axis, u);
      const Vec3 d = p - centre;
      const int notch = static_cast<int>(std::floor((std::atan2(glm::dot(d, v), glm::dot(d, u)) + 3.1415927f) / 6.2831853f * 12.0f + 0.5f));
      const Color c = f.bright(p, n);
      return std::abs(glm::dot(n, axis)) < 0.5f && notch % 2 ? shade(c, 0.55f) : c;
    };
    const float base = tube * 1.05f;
    b.lathe(name, centre, axis,
            {{radius * 1.12f, base, true}, {radius * 1.12f, base + 0.003f, true}, {radius, base + 0.0035f, true},
             {radius, base + height, true}},
            12, knurled);
  };
  turret("Scope turret", kUp, 0.0085f, 0.013f);
  turret("Scope turret side", kSide, 0.0078f, 0.011f);
  if (R >= 0.024f) turret("Scope focus knob", -kSide, 0.0105f, 0.009f);
}

void bipod(Builder& b, float tip, float underside, const Finishes& f) {
  // Folded back under the fore-end from a clamp near its tip, rubber feet at the rear.
  const float z0 = tip - 0.03f, z1 = z0 - 0.19f;
  b.sweep("Bipod mount", {across(z0 - 0.012f, underside + 0.002f, underside - 0.012f, 0.016f, 4),
                          across(z0 + 0.012f, underside + 0.002f, underside - 0.012f, 0.016f, 4)},
          kUp, 12, f.frame);
  for (float x : {-0.0095f, 0.0095f}) {
    const char* name = x < 0 ? "Bipod leg left" : "Bipod leg right";
    const float y = underside - 0.009f;
    b.lathe(name, {x, y, 0}, -kAlong, {{0.0045f, -z0, true}, {0.0045f, -z1, true}}, 8, f.frame);
    b.lathe(std::string(name) + " foot", {x, y, 0}, -kAlong, {{0.0058f, -z1 - 0.004f, true}, {0.0062f, -z1 + 0.008f, false}, {0.003f, -z1 + 0.014f, true}},
            8, f.rubber);
  }
}

void sling(Builder& b, float frontZ, float frontY, float rearZ, float rearY, const Finishes& f) {
  // Studs under the fore-end and the butt; the strap hangs between them, sagging and swinging a
  // little out to the left.
  b.lathe("Sling swivel front", {0, frontY, frontZ}, -kUp, {{0.0032f, -0.003f, true}, {0.0032f, 0.006f, true}}, 8, f.bright);
  b.lathe("Sling swivel rear", {0, rearY, rearZ}, -kUp, {{0.0032f, -0.003f, true}, {0.0032f, 0.006f, true}}, 8, f.bright);
  const Color leather{0.24f, 0.15f, 0.08f, 1};
  const Finish strap = [leather](const Vec3& p, const Vec3& n) {
    const float wear = 0.9f + 0.12f * std::sin(p.z * 90.0f);
    return Color{leather.r * wear + 0.05f * std::max(n.y, 0.0f), leather.g * wear, leather.b * wear, 1};
  };
  std::vector<Section> path;
  constexpr int kPoints = 9;
  for (int i = 0; i <= kPoints; ++i) {
    const float t = static_cast<float>(i) / kPoints;
    const float sag = 4 * t * (1 - t);
    const Vec3 p{-0.022f * sag, frontY - 0.006f + (rearY - frontY) * t - 0.075f * sag, frontZ + (rearZ - frontZ) * t};
    path.push_back(Section{p, 0.0016f, 0.011f, 0.011f, 4});
  }
  b.sweep("Sling", path, kUp, 8, strap);
}

std::string keyOf(const GunLook& l) {
  char text[256];
  std::snprintf(text, sizeof text, "%d %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %d%d%d%d", static_cast<int>(l.stock),
                l.wood.r, l.wood.g, l.wood.b, l.metal.r, l.metal.g, l.metal.b, l.barrelLength, l.barrelRadius, l.scopeLength,
                l.scopeRadius, l.sling, l.magazine, l.muzzleBrake, l.bipod);
  return text;
}

}  // namespace

float muzzleDistance(const GunLook& look) {
  return kBarrelStart + look.barrelLength + (look.muzzleBrake ? 0.06f : 0.0f);
}

GunMesh buildGunMesh(const GunLook& l) {
  const Finishes f = finishesOf(l);
  Builder b;
  switch (l.stock) {
    case GunLook::Stock::Sporter: sporterStock(b, f); break;
    case GunLook::Stock::Thumbhole: thumbholeStock(b, f); break;
    case GunLook::Stock::Skeleton: skeletonStock(b, f); break;
    case GunLook::Stock::Straight: straightStock(b, f); break;
  }
  const float tip = foreEnd(b, l, f);
  action(b, l, f);
  barrel(b, l, f);
  scope(b, l, f);
  const float underside = -0.031f;
  if (l.bipod) bipod(b, tip, underside, f);
  if (l.sling) sling(b, tip - (l.bipod ? 0.075f : 0.045f), underside - 0.004f, -0.35f, buttUnderside(l.stock), f);
  GunMesh out;
  out.mesh = std::move(b.mesh());
  out.mesh.name = "gun";
  out.parts = b.parts();
  return out;
}

std::shared_ptr<const Mesh> gunMeshFor(const GunLook& look) {
  static std::map<std::string, std::shared_ptr<const Mesh>> built;
  auto& slot = built[keyOf(look)];
  if (!slot) {
    Mesh mesh = std::move(buildGunMesh(look).mesh);
    // Kept for the process: without the room left by growing the arrays.
    mesh.vertices.shrink_to_fit();
    mesh.indices.shrink_to_fit();
    slot = std::make_shared<const Mesh>(std::move(mesh));
  }
  return slot;
}

GameObject& buildGunModel(Engine& e, GameObject& parent, const GunLook& l, int layer) {
  GameObject& root = e.createObject("Model", &parent);
  root.setLayer(layer);
  auto& r = root.addComponent<Renderer>("mesh");
  r.mesh = gunMeshFor(l);
  r.localBounds = r.mesh->bounds();
  return root;
}

}  // namespace hunter
