/*
 * Puts the texture at a saved index on the bullet's material, then saves the following index for
 * the next instance. The lookup leaves the once-only warning flag to its caller.
 */
#include "shooting/bullettexture.h"

#include <algorithm>
#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "state/keys.h"

namespace hunter {

std::shared_ptr<Texture> bulletTextureEntry(const std::vector<std::shared_ptr<Texture>>& table, int index,
                                            const char* owner, bool& warned) {
  if (table.empty()) {
    if (!warned) logError(std::string(owner) + ": the bullet model gives no BulletTexture table; the material is left as it is");
    warned = true;
    return nullptr;
  }
  // With three entries, index 5 becomes 2 and -1 becomes 0. The empty table must be gone by here,
  // since its upper bound would be -1, below the lower one.
  int clamped = std::clamp(index, 0, static_cast<int>(table.size()) - 1);
  if (clamped != index && !warned) {
    logWarning(std::string(owner) + ": saved texture index " + std::to_string(index) + " has no entry; using entry " +
               std::to_string(clamped));
    warned = true;
  }
  return table[static_cast<size_t>(clamped)];
}

void bullettexture::onFirstRun() {
  static bool warned = false;
  SettingsStore& store = engine().store();
  int index = store.getInt(keys::BulletTexture);
  if (BulletMat) {
    if (auto tex = bulletTextureEntry(BulletTexture, index, "bullettexture", warned)) BulletMat->mainTexture = tex;
  }
  index += 1;
  if (index >= 3) index = 0;
  store.setInt(keys::BulletTexture, index);
}

}  // namespace hunter
