/*
 * Sets up a near-black camera and a canvas with the loading panel already active, then adds the
 * Load component last, when the panel and its manager are in place.
 */
#include "content/LoaderScene.h"

#include "content/LoadingPanel.h"
#include "content/UiBuild.h"
#include "platform/camera.h"
#include "scenes/Load.h"

namespace hunter {

void buildLoaderScene(Engine& e) {
  Camera& cam = e.createObject("Loader Camera").addComponent<Camera>();
  cam.clearFlags = CameraClear::SolidColor;
  cam.backgroundColor = Color{0.02f, 0.03f, 0.02f, 1};
  GameObject& canvasObject = e.createObject("Loader");
  canvasObject.addComponent<Canvas>().fitInside = true;
  canvasObject.addComponent<UiRect>().stretch();
  buildLoadingPanel(e, canvasObject, true);
  e.createObject("Load").addComponent<Load>();
}

}  // namespace hunter
