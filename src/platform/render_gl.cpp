// The OpenGL 3.3 core renderer (through libepoxy).
//  - Does: draw a FrameDescription: the 3D view into an offscreen target (colour + depth/stencil)
//    at the frame's render scale, per camera in depth order its viewport, lit shapes, terrain and
//    water, code-made meshes posed by their bones, fog, then the sky where nothing covers it,
//    particles and outlines (stencil), with the camera's colour filter (the thermal view) worked
//    out in the same shaders; then that view scaled up into the frame's target and the HUD over it
//    at full size; then show the frame in the window or read it back for a screenshot.
//    Each draw uses the shader variant built for what it needs (see render_gl_program.h).
//  - Does not: decide what is visible (render.cpp), build meshes (render_gl_shapes.cpp) or write
//    shaders (render_gl_shaders.cpp), lay out or hit-test widgets (ui.cpp, gui_imgui.cpp), or own
//    the window and context (window_sdl.cpp).
//
// The 3D view's alpha is not coverage: opaque surfaces leave their heat there, which nothing reads.
// It is forced to opaque when the picture leaves the target.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/log.h"
#include "platform/render_gl_instanced.h"
#include "platform/render_gl_internal.h"
#include "platform/render_gl_program.h"
#include "platform/render_gl_scene_copy.h"
#include "platform/render_gl_warmup.h"
#include "platform/render_gl_water.h"
#include "platform/ui.h"

namespace hunter {
namespace {

using gl::GpuMesh;
using gl::LitVariant;
using gl::Program;
using gl::Shape;
using gl::SkyVariant;

struct ParticleVertex {
  Vec3 position;
  Vec2 uv;
  Vec4 color;
};

class GlBackend final : public OpenGlRenderBackend {
 public:
  explicit GlBackend(SDL_Window* window) : window_(window) {}
  ~GlBackend() override;

  bool init(std::string& error);
  const char* name() const override { return "opengl"; }
  void render(Engine& engine, const FrameDescription& frame) override;
  void present(int drawableWidth, int drawableHeight) override;
  Image readPixels() override;
  std::string deviceName() const override { return device_; }
  void countDraws(FrameDrawCounts* into) override { counts_ = into; }
  DeviceUploads uploads() const override { return gl::deviceUploads(); }
  bool warmUp() override;
  void prepare(const FrameDescription& frame) override;
  void prepareImpostor(const std::shared_ptr<const Mesh>& mesh) override {
    instanced_.atlas(mesh);
    bound_ = nullptr;  // the atlas is drawn with a program of its own
  }

 private:
  // The terrain in square chunks, each at three levels of detail (every sample, every second,
  // every fourth) with the largest height error of each against the full grid: a chunk is drawn
  // at the coarsest level whose error stays under a pixel on screen, and not at all outside the
  // view. Far ground then costs a software rasteriser few triangles, and ground behind the
  // camera none. The skirts under a chunk's edges are drawn only along neighbours at another
  // level, where a crack could open.
  struct TerrainChunk {
    Bounds bounds;
    std::array<GpuMesh, 3> levels;
    std::array<float, 3> error{};  // metres
    std::array<std::array<int, 5>, 3> indexCounts{};  // per level: grid, then each edge's skirt
    int column = 0, row = 0;                          // in the terrain's grid of chunks
  };
  struct TerrainMesh {
    std::weak_ptr<const TerrainData> data;
    std::vector<TerrainChunk> chunks;
    int columns = 0, rows = 0;
    std::optional<float> waterLevel;
    GpuMesh water;  // the water's grid over this ground, without the cells the ground hides
  };
  // The camera being drawn, for the terrain's choice of chunks.
  struct TerrainView {
    Vec3 position{0};
    std::array<Plane, 6> planes{};
    float pixelsPerMetreAtOneMetre = 1000;  // pixel height / (2 tan(fov / 2))
    bool orthographic = false;
  };
  // A mesh and where it goes. An outline grows it about `pivot` by its `size` (both in the
  // mesh's own units: the unit shapes are centred and one across).
  struct Part {
    const GpuMesh* mesh;
    Mat4 model;
    Color color;
    bool doubleSided;
    const std::vector<Mat4>* bones = nullptr;  // the pose of a skinned mesh
    Vec3 pivot{0};
    Vec3 size{1};
    // A terrain chunk: its index counts (grid, then each edge's skirt) and the skirts to draw.
    const std::array<int, 5>* chunkRanges = nullptr;
    uint8_t skirts = 0;
  };
  // Draws a part's mesh (of a terrain chunk, the grid and the skirts asked for); what it drew.
  DrawCounts drawPart(const Part& p) const;
  struct UploadedMesh {
    std::weak_ptr<const Mesh> owner;
    GpuMesh mesh;
  };

  // The pixel rect of a camera in the target that is being drawn (the scene target is smaller
  // than the frame when the render scale is below 1).
  ViewportRect scaled(const ViewportRect& r) const;
  // `open`: the part of the frame the HUD leaves in sight, if it covers the rest.
  void drawCamera(const FrameDescription& frame, const CameraPass& pass, const std::optional<ViewportRect>& open);
  void drawSky(const FrameDescription& frame, const CameraPass& pass);
  // The sky's program for the frame's options and the pass's thermal view, linked on first use.
  Program& skyProgram(const FrameDescription& frame);
  void partsOf(const DrawItem& item, std::vector<Part>& out);
  void drawParts(const std::vector<Part>& parts, const DrawItem& item, bool transparent);
  // The lit variant a part of `item` is drawn with.
  LitVariant variantOf(const DrawItem& item, const Part& part) const;
  void drawParticles(const CameraPass& pass);
  void drawShadows(const CameraPass& pass);
  void useParticles(const CameraPass& pass);
  Program& particleProgram() {
    const bool thermal = uniforms_.thermal;
    return particlePrograms_.get(thermal ? 1 : 0, [&] { return gl::particleShader(thermal); });
  }
  void drawOutlines(const CameraPass& pass);
  const GpuMesh& capsule(float aspect);
  TerrainMesh* terrainMesh(const Renderer& renderer);
  const GpuMesh& uploaded(const std::shared_ptr<const Mesh>& mesh);
  void setBones(Program& program, const std::vector<Mat4>& pose);
  // Adds draws to the counts when they are kept.
  void counted(std::string_view group, const DrawCounts& drawn);
  void counted(std::string_view group, const GpuMesh& mesh) {
    if (counts_) counted(group, {1, mesh.indexCount() / 3, mesh.vertexCount()});
  }

