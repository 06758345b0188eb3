#pragma once
// Pictures of the engine's frame without a visible window: an unshown window supplies the
// OpenGL context, the OpenGL backend draws into its offscreen target, and the pixels are read
// back. Works under Xvfb with Mesa's software renderer (LIBGL_ALWAYS_SOFTWARE=1).
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/image.h"
#include "platform/render.h"

namespace hunter {

class GameWindow;
class OpenGlRenderBackend;

class OffscreenRenderer {
 public:
  // Installs the OpenGL backend in the engine's RenderSystem and sets the screen size to
  // width × height. Null, with the reason in `error`, when no display or context can be had.
  static std::unique_ptr<OffscreenRenderer> open(Engine& engine, int width, int height, std::string* error);
  // Gives the engine its null backend back (while the context still exists).
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  // Steps `frames` frames (at least one) and returns the last one's picture: the frames before
  // it run without drawing, so a long settle costs little.
  Image capture(int frames = 1);
  std::string deviceName() const;
  // What the drawn frames hand the driver, added to `into` (null: no more counting).
  void countDraws(FrameDrawCounts* into);
  // What the device has been given so far (see OpenGlRenderBackend::uploads()).
  DeviceUploads uploads() const;

 private:
  OffscreenRenderer(Engine& engine) : engine_(engine) {}
  Engine& engine_;
  std::unique_ptr<GameWindow> window_;
  OpenGlRenderBackend* backend_ = nullptr;  // owned by the engine's RenderSystem while we live
};

// Writes the picture as PNG; false (with the reason logged) when it cannot.
bool saveScreenshot(const Image& image, const std::filesystem::path& path);

}  // namespace hunter
