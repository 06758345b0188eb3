#pragma once
// What the renderer draws, as plain switchable data: textures and sprites, materials, renderer
// components, scene-wide render settings (fog, ambient light, screen size), the quality presets,
// and the presentation components the game switches on cameras and animals (colour filter,
// outline, off-screen indicator, radar marker). Nothing here touches the GPU; a renderer backend
// reads this model every frame, and headless runs use it without any window.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/image.h"
#include "platform/maths.h"
#include "platform/object.h"
#include "platform/terrain.h"

namespace hunter {

// RGBA, each channel 0..1.
using Color = Vec4;
namespace colors {
inline constexpr Color white{1, 1, 1, 1};
inline constexpr Color black{0, 0, 0, 1};
inline constexpr Color red{1, 0, 0, 1};
inline constexpr Color clear{0, 0, 0, 0};
}  // namespace colors

// An axis-aligned box.
struct Bounds {
  Vec3 center{0};
  Vec3 extents{0};  // half the size on each axis

  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  bool contains(const Vec3& p) const;
  static Bounds fromMinMax(const Vec3& min, const Vec3& max);
};

// An image the renderer can sample. Pixels are kept on the CPU side; `revision()` changes
// whenever they do, so a renderer knows when to upload again.
class Texture {
 public:
  // Pictures larger than this on either side are refused before their pixels are decoded.
  static constexpr int kMaxDimension = 4096;

  struct LoadResult {
    std::shared_ptr<Texture> texture;  // null on failure
    std::string error;                 // the decoder's message on failure
  };

  // A blank (opaque white) texture; sizes are clamped to 1..kMaxDimension.
  Texture(int width, int height);
  explicit Texture(Image image);
  // A picture that `draw` makes the first time its pixels are read (one that only some runs
  // show, such as a poster); until then only its size is known. A drawing that is not RGBA8 of
  // that size is refused with an error, and the texture stays blank white.
  Texture(int width, int height, std::function<Image()> draw);

  // Decodes PNG or JPEG bytes. Damaged or oversized data gives an error and no texture.
  static LoadResult fromBytes(std::span<const uint8_t> bytes);
  // Replaces the pixels with decoded bytes; the texture takes the picture's size. On failure the
  // texture keeps its current pixels and the decoder's message is returned.
  std::string loadImage(std::span<const uint8_t> bytes);

  int width() const { return image_.width; }
  int height() const { return image_.height; }
  // The pixels, drawn first if they are still to be drawn.
  const Image& image() const {
    if (draw_) drawNow();
    return image_;
  }
  // Whether the pixels are still to be drawn (nothing has read them yet).
  bool pending() const { return static_cast<bool>(draw_); }
  uint64_t revision() const { return revision_; }

  std::string name;

 private:
  void drawNow() const;

  // Drawing on first read changes what the texture holds but not what it shows, so the const
  // readers may do it.
  mutable Image image_;
  mutable std::function<Image()> draw_;
  uint64_t revision_ = 1;
};

// A rectangle of a texture (pixels, origin at the bottom-left like screen points), with a pivot
// and a pixels-per-unit scale for world-space use.
struct SpriteRect {
  float x = 0, y = 0, width = 0, height = 0;
};

class Sprite {
 public:
  // Null (with an error saying why) when the texture is missing or the rect leaves the texture.
  static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, SpriteRect rect, Vec2 pivot = {0.5f, 0.5f},
                                        float pixelsPerUnit = 100.0f);
  // The whole texture.
  static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture);

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  const SpriteRect& rect() const { return rect_; }
  Vec2 pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }

  std::string name;

 private:
  Sprite() = default;
  std::shared_ptr<Texture> texture_;
  SpriteRect rect_;
  Vec2 pivot_{0.5f};
  float pixelsPerUnit_ = 100;
};

// Surface settings: a shader by name, a main colour and texture, and named extra properties
// ("_TintColor", "_Glossiness" ...). Materials are shared by pointer between renderers.
class Material {
 public:
  explicit Material(std::string shaderName = "Standard") : shaderName(std::move(shaderName)) {}

  std::string name;
  std::string shaderName;
  Color color = colors::white;
  std::shared_ptr<Texture> mainTexture;

  void setColor(std::string_view property, const Color& c);
  // The named colour, or `fallback` when the material has none of that name.
  Color getColor(std::string_view property, const Color& fallback = colors::white) const;
  void setFloat(std::string_view property, float value);
  float getFloat(std::string_view property, float fallback = 0) const;
  bool hasProperty(std::string_view property) const;

  const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }
  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }

 private:
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
};