  SDL_Window* window_;
  std::string device_;
  // Binds the lit program of the variant with this pass's options, built on first use; sets the
  // pass's uniforms the first time in a pass it is bound.
  Program& useLit(LitVariant variant);
  void bind(Program& p);
  gl::ProgramSet litPrograms_, skyPrograms_, particlePrograms_;
  // The camera pass being drawn: what its lit programs' uniforms hold, counted so that a
  // program knows whether it holds this pass's.
  gl::SceneUniforms uniforms_;
  bool perPixel_ = false;
  uint64_t passCount_ = 0;
  const Program* bound_ = nullptr;  // the program in use; null after anyone else's glUseProgram
  // Repeats the ground's detail texture across it (textures are uploaded clamped to their edge).
  GLuint repeatSampler_ = 0;
  GLuint cloudNoise_ = 0;
  std::map<Shape, GpuMesh> shapes_;
  std::map<int, GpuMesh> capsules_;
  std::map<const TerrainData*, TerrainMesh> terrains_;
  TerrainView terrainView_;
  // The terrain's chunks picked for the camera being drawn, to be put in drawing order.
  struct ChunkDraw {
    float distance;        // from the camera to the chunk's box
    float centreDistance;  // to its centre
    const TerrainChunk* chunk;
    size_t level;
  };
  std::vector<ChunkDraw> chunkOrder_;
  std::vector<int> chunkLevels_;  // of every chunk of the terrain being drawn, row by row
  std::map<const Mesh*, UploadedMesh> meshes_;
  std::array<Mat4, Mesh::kMaxBones> bones_;
  GLuint emptyVao_ = 0;
  GLuint particleVao_ = 0, particleVbo_ = 0;
  // Where the 3D view is drawn (`scene_`, below a render scale of 1 or in a window, where the
  // window's own framebuffer has no depth) and the frame it is scaled up into under the HUD: the
  // window's framebuffer itself (`toWindow_`: one copy fewer per frame) or, offscreen, `frame_`.
  // `drawing_` is the one the cameras draw into now.
  gl::RenderTarget frame_, scene_;
  gl::SceneCopy sceneCopy_;
  // The part of `scene_` the 3D view is drawn in this frame, from its bottom-left corner: the
  // target only grows (and is made anew for another frame size), so that a render scale that
  // dynamic resolution changes every few frames does not free and allocate it each time.
  int sceneUsedWidth_ = 0, sceneUsedHeight_ = 0;
  int sceneFrameWidth_ = 0, sceneFrameHeight_ = 0;  // the frame size `scene_` was made for
  const gl::RenderTarget* drawing_ = &frame_;
  bool toWindow_ = false;
  bool windowHasAlpha_ = false;
  bool drewSincePresent_ = false;
  float scaleX_ = 1, scaleY_ = 1;
  int width_ = 0, height_ = 0;  // of the last frame drawn
  bool drewFrame_ = false;
  bool fineDetail_ = true;
  float cloudCover_ = 0;  // the last frame's, for the warm-up's choice of sky  // the frame's, for the parts drawn in it
  gl::TextureCache textures_;
  std::unique_ptr<gl::HudLayer> hud_;
  std::set<std::string, std::less<>> unknownKinds_;
  std::set<GLenum> reportedErrors_;
  // Water surfaces found while drawing the opaque terrain, drawn with the transparent pass.
  gl::WaterSurfaces water_;
  // Trees, rocks and grass drawn many at a time.
  gl::InstancedDrawer instanced_;
  FrameDrawCounts* counts_ = nullptr;
  std::unique_ptr<gl::ShaderWarmUp> warmUp_;  // while one runs
  std::set<GLuint> warmedUp_;                // the lit programs prepared so far
  GLuint warming_ = 0;                       // the one being prepared
};

void GlBackend::counted(std::string_view group, const DrawCounts& drawn) { gl::addDrawCounts(counts_, group, drawn); }

GlBackend::~GlBackend() {
  warmUp_.reset();
  hud_.reset();
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  if (repeatSampler_) glDeleteSamplers(1, &repeatSampler_);
  if (cloudNoise_) glDeleteTextures(1, &cloudNoise_);
  if (particleVao_) glDeleteVertexArrays(1, &particleVao_);
  if (particleVbo_) glDeleteBuffers(1, &particleVbo_);
  frame_.release();
  scene_.release();
}

bool GlBackend::init(std::string& error) {
  if (epoxy_gl_version() < 33 || !epoxy_is_desktop_gl()) {
    error = "OpenGL 3.3 or newer is needed; this context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10);
    return false;
  }
  if (const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) device_ = r;
  // The plain variants show the sources build here; the others are made when first drawn.
  if (!litPrograms_.get(LitVariant{}.key(), [] { return gl::litShader(LitVariant{}); }).valid() ||
      !skyPrograms_.get(SkyVariant{}.key(), [] { return gl::skyShader(SkyVariant{}); }).valid() ||
      !particlePrograms_.get(0, [] { return gl::particleShader(false); }).valid()) {
    error = "the built-in shaders do not build on this OpenGL (the log says why)";
    return false;
  }
  if (!instanced_.init(error) || !water_.init(error) || !sceneCopy_.init(error)) return false;
  glGenSamplers(1, &repeatSampler_);
  // One mip level per pixel, the nearest to its footprint: a software sampler reads half the
  // texels of a blend of two levels, and the ground's gentle detail shows no step between levels.
  glSamplerParameteri(repeatSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glSamplerParameteri(repeatSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(repeatSampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(repeatSampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
  cloudNoise_ = gl::makeCloudNoiseTexture();
  for (Shape s : {Shape::Box, Shape::Sphere, Shape::Cylinder, Shape::Cone, Shape::Plane, Shape::Capsule})
    shapes_.emplace(s, GpuMesh(gl::buildShape(s)));
  glGenVertexArrays(1, &emptyVao_);
  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleVbo_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  const auto stride = static_cast<GLsizei>(sizeof(ParticleVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
  glBindVertexArray(0);
  // In a window the frame is put together in the window's own framebuffer.
  toWindow_ = window_ != nullptr;
  if (toWindow_) {
    GLint alphaBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
    windowHasAlpha_ = alphaBits > 0;
  }
  hud_ = std::make_unique<gl::HudLayer>(window_, textures_);
  if (!hud_->ready()) logWarning("Renderer: the HUD layer could not start; the scene is drawn without it");
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
    error = "OpenGL error " + std::to_string(e) + " while setting up the renderer";
    return false;
  }
  return true;
}

bool GlBackend::warmUp() {
  if (!warmUp_) {
    // The variants of the options the frames draw with now (lighting per pixel or not, rim,
    // fog): each costs a software renderer tens of milliseconds, and another quality level's
    // would wait for a change of quality. The ground, plain and posed meshes, in and out of the
    // thermal view; the outline's flat colour.
    const auto lit = [&](LitVariant v) { return useLit(v).id(); };
    const LitVariant::Surface ground = fineDetail_ ? LitVariant::Surface::Detail : LitVariant::Surface::Plain;
    std::vector<GLuint> programs, flat;
    const gl::SceneUniforms drawnWith = uniforms_;
    for (bool thermal : {false, true}) {
      uniforms_.thermal = thermal;
      programs.push_back(lit(LitVariant{.surface = ground}));
      programs.push_back(lit(LitVariant{}));
      programs.push_back(lit(LitVariant{.skinned = true}));
    }
    uniforms_ = drawnWith;
    flat.push_back(lit(LitVariant{.unlit = true}));
    flat.push_back(lit(LitVariant{.skinned = true, .unlit = true}));
    std::sort(programs.begin(), programs.end());
    programs.erase(std::unique(programs.begin(), programs.end()), programs.end());
    warming_ = programs.front();
    if (warmedUp_.contains(warming_)) return true;
    SkyVariant sky{.clouds = fineDetail_ && cloudCover_ > 0, .sunGlow = uniforms_.rim};
    const GLuint skyProgram = skyPrograms_.get(sky.key(), [&] { return gl::skyShader(sky); }).id();
    const GLuint particles = particlePrograms_.get(0, [] { return gl::particleShader(false); }).id();
    bound_ = nullptr;
    const bool frameReady = toWindow_ || frame_.fbo != 0;
    warmUp_ = std::make_unique<gl::ShaderWarmUp>(gl::WarmUpPrograms{programs, flat, skyProgram, particles, emptyVao_,
                                                                    particleVao_, particleVbo_,
                                                                    toWindow_ ? 0u : frame_.fbo, frameReady,
                                                                    &sceneCopy_});
  }
  if (!warmUp_->step()) return false;
  warmUp_.reset();
  warmedUp_.insert(warming_);
  return true;
}

ViewportRect GlBackend::scaled(const ViewportRect& r) const {
  return {r.x * scaleX_, r.y * scaleY_, r.width * scaleX_, r.height * scaleY_};
}

void GlBackend::render(Engine& engine, const FrameDescription& frame) {
  std::string error;
  if (frame.width < 1 || frame.height < 1) return;
  if (!toWindow_ && !frame_.ensure(frame.width, frame.height, GL_NEAREST, error)) {
    logError("Renderer: " + error);
    return;
  }
  // Below full scale the 3D view goes to a smaller target and is scaled up (filtered) into the
  // frame; the HUD is then drawn into the frame at full size.
  const float scale = std::clamp(std::isfinite(frame.renderScale) ? frame.renderScale : 1.0f, 0.1f, 1.0f);
  const int sceneWidth = std::max(1, static_cast<int>(std::lround(static_cast<float>(frame.width) * scale)));
  const int sceneHeight = std::max(1, static_cast<int>(std::lround(static_cast<float>(frame.height) * scale)));
  drawing_ = &frame_;
  int drawWidth = frame.width, drawHeight = frame.height;
  if (toWindow_ || sceneWidth < frame.width || sceneHeight < frame.height) {
    const bool sameFrame = sceneFrameWidth_ == frame.width && sceneFrameHeight_ == frame.height;
    if (scene_.ensure(sameFrame ? std::max(sceneWidth, scene_.width) : sceneWidth,
                      sameFrame ? std::max(sceneHeight, scene_.height) : sceneHeight, GL_LINEAR, error)) {
      drawing_ = &scene_;
      sceneFrameWidth_ = frame.width;
      sceneFrameHeight_ = frame.height;
      drawWidth = sceneUsedWidth_ = sceneWidth;
      drawHeight = sceneUsedHeight_ = sceneHeight;
    } else if (toWindow_) {
      logError("Renderer: " + error);
      return;
    } else {
      logError("Renderer: " + error + "; drawing at full size");
      scene_.release();
    }
  }
  width_ = frame.width;
  height_ = frame.height;
  scaleX_ = static_cast<float>(drawWidth) / static_cast<float>(frame.width);
  scaleY_ = static_cast<float>(drawHeight) / static_cast<float>(frame.height);
  textures_.prune();
  // Pictures of the meshes drawn as impostors, made the first time one is seen (they change the
  // framebuffer and viewport, so before the frame's own are set).
  instanced_.prepare(frame);
  bound_ = nullptr;
  glBindFramebuffer(GL_FRAMEBUFFER, drawing_->fbo);
  // Cleared one pixel past the part drawn: the scaled copy's filter reads that far.
  glScissor(0, 0, std::min(drawWidth + 1, drawing_->width), std::min(drawHeight + 1, drawing_->height));
  glEnable(GL_SCISSOR_TEST);
  glViewport(0, 0, drawWidth, drawHeight);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glClearColor(0, 0, 0, 0);
  glClearDepth(1);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // Under the scope's black bars nothing of the 3D view would be seen: it is not drawn there.
  std::optional<ViewportRect> open;
  if (hud_ && hud_->ready()) open = gl::HudLayer::uncovered(engine, frame);
  // Under an opaque panel over the whole frame (the loading panel) no camera is drawn or copied.
  const bool hidden = open && (open->width <= 0 || open->height <= 0);
  if (!hidden)
    for (const CameraPass& pass : frame.cameras) drawCamera(frame, pass, open);

  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  const GLuint frameFbo = toWindow_ ? 0 : frame_.fbo;
  if (drawing_ != &frame_ && !hidden) {
    const int w = sceneUsedWidth_, h = sceneUsedHeight_;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene_.fbo);
    // The filter of the scaled copy reads half a pixel past the part drawn: the last column and
    // row are repeated there, as the edge of a target of that size would be.
    if (w < scene_.width) glBlitFramebuffer(w - 1, 0, w, h, w, 0, w + 1, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (h < scene_.height)
      glBlitFramebuffer(0, h - 1, std::min(w + 1, scene_.width), h, 0, h, std::min(w + 1, scene_.width), h + 1,
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    // Under the scope's opaque bars the copy would not be seen either: only the lens is copied.
    if (open) {
      const GLint x0 = std::max(0, static_cast<GLint>(std::floor(open->x)));
      const GLint y0 = std::max(0, static_cast<GLint>(std::floor(open->y)));
      const GLint x1 = std::min(width_, static_cast<GLint>(std::ceil(open->x + open->width)));
      const GLint y1 = std::min(height_, static_cast<GLint>(std::ceil(open->y + open->height)));
      glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
      glEnable(GL_SCISSOR_TEST);
    }
    glViewport(0, 0, width_, height_);
    sceneCopy_.draw(scene_.color, w, h, scene_.width, scene_.height);
    glDisable(GL_SCISSOR_TEST);
  }
  if (drawing_ != &frame_) {
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    drawing_ = &frame_;
  }
  glViewport(0, 0, width_, height_);
  glBindVertexArray(0);
  bound_ = nullptr;  // the HUD layer binds its own program
  if (hud_ && hud_->ready()) {
    DrawCounts hud;
    hud_->draw(engine, frame, counts_ ? &hud : nullptr);
    counted("hud", hud);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  drewFrame_ = true;
  drewSincePresent_ = true;
  // One line per kind of error: a broken state would otherwise repeat every frame.
  if (const GLenum e = glGetError(); e != GL_NO_ERROR && reportedErrors_.insert(e).second) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(e));
    logWarning(std::string("Renderer: OpenGL reported error ") + code + " while drawing a frame");
  }
}

void GlBackend::drawCamera(const FrameDescription& frame, const CameraPass& pass,
                           const std::optional<ViewportRect>& open) {
  const ViewportRect r = scaled(pass.pixelRect);
  const GLint x = static_cast<GLint>(std::lround(r.x)), y = static_cast<GLint>(std::lround(r.y));
  const GLsizei w = std::max<GLsizei>(1, static_cast<GLsizei>(std::lround(r.width)));
  const GLsizei h = std::max<GLsizei>(1, static_cast<GLsizei>(std::lround(r.height)));
  glViewport(x, y, w, h);
  GLint sx0 = x, sy0 = y, sx1 = x + w, sy1 = y + h;
  if (open) {
    // Outward to whole pixels, so that no seam opens between the view and the bars.
    const ViewportRect o = scaled(*open);
    sx0 = std::max(sx0, static_cast<GLint>(std::floor(o.x)));
    sy0 = std::max(sy0, static_cast<GLint>(std::floor(o.y)));
    sx1 = std::min(sx1, static_cast<GLint>(std::ceil(o.x + o.width)));
    sy1 = std::min(sy1, static_cast<GLint>(std::ceil(o.y + o.height)));
    if (sx1 <= sx0 || sy1 <= sy0) return;
  }
  glScissor(sx0, sy0, sx1 - sx0, sy1 - sy0);
  glEnable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The camera's colour filter maps what this camera draws as it is drawn: a camera that draws
  // over an earlier picture (the thermal animal camera) thus maps only its own shapes.
  uniforms_ = gl::sceneUniformsOf(frame, pass);
  perPixel_ = frame.perPixelLighting;
  ++passCount_;
  const bool thermal = uniforms_.thermal;
  const float thermalIntensity = uniforms_.thermalIntensity;
  switch (pass.clear) {
    case CameraClear::Skybox:
      glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);  // the sky follows the opaque pass
      break;
    case CameraClear::SolidColor: {
      // Under the thermal view a plain background is cold.
      const Vec3 c = thermal ? glm::mix(Vec3(pass.background), Vec3(0.01f, 0.01f, 0.03f), thermalIntensity)
                             : Vec3(pass.background);
      glClearColor(c.r, c.g, c.b, 0.02f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      break;
    }
    case CameraClear::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); break;
    case CameraClear::Nothing: break;
  }

  const Mat4 viewProj = pass.projection * pass.view;
  terrainView_.position = pass.position;
  terrainView_.planes = calculateFrustumPlanes(viewProj);
  terrainView_.orthographic = pass.orthographic;
  terrainView_.pixelsPerMetreAtOneMetre =
      pass.orthographic ? std::max(pass.pixelRect.height, 1.0f) / std::max(2 * pass.orthographicSize, 1e-3f)
                        : std::max(pass.pixelRect.height, 1.0f) /
                              (2 * std::tan(glm::radians(std::clamp(pass.fieldOfView, 0.1f, 179.0f)) * 0.5f));
  fineDetail_ = frame.fineDetail;
  cloudCover_ = frame.cloudCover;

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The projection keeps the engine's left-handed axes, so faces seen from outside wind clockwise.
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  water_.clear();
  std::vector<Part> parts;
  for (const DrawItem& item : pass.opaque) {
    parts.clear();
    partsOf(item, parts);
    drawParts(parts, item, false);
  }
  // Hands the opaque shapes to the rasteriser's threads now: a software renderer starts on them
  // while this thread prepares the rest of the view, instead of leaving them idle until the end.
  glFlush();
  instanced_.select(frame, pass);
  instanced_.draw(
      uniforms_, perPixel_, [this](const std::shared_ptr<const Mesh>& m) -> const GpuMesh& { return uploaded(m); },
      counts_);
  bound_ = nullptr;  // the instanced sets bind their own programs

  if (pass.clear == CameraClear::Skybox) drawSky(frame, pass);

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glDepthMask(GL_FALSE);
  drawShadows(pass);
  water_.draw(uniforms_, frame.time, counts_);
  bound_ = nullptr;
  for (const DrawItem& item : pass.transparent) {
    parts.clear();
    partsOf(item, parts);
    drawParts(parts, item, true);
  }
  drawParticles(pass);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // Unlit and unfiltered, so that a highlighted animal keeps its ring in the thermal view too.
  if (!pass.outlines.empty()) drawOutlines(pass);
  glBindVertexArray(0);
}

Program& GlBackend::skyProgram(const FrameDescription& frame) {
  SkyVariant variant;
  variant.clouds = frame.fineDetail && frame.cloudCover > 0;
  variant.sunGlow = frame.effects;
  variant.thermal = uniforms_.thermal;
  return skyPrograms_.get(variant.key(), [&] { return gl::skyShader(variant); });
}

void GlBackend::drawSky(const FrameDescription& frame, const CameraPass& pass) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);  // only the pixels still at the far plane
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  Program& sky = skyProgram(frame);
  bind(sky);
  // The view ray through device point (x, y), scaled to one unit along the view: linear in x
  // and y, so three columns hold it (a flat camera's rays all point one way).
  const Mat4 inverse = glm::inverse(pass.projection * pass.view);
  const auto ray = [&](float x, float y) {
    const Vec4 nearPoint = inverse * Vec4(x, y, -1, 1), farPoint = inverse * Vec4(x, y, 1, 1);
    return Vec3(farPoint) / farPoint.w - Vec3(nearPoint) / nearPoint.w;
  };
  const Vec3 centre = ray(0, 0);
  const Vec3 forward = glm::normalize(centre);
  const auto unit = [&](const Vec3& d) { return d / std::max(glm::dot(d, forward), 1e-6f); };
  const Vec3 c = unit(centre);
  sky.set("uRay", glm::mat3(unit(ray(1, 0)) - c, unit(ray(0, 1)) - c, c));
  const Vec3 skyColor(frame.skyColor);
  const Vec3 horizon = frame.fog ? glm::mix(skyColor, Vec3(frame.fogColor), 0.85f) : glm::mix(skyColor, Vec3(1), 0.35f);
  sky.set("uSkyColor", skyColor);
  sky.set("uHorizonColor", horizon);
  sky.set("uGroundColor", horizon * 0.8f);
  sky.set("uSunDir", frame.sunDirection);
  sky.set("uSunColor", Vec3(frame.sunColor));
  sky.set("uCloudCover", frame.cloudCover);
  sky.set("uThermalColor", uniforms_.thermalColor);
  sky.set("uThermalIntensity", uniforms_.thermalIntensity);
  if (frame.fineDetail && frame.cloudCover > 0) {  // skyProgram() took the variant with clouds
    sky.set("uCloudNoise", 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, cloudNoise_);
    glActiveTexture(GL_TEXTURE0);
  }
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  counted("sky", {1, 1, 3});
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

void GlBackend::bind(Program& p) {
  if (bound_ == &p) return;
  p.use();
  bound_ = &p;
}

Program& GlBackend::useLit(LitVariant variant) {
  if (variant.unlit) {
    variant = LitVariant{.skinned = variant.skinned, .unlit = true};
  } else {
    variant.perPixel = perPixel_;
    variant.thermal = uniforms_.thermal;
    variant.rim = uniforms_.rim;
    variant.fog = uniforms_.fog;
  }
  Program& p = litPrograms_.get(variant.key(), [&] { return gl::litShader(variant); });
  bind(p);
  if (p.pass != passCount_) {
    p.pass = passCount_;
    gl::applySceneUniforms(p, uniforms_);
    p.set("uTexture", 0);
  }
  return p;
}

const GpuMesh& GlBackend::capsule(float aspect) {
  // Capsules of similar shape share a mesh: aspect in quarter steps.
  const int key = std::clamp(static_cast<int>(std::lround(aspect * 4)), 4, 40);
  auto it = capsules_.find(key);
  if (it == capsules_.end()) it = capsules_.emplace(key, GpuMesh(gl::buildCapsule(static_cast<float>(key) / 4))).first;
  return it->second;
}

GlBackend::TerrainMesh* GlBackend::terrainMesh(const Renderer& renderer) {
  const std::shared_ptr<const TerrainData>& data = renderer.terrain;
  if (!data) return nullptr;
  for (auto it = terrains_.begin(); it != terrains_.end();)
    it = it->second.data.expired() ? terrains_.erase(it) : std::next(it);
  auto it = terrains_.find(data.get());
  if (it != terrains_.end() && it->second.data.lock() == data) return &it->second;
  TerrainMesh t;
  t.data = data;
  t.waterLevel = gl::terrainWaterLevel(*data, renderer.sharedMaterial().get());
  const TerrainData& d = *data;
  const float water = t.waterLevel.value_or(-1e9f);
  constexpr int kChunkCells = 16;
  constexpr std::array<int, 3> kSteps{1, 2, 4};
  const int cells = d.resolution - 1;
  const float cell = d.cellSize();
  t.columns = t.rows = (cells + kChunkCells - 1) / kChunkCells;
  for (int z0 = 0; z0 < cells; z0 += kChunkCells)
    for (int x0 = 0; x0 < cells; x0 += kChunkCells) {
      const int x1 = std::min(x0 + kChunkCells, cells), z1 = std::min(z0 + kChunkCells, cells);
      TerrainChunk c;
      c.column = x0 / kChunkCells;
      c.row = z0 / kChunkCells;
      float lo = d.sample(x0, z0), hi = lo;
      for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
          lo = std::min(lo, d.sample(x, z));
          hi = std::max(hi, d.sample(x, z));
        }
      // Deep enough to fill any crack at the chunk's edge: no level's surface leaves the chunk's
      // own height range.
      const float skirt = hi - lo + 0.5f;
      for (size_t l = 0; l < kSteps.size(); ++l) {
        const int step = kSteps[l];
        c.levels[l] = GpuMesh(gl::buildTerrainChunk(d, water, x0, z0, kChunkCells, step, skirt));
        c.indexCounts[l] = gl::terrainChunkIndexCounts(x1 - x0, z1 - z0, step);
        // The coarse grid's height against every sample (bilinear within the coarse cell).
        float error = 0;
        for (int z = z0; z <= z1; ++z)
          for (int x = x0; x <= x1; ++x) {
            const int cx = std::min(x0 + (x - x0) / step * step, x1), cz = std::min(z0 + (z - z0) / step * step, z1);
            const int nx = std::min(cx + step, x1), nz = std::min(cz + step, z1);
            const float tx = nx > cx ? static_cast<float>(x - cx) / static_cast<float>(nx - cx) : 0;
            const float tz = nz > cz ? static_cast<float>(z - cz) / static_cast<float>(nz - cz) : 0;
            const float h0 = d.sample(cx, cz) + (d.sample(nx, cz) - d.sample(cx, cz)) * tx;
            const float h1 = d.sample(cx, nz) + (d.sample(nx, nz) - d.sample(cx, nz)) * tx;
            error = std::max(error, std::abs(d.sample(x, z) - (h0 + (h1 - h0) * tz)));
          }
        c.error[l] = error;
      }
      const Vec3 min = d.origin + Vec3(static_cast<float>(x0) * cell, lo - skirt, static_cast<float>(z0) * cell);
      const Vec3 max = d.origin + Vec3(static_cast<float>(x1) * cell, hi, static_cast<float>(z1) * cell);
      c.bounds = Bounds::fromMinMax(min, max);
      t.chunks.push_back(std::move(c));
    }
  // The water's swell lifts it a few centimetres: cells whose ground stays above that are left out.
  if (t.waterLevel) t.water = GpuMesh(gl::buildWaterGrid(gl::kWaterGridCells, &d, *t.waterLevel, 0.2f, kSteps.back()));
  auto [pos, inserted] = terrains_.insert_or_assign(data.get(), std::move(t));
  return &pos->second;
}

void GlBackend::partsOf(const DrawItem& item, std::vector<Part>& out) {
  const Renderer& r = *item.renderer;
  const std::string& kind = r.meshKind;
  if (kind == "terrain") {
    TerrainMesh* t = terrainMesh(r);
    if (!t) return;
    const Vec3 offset(item.model[3]);  // the terrain's matrix is a translation
    const TerrainView& view = terrainView_;
    chunkOrder_.clear();
    // Every chunk's level, also of those out of view: the skirts of a chunk in view depend on
    // its neighbours'.
    chunkLevels_.assign(t->chunks.size(), 0);
    for (size_t i = 0; i < t->chunks.size(); ++i) {
      const TerrainChunk& c = t->chunks[i];
      const Bounds world{c.bounds.center + offset, c.bounds.extents};
      const float distance = glm::length(glm::max(glm::abs(view.position - world.center) - world.extents, Vec3(0)));
      size_t level = 0;
      while (level + 1 < c.levels.size() &&
             c.error[level + 1] * view.pixelsPerMetreAtOneMetre / std::max(view.orthographic ? 1.0f : distance, 1.0f) < 1.0f)
        ++level;
      chunkLevels_[i] = static_cast<int>(level);
      if (testPlanesAABB(view.planes, world)) chunkOrder_.push_back({distance, glm::length(view.position - world.center), &c, level});
    }
    // Nearest first: the ground in front then hides the ground and skirts behind it from the
    // depth test before they are shaded (a software rasteriser pays for every shaded pixel, and
    // hills overlap a lot of each other). Chunks the camera stands in are ordered by centre.
    std::sort(chunkOrder_.begin(), chunkOrder_.end(), [](const ChunkDraw& a, const ChunkDraw& b) {
      return a.distance != b.distance ? a.distance < b.distance : a.centreDistance < b.centreDistance;
    });
    const auto levelAt = [&](int column, int row) {
      return column < 0 || row < 0 || column >= t->columns || row >= t->rows
                 ? -1
                 : chunkLevels_[static_cast<size_t>(row) * static_cast<size_t>(t->columns) + static_cast<size_t>(column)];
    };
    for (const ChunkDraw& c : chunkOrder_) {
      const TerrainChunk& k = *c.chunk;
      Part part{&k.levels[c.level], item.model, item.color, false};
      part.chunkRanges = &k.indexCounts[c.level];
      part.skirts = gl::terrainSkirtsNeeded(static_cast<int>(c.level), levelAt(k.column, k.row - 1), levelAt(k.column, k.row + 1),
                                            levelAt(k.column - 1, k.row), levelAt(k.column + 1, k.row));
      out.push_back(part);
    }
    if (t->waterLevel && r.terrain && t->water.valid()) {
      const TerrainData& d = *r.terrain;
      const Vec3 centre = d.origin + Vec3(d.size * 0.5f, *t->waterLevel, d.size * 0.5f);
      water_.add(item.model * glm::translate(Mat4(1), centre) * glm::scale(Mat4(1), Vec3(d.size, 1, d.size)), &t->water);
    }
    return;
  }
  if (kind == "mesh") {
    const std::shared_ptr<const Mesh> mesh = r.meshToDraw(item.lod);
    if (!mesh || mesh->indices.empty()) return;
    const Bounds b = mesh->bounds();
    const std::vector<Mat4>* bones = r.pose.empty() ? nullptr : &r.pose;
    out.push_back({&uploaded(mesh), item.model, item.color, false, bones, b.center, glm::max(b.size(), Vec3(1e-3f))});
    return;
  }
  std::optional<Shape> shape = gl::shapeOfMeshKind(kind);
  if (!shape) {
    if (unknownKinds_.insert(kind).second)
      logWarning("Renderer: no mesh named '" + kind + "' (on '" + r.gameObject().name() + "'); drawing a box");
    shape = Shape::Box;
  }
  if (*shape == Shape::Capsule) {
    const Vec3 s = r.localBounds.size();
    const float across = std::max(std::max(s.x, s.z), 1e-4f);
    out.push_back({&capsule(s.y / across), item.model, item.color, false});
    return;
  }
  out.push_back({&shapes_.at(*shape), item.model, item.color, *shape == Shape::Plane});
}

void GlBackend::drawParts(const std::vector<Part>& parts, const DrawItem& item, bool transparent) {
  if (parts.empty()) return;
  const Material* m = item.material;
  const bool textured = m && m->mainTexture && item.renderer->meshKind != "mesh";
  // A terrain's texture is a repeated detail ("_DetailTiles" repeats across it), left out where
  // the quality preset does not afford the finer touches.
  const float tiles = textured && item.renderer->meshKind == "terrain" ? m->getFloat("_DetailTiles", 0) : 0;
  LitVariant variant = variantOf(item, parts.front());
  if (variant.surface != LitVariant::Surface::Plain) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures_.get(m->mainTexture));
    glBindSampler(0, variant.surface == LitVariant::Surface::Detail ? repeatSampler_ : 0);
  }
  const std::string group = !counts_ ? std::string() : item.renderer->meshKind == "terrain" ? "terrain"
                                                                                               : drawGroupOf(item.renderer->gameObject());
  for (const Part& p : parts) {
    variant.skinned = p.bones && !p.bones->empty();
    variant.doubleSided = p.doubleSided;
    Program& program = useLit(variant);
    program.set("uTransparent", transparent);
    program.set("uHeat", item.heat);
    if (variant.surface == LitVariant::Surface::Detail) program.set("uDetailTiles", tiles);
    program.set("uModel", p.model);
    program.set("uNormalMatrix", glm::transpose(glm::inverse(glm::mat3(p.model))));
    program.set("uColor", p.color);
    if (variant.skinned) setBones(program, *p.bones);
    if (p.doubleSided) glDisable(GL_CULL_FACE);
    const DrawCounts drawn = drawPart(p);
    if (counts_) counted(group, drawn);
    if (p.doubleSided) glEnable(GL_CULL_FACE);
  }
  if (variant.surface == LitVariant::Surface::Detail) glBindSampler(0, 0);
}

DrawCounts GlBackend::drawPart(const Part& p) const {
  if (!p.chunkRanges) {
    p.mesh->draw();
    return {1, p.mesh->indexCount() / 3, p.mesh->vertexCount()};
  }
  // The grid, then each skirt asked for; neighbouring ranges in one.
  const std::array<int, 5>& n = *p.chunkRanges;
  std::array<GLsizei, 5> counts{}, firsts{};
  GLsizei ranges = 0;
  int64_t vertices = static_cast<int64_t>(n[1] / 6 + 1) * (n[3] / 6 + 1);  // the grid's samples
  int first = 0;
  for (size_t i = 0; i < n.size(); ++i) {
    if (i == 0 || (p.skirts & (1u << (i - 1)))) {
      if (ranges > 0 && firsts[static_cast<size_t>(ranges - 1)] + counts[static_cast<size_t>(ranges - 1)] == first)
        counts[static_cast<size_t>(ranges - 1)] += n[i];
      else
        counts[static_cast<size_t>(ranges)] = n[i], firsts[static_cast<size_t>(ranges++)] = first;
      if (i > 0) vertices += 2 * (n[i] / 6 + 1);  // an upper and a lower row along the edge
    }
    first += n[i];
  }
  p.mesh->drawRanges(counts.data(), firsts.data(), ranges);
  int64_t triangles = 0;
  for (GLsizei i = 0; i < ranges; ++i) triangles += counts[static_cast<size_t>(i)] / 3;
  return {1, triangles, vertices};
}

LitVariant GlBackend::variantOf(const DrawItem& item, const Part& part) const {
  const Material* m = item.material;
  const bool textured = m && m->mainTexture && item.renderer->meshKind != "mesh";
  const bool detail = textured && item.renderer->meshKind == "terrain" && m->getFloat("_DetailTiles", 0) > 0;
  LitVariant variant;
  variant.surface = detail     ? (fineDetail_ ? LitVariant::Surface::Detail : LitVariant::Surface::Plain)
                    : textured ? LitVariant::Surface::Texture
                               : LitVariant::Surface::Plain;
  variant.skinned = part.bones && !part.bones->empty();
  variant.doubleSided = part.doubleSided;
  return variant;
}

void GlBackend::prepare(const FrameDescription& frame) {
  std::vector<Part> parts;
  instanced_.prepare(frame);
  // The instanced sets make their programs and meshes as they draw: drawn here with no pixel to
  // cover, into whatever is bound (the next frame draws its own).
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 0, 0);
  for (const CameraPass& pass : frame.cameras) {
    uniforms_ = gl::sceneUniformsOf(frame, pass);
    perPixel_ = frame.perPixelLighting;
    ++passCount_;
    for (const std::vector<DrawItem>* items : {&pass.opaque, &pass.transparent})
      for (const DrawItem& item : *items) {
        parts.clear();
        partsOf(item, parts);
        if (item.material && item.material->mainTexture) textures_.get(item.material->mainTexture);
        for (const Part& p : parts) useLit(variantOf(item, p));
      }
    if (pass.clear == CameraClear::Skybox) skyProgram(frame);
    water_.program(uniforms_);
    particleProgram();
    instanced_.select(frame, pass);
    instanced_.draw(uniforms_, perPixel_,
                    [this](const std::shared_ptr<const Mesh>& m) -> const GpuMesh& { return uploaded(m); });
  }
  glDisable(GL_SCISSOR_TEST);
  // The HUD's pictures go through the same cache.
  for (const Component* widget : frame.widgets)
    if (const auto* image = dynamic_cast<const UiImage*>(widget); image && image->sprite && image->sprite->texture())
      textures_.get(image->sprite->texture());
  glUseProgram(0);
  bound_ = nullptr;
}

const GpuMesh& GlBackend::uploaded(const std::shared_ptr<const Mesh>& mesh) {
  for (auto it = meshes_.begin(); it != meshes_.end();) it = it->second.owner.expired() ? meshes_.erase(it) : std::next(it);
  auto it = meshes_.find(mesh.get());
  // A mesh freed and another made at the same address must not reuse the old upload.
  if (it != meshes_.end() && it->second.owner.lock() == mesh) return it->second.mesh;
  UploadedMesh u{mesh, GpuMesh(*mesh)};
  return meshes_.insert_or_assign(mesh.get(), std::move(u)).first->second.mesh;
}

void GlBackend::setBones(Program& program, const std::vector<Mat4>& pose) {
  // Bones past the pose's end stay as built.
  const size_t n = std::min<size_t>(pose.size(), Mesh::kMaxBones);
  std::copy_n(pose.begin(), n, bones_.begin());
  std::fill(bones_.begin() + static_cast<std::ptrdiff_t>(n), bones_.end(), Mat4(1));
  glUniformMatrix4fv(program.at("uBones"), Mesh::kMaxBones, GL_FALSE, glm::value_ptr(bones_.front()));
}

void GlBackend::drawParticles(const CameraPass& pass) {
  if (pass.particles.empty()) return;
  std::vector<ParticleVertex> glowing, covering;
  for (const ParticleBurst* b : pass.particles) {
    std::vector<ParticleVertex>& out = b->additive ? glowing : covering;
    for (const ParticleBurst::Particle& p : b->particles()) {
      const Vec3 rx = pass.right * (p.size * 0.5f), uy = pass.up * (p.size * 0.5f);
      const Vec4 c(Vec3(b->color), p.alpha);
      const ParticleVertex v0{p.position - rx - uy, {0, 0}, c}, v1{p.position + rx - uy, {1, 0}, c};
      const ParticleVertex v2{p.position + rx + uy, {1, 1}, c}, v3{p.position - rx + uy, {0, 1}, c};
      out.insert(out.end(), {v0, v1, v2, v0, v2, v3});
    }
  }
  useParticles(pass);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  auto drawBatch = [&](const std::vector<ParticleVertex>& verts) {
    if (verts.empty()) return;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(ParticleVertex)), verts.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
    counted("particles", {1, static_cast<int64_t>(verts.size() / 3), static_cast<int64_t>(verts.size())});
  };
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  drawBatch(covering);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  drawBatch(glowing);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glEnable(GL_CULL_FACE);
}

