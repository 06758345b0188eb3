/*
 * Draws posters into byte images on the CPU, with no graphics device. A poster is built from back
 * to front, because each blend mixes with what is already there: paper, frame and lettering first,
 * then the shadow, then the animal. The animal comes from a small rasteriser that turns the body
 * mesh, keeps the nearest surface per sample and averages samples down to pixels with an alpha.
 * The sprite lookup at the end keeps one sprite per look and hands its texture a callback that
 * does the drawing.
 */
#include "content/WantedPosters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string_view>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/noise.hpp>

#include "content/BodyMesh.h"

namespace hunter {
namespace {

// Ink and paper are on the 0..255 scale that pixelAt returns and blend mixes in. Mesh colours are
// 0..1 and are scaled up in drawAnimalSideView before they meet these.
const Vec3 kPaper{226, 205, 158};
const Vec3 kInk{62, 40, 24};

// The same for the same text in every build and run (std::hash is not).
uint32_t textHash(std::string_view s) {
  uint32_t h = 2166136261u;
  // The cast to uint8_t keeps the hash the same whether plain char is signed or not, and the
  // product wraps at 32 bits.
  for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

// Expects four bytes per pixel and does not check x and y, so callers must stay inside the image.
Vec3 pixelAt(const Image& img, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * img.width + x) * 4;
  return {img.pixels[i], img.pixels[i + 1], img.pixels[i + 2]};
}

// Lays `c` over the pixel with opacity `a` (0..1).
void blend(Image& img, int x, int y, const Vec3& c, float a) {
  // Dropping pixels outside the image lets callers such as the shadow loop run past an edge
  // without clipping first.
  if (x < 0 || y < 0 || x >= img.width || y >= img.height || a <= 0) return;
  const Vec3 v = glm::mix(pixelAt(img, x, y), c, std::min(a, 1.0f));
  const size_t i = (static_cast<size_t>(y) * img.width + x) * 4;
  // Adding 0.5 makes the cast round instead of truncate. The clamp has to come before it, since
  // converting an out-of-range float to a byte is undefined.
  for (int ch = 0; ch < 3; ++ch) img.pixels[i + ch] = static_cast<uint8_t>(std::clamp(v[ch] + 0.5f, 0.0f, 255.0f));
  img.pixels[i + 3] = 255;
}

// x1 and y1 are exclusive, so a rectangle with x1 <= x0 draws nothing.
void fillRect(Image& img, int x0, int y0, int x1, int y1, const Vec3& c, float a = 1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) blend(img, x, y, c, a);
}

// Old paper: fibres, stains, and edges browned by age.
void paper(Image& img, uint32_t seed) {
  // The offset lies between 0 and about 370 and picks which patch of the noise a poster shows. The
  // remainder keeps it small, so adding it to pixel coordinates loses little float precision.
  const float off = static_cast<float>(seed % 1000) * 0.37f;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // The noise runs 7.5 times faster across than down, which stretches it into upright streaks.
      // The stain below uses one low frequency both ways and gives soft blotches about 29 pixels
      // apart.
      const float fibre = glm::perlin(Vec2(fx * 0.9f + off, fy * 0.12f));
      const float stain = glm::perlin(Vec2(fx * 0.035f, fy * 0.035f + off));
      const float u = fx / img.width * 2 - 1, v = fy / img.height * 2 - 1;
      // Full brightness at the centre, 0.84 at the middle of an edge and 0.68 in a corner, where u
      // * u + v * v reaches 2.
      const float age = 1 - 0.16f * (u * u + v * v);
      // Where the stain is positive, blue loses more than green and red loses nothing, so the
      // blotch turns yellower. Where it is negative, the sheet just gets darker.
      const Vec3 c = kPaper * age * (1 + 0.035f * fibre + 0.06f * stain) - Vec3(0, 4, 10) * std::max(stain, 0.0f);
      blend(img, x, y, c, 1);
    }
}

// Block capitals, five by seven, for the few words a poster prints.
const char* glyph(char c) {
  // Each string is seven rows of five with no separators, and print reads all 35 characters, so a
  // new letter must have exactly that length. For any other character print draws nothing but
  // still moves on by one letter.
  switch (c) {
    case 'W': return "#...##...##...##.#.##.#.###.###...#";
    case 'A': return ".###.#...##...#######...##...##...#";
    case 'N': return "#...###..###..##.#.##..###..###...#";
    case 'T': return "#####..#....#....#....#....#....#..";
    case 'E': return "######....#....####.#....#....#####";
    case 'D': return "####.#...##...##...##...##...#####.";
    case 'R': return "####.#...##...#####.#.#..#..#.#...#";
    default: return nullptr;
  }
}

