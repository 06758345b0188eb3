/*
 * Sets up the title scene as plain objects: a camera that clears to a flat dark green, a stretched
 * canvas with two labels, and a separate object whose SceneSwitch is given the wait.
 */
#include "content/SplashScene.h"

#include "content/UiBuild.h"
#include "platform/camera.h"
#include "scenes/SceneSwitch.h"

namespace hunter {

void buildSplashScene(Engine& e) {
  Camera& cam = e.createObject("Splash Camera").addComponent<Camera>();
  cam.clearFlags = CameraClear::SolidColor;
  cam.backgroundColor = Color{0.04f, 0.06f, 0.04f, 1};
  GameObject& canvasObject = e.createObject("Splash");
  Canvas& canvas = canvasObject.addComponent<Canvas>();
  canvas.matchWidthOrHeight = 0;
  canvasObject.addComponent<UiRect>().stretch();
  ui::label(e, "Title", canvasObject, ui::kCentre, {0, 40}, {900, 120}, "HUNTER", 96, Color{0.92f, 0.8f, 0.5f, 1}).bold = true;
  ui::label(e, "Subtitle", canvasObject, ui::kCentre, {0, -50}, {900, 50}, "a hunting game in the valley", 30,
            Color{0.75f, 0.8f, 0.7f, 1});
  // The cast drops any fraction: 2 stays 2, but a kSplashSeconds of 2.5 would also become 2.
  e.createObject("Switch").addComponent<SceneSwitch>().time = static_cast<int32_t>(kSplashSeconds);
}

}  // namespace hunter
