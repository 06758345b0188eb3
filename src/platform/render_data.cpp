/*
 * Implements the data a drawing backend reads: pixels that can be made late, checked sprites,
 * shared or private materials, mesh choice, world boxes and quality levels. A texture keeps its
 * size from construction, so sprites can be cut from it before its pixels exist; the first image()
 * call runs drawNow(). Renderers point at a common material until material() gives one of them its
 * own. Bad input is logged and replaced, clamped or refused, so a usable value or a null pointer
 * comes back rather than an exception thrown here.
 */
#include "platform/render_data.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace hunter {

bool Bounds::contains(const Vec3& p) const {
  const Vec3 d = glm::abs(p - center);
  // The faces count as inside. A NaN coordinate fails its comparison, so such a point is outside.
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

Bounds Bounds::fromMinMax(const Vec3& min, const Vec3& max) {
  // Corners (0,0,0) and (4,2,2) give centre (2,1,1) and extents (2,1,1). Swapped corners would
  // give negative extents, and contains() would then reject every point.
  return {(min + max) * 0.5f, (max - min) * 0.5f};
}

Bounds Mesh::bounds() const {
  if (vertices.empty()) return {};
  // Both corners start at a real vertex, not at zero, or the box of a mesh built away from the
  // origin would stretch back to it.
  Vec3 lo(vertices.front().position), hi(lo);
  for (const Vertex& v : vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  return Bounds::fromMinMax(lo, hi);
}

// ---- textures and sprites

Texture::Texture(int width, int height) {
  image_.width = std::clamp(width, 1, kMaxDimension);
  image_.height = std::clamp(height, 1, kMaxDimension);
  image_.channels = 4;
  // The cast comes first so that the whole product is worked out in size_t. Four channels of 255
  // are opaque white.
  image_.pixels.assign(static_cast<size_t>(image_.width) * image_.height * 4, 255);
}

Texture::Texture(Image image) : image_(std::move(image)) {
  // Negative sides count as 0 here, since a negative int turned into size_t would become a huge
  // number.
  const size_t expected = static_cast<size_t>(std::max(image_.width, 0)) * std::max(image_.height, 0) * 4;
  if (image_.width <= 0 || image_.height <= 0 || image_.channels != 4 || image_.pixels.size() != expected) {
    logError("Texture: the image given is not RGBA8 of its stated size (" + std::to_string(image_.width) + "x" +
             std::to_string(image_.height) + ", " + std::to_string(image_.pixels.size()) +
             " bytes); using a 1x1 white texture instead");
    image_ = Image{1, 1, 4, {255, 255, 255, 255}};
  }
}

// The blank pixels are not made here: a picture still to be drawn holds only its size (the
// menus' posters are dozens of them, a fifth of a megabyte each, and most are never shown).
Texture::Texture(int width, int height, std::function<Image()> draw) : draw_(std::move(draw)) {
  image_.width = std::clamp(width, 1, kMaxDimension);
  image_.height = std::clamp(height, 1, kMaxDimension);
  image_.channels = 4;
  // With no drawing to wait for, image() would hand out an empty pixel buffer, so the blank is
  // made at once.
  if (!draw_) image_.pixels.assign(static_cast<size_t>(image_.width) * image_.height * 4, 255);
}

void Texture::drawNow() const {
  // Taken out first: a drawing that reads this texture again must not draw twice.
  std::function<Image()> draw = std::move(draw_);
  // A moved-from std::function may still hold something, so it is cleared by hand: image() and
  // pending() both test it.
  draw_ = nullptr;
  // Blank until the drawing is accepted (and for a drawing that reads it meanwhile).
  const size_t expected = static_cast<size_t>(image_.width) * image_.height * 4;
  image_.pixels.assign(expected, 255);
  Image drawn = draw();
  // The size must match what width() and height() have already told callers, because sprite rects
  // were checked against it.
  if (drawn.width != image_.width || drawn.height != image_.height || drawn.channels != 4 || drawn.pixels.size() != expected) {
    logError("Texture \"" + name + "\": the picture drawn is not RGBA8 of " + std::to_string(image_.width) + "x" +
             std::to_string(image_.height) + " (" + std::to_string(drawn.width) + "x" + std::to_string(drawn.height) +
             ", " + std::to_string(drawn.pixels.size()) + " bytes); it stays blank");
    // The drawing is already gone from draw_, so a refused one is not tried again.
    return;
  }
  image_ = std::move(drawn);
}

Texture::LoadResult Texture::fromBytes(std::span<const uint8_t> bytes) {
  ImageDecodeResult decoded = decodeImage(bytes, kMaxDimension);
  if (!decoded.image) return {nullptr, decoded.error};
  return {std::make_shared<Texture>(std::move(*decoded.image)), {}};
}

std::string Texture::loadImage(std::span<const uint8_t> bytes) {
  ImageDecodeResult decoded = decodeImage(bytes, kMaxDimension);
  if (!decoded.image) return decoded.error;
  image_ = std::move(*decoded.image);
  // A drawing still pending would otherwise run at the next image() call and overwrite the loaded
  // pixels.
  draw_ = nullptr;
  ++revision_;
  return {};
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture, SpriteRect rect, Vec2 pivot,
                                       float pixelsPerUnit) {
  if (!texture) {
    logError("Sprite::create: no texture given");
    return nullptr;
  }
  // A rect may touch the texture's edge: on a 64-pixel width, x 32 with width 32 passes and width
  // 33 does not. NaN fails too. Only the size is asked for, so a pending picture stays undrawn.
  const bool inside = rect.x >= 0 && rect.y >= 0 && rect.width > 0 && rect.height > 0 &&
                      rect.x + rect.width <= static_cast<float>(texture->width()) &&
                      rect.y + rect.height <= static_cast<float>(texture->height());
  if (!inside) {
    logError("Sprite::create: rect (" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
             std::to_string(rect.width) + ", " + std::to_string(rect.height) + ") is not inside the " +
             std::to_string(texture->width()) + "x" + std::to_string(texture->height()) + " texture");
    return nullptr;
  }
  // Written as a negated test so that NaN is refused as well.
  if (!(pixelsPerUnit > 0)) {
    logError("Sprite::create: pixelsPerUnit must be above 0");
    return nullptr;
  }
  // The constructor is private, out of reach of std::make_shared, hence the plain new.
  auto sprite = std::shared_ptr<Sprite>(new Sprite());
  sprite->texture_ = std::move(texture);
  sprite->rect_ = rect;
  sprite->pivot_ = pivot;
  sprite->pixelsPerUnit_ = pixelsPerUnit;
  // Read through the sprite, since the parameter was emptied by the move above.
  sprite->name = sprite->texture_->name;
  return sprite;
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture) {
  // Passed on as null so that the other overload logs the error.
  if (!texture) return create(nullptr, {});
  // The size must be taken before the pointer is moved away in the call below.
  const SpriteRect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  return create(std::move(texture), whole);
}

// ---- materials and renderers

void Material::setColor(std::string_view property, const Color& c) {
  // The map's transparent comparison finds a string_view directly; a std::string is built only for
  // a new name.
  auto it = colors_.find(property);
  if (it != colors_.end())
    it->second = c;
  else
    colors_.emplace(std::string(property), c);
}

Color Material::getColor(std::string_view property, const Color& fallback) const {
  auto it = colors_.find(property);
  return it == colors_.end() ? fallback : it->second;
}

void Material::setFloat(std::string_view property, float value) {
  auto it = floats_.find(property);
  if (it != floats_.end())
    it->second = value;
  else
    floats_.emplace(std::string(property), value);
}

float Material::getFloat(std::string_view property, float fallback) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? fallback : it->second;
}

bool Material::hasProperty(std::string_view property) const {
  // Looks at the named extras only; the color and mainTexture members do not count.
  return colors_.find(property) != colors_.end() || floats_.find(property) != floats_.end();
}

Renderer::Renderer(std::string kind, std::shared_ptr<Material> material)
    : meshKind(std::move(kind)), sharedMaterial_(std::move(material)) {}

// A field missing from this list silently falls back to its default in every clone, so a new field
// of Renderer must be added here too.
Renderer::Renderer(const Renderer& other)
    : Clonable<Renderer>(other),
      meshKind(other.meshKind),
      localBounds(other.localBounds),
      tint(other.tint),
      castShadows(other.castShadows),
      blobShadow(other.blobShadow),
      vegetation(other.vegetation),
      terrain(other.terrain),
      mesh(other.mesh),
      pose(other.pose),
      lodMeshes(other.lodMeshes),
      lodErrors(other.lodErrors),
      makeMesh(other.makeMesh),
      sharedMaterial_(other.sharedMaterial_) {}

void Renderer::setSharedMaterial(std::shared_ptr<Material> material) {
  sharedMaterial_ = std::move(material);
  // Without this reset, material() would take the newly assigned material for a private copy and
  // edits would reach every renderer sharing it. A reference obtained from material() earlier
  // should not be kept past this call.
  ownsMaterial_ = false;
}

Material& Renderer::material() {
  if (!ownsMaterial_) {
    // With no material assigned, the private one starts from the defaults. From here on
    // sharedMaterial() returns the private copy too.
    sharedMaterial_ = sharedMaterial_ ? std::make_shared<Material>(*sharedMaterial_) : std::make_shared<Material>();
    sharedMaterial_->name += " (Instance)";
    ownsMaterial_ = true;
  }
  return *sharedMaterial_;
}

std::shared_ptr<const Mesh> Renderer::meshToDraw(int level) const {
  // Level k sits at index k - 1. With two entries, level 2 reads index 1, while level 3, or a null
  // entry, falls through to the full mesh. Testing level > 0 first keeps a negative one out of the
  // cast.
  if (level > 0 && static_cast<size_t>(level) <= lodMeshes.size() && lodMeshes[static_cast<size_t>(level - 1)])
    return lodMeshes[static_cast<size_t>(level - 1)];
  if (mesh) return mesh;
  return makeMesh ? makeMesh(level) : nullptr;
}

Bounds Renderer::bounds() const {
  const Mat4 m = transform().localToWorldMatrix();
  const Vec3 c = localBounds.center, e = localBounds.extents;
  // The world box of a rotated box: centre moves with the matrix, extents grow by |M| * e.
  const Vec3 worldCenter = Vec3(m * Vec4(c, 1));
  // Absolute values keep a negative matrix entry from shrinking the box: extents (1,2,3) turned 90
  // degrees about z become (2,1,3). glm indexes the column first, so m[col][row] walks along a
  // row.
  Vec3 worldExtents{0};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) worldExtents[row] += std::abs(m[col][row]) * e[col];
  return {worldCenter, worldExtents};
}