// `text` centred on x = cx with its top at y, each glyph dot `dot` pixels square, the ink a
// little uneven as from a worn block.
void print(Image& img, std::string_view text, int cx, int top, int dot, uint32_t seed) {
  // A letter takes five dots plus one of space, and the space after the last letter is taken off
  // so the word centres exactly. Six letters at dot 4 are 6 * 24 - 4 = 140 pixels wide, so around
  // cx = 96 they start at x = 26.
  const int advance = 6 * dot, width = static_cast<int>(text.size()) * advance - dot;
  int x0 = cx - width / 2;
  for (char c : text) {
    if (const char* g = glyph(c))
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
          if (g[row * 5 + col] == '#')
            for (int y = 0; y < dot; ++y)
              for (int x = 0; x < dot; ++x) {
                const int px = x0 + col * dot + x, py = top + row * dot + y;
                const float wear = glm::perlin(Vec2(px * 0.45f, py * 0.45f + static_cast<float>(seed % 97)));
                // Only positive noise thins the ink, from 0.92 down to about 0.67, so worn spots
                // still read clearly against the paper.
                blend(img, px, py, kInk, 0.92f - 0.25f * std::max(wear, 0.0f));
              }
    x0 += advance;
  }
}

}  // namespace

// Projects without perspective: after the turn, z and y give the place on screen and x gives the
// depth. Sizes below 1 are raised to 1, and a plan without a usable mesh gives a fully transparent
// image.
Image drawAnimalSideView(const BodyPlan& plan, int width, int height) {
  Image out{std::max(width, 1), std::max(height, 1), 4, {}};
  out.pixels.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
  const std::shared_ptr<const Mesh> mesh = bodyMeshFor(plan);
  if (!mesh || mesh->indices.empty()) return out;

  // Seen from its right and a little ahead and above, so all four legs and both antlers show:
  // turned so that z runs to the right, y up and a larger x is nearer.
  const glm::mat3 turn = glm::mat3(glm::rotate(Mat4(1), glm::radians(-12.0f), Vec3(0, 0, 1)) *
                                   glm::rotate(Mat4(1), glm::radians(28.0f), Vec3(0, 1, 0)));
  // The turn is a pure rotation, so the same matrix serves normals as well as positions. The
  // bounds are taken after turning, so the fit below uses the outline as it is seen.
  std::vector<Vec3> place(mesh->vertices.size()), normal(mesh->vertices.size());
  Vec3 lo(1e9f), hi(-1e9f);
  for (size_t i = 0; i < place.size(); ++i) {
    place[i] = turn * mesh->vertices[i].position;
    normal[i] = turn * mesh->vertices[i].normal;
    lo = glm::min(lo, place[i]);
    hi = glm::max(hi, place[i]);
  }
  // Two samples a side per pixel, for smooth edges.
  constexpr int kSub = 2;
  const int sw = out.width * kSub, sh = out.height * kSub;
  const Vec3 mid = (lo + hi) * 0.5f, size = hi - lo;
  const float fill = 0.94f;
  // The smaller ratio wins, so the whole animal fits in both directions without being stretched,
  // with at least 3% free on each side. The floors avoid dividing by zero for a flat mesh.
  const float scale = std::min(sw * fill / std::max(size.z, 1e-3f), sh * fill / std::max(size.y, 1e-3f));
  // y is flipped because image rows count downwards. The depth stays in mesh units, as it is only
  // compared with other depths.
  auto onScreen = [&](const Vec3& p) { return Vec3(sw * 0.5f + (p.z - mid.z) * scale, sh * 0.5f - (p.y - mid.y) * scale, p.x); };
  // Minus infinity also marks a sample no triangle has reached, and the averaging pass tests for
  // it.
  std::vector<float> nearest(static_cast<size_t>(sw) * sh, -std::numeric_limits<float>::infinity());
  std::vector<Vec3> colour(nearest.size(), Vec3(0));
  const Vec3 light = glm::normalize(Vec3(0.6f, 0.75f, 0.35f));  // from the viewer's side, above, ahead
  const auto& v = mesh->vertices;
  for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
    const uint32_t id[3] = {mesh->indices[t], mesh->indices[t + 1], mesh->indices[t + 2]};
    const Mesh::Vertex* corner[3] = {&v[id[0]], &v[id[1]], &v[id[2]]};
    // The mesh is closed: faces turned away are hidden by those in front.
    if (glm::cross(place[id[1]] - place[id[0]], place[id[2]] - place[id[0]]).x <= 0) continue;
    const Vec3 s[3] = {onScreen(place[id[0]]), onScreen(place[id[1]]), onScreen(place[id[2]])};
    const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[1].y - s[0].y) * (s[2].x - s[0].x);
    // Triangles seen almost edge on would make the division by area below blow up, and they cover
    // next to nothing.
    if (std::abs(area) < 1e-8f) continue;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
    const int x1 = std::min(sw - 1, static_cast<int>(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
    const int y1 = std::min(sh - 1, static_cast<int>(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const float px = x + 0.5f, py = y + 0.5f;
        float w[3];
        for (int k = 0; k < 3; ++k) {
          const Vec3 &a = s[(k + 1) % 3], &c = s[(k + 2) % 3];
          // The weight of corner k comes from the edge opposite it, being 1 at the corner and 0 on
          // that edge. Dividing by the signed area makes all three positive inside, whichever way
          // round the corners run on screen.
          w[k] = ((c.x - a.x) * (py - a.y) - (c.y - a.y) * (px - a.x)) / area;
        }
        // A sample exactly on a shared edge is accepted by both triangles, so no gap opens between
        // them, and the depth test picks one.
        if (w[0] < 0 || w[1] < 0 || w[2] < 0) continue;
        const float depth = w[0] * s[0].z + w[1] * s[1].z + w[2] * s[2].z;
        const size_t i = static_cast<size_t>(y) * sw + x;
        if (depth <= nearest[i]) continue;
        nearest[i] = depth;
        const Vec3 n = glm::normalize(normal[id[0]] * w[0] + normal[id[1]] * w[1] + normal[id[2]] * w[2]);
        const Vec3 coat = Vec3(corner[0]->color) * w[0] + Vec3(corner[1]->color) * w[1] + Vec3(corner[2]->color) * w[2];
        // Surfaces turned from the light keep 0.42 of their colour and those facing it reach 1.12,
        // so the result can pass 1 and is clamped after averaging.
        colour[i] = coat * (0.42f + 0.7f * std::max(glm::dot(n, light), 0.0f));
      }
  }
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      Vec3 sum(0);
      int covered = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          const size_t i = static_cast<size_t>(y * kSub + sy) * sw + (x * kSub + sx);
          // Uncovered samples stay out of the colour average, otherwise outlines would get a dark
          // fringe. They lower only the alpha.
          if (nearest[i] == -std::numeric_limits<float>::infinity()) continue;
          sum += colour[i];
          ++covered;
        }
      if (!covered) continue;
      const Vec3 c = glm::clamp(sum / static_cast<float>(covered), Vec3(0), Vec3(1)) * 255.0f;
      const size_t o = (static_cast<size_t>(y) * out.width + x) * 4;
      for (int ch = 0; ch < 3; ++ch) out.pixels[o + ch] = static_cast<uint8_t>(c[ch] + 0.5f);
      // One to four covered samples give alpha 63, 127, 191 or 255. The colour is not multiplied
      // by it, which suits the blend in drawWantedPoster.
      out.pixels[o + 3] = static_cast<uint8_t>(255 * covered / (kSub * kSub));
    }
  return out;
}

