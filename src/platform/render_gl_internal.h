#pragma once
// Inside the OpenGL backend, shared by render_gl.cpp, render_gl_shapes.cpp and gui_imgui.cpp:
// CPU-side meshes and the shape builders (unit shapes, terrain), GPU meshes and the texture
// cache, and the HUD layer. Nothing outside those files includes it
// (tests may, for the parts that need no GPU).
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/maths.h"
#include "platform/render.h"
#include "platform/render_data.h"
#include "platform/terrain.h"

struct SDL_Window;

namespace hunter::gl {

struct Vertex {
  Vec3 position{0};
  Vec3 normal{0, 1, 0};
  Vec2 uv{0};
  Vec4 color{1};
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  // Adds a triangle whose front is the side its vertex normals point to, whatever order the
  // corners come in, so every builder gets the winding right by construction.
  void addTriangle(uint32_t a, uint32_t b, uint32_t c);
  uint32_t addVertex(const Vertex& v) {
    vertices.push_back(v);
    return static_cast<uint32_t>(vertices.size() - 1);
  }
};

// A colour texture and a depth/stencil buffer to draw into.
struct RenderTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
  // Makes the buffers this size (nothing to do when they are); false, with the reason in `error`,
  // when the driver cannot draw into them.
  bool ensure(int width, int height, GLint filter, std::string& error);
  void release();
};

// Unit shapes centred on the origin, filling the box -0.5..0.5 (cylinders, cones and capsules
// stand along y; the plane lies in x-z facing up).
enum class Shape { Box, Sphere, Cylinder, Cone, Plane, Capsule };
MeshData buildShape(Shape shape);
// A capsule whose height is `aspect` times its width, so its ends stay round when it is scaled to
// a box of that shape.
MeshData buildCapsule(float aspect);
// The shape a renderer's meshKind names ("box", "cube", "sphere", "cylinder", "cone", "plane",
// "quad", "capsule"); nothing for "terrain", "mesh" and unknown kinds.
std::optional<Shape> shapeOfMeshKind(std::string_view meshKind);

// Terrain: the height grid as a lit mesh coloured by height and slope (grass, rock, sand, mud
// under water), at most maxCellsPerSide cells across (large grids are sampled more coarsely).
// Positions are relative to the object: the data's origin is included.
MeshData buildTerrain(const TerrainData& terrain, float waterLevel, int maxCellsPerSide = 192);
// One square of it, `cells` cells across from sample (x0, z0), every `step`-th sample (coloured
// as the whole), with a skirt hanging `skirt` metres down along its edges that hides the cracks
// where a neighbour is drawn with other samples.
MeshData buildTerrainChunk(const TerrainData& terrain, float waterLevel, int x0, int z0, int cells, int step,
                           float skirt);
// Where a chunk's triangles lie in its indices: its grid's first, then the skirt of each edge in
// turn (south -z, north +z, west -x, east +x), for a chunk `cellsX` by `cellsZ` cells drawn at
// every `step`-th sample. The counts of indices, grid first.
enum TerrainEdge : uint8_t { kSouthEdge = 1, kNorthEdge = 2, kWestEdge = 4, kEastEdge = 8 };
std::array<int, 5> terrainChunkIndexCounts(int cellsX, int cellsZ, int step);
// The edges of a chunk drawn at `level` whose skirts must be drawn: those along a neighbour drawn
// at another level (a neighbour at the same level shares the edge's vertices exactly, and none
// stands beyond the terrain's own edge: -1, where a skirt would only be seen from outside).
uint8_t terrainSkirtsNeeded(int level, int south, int north, int west, int east);
// The water surface height above the data's origin: the material's "_WaterLevel", else a little
// above the lowest ground (nothing when the ground is flat).
std::optional<float> terrainWaterLevel(const TerrainData& terrain, const Material* material);
// The water surface: a grid `cells` across over the unit plane (x-z, centred, facing up). Over
// a terrain (the plane stretched over its square at `waterLevel`), only the cells where some
// ground within `sampleReach` samples of the cell comes within `clearance` metres of the water:
// elsewhere the ground stands above the water all over and hides it (the ground is drawn from
// samples at most `sampleReach` apart, never lower than the lowest of them).
MeshData buildWaterGrid(int cells, const TerrainData* terrain = nullptr, float waterLevel = 0, float clearance = 0,
                        int sampleReach = 1);

// One mesh on the GPU (position, normal, uv, colour; a code-made Mesh also its bones and weights).
class GpuMesh {
 public:
  GpuMesh() = default;
  explicit GpuMesh(const MeshData& data);
  explicit GpuMesh(const Mesh& mesh);
  ~GpuMesh();
  GpuMesh(GpuMesh&& other) noexcept;
  GpuMesh& operator=(GpuMesh&& other) noexcept;
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;

  void draw() const;
  // The index ranges (`counts[i]` indices from `firsts[i]`) in one call.
  void drawRanges(const GLsizei* counts, const GLsizei* firsts, GLsizei ranges) const;
  // `instances` copies in one draw; the vertex array must be bound with the per-instance
  // attributes set up (see InstancedDrawer).
  void drawInstanced(GLsizei instances) const;
  bool valid() const { return vao_ != 0; }
  GLsizei indexCount() const { return count_; }
  GLsizei vertexCount() const { return vertexCount_; }
  GLuint vertexArray() const { return vao_; }

 private:
  // Makes the vertex array and fills its two buffers; leaves it bound for the attributes.
  void upload(const void* vertices, size_t bytes, size_t vertexCount, const std::vector<uint32_t>& indices);
  static void attribute(GLuint index, GLint size, GLsizei stride, size_t offset);
  void release();
  GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
  GLsizei count_ = 0, vertexCount_ = 0;
};

// Textures uploaded from their CPU pixels, again whenever their revision changes; entries of
// textures nobody holds any more are dropped by prune().
class TextureCache {
 public:
  TextureCache() = default;
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  GLuint get(const std::shared_ptr<Texture>& texture);
  void prune();

 private:
  struct Entry {
    std::weak_ptr<Texture> owner;
    uint64_t revision = 0;
    GLuint id = 0;
  };
  std::map<const Texture*, Entry> entries_;
};

// The HUD: every widget of the frame drawn with Dear ImGui over the scene, at the rects the
// UiSystem lays out. ImGui only draws; the UiSystem hit-tests and presses.
class HudLayer {
 public:
  // `window` null: offscreen (the display size is the frame's size).
  HudLayer(SDL_Window* window, TextureCache& textures);
  ~HudLayer();
  HudLayer(const HudLayer&) = delete;
  HudLayer& operator=(const HudLayer&) = delete;

  bool ready() const { return ready_; }
  // Draws into the framebuffer that is bound now, of the frame's size; adds what it drew to
  // `counts` when given.
  void draw(Engine& engine, const FrameDescription& frame, DrawCounts* counts = nullptr);
  // The part of the frame (pixels, origin bottom-left) the HUD leaves in sight when an opaque
  // image with bars covers the whole screen (the scope's lens): the 3D view need not be drawn
  // under the bars; an empty rect under an opaque panel over the whole frame (the loading
  // panel). Nothing when no such image is shown.
  static std::optional<ViewportRect> uncovered(const Engine& engine, const FrameDescription& frame);
  // The index in frame.widgets of the topmost widget that paints the whole frame opaque, if any:
  // neither the 3D view nor the widgets below it are drawn.
  static std::optional<size_t> coveringWidget(const Engine& engine, const FrameDescription& frame);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool ready_ = false;
};

}  // namespace hunter::gl