// ---- settings

void RenderSettings::setScreenSize(int width, int height) {
  // Refusing the whole pair keeps both sides at 1 or more, so code dividing by the screen size
  // never meets a zero.
  if (width < 1 || height < 1) {
    logError("RenderSettings::setScreenSize: " + std::to_string(width) + "x" + std::to_string(height) +
             " is not a usable screen size; keeping " + std::to_string(screenWidth_) + "x" +
             std::to_string(screenHeight_));
    return;
  }
  screenWidth_ = width;
  screenHeight_ = height;
}

// Each row fills QualityPreset in the order its members are declared, so reordering that struct
// shifts these values. The list must not be empty: current() and setQualityLevel() index into it
// unconditionally.
QualitySettings::QualitySettings(Engine&) {
  // Medium is what a two-core software renderer holds at 60 frames a second at 1280 x 720; Low
  // is for slower machines still, High draws every pixel of the window.
  //        name      shadows AA  reach vegetation tex  scale  per-pixel effects impostors
  presets_ = {
      {"Low", false, 0, 250, 0.25f, 2, 0.6f, false, false, 45},
      {"Medium", true, 2, 450, 0.6f, 1, 0.8f, false, true, 75},
      {"High", true, 4, 800, 1.0f, 1, 1.0f, true, true, 130},
  };
  level_ = 1;
}

