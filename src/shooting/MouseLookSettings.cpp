/*
 * Keeps one sensitivity percentage per view, clamped on both reading and writing, and scales that
 * view's base angle by it.
 */
#include "shooting/MouseLookSettings.h"

#include <algorithm>

#include "state/keys.h"

namespace hunter::mouseLook {
namespace {
std::string_view keyOf(bool scoped) { return scoped ? keys::MouseSensitivityScoped : keys::MouseSensitivity; }
}  // namespace

int percent(const SettingsStore& store, bool scoped) {
  const int stored = store.getInt(keyOf(scoped));
  // A stored 10 reads as 20 and 500 as 300.
  return stored == 0 ? 100 : std::clamp(stored, kMinPercent, kMaxPercent);
}

void setPercent(SettingsStore& store, bool scoped, int value) {
  // Writing 0 stores 20, so it does not read back as the default.
  store.setInt(keyOf(scoped), std::clamp(value, kMinPercent, kMaxPercent));
}

float degreesPerPixel(const SettingsStore& store, bool scoped) {
  const float base = scoped ? kScopedDegreesPerPixel : kNormalDegreesPerPixel;
  // Scoped at 200 percent gives 0.1 degrees.
  return base * static_cast<float>(percent(store, scoped)) / 100.0f;
}

}  // namespace hunter::mouseLook
