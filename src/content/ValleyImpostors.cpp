/*
 * Makes one step for each variant of the scenery kinds drawn as impostors, in a fixed order of
 * kinds.
 */
#include "content/ValleyImpostors.h"

#include "content/ValleyMeshes.h"
#include "platform/engine.h"
#include "platform/render.h"

namespace hunter {

std::vector<SceneManager::PreparationStep> valleyImpostorPreparation() {
  std::vector<SceneManager::PreparationStep> steps;
  for (SceneryKind kind : {SceneryKind::Conifer, SceneryKind::Broadleaf, SceneryKind::Rock}) {
    if (!drawnAsImpostor(kind)) continue;
    for (size_t variant = 0; variant < sceneryVariants(kind).size(); ++variant)
      steps.push_back([kind, variant](Engine& e) {
        // The mesh is looked up when the step runs; the step itself stores just the kind and
        // variant number.
        e.service<RenderSystem>().backend().prepareImpostor(sceneryVariants(kind)[variant]);
        return true;
      });
  }
  return steps;
}

}  // namespace hunter
