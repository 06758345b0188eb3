#pragma once
// Drawing the scene. The engine's render pass asks the RenderSystem for a FrameDescription (which
// cameras draw, in which order, and what each of them sees after layer, distance and view-volume
// culling) and hands it to a RenderBackend: the OpenGL one in a window or for screenshots
// (render_gl.cpp), or the null one headless, which only records what it was given.
//
// Also here: ParticleBurst, short sprays (blood, a muzzle flash, dust) that follow fixed paths
// from the moment they start so that they hold no per-particle state. What a spray looks like is
// the game's: the defaults are a plain small burst.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/instanced_meshes.h"
#include "platform/maths.h"
#include "platform/object.h"
#include "platform/render_data.h"

namespace hunter {

class ParticleBurst : public Clonable<ParticleBurst> {
 public:
  Color color = colors::white;
  int count = 24;              // at most kMaxParticles are drawn
  float speed = 3;             // metres per second at the start
  float speedVariation = 0.5f; // share of the speed that varies from particle to particle (0..1)
  float spread = 40;           // half angle in degrees of the cone around the object's forward
  float size = 0.05f;          // metres across
  float lifetime = 0.8f;       // seconds of scaled time
  float gravity = 9.81f;       // metres per second squared, downwards
  bool additive = false;       // glows (a flash) instead of covering (blood, dust)
  bool loop = false;           // starts again after each lifetime
  bool extra = false;          // decoration only: not drawn by a quality preset without effects
  bool realTime = false;       // runs on real time, so it moves on while the time scale is 0
  uint32_t seed = 1;

  static constexpr int kMaxParticles = 512;

  // Starts the burst again from now.
  void restart();
  // Seconds of scaled (or, for a realTime spray, real) time since the burst started (it starts when attached and again each time
  // its object becomes active, so a spray kept hidden until needed plays when shown).
  float age() const;
  bool finished() const { return !loop && age() >= lifetime; }

  struct Particle {
    Vec3 position{0};
    float size = 0;
    float alpha = 0;
  };
  // Where the particles are now, in world space; empty once finished.
  std::vector<Particle> particles() const;

 protected:
  void onAttached() override;
  void onActiveInHierarchyChanged() override;