void GlBackend::drawShadows(const CameraPass& pass) {
  if (pass.shadows.empty() && instanced_.shadows().empty()) return;
  // Flat discs a little above the ground, pulled towards the camera in depth so that gentle
  // slopes do not swallow them; darker in the middle, fading out at the rim (the particle shader).
  std::vector<ParticleVertex> verts;
  verts.reserve((pass.shadows.size() + instanced_.shadows().size()) * 6);
  const Vec4 c(0, 0, 0, 0.5f);
  for (const std::vector<BlobShadow>* list : {&pass.shadows, &instanced_.shadows()})
  for (const BlobShadow& s : *list) {
    const Vec3 p = s.centre + Vec3(0, 0.08f, 0);
    const Vec3 x(s.radius, 0, 0), z(0, 0, s.radius);
    const ParticleVertex v0{p - x - z, {0, 0}, c}, v1{p + x - z, {1, 0}, c};
    const ParticleVertex v2{p + x + z, {1, 1}, c}, v3{p - x + z, {0, 1}, c};
    verts.insert(verts.end(), {v0, v1, v2, v0, v2, v3});
  }
  useParticles(pass);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-2, -8);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(ParticleVertex)), verts.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
  counted("shadows", {1, static_cast<int64_t>(verts.size() / 3), static_cast<int64_t>(verts.size())});
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
}

