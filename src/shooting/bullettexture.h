#pragma once
// On a bullet model: each new instance wears the next of three bullet textures, cycling 0, 1, 2
// through the saved "BulletTexture" key, so successive shots (and games) vary the cartridge.
#include <memory>
#include <vector>

#include "platform/behaviour.h"
#include "platform/render_data.h"

namespace hunter {

class bullettexture : public BehaviourOf<bullettexture> {
 public:
  std::vector<std::shared_ptr<Texture>> BulletTexture;  // at least three
  std::shared_ptr<Material> BulletMat;

  void onFirstRun() override;
};

// The texture `index` of `table`, or the nearest entry when the saved index lies outside it
// (logged once per `owner`); null for an empty table. Shared with BULLETCONTROLLER.
std::shared_ptr<Texture> bulletTextureEntry(const std::vector<std::shared_ptr<Texture>>& table, int index,
                                            const char* owner, bool& warned);

}  // namespace hunter