// A triangle mesh made by code, drawn by a renderer of meshKind "mesh" in its object's own space.
// Each vertex follows up to two bones of the renderer's pose, by weight; without a pose the mesh
// is drawn as built. Meshes are built once and shared (by const pointer) between renderers.
struct Mesh {
  static constexpr int kMaxBones = 32;
  struct Vertex {
    Vec3 position{0};
    Vec3 normal{0, 1, 0};
    Color color = colors::white;
    Vec2 bones{0};         // bone indices, 0..kMaxBones-1
    Vec2 weights{1, 0};    // summing to 1
  };
  std::string name;
  std::vector<Vertex> vertices;
  // Three per triangle; a triangle faces where cross(b - a, c - a) points.
  std::vector<uint32_t> indices;

  // The box around the vertices as built (empty: a zero box at the origin).
  Bounds bounds() const;
};

// Something visible in the world. `meshKind` tells the renderer what to draw ("box", "sphere",
// "capsule", "cylinder", "plane", "terrain", "mesh"); the unit shapes are scaled to `localBounds`.
class Renderer : public Clonable<Renderer> {
 public:
  Renderer() = default;
  explicit Renderer(std::string meshKind, std::shared_ptr<Material> material = nullptr);
  // A copy shares the material it was given, never the original's own instance.
  Renderer(const Renderer& other);