void GlBackend::useParticles(const CameraPass& pass) {
  Program& p = particleProgram();
  bind(p);
  p.set("uViewProj", pass.projection * pass.view);
  p.set("uThermalColor", uniforms_.thermalColor);
  p.set("uThermalIntensity", uniforms_.thermalIntensity);
}

void GlBackend::drawOutlines(const CameraPass& pass) {
  // Each outlined object: mark its pixels in the stencil, then draw slightly grown copies of its
  // shapes where the mark is not. The ring shows through anything in front, as a highlight should.
  // Widths are in the window's pixels: a smaller 3D view draws the ring as wide on screen.
  const float pixelHeight = std::max(pass.pixelRect.height, 1.0f);
  const Vec3 forward = glm::normalize(glm::cross(pass.right, pass.up));
  // The unlit program of a part, with the ring's colour.
  const auto unlit = [&](const Part& p, const Color& color) -> Program& {
    LitVariant variant;
    variant.unlit = true;
    variant.skinned = p.bones && !p.bones->empty();
    Program& program = useLit(variant);
    program.set("uColor", color);
    if (variant.skinned) setBones(program, *p.bones);
    return program;
  };
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_STENCIL_TEST);
  std::vector<Part> parts;
  for (const OutlineDraw& o : pass.outlines) {
    parts.clear();
    for (const DrawItem& item : o.items) partsOf(item, parts);
    water_.clear();
    glStencilMask(0xFF);
    glClear(GL_STENCIL_BUFFER_BIT);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (const Part& p : parts) {
      unlit(p, o.color).set("uModel", p.model);
      p.mesh->draw();
      counted("outlines", *p.mesh);
    }
    glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
    glStencilMask(0x00);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    for (const Part& p : parts) {
      const Vec3 centre(p.model * Vec4(p.pivot, 1));
      const float depth = std::max(glm::dot(centre - pass.position, forward), 0.05f);
      const float metresPerPixel =
          pass.orthographic ? 2 * pass.orthographicSize / pixelHeight
                            : 2 * depth * std::tan(glm::radians(pass.fieldOfView) * 0.5f) / pixelHeight;
      const float grow = std::max(o.width, 0.0f) * metresPerPixel;
      Vec3 scale;
      for (int i = 0; i < 3; ++i)
        scale[i] = 1 + 2 * grow / std::max(glm::length(Vec3(p.model[i])) * p.size[i], 1e-4f);
      unlit(p, o.color).set("uModel", p.model * glm::translate(Mat4(1), p.pivot) * glm::scale(Mat4(1), scale) *
                                          glm::translate(Mat4(1), -p.pivot));
      p.mesh->draw();
      counted("outlines", *p.mesh);
    }
  }
  glStencilMask(0xFF);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

