/*
 * Takes the operation as a member pointer, so one function serves different buttons; owner only
 * labels the warning for a null button.
 */
#include "ads/StoreButton.h"

#include "platform/log.h"

namespace hunter {

void bindStoreButton(Button* button, void (FabloraAds::*operation)(), const char* owner) {
  if (!button) {
    logWarning(std::string(owner) + ": its object has no Button; nothing to bind");
    return;
  }
  FabloraAds* ads = &FabloraAds::instance();
  button->onClick.addListener([ads, operation] { (ads->*operation)(); });
}

}  // namespace hunter
