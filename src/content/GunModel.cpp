#include "content/GunModel.h"

#include "platform/render_data.h"

namespace hunter {
namespace {

struct Parts {
  Engine& e;
  GameObject& root;
  int layer;

  // A solid of `kind` with its centre at `at`, full size `size` (before the turn), turned by
  // `euler` degrees.
  GameObject& add(const char* name, const char* kind, Vec3 at, Vec3 size, const Color& color, Vec3 euler = Vec3(0)) {
    GameObject& o = e.createObject(name, &root);
    o.setLayer(layer);
    o.transform().setLocalPosition(at);
    o.transform().setLocalEulerAngles(euler);
    auto& r = o.addComponent<Renderer>(kind);
    r.localBounds = Bounds{{0, 0, 0}, size * 0.5f};
    r.tint = color;
    return o;
  }
  // A cylinder along z from `z0` to `z1` at height `y`.
  GameObject& tube(const char* name, float y, float z0, float z1, float radius, const Color& color, float x = 0) {
    return add(name, "cylinder", {x, y, (z0 + z1) * 0.5f}, {radius * 2, z1 - z0, radius * 2}, color, {90, 0, 0});
  }
};

Color shade(const Color& c, float k) { return Color{c.r * k, c.g * k, c.b * k, c.a}; }

void buildStock(Parts& p, const GunLook& l) {
  const Color wood = l.wood;
  const Color dark = shade(l.wood, 0.7f);
  const Color rubber{0.06f, 0.06f, 0.06f, 1};
  switch (l.stock) {
    case GunLook::Stock::Sporter:
      // A classic hunting stock: wrist, a butt that drops away from the line of the bore.
      p.add("Stock wrist", "box", {0, -0.025f, -0.10f}, {0.034f, 0.05f, 0.12f}, wood, {8, 0, 0});
      p.add("Stock butt", "box", {0, -0.05f, -0.29f}, {0.038f, 0.10f, 0.28f}, wood, {4, 0, 0});
      p.add("Cheek piece", "box", {0.012f, -0.01f, -0.27f}, {0.02f, 0.03f, 0.16f}, dark, {4, 0, 0});
      break;
    case GunLook::Stock::Thumbhole:
      // The thumb goes through the stock: a comb above, a grip below and the hole between.
      p.add("Stock comb", "box", {0, 0.0f, -0.16f}, {0.036f, 0.03f, 0.22f}, wood);
      p.add("Stock grip", "box", {0, -0.075f, -0.13f}, {0.036f, 0.05f, 0.12f}, wood, {-25, 0, 0});
      p.add("Stock butt", "box", {0, -0.045f, -0.33f}, {0.04f, 0.12f, 0.18f}, wood);
      p.add("Thumb hole", "box", {0, -0.03f, -0.16f}, {0.038f, 0.035f, 0.07f}, Color{0.02f, 0.02f, 0.02f, 1});
      break;
    case GunLook::Stock::Skeleton:
      // A precision frame: top and bottom rails, an adjustable cheek rest and a butt plate.
      p.add("Stock top rail", "box", {0, 0.0f, -0.22f}, {0.022f, 0.022f, 0.36f}, shade(l.metal, 1.3f));
      p.add("Stock bottom rail", "box", {0, -0.08f, -0.26f}, {0.022f, 0.018f, 0.26f}, shade(l.metal, 1.3f), {-6, 0, 0});
      p.add("Stock upright", "box", {0, -0.04f, -0.39f}, {0.026f, 0.11f, 0.025f}, shade(l.metal, 1.3f));
      p.add("Cheek rest", "box", {0, 0.022f, -0.25f}, {0.034f, 0.026f, 0.14f}, wood);
      p.add("Pistol grip", "box", {0, -0.07f, -0.06f}, {0.03f, 0.09f, 0.04f}, wood, {-18, 0, 0});
      break;
    case GunLook::Stock::Straight:
      // A synthetic stock in line with the bore, with a raised comb.
      p.add("Stock", "box", {0, -0.03f, -0.25f}, {0.036f, 0.075f, 0.34f}, wood);
      p.add("Raised comb", "box", {0, 0.016f, -0.27f}, {0.03f, 0.022f, 0.18f}, dark);
      p.add("Pistol grip", "box", {0, -0.075f, -0.06f}, {0.032f, 0.09f, 0.045f}, wood, {-15, 0, 0});
      break;
  }
  const float buttZ = l.stock == GunLook::Stock::Skeleton ? -0.405f : l.stock == GunLook::Stock::Thumbhole ? -0.425f : -0.43f;
  p.add("Butt pad", "box", {0, -0.045f, buttZ}, {0.042f, 0.12f, 0.02f}, rubber);
}

}  // namespace

GameObject& buildGunModel(Engine& e, GameObject& parent, const GunLook& l, int layer) {
  GameObject& root = e.createObject("Model", &parent);
  root.setLayer(layer);
  Parts p{e, root, layer};
  const Color metal = l.metal;
  const Color bright = shade(l.metal, 1.6f);
  const Color glass{0.25f, 0.45f, 0.6f, 1};

  buildStock(p, l);
  // Receiver, bolt and trigger.
  p.add("Receiver", "box", {0, 0, 0.04f}, {0.034f, 0.042f, 0.2f}, metal);
  p.tube("Bolt", 0.012f, -0.04f, 0.08f, 0.009f, bright);
  p.add("Bolt handle", "cylinder", {0.03f, 0.01f, -0.02f}, {0.008f, 0.05f, 0.008f}, bright, {0, 0, 90});
  p.add("Bolt knob", "sphere", {0.056f, 0.01f, -0.02f}, {0.018f, 0.018f, 0.018f}, bright);
  p.add("Trigger guard", "box", {0, -0.032f, 0.0f}, {0.008f, 0.014f, 0.06f}, metal);
  p.add("Trigger", "box", {0, -0.03f, 0.005f}, {0.005f, 0.022f, 0.006f}, bright, {15, 0, 0});
  if (l.magazine) p.add("Magazine", "box", {0, -0.05f, 0.06f}, {0.026f, 0.06f, 0.07f}, shade(metal, 0.8f), {6, 0, 0});

  // Barrel and fore-end.
  const float barrelStart = 0.14f, barrelEnd = barrelStart + l.barrelLength;
  p.tube("Barrel", 0.004f, barrelStart, barrelEnd, l.barrelRadius, metal);
  if (l.muzzleBrake) {
    p.tube("Muzzle brake", 0.004f, barrelEnd - 0.01f, barrelEnd + 0.06f, l.barrelRadius * 1.7f, shade(metal, 0.85f));
    p.add("Brake port", "box", {0, 0.004f, barrelEnd + 0.03f}, {l.barrelRadius * 3.6f, l.barrelRadius, 0.012f},
          Color{0.02f, 0.02f, 0.02f, 1});
  }
  const float foreLength = std::min(0.34f, l.barrelLength * 0.55f);
  p.add("Fore-end", "box", {0, -0.018f, barrelStart + foreLength * 0.5f - 0.02f}, {0.034f, 0.036f, foreLength},
        l.stock == GunLook::Stock::Skeleton ? shade(metal, 1.2f) : l.wood);

  // Scope on two rings, with the objective bell forward and the eyepiece back.
  const float scopeY = 0.058f;
  const float scopeMid = 0.05f;
  const float s0 = scopeMid - l.scopeLength * 0.5f, s1 = scopeMid + l.scopeLength * 0.5f;
  p.tube("Scope tube", scopeY, s0 + 0.05f, s1 - 0.07f, l.scopeRadius * 0.62f, shade(metal, 0.7f));
  p.tube("Scope eyepiece", scopeY, s0, s0 + 0.06f, l.scopeRadius * 0.85f, shade(metal, 0.7f));
  p.tube("Scope objective", scopeY, s1 - 0.08f, s1, l.scopeRadius, shade(metal, 0.7f));
  p.tube("Scope lens", scopeY, s1 - 0.004f, s1 + 0.001f, l.scopeRadius * 0.85f, glass);
  p.add("Scope turret", "cylinder", {0, scopeY + l.scopeRadius * 0.75f, scopeMid}, {0.022f, 0.022f, 0.022f}, bright);
  p.add("Scope turret side", "cylinder", {l.scopeRadius * 0.75f, scopeY, scopeMid}, {0.02f, 0.02f, 0.02f}, bright, {0, 0, 90});
  for (float z : {-0.03f, 0.11f})
    p.add(z < 0 ? "Scope ring rear" : "Scope ring front", "box", {0, 0.034f, z}, {0.02f, scopeY - 0.01f, 0.018f}, metal);

  // Folded bipod legs under the fore-end.
  if (l.bipod)
    for (float x : {-0.012f, 0.012f})
      p.tube(x < 0 ? "Bipod leg left" : "Bipod leg right", -0.042f, barrelStart + foreLength - 0.2f,
             barrelStart + foreLength - 0.01f, 0.005f, shade(metal, 1.2f), x);

  // The sling hangs from a swivel under the fore-end to one under the butt, sagging between.
  if (l.sling) {
    const Color strap{0.20f, 0.15f, 0.09f, 1};
    const float front = barrelStart + foreLength - 0.05f;
    p.add("Sling swivel front", "box", {0, -0.04f, front}, {0.006f, 0.012f, 0.012f}, bright);
    p.add("Sling swivel rear", "box", {0, -0.1f, -0.36f}, {0.006f, 0.012f, 0.012f}, bright);
    const Vec3 a{-0.02f, -0.045f, front}, b{-0.02f, -0.13f, 0.12f}, c{-0.02f, -0.15f, -0.12f}, d{-0.02f, -0.105f, -0.36f};
    int n = 0;
    for (auto [from, to] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, d}}) {
      const Vec3 mid = (from + to) * 0.5f;
      const Vec3 dir = to - from;
      const float pitch = glm::degrees(std::atan2(-dir.y, dir.z));
      p.add(n == 0 ? "Sling front" : n == 1 ? "Sling middle" : "Sling rear", "box", mid,
            {0.004f, 0.022f, glm::length(dir)}, strap, {pitch, 0, 0});
      ++n;
    }
  }
  return root;
}

}  // namespace hunter