 private:
  double clock() const;
  double startTime_ = 0;
};

// One renderer as a camera sees it this frame. The pointers are only for this frame: a
// description is made, drawn and dropped within the render pass.
struct DrawItem {
  const Renderer* renderer = nullptr;
  const Material* material = nullptr;  // null: a plain white surface
  // Object matrix times the renderer's local box (a unit shape centred on the origin fills the
  // box). For a terrain: a translation to the object's position (the data is in world units).
  // For a mesh: the object matrix alone (the mesh is in metres of the object's space).
  Mat4 model{1};
  Color color = colors::white;  // material colour × "_TintColor" × renderer tint
  float heat = 0;               // 0..1, what the thermal view shows
  float distance = 0;           // from the camera, metres (sorts transparent items)
  int lod = 0;                  // the level of detail of a mesh to draw (0: the full mesh)
};

// How much a lighter level of detail may stray from the full mesh on screen, in pixels of the
// 3D view: under half a pixel, swapping one for the other changes no edge by a pixel.
inline constexpr float kLevelOfDetailPixels = 0.5f;
// The coarsest level (1, 2 ...) whose error (`errors[k - 1]` in metres, growing) shows smaller
// than kLevelOfDetailPixels where a metre spans `pixelsPerMetre` pixels; 0 when none does.
int levelOfDetail(const std::vector<float>& errors, float pixelsPerMetre);

struct OutlineDraw {
  Color color;
  float width = 2;  // pixels
  std::vector<DrawItem> items;  // the renderers of the outlined object and its children
};

// A soft round shadow on the ground: a dark disc lying flat at `centre`.
struct BlobShadow {
  Vec3 centre{0};
  float radius = 1;
};

struct CameraPass {
  const Camera* camera = nullptr;
  ViewportRect pixelRect;  // x, y, width, height in pixels, origin bottom-left
  Mat4 view{1};
  Mat4 projection{1};
  Vec3 position{0};
  Vec3 right{1, 0, 0};
  Vec3 up{0, 1, 0};
  float fieldOfView = 60;
  bool orthographic = false;
  float orthographicSize = 5;
  CameraClear clear = CameraClear::Skybox;
  Color background;
  std::vector<DrawItem> opaque;       // front to back
  std::vector<DrawItem> transparent;  // back to front
  std::vector<OutlineDraw> outlines;
  std::vector<const ParticleBurst*> particles;
  std::vector<BlobShadow> shadows;  // under the opaque items that cast one
  // Sets of instanced meshes whose box this camera sees; the backend picks their instances.
  std::vector<const InstancedMeshes*> instanced;
  float reach = 1e9f;  // metres: the preset's draw distance within the camera's far plane
  std::optional<ColorFilter> filter;  // a copy of the camera's enabled filter, if any
};

struct FrameDescription {
  int width = 0, height = 0;  // pixels of the target (RenderSettings' screen size)
  // The 3D view is drawn at this share of the target's size on each side and scaled up under the
  // HUD, which keeps the full size (cameras' pixel rects stay in the target's pixels).
  float renderScale = 1;
  bool perPixelLighting = false;  // the quality preset's lighting and extras
  bool effects = true;
  int64_t frame = 0;
  double time = 0;  // seconds of scaled time since start: what moves by itself (the river) follows it
  float vegetationDensity = 1;  // the quality preset's
  float impostorDistance = 1e9f;
  bool shadows = true;  // whether the preset draws blob shadows
  bool fog = false;
  Color fogColor;
  float fogDensity = 0;
  Color ambientLight;
  Color skyColor;
  Vec3 sunDirection{0, 1, 0};  // towards the sun, normalised
  Color sunColor;
  float cloudCover = 0;
  // Whether the quality preset affords the finer touches (clouds, the ground's detail).
  bool fineDetail = true;
  std::vector<CameraPass> cameras;  // in depth order; a later one draws over an earlier one
  std::vector<const Component*> widgets;  // UiSystem::widgetsInDrawOrder(), bottom first
};

// What the engine's cameras see now. Layers come from each camera's culling mask; renderers on
// inactive objects, disabled renderers, those beyond the quality preset's draw distance, the
// vegetation its density thins out and those outside a camera's view volume are left out.
FrameDescription describeFrame(Engine& engine);

// The heat a renderer shows in the thermal view: the material's "_Heat" when set (whatever should
// glow, an animal, says so there), else cold for terrain and cool, after brightness, for the rest.
float heatOf(const Renderer& renderer, const Material* material, const Color& color);
// The same for a surface that is not terrain (an instanced mesh).
float heatOf(const Material* material, const Color& color);

// Whether a vegetation renderer whose box is centred at `centre` is one of the share `density`
// kept beyond the full-density range: the same ones every frame, chosen by where they stand on
// the ground (x, z), so the parts of one tree go or stay together.
bool keepsVegetation(const Vec3& centre, float density);

// What a backend handed the driver, summed by group: draw calls, triangles, and the vertices the
// vertex stage runs over (every vertex of each drawn mesh: on a software renderer that work sits on
// the thread that issues the draws, whatever the render scale). `pixels` is the area covered, kept
// for the HUD, whose translucent layers each cost their whole area again.
struct DrawCounts {
  int64_t draws = 0;
  int64_t triangles = 0;
  int64_t vertices = 0;
  double pixels = 0;
  DrawCounts& operator+=(const DrawCounts& o);
};
// By group: the backend's own passes ("terrain", "water", "sky", "shadows", "particles",
// "outlines", "hud") and, for the scene's renderers, drawGroupOf their object.
using FrameDrawCounts = std::map<std::string, DrawCounts, std::less<>>;
// The group a renderer's draws count under: its top object's name without a trailing number or
// " (Clone)", so the hundred "Tree 12"s under "Props" count as "Props" and "Meadow 0" as "Meadow".
std::string drawGroupOf(const GameObject& object);

// What a backend has made on the device since it started: shader programs linked, textures
// uploaded (pictures of materials and the HUD, impostor atlases drawn into new textures; not render
// targets) and buffers of mesh data uploaded (vertices and indices; not the data streamed anew every
// frame). A frame that adds to them pays a software renderer milliseconds it would rather not.
struct DeviceUploads {
  int64_t programsLinked = 0;
  int64_t texturesUploaded = 0;
  int64_t buffersUploaded = 0;
  DeviceUploads operator-(const DeviceUploads& o) const {
    return {programsLinked - o.programsLinked, texturesUploaded - o.texturesUploaded, buffersUploaded - o.buffersUploaded};
  }
  bool operator==(const DeviceUploads&) const = default;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual const char* name() const = 0;
  // Draws one frame.
  virtual void render(Engine& engine, const FrameDescription& frame) = 0;
  // Gets the device ready for the frames to come (shaders compiled for every state they draw
  // in) one slice per call, for a loading panel to call once a frame; true once nothing is left.
  virtual bool warmUp() { return true; }
  // Makes on the device what drawing `frame` needs (its meshes, textures and the programs of its
  // surfaces) without drawing anything. Run after a scene switch, in the frame that built the
  // scene (a loading panel's last), so that the new scene's first frame has it all.
  virtual void prepare(const FrameDescription& frame) {}
  // Makes the pictures an instanced set drawn as impostors shows of `mesh` (a software renderer
  // takes tens of milliseconds for each mesh), for a loading panel to spread over its frames.
  virtual void prepareImpostor(const std::shared_ptr<const Mesh>& mesh) {}
};

// Draws nothing; keeps a summary of the frames it was given, for tests and headless runs.
class NullRenderBackend final : public RenderBackend {
 public:
  struct FrameSummary {
    int64_t frame = 0;
    int width = 0, height = 0;
    int cameras = 0;
    int items = 0;  // opaque and transparent over all cameras
    int outlines = 0;
    int particles = 0;
    int widgets = 0;
    int filters = 0;
    int instanced = 0;  // sets of instanced meshes in view, over all cameras
  };
  const char* name() const override { return "null"; }
  void render(Engine& engine, const FrameDescription& frame) override;
  int64_t framesRendered() const { return frames_; }
  const FrameSummary& lastFrame() const { return last_; }

