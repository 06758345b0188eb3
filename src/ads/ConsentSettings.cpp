/*
 * Lets the settings panel change the saved advert answer through AdsConsentFirstController, so
 * both screens write the same key. The label is rebuilt from the store in lateUpdate(), so the
 * button handlers need not refresh it.
 */
#include "ads/ConsentSettings.h"

#include "ads/AdsConsentFirstController.h"
#include "platform/engine.h"
#include "platform/scenes.h"
#include "platform/settings_store.h"
#include "state/keys.h"

namespace hunter {

ConsentSettings::ConsentSettings() {
  HUNTER_OPERATION(ConsentSettings, ShowPanel);
  HUNTER_OPERATION(ConsentSettings, HidePanel);
  HUNTER_OPERATION(ConsentSettings, On_withdraw);
  HUNTER_OPERATION(ConsentSettings, On_consentokMainbutton);
  HUNTER_OPERATION(ConsentSettings, ShowConsentScreen);
}

void ConsentSettings::lateUpdate() {
  if (Text* label = stateLabel.get())
    label->text = engine().store().getInt(keys::ConsentAd) == 1 ? "Personalised ads: allowed" : "Personalised ads: withdrawn";
}

void ConsentSettings::ShowPanel() { gameObject().setActive(true); }

void ConsentSettings::HidePanel() { gameObject().setActive(false); }

void ConsentSettings::On_withdraw() { AdsConsentFirstController::setAdConsent(false); }

void ConsentSettings::On_consentokMainbutton() { AdsConsentFirstController::setAdConsent(true); }

void ConsentSettings::ShowConsentScreen() {
  // Must precede the load: a value still at 1 would send the consent screen straight to its
  // splash. The advert answer itself is left as it was.
  engine().store().setInt(keys::Consenttttt, 0);
  engine().service<SceneManager>().loadScene(kConsentSceneIndex);
}

}  // namespace hunter