void QualitySettings::setDynamicScale(float factor) {
  // std::clamp would let NaN through, so any non-finite factor becomes 1. A factor of 0.3 is
  // raised to 0.5, which on Medium (0.8) draws the view at 0.4 of the window's sides.
  dynamicScale_ = std::isfinite(factor) ? std::clamp(factor, kMinDynamicScale, 1.0f) : 1.0f;
}

void QualitySettings::setQualityLevel(int index) {
  const int last = static_cast<int>(presets_.size()) - 1;
  const int clamped = std::clamp(index, 0, last);
  if (clamped != index) {
    // Index 7 on every frame warns once; 7, 8, 7 warns three times, and a valid index in between
    // rearms the warning. The flag is needed besides the index, because lastWarnedIndex_ starts at
    // -1 and a first call with -1 would otherwise pass unlogged.
    if (!warned_ || lastWarnedIndex_ != index)
      logWarning("QualitySettings::setQualityLevel: there is no quality level " + std::to_string(index) +
                 " (levels are 0.." + std::to_string(last) + "); using " + std::to_string(clamped));
    warned_ = true;
    lastWarnedIndex_ = index;
  } else {
    warned_ = false;
  }
  level_ = clamped;
}

std::vector<std::string> QualitySettings::names() const {
  std::vector<std::string> out;
  // Kept in preset order, so a name's position is the index setQualityLevel() takes.
  for (const auto& p : presets_) out.push_back(p.name);
  return out;
}

}  // namespace hunter
