/*
 * Returns the live, non-template object that bears the layer's name and carries a RewardedVideo,
 * and builds one that outlasts scene switches when the search finds none.
 */
#include "services/ServiceLayer.h"

#include "services/RewardedVideo.h"
#include "services/WendamoAds.h"

namespace hunter {

GameObject& ensureServiceLayer(Engine& engine) {
  for (GameObject* o : engine.allObjects())
    if (o && !o->isDestroyed() && !o->isTemplate() && o->name() == kServiceLayerObjectName &&
        o->getComponent<RewardedVideo>())
      return *o;
  GameObject& layer = engine.createObject(kServiceLayerObjectName);
  layer.setSurvivesSceneSwitch(true);
  layer.addComponent<RewardedVideo>();
  layer.addComponent<WendamoAds>();
  return layer;
}

}  // namespace hunter