 private:
  int64_t frames_ = 0;
  FrameSummary last_;
};

// The OpenGL 3.3 backend (render_gl.cpp): draws into an offscreen target the size of the frame,
// with the HUD drawn over it by Dear ImGui, then either shows it in the window or reads it back.
class OpenGlRenderBackend : public RenderBackend {
 public:
  // Needs a current OpenGL 3.3 core context, which must still be current when the backend is
  // destroyed (it frees its GPU objects). `sdlWindow` (an SDL_Window*) lets the HUD layer follow
  // the window; null for offscreen use. Null, with the reason in `error`, when the context is
  // not usable.
  static std::unique_ptr<OpenGlRenderBackend> create(void* sdlWindow, std::string* error);

  // Copies the last frame to the window's framebuffer of the given size (before a swap).
  virtual void present(int drawableWidth, int drawableHeight) = 0;
  // The last frame, top row first, fully opaque. Empty before the first frame.
  virtual Image readPixels() = 0;
  // The GL_RENDERER string, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
  virtual std::string deviceName() const = 0;
  // From now on every frame adds what it submitted to `into` (null: stop counting; counting
  // costs a lookup per draw, so it is off unless asked for).
  virtual void countDraws(FrameDrawCounts* into) = 0;
  // What the backends of this process have made on the device so far (counted on the thread that
  // draws, which is the one of the context).
  virtual DeviceUploads uploads() const = 0;
};

// Owns the backend and runs it in the engine's render pass. Starts with the null backend, so
// headless runs and tests draw nothing unless they install another one.
class RenderSystem : public EngineService {
 public:
  explicit RenderSystem(Engine& engine);
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  // A null backend is refused with an error (the current one stays).
  void setBackend(std::unique_ptr<RenderBackend> backend);
  RenderBackend& backend() { return *backend_; }
  NullRenderBackend* nullBackend() { return dynamic_cast<NullRenderBackend*>(backend_.get()); }

  // While suspended the render pass draws nothing (a screenshot skips the frames before its own,
  // a minimised window draws nothing).
  void setSuspended(bool suspended) { suspended_ = suspended; }
  bool suspended() const { return suspended_; }
  int64_t framesRendered() const { return framesRendered_; }

 private:
  void renderPass();
  void prepareNewScene();
  Engine& engine_;
  std::unique_ptr<RenderBackend> backend_;
  int hook_ = 0;
  bool suspended_ = false;
  bool preparesNewScenes_ = false;
  int64_t framesRendered_ = 0;
};

}  // namespace hunter
