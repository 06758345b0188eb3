#pragma once
// A valley to look at until the play scene exists: hill terrain with a river, trees and rocks made
// of shapes, a hunting stand with the camera on it, sky and fog, a few animals (walking, grazing,
// standing) with an outline on the deer and blood at the boar, and a HUD: a title label, a
// filling gauge and timer, a zoom slider (which narrows the view), a thermal toggle (the colour
// filter), a name field and a fire button. Screenshots and the render smoke test use it.
#include <memory>
#include <vector>

#include "platform/camera.h"
#include "platform/ref.h"
#include "platform/ui.h"

namespace hunter {

class Engine;

struct RenderDemo {
  Ref<Camera> camera;  // the view from the stand, tagged "MainCamera"
  Ref<Canvas> hud;
  Ref<Text> label;
  Ref<UiImage> gauge;  // horizontal fill, with a sprite
  Ref<UiImage> timer;  // radial fill, a plain colour
  Ref<Slider> zoom;    // 1 (wide) .. 8 (narrow): the camera's field of view is 60 / value
  Ref<Toggle> thermal; // switches the camera's colour filter (and the fog off)
  Ref<InputField> name;
  Ref<Button> fire;
  std::shared_ptr<int> fireClicks = std::make_shared<int>(0);
  std::vector<ObjectRef> animals;
};

// Builds the valley in the engine's current scene (call it inside a batch or a scene builder).
RenderDemo buildRenderDemo(Engine& engine);

}  // namespace hunter
