#pragma once
// The solids a gun's model is made of, written into one mesh so a held rifle is a single draw:
// - lathed parts (barrel, scope, knobs, rings) turned about an axis from a profile, smooth round
//   the axis, with a hard edge wherever the profile says so (a machined step or shoulder);
// - swept parts (stock, grip, fore-end, strap, rails): rounded-rectangle cross-sections along a
//   path, smooth all over, with flat end caps.
// Each solid is closed and faces out on its own. Its colours are baked per vertex by a finish:
// steel with a sheen, walnut grain, laminated layers, matte synthetic. The held gun keeps its
// place in the view, so a highlight baked from a fixed key light reads as the sheen of the metal.
#include <functional>
#include <string>
#include <vector>

#include "platform/render_data.h"

namespace hunter::gunmesh {

// The colour of a surface point of the gun, from where it is and its outward normal.
using Finish = std::function<Color(const Vec3& position, const Vec3& normal)>;

// Steel: `gloss` 0 is a matte (bead-blasted or coated) finish, 1 a polished bluing.
Finish steel(const Color& base, float gloss);
// Walnut: dark grain lines running along the stock and a soft oiled sheen.
Finish walnut(const Color& base);
// Laminated wood: glued layers of two tones that show as stripes where the surface curves.
Finish laminate(const Color& base);
// Moulded synthetic: matte, a faint mottle.
Finish synthetic(const Color& base);
Finish plain(const Color& color);

// A ring of a lathe's profile: its radius at a distance along the axis. At a hard ring the bands
// either side keep their own normals (an edge); at a soft one they share it (a curve).
struct Ring {
  float radius = 0;
  float along = 0;
  bool hard = false;
};

// The face that closes a lathe's or a sweep's end: the colour at its centre and at its rim (a
// barrel's bore dark in the middle, a lens bright).
struct Cap {
  Color centre;
  Color rim;
};

// A cross-section of a sweep: its centre, half its width (across the path, along the section's
// side axis), how far it reaches above and below the centre, and how square its corners are (2
// is an ellipse, larger is squarer).
struct Section {
  Vec3 centre{0};
  float halfWidth = 0;
  float above = 0;
  float below = 0;
  float square = 2.5f;
};

// Sections in between the given ones, on a smooth curve through them (`between` per span).
std::vector<Section> smoothSections(const std::vector<Section>& keys, int between);

// A named piece of the model, the box around it, and (for a solid of its own) its vertices and
// triangles' indices in the mesh.
struct Part {
  std::string name;
  Bounds bounds;
  size_t firstVertex = 0, vertexCount = 0;
  size_t firstIndex = 0, indexCount = 0;
};

class Builder {
 public:
  // A solid turned about the axis through `origin` along `axis` (a unit vector), the profile
  // running along the axis in order; an end with a radius is closed by a flat cap.
  void lathe(const std::string& name, const Vec3& origin, const Vec3& axis, const std::vector<Ring>& profile,
             int segments, const Finish& finish, const Cap* startCap = nullptr, const Cap* endCap = nullptr);
  // A solid swept through `sections` in order. A section's "above" side is `upHint` made
  // square to the path there; its side axis is square to both.
  void sweep(const std::string& name, const std::vector<Section>& sections, const Vec3& upHint, int around,
             const Finish& finish, const Cap* startCap = nullptr, const Cap* endCap = nullptr);
  // Names a piece that is part of a larger solid (the objective bell of the scope's lathe).
  void mark(const std::string& name, const Bounds& bounds) { parts_.push_back({name, bounds}); }

  Mesh& mesh() { return mesh_; }
  const std::vector<Part>& parts() const { return parts_; }

 private:
  uint32_t vertex(const Vec3& position, const Vec3& normal, const Color& color);
  // Wound to face the way its vertices' normals point; a triangle with no area is left out.
  void triangle(uint32_t a, uint32_t b, uint32_t c);
  // A flat cap from a centre to a closed rim of vertices (positions copied, own normal).
  void cap(const Vec3& centre, const std::vector<Vec3>& rim, const Vec3& normal, const Cap& look);
  void recordPart(const std::string& name, size_t firstVertex, size_t firstIndex);

  Mesh mesh_;
  std::vector<Part> parts_;
};

}  // namespace hunter::gunmesh
