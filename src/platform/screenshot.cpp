/*
 * Draws engine frames through an unshown window's OpenGL context and hands the pixels back as an
 * image that can be saved as PNG. Opening replaces the engine's render backend with an OpenGL one
 * owned by the RenderSystem; a raw pointer kept here serves the later calls. Destruction installs
 * a null backend, so the engine must outlive this object.
 */
#include "platform/screenshot.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/render.h"
#include "platform/render_data.h"
#include "platform/window_sdl.h"

namespace hunter {

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::open(Engine& engine, int width, int height, std::string* error) {
  if (width < 1 || height < 1 || width > 8192 || height > 8192) {
    if (error) *error = "a picture of " + std::to_string(width) + "x" + std::to_string(height) + " is not possible";
    return nullptr;
  }
  std::unique_ptr<OffscreenRenderer> r(new OffscreenRenderer(engine));
  WindowConfig config;
  config.title = "Hunter (offscreen)";
  config.width = width;
  config.height = height;
  config.hidden = true;
  config.vsync = false;
  r->window_ = GameWindow::open(config, error);
  if (!r->window_) return nullptr;
  std::unique_ptr<OpenGlRenderBackend> backend = OpenGlRenderBackend::create(nullptr, error);
  if (!backend) return nullptr;
  // Taken before the move below empties `backend`. On the earlier failure returns it is still
  // null, so the destructor leaves the engine's backend alone.
  r->backend_ = backend.get();
  engine.service<RenderSettings>().setScreenSize(width, height);
  RenderSystem& system = engine.service<RenderSystem>();
  system.setBackend(std::move(backend));
  return r;
}

OffscreenRenderer::~OffscreenRenderer() {
  if (backend_) {
    // The backend's GL objects go while the context is alive.
    RenderSystem& system = engine_.service<RenderSystem>();
    // `window_` is destroyed only after this body ends, which keeps the context available here.
    system.setBackend(std::make_unique<NullRenderBackend>());
    system.setSuspended(false);
  }
}

Image OffscreenRenderer::capture(int frames) {
  RenderSystem& system = engine_.service<RenderSystem>();
  // With 5, four frames run suspended and the fifth is drawn; 0 or less becomes 1, so none run
  // suspended.
  frames = std::max(frames, 1);
  system.setSuspended(true);
  engine_.runFrames(frames - 1);
  system.setSuspended(false);
  engine_.step();
  return backend_->readPixels();
}

void OffscreenRenderer::countDraws(FrameDrawCounts* into) {
  if (backend_) backend_->countDraws(into);
}

DeviceUploads OffscreenRenderer::uploads() const { return backend_ ? backend_->uploads() : DeviceUploads{}; }

std::string OffscreenRenderer::deviceName() const { return backend_ ? backend_->deviceName() : std::string(); }

bool saveScreenshot(const Image& image, const std::filesystem::path& path) {
  if (image.pixels.empty()) {
    logWarning("Screenshot: nothing was drawn, so " + path.string() + " was not written");
    return false;
  }
  return writePng(path, image);
}

}  // namespace hunter