Image drawWantedPoster(const AnimalLook& look, int width, int height) {
  width = std::clamp(width, 64, Texture::kMaxDimension);
  height = std::clamp(height, 64, Texture::kMaxDimension);
  Image img{width, height, 4, {}};
  img.pixels.assign(static_cast<size_t>(width) * height * 4, 255);
  // The multiplication spreads neighbouring individual seeds apart, so animals sharing a name
  // still tend to get different paper and wear.
  const uint32_t seed = textHash(look.name) ^ (look.seed * 0x9E3779B1u);
  paper(img, seed);

  // A double frame.
  const int b = std::max(4, width / 32);
  fillRect(img, 0, 0, width, b, kInk);
  fillRect(img, 0, height - b, width, height, kInk);
  fillRect(img, 0, 0, b, height, kInk);
  fillRect(img, width - b, 0, width, height, kInk);
  const int in = b * 2;
  // The thin lines cross at the corners, where two layers at 0.8 add up to 0.96.
  fillRect(img, in, in, width - in, in + 1, kInk, 0.8f);
  fillRect(img, in, height - in - 1, width - in, height - in, kInk, 0.8f);
  fillRect(img, in, in, in + 1, height - in, kInk, 0.8f);
  fillRect(img, width - in - 1, in, width - in, height - in, kInk, 0.8f);

  // 36 is six letters of six dots. At the default width of 192, in is 12 and a dot is 144 / 36 = 4
  // pixels; narrow posters fall back to 1.
  const int big = std::max(1, (width - 4 * in) / 36);  // WANTED fills most of the width
  const int titleTop = in + height / 32;
  print(img, "WANTED", width / 2, titleTop, big, seed);
  const int ruleY = titleTop + 7 * big + height / 40;
  fillRect(img, in + b, ruleY, width - in - b, ruleY + 2, kInk, 0.85f);

  const int small = std::max(1, big / 2);
  // The foot is laid out upwards from the lower frame, so the animal gets whatever is left. At 192
  // x 256 REWARD starts at y = 222 and its rule ends at 216.
  const int footTop = height - in - height / 32 - 7 * small;
  const int footRule = footTop - height / 40;
  fillRect(img, in + b, footRule - 2, width - in - b, footRule, kInk, 0.85f);
  print(img, "REWARD", width / 2, footTop, small, seed);

  // The animal between the rules, standing on its shadow.
  const int ax = in + b, ay = ruleY + height / 32, aw = width - 2 * (in + b), ah = footRule - height / 24 - ay;
  // A very wide, low poster can leave no room between the rules, even a negative height, and then
  // goes without its animal. The default size leaves 156 x 144.
  if (aw > 8 && ah > 8) {
    const BodyPlan plan = makeBodyPlan(look.species, look.seed, look.male);
    const Image animal = drawAnimalSideView(plan, aw, ah);
    // These start crossed over, so a picture with no covered pixel leaves right below left and
    // gets no shadow.
    float left = static_cast<float>(aw), right = 0, bottom = 0;
    for (int y = 0; y < ah; ++y)
      for (int x = 0; x < aw; ++x)
        if (animal.pixels[(static_cast<size_t>(y) * aw + x) * 4 + 3] > 0) {
          left = std::min(left, static_cast<float>(x));
          right = std::max(right, static_cast<float>(x));
          bottom = std::max(bottom, static_cast<float>(y));
        }
    if (right > left) {
      const float cx = ax + (left + right) * 0.5f, cy = ay + bottom, rx = (right - left) * 0.42f, ry = height / 48.0f + 1;
      for (int y = static_cast<int>(cy - ry * 2); y <= static_cast<int>(cy + ry * 2); ++y)
        for (int x = static_cast<int>(cx - rx * 1.3f); x <= static_cast<int>(cx + rx * 1.3f); ++x) {
          const float dx = (x - cx) / rx, dy = (y - cy) / ry, d = dx * dx + dy * dy;
          // The shadow fades from 0.45 at the centre to nothing at the ellipse's rim. The loops
          // reach beyond the rim, where the opacity is 0 and blend returns at once.
          blend(img, x, y, kInk, 0.45f * std::max(0.0f, 1 - d));
        }
    }
    for (int y = 0; y < ah; ++y)
      for (int x = 0; x < aw; ++x) {
        const size_t i = (static_cast<size_t>(y) * aw + x) * 4;
        const float a = animal.pixels[i + 3] / 255.0f;
        if (a <= 0) continue;
        // Printed on the paper: the coat's colours take a little of the paper's tone.
        const Vec3 coat{animal.pixels[i], animal.pixels[i + 1], animal.pixels[i + 2]};
        // Read after the shadow is drawn, so feet standing in it darken slightly too.
        const Vec3 under = pixelAt(img, ax + x, ay + y);
        blend(img, ax + x, ay + y, coat * glm::mix(Vec3(1), under / 255.0f, 0.3f), a);
      }
  }
  return img;
}

std::shared_ptr<Sprite> wantedPosterSprite(const AnimalLook& look) {
  static std::map<std::tuple<std::string, std::string, uint32_t, bool>, std::shared_ptr<Sprite>> made;
  // Indexing adds an empty slot for a new look, and the reference stays valid because map entries
  // do not move.
  std::shared_ptr<Sprite>& slot = made[{look.name, look.species, look.seed, look.male}];
  if (!slot) {
    // The look is captured by value, since the drawing may run long after the caller's own has
    // gone.
    auto texture = std::make_shared<Texture>(kPosterWidth, kPosterHeight, [look] { return drawWantedPoster(look); });
    texture->name = "Wanted: " + look.name;
    // If no sprite comes back, the slot stays empty and the next call tries again.
    slot = Sprite::create(texture);
    if (slot) slot->name = texture->name;
  }
  return slot;
}

}  // namespace hunter
