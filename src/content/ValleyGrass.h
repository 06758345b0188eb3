#pragma once
// Grass tufts and wild flowers around the hunting stands: one mesh per density, each tuft three
// crossed blades seen from both sides, standing on the terrain, thick near a stand and thinning
// out with distance (and absent from the river and under the stand's legs). Built once per
// density; the quality preset's vegetation share picks which one is drawn.
#include <cstdint>
#include <memory>
#include <vector>

#include "content/ContentData.h"
#include "platform/behaviour.h"
#include "platform/ref.h"
#include "platform/render_data.h"
#include "platform/terrain.h"

namespace hunter {

inline constexpr float kMeadowRadius = 30;  // metres around a stand with any grass

// The tufts for these stands at `density`; a stand's own meadow is culled with it when out of view (0..1 of the full meadow). The same for a seed.
Mesh buildMeadow(const TerrainData& terrain, const std::vector<StandData>& stands, float density, float waterLevel,
                 uint32_t seed);

// Shows the one of its meadows whose density is nearest the quality preset's vegetation share.
class MeadowByQuality : public BehaviourOf<MeadowByQuality> {
 public:
  struct Choice {
    float density = 1;
    Ref<Renderer> renderer;
  };
  std::vector<Choice> choices;
  void update() override;
};

}  // namespace hunter
