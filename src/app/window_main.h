#pragma once
// The game in a window, and one rendered frame as a PNG: the two ways `hunter` draws.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/window_sdl.h"

namespace hunter {

class Engine;

// Frame-time figures of a windowed run: the time from one frame's start to the next (engine step,
// drawing, swap and any wait), in milliseconds.
struct FrameStats {
  int frames = 0;
  double medianMs = 0;
  double p95Ms = 0;
  double p99Ms = 0;
  double renderScale = 1;    // of the 3D view over the second half of the run (dynamic resolution)
  double peakMemoryMiB = 0;  // VmHWM of the process (0 when unknown)
  std::string device;        // the OpenGL renderer
};

struct WindowedOptions {
  WindowConfig window;
  bool sound = true;               // the SDL sound device (the null backend when off)
  std::optional<int> maxFrames;    // stop after this many frames (smoke runs, measurements)
  bool printFrameStats = false;    // frame time median / 95th percentile and peak memory at exit
  // When set, one line per frame is written here at exit: the frame's number, its time (to the
  // next frame's start) and work time (stepping, drawing and the swap, without the limiter's
  // sleep) in milliseconds, the scene active when it started and whether a loading panel showed.
  std::filesystem::path frameLog;
  // Dynamic resolution on or off for this run whatever the saved setting says (unset: the
  // store's kDynamicResolutionKey decides, frame by frame).
  std::optional<bool> dynamicResolution;
  // Runs once the window, renderer and sound are up, before the first frame (build or load the
  // first scene here).
  std::function<void(Engine&)> start;
  WindowHooks hooks;               // zoom (wheel, controller) and fire (trigger)
  FrameStats* stats = nullptr;     // filled at exit when given
};

// Opens the window and runs the engine's frames on the wall clock until the window closes or the
// game asks to quit. The mouse emulates finger 0. Returns the process exit code (1 with a message
// on stderr when no window can be opened).
int runWindowed(Engine& engine, const WindowedOptions& options = {});

using SceneBuilder = std::function<void(Engine&)>;
// Builds a scene (inside a batch), runs `frames` frames (at least one) and writes the last one as
// a PNG of width × height. Works under Xvfb with Mesa's software renderer. Exit code 0 on success,
// 1 (with a message on stderr) when no display, no context or no file could be had.
int runScreenshot(Engine& engine, const SceneBuilder& build, int frames, const std::filesystem::path& outPath,
                  int width = 1280, int height = 720);


}  // namespace hunter