  std::string meshKind = "box";
  // The shape's box in the object's local space (a unit cube by default).
  Bounds localBounds{{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
  // Multiplied with the material colour; lets animals and props vary without own materials.
  Color tint = colors::white;
  bool castShadows = true;
  // The radius (metres) of a soft dark disc drawn on the ground under the renderer's object (at
  // its origin, where it stands), where the quality preset draws shadows; 0 draws none.
  float blobShadow = 0;
  // Trees, rocks, grass: thinned with distance by the quality preset's vegetation density.
  bool vegetation = false;
  // For meshKind "terrain": the height grid to draw.
  std::shared_ptr<const TerrainData> terrain;
  // For meshKind "mesh": the mesh, drawn unscaled in the object's space (localBounds is then only
  // the box the renderer is culled by, so it must hold every pose), and its pose: per bone, the
  // matrix from the mesh as built to where that bone has moved it. Whoever animates the mesh
  // writes the pose; bones past its end stay as built.
  std::shared_ptr<const Mesh> mesh;
  std::vector<Mat4> pose;
  // Levels of detail: lighter versions of `mesh` (same bones), level 1 first. `lodErrors[k - 1]`
  // is how far (metres of the object's space) level k's surface strays from the full mesh at
  // most; a level is drawn where that shows smaller than kLevelOfDetailPixels (levelOfDetail in
  // render.h), so a change of level is not seen. `lodMeshes` may be left empty with makeMesh.
  std::vector<std::shared_ptr<const Mesh>> lodMeshes;
  std::vector<float> lodErrors;
  // Instead of `mesh` and `lodMeshes`, for meshes that cost time to make: gives the mesh of a
  // level (0: the full one) when a backend first draws it, so a run that draws nothing
  // (headless) never makes one. It should keep what it made: it is asked every frame.
  std::function<std::shared_ptr<const Mesh>(int level)> makeMesh;

  // The mesh drawn at a level: `lodMeshes`' for that level when there is one, else `mesh`, else
  // what makeMesh gives.
  std::shared_ptr<const Mesh> meshToDraw(int level) const;

  // The material as assigned, shared with every renderer that was given it.
  const std::shared_ptr<Material>& sharedMaterial() const { return sharedMaterial_; }
  void setSharedMaterial(std::shared_ptr<Material> material);
  // This renderer's own material: the first call copies the shared one (so changes here touch
  // no other renderer) and later calls return the same copy.
  Material& material();
  bool hasOwnMaterial() const { return ownsMaterial_; }

  // World-space box around the local box under the object's current transform.
  Bounds bounds() const;

 private:
  std::shared_ptr<Material> sharedMaterial_;
  bool ownsMaterial_ = false;
};

// The look a scene sets: fog, ambient light, sky. Every scene load starts again from these
// values (the scene's builder then sets its own), so a switch made for one scene, such as the
// thermal view turning the fog off, cannot leak into the next.
struct SceneLook {
  bool fog = true;
  Color fogColor{0.62f, 0.70f, 0.76f, 1.0f};
  // Exponential-squared fog density per metre.
  float fogDensity = 0.006f;
  Color ambientLight{0.45f, 0.47f, 0.52f, 1.0f};
  Color skyColor{0.52f, 0.68f, 0.88f, 1.0f};
  // The sun: the direction towards it (world space, normalised by the renderer), the colour of
  // its light, and how much of the sky clouds cover (0 clear .. 1 overcast).
  Vec3 sunDirection{0.45f, 0.80f, -0.40f};
  Color sunColor{0.92f, 0.88f, 0.80f, 1.0f};
  float cloudCover = 0.45f;
};

// Scene-wide render state the game switches: the scene's look (fog off during the thermal view,
// ambient light, sky), and the screen size in pixels that cameras and canvases lay themselves
// out against.
class RenderSettings : public EngineService, public SceneLook {
 public:
  explicit RenderSettings(Engine&) {}

  // Back to the values every scene starts from; the scene manager calls it before each build.
  void resetSceneLook() { static_cast<SceneLook&>(*this) = SceneLook{}; }

  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  Vec2 screenSize() const { return {static_cast<float>(screenWidth_), static_cast<float>(screenHeight_)}; }
  // Sizes below one pixel are refused with an error (a minimised window reports 0 x 0).
  void setScreenSize(int width, int height);

 private:
  int screenWidth_ = 1280;
  int screenHeight_ = 720;
};

struct QualityPreset {
  std::string name;
  bool shadows = true;
  int antiAliasingSamples = 0;
  float drawDistance = 600;      // metres
  // 0..1 share of the vegetation (renderers marked `vegetation`) drawn beyond
  // kVegetationFullDensityRange; nearer ones are always drawn.
  float vegetationDensity = 1;
  int textureScaleDivisor = 1;   // 1 = full resolution, 2 = half ...
  // The 3D view's size as a share of the window's on each side (the HUD and text always draw at
  // the window's resolution); dynamic resolution only ever lowers it from here.
  float renderScale = 1;
  // Lighting and fog worked out per pixel rather than per vertex; only large, near faces show
  // the difference.
  bool perPixelLighting = false;
  // The extras that cost pixels and tell nothing: the rim light, the sun's glow in the sky.
  bool effects = true;
  // Metres (in a 60-degree view) beyond which trees are drawn as their impostors.
  float impostorDistance = 90;
};

// Vegetation nearer than this (metres from the camera) is drawn whatever the preset's density.
inline constexpr float kVegetationFullDensityRange = 60;

// The graphics quality presets, by index: 0 "Low", 1 "Medium", 2 "High". Starts at "Medium".
// Also the dynamic resolution factor the window's frame-time control sets (1 = the preset's
// render scale, lower when frames run over their budget).
class QualitySettings : public EngineService {
 public:
  // The lowest factor dynamic resolution may apply to the preset's render scale.
  static constexpr float kMinDynamicScale = 0.5f;

  explicit QualitySettings(Engine&);

  int qualityLevel() const { return level_; }
  // An index outside the list is clamped to it, with a warning (one line per distinct bad index
  // in a row, so a caller that applies the level every frame does not flood the log).
  void setQualityLevel(int index);
  int presetCount() const { return static_cast<int>(presets_.size()); }
  const std::vector<QualityPreset>& presets() const { return presets_; }
  const QualityPreset& current() const { return presets_[static_cast<size_t>(level_)]; }
  // Listed names, as the settings menus show them.
  std::vector<std::string> names() const;

  // Clamped to kMinDynamicScale..1.
  void setDynamicScale(float factor);
  float dynamicScale() const { return dynamicScale_; }
  // What the 3D view draws at now: the preset's render scale times the dynamic factor.
  float renderScale() const { return current().renderScale * dynamicScale_; }

 private:
  std::vector<QualityPreset> presets_;
  int level_ = 1;
  float dynamicScale_ = 1;
  int lastWarnedIndex_ = -1;
  bool warned_ = false;
};

// A full-screen colour effect on the camera of its object (the thermal view's tint).
class ColorFilter : public Clonable<ColorFilter> {
 public:
  // The colour of lukewarm things on the thermal scale (cold is near black, hot white-yellow).
  Color color{0.5f, 0.08f, 0.42f, 1.0f};
  // 0 leaves the picture as it is, 1 replaces it by the filter's mapping.
  float intensity = 1;
};

// An outline drawn around every renderer of its object and children while enabled.
class Outline : public Clonable<Outline> {
 public:
  Color color{1.0f, 0.15f, 0.1f, 1.0f};
  float width = 2;  // pixels
};

// An arrow at the screen edge pointing at its object while the object is off screen.
class OffscreenIndicator : public Clonable<OffscreenIndicator> {
 public:
  Color color{1.0f, 0.85f, 0.2f, 1.0f};
  std::string iconName = "arrow";
};

// A marker on the radar minimap at its object's position.
class RadarMarker : public Clonable<RadarMarker> {
 public:
  Color color{1.0f, 0.2f, 0.2f, 1.0f};
  std::string iconName = "dot";
};

}  // namespace hunter