void GlBackend::present(int drawableWidth, int drawableHeight) {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, drawableWidth, drawableHeight);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const bool drawn = toWindow_ ? drewSincePresent_ : drewFrame_ && frame_.fbo;
  drewSincePresent_ = false;
  if (!drawn) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  } else if (!toWindow_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
    const bool same = drawableWidth == width_ && drawableHeight == height_;
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, drawableWidth, drawableHeight, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  }
  // The 3D view's alpha is heat; a window with an alpha channel must still look opaque.
  if (windowHasAlpha_ || !toWindow_) {
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }
}

Image GlBackend::readPixels() {
  Image img;
  if (!drewFrame_ || (!toWindow_ && !frame_.fbo)) return img;
  img.width = width_;
  img.height = height_;
  img.channels = 4;
  img.pixels.resize(static_cast<size_t>(width_) * height_ * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, toWindow_ ? 0 : frame_.fbo);
  if (toWindow_) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows run bottom to top; images run top to bottom.
  const size_t row = static_cast<size_t>(width_) * 4;
  std::vector<uint8_t> tmp(row);
  for (int yTop = 0, yBottom = height_ - 1; yTop < yBottom; ++yTop, --yBottom) {
    uint8_t* a = img.pixels.data() + static_cast<size_t>(yTop) * row;
    uint8_t* b = img.pixels.data() + static_cast<size_t>(yBottom) * row;
    std::copy(a, a + row, tmp.data());
    std::copy(b, b + row, a);
    std::copy(tmp.data(), tmp.data() + row, b);
  }
  for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
  return img;
}

}  // namespace

std::unique_ptr<OpenGlRenderBackend> OpenGlRenderBackend::create(void* sdlWindow, std::string* error) {
  auto backend = std::make_unique<GlBackend>(static_cast<SDL_Window*>(sdlWindow));
  std::string why;
  if (!backend->init(why)) {
    if (error) *error = why;
    return nullptr;
  }
  return backend;
}

}  // namespace hunter
